// The extended-configuration token protocol over the host IPMI library's two
// token calls: header read, chunked reads, one-shot writes, time-out retries
// with 5-second pauses, and the mapping of failures to results. Token data is
// never traced (tokens hold passwords, keys and keytabs): only lengths and the
// 5-byte header are.
#include "oem/kivextcfg.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The network function fills the upper six bits and the LUN the lower two: 2Eh shifted left by two
// is B8h.
const uint8_t kNetFnByte = 0xB8;  // netfn 2Eh, LUN 0
const uint8_t kChannel = 0;
const uint16_t kReservation = 0;

// Checks the three library calls used below once, so that the read and write loops can call them
// without further tests.
bool usable(const KivIpmiPrivateData* priv) {
  return priv && priv->kordi && priv->kordi->QZHIPMGetKIVExtendedConfigParameter &&
         priv->kordi->QZHIPMSetKIVExtendedConfigParameter && priv->kordi->QZHIPMIFreeGeneric;
}

uint8_t responder() { return uint8_t(g_IpmiKivRSSA & 0xFF); }

// full is set for header requests only; chunk reads leave out the addressing fields, which are the
// same for each request.
void traceRequest(uint8_t token, uint8_t index, uint16_t offset, uint8_t count, bool full) {
  if (full) {
    TRACE_DEBUG("RsSA: 0x%02X\n", responder());
    TRACE_DEBUG("ChannelNumber: 0x%02X\n", kChannel);
    TRACE_DEBUG("NetFnLUN: 0x%02X\n", kNetFnByte);
    for (int i = 0; i < 3; ++i) TRACE_DEBUG("KivIANA[%d]: 0x%02X\n", i, IPMI_KIV_IANA[i]);
  }
  TRACE_DEBUG("ReservationID: %u\n", kReservation);
  TRACE_DEBUG("TokenID: 0x%02X\n", token);
  TRACE_DEBUG("Index: %u\n", index);
  TRACE_DEBUG("Offset: %u\n", offset);
  TRACE_DEBUG("bytesToRead: %u\n", count);
}

// Retried time-outs are traced at debug level and final failures as errors. Without a text, the
// low byte of the status is looked up as a completion code.
void traceReadFailure(uint32_t level, uint32_t status, const char* text) {
  const char* t = text ? text : getIpmiCompletionCodeStr(uint8_t(status));
  if (level == TRACE_LEVEL_ERROR)
    TRACE_ERROR("\nQZHIPMGetKIVExtendedConfigParam failed with IPMI Completion Code: 0x%02X -- %s\n\n", status, t);
  else
    TRACE_DEBUG("\nQZHIPMGetKIVExtendedConfigParam failed with IPMI Completion Code: 0x%02X -- %s\n\n", status, t);
}

// After readWithRetry a non-null block implies status 0, and the caller must release it with
// QZHIPMIFreeGeneric. Byte 0 of a block counts the bytes that follow.
struct ReadAttempt {
  uint32_t status = 0;
  uint8_t* block = nullptr;
};

// One library read with the time-out retries: at most 10 attempts, a 5-second
// pause after every timed-out one. A block handed back with a non-zero status
// is given back at once.
ReadAttempt readWithRetry(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint16_t offset, uint8_t count,
                          bool fullTrace) {
  KordiEntryTable* k = priv->kordi;
  ReadAttempt a;
  // Each header or chunk request gets its own full set of attempts. If all ten time out, the
  // pauses alone take 50 seconds, and the last time-out status is returned.
  for (int left = KIV_EXT_ATTEMPTS - 1; left >= 0; --left) {
    traceRequest(token, index, offset, count, fullTrace);
    a.status = 0;
    a.block = k->QZHIPMGetKIVExtendedConfigParameter(0, responder(), kChannel, kNetFnByte, IPMI_KIV_IANA, kReservation,
                                                     token, index, offset, count, &a.status, KORDI_TYPED_FLAG);
    if (a.status != 0 && a.block) {
      k->QZHIPMIFreeGeneric(a.block);
      a.block = nullptr;
    }
    if (!kordiIsTimeout(a.status)) break;
    traceReadFailure(TRACE_LEVEL_DEBUG, a.status, nullptr);
    TRACE_DEBUG("Command Retry count: %d\n", left);
    sleep(KIV_EXT_RETRY_SECONDS);
  }
  return a;
}

// Result of a header request that did not bring a block.
KivIpmiStatus headerFailure(KivIpmiPrivateData* priv, uint8_t token, uint32_t status, bool* silentSuccess) {
  *silentSuccess = false;
  // For these two tokens a missing object is told apart from other errors, so a caller can tell
  // that no certificate or CSR exists. A time-out here also ends as KIV_IPMI_FUNCTION_FAILED.
  if (status != 0 && (token == KIV_TOKEN_CSR_SETTINGS || token == KIV_TOKEN_CERTIFICATES)) {
    if (status == KORDI_STATUS_NO_OBJECT) {
      traceReadFailure(TRACE_LEVEL_ERROR, status, "Object Absent");
      return KIV_IPMI_OBJECT_ABSENT;
    }
    traceReadFailure(TRACE_LEVEL_ERROR, status, "Unknown Error");
    return KIV_IPMI_FUNCTION_FAILED;
  }
  if (status != 0 && token == KIV_TOKEN_PK_SSH) {
    uint8_t cc = uint8_t(status);
    TRACE_DEBUG("Pk SSH Auth error code: %x\n", cc);
    // A status of 83h is kept in pkSshAuthErrorCode and the read reports success with length 0.
    // Callers must look at that field to tell this from an empty token.
    if (cc >= 0x81 && cc <= 0x85) {
      priv->ext.pkSshAuthErrorCode = cc;
      *silentSuccess = true;
      return KIV_IPMI_SUCCESS;
    }
    return KIV_IPMI_COMMAND_FAILED;
  }
  // Status 0 without a block also arrives here, since both branches above require a non-zero
  // status.
  traceReadFailure(TRACE_LEVEL_ERROR, status, nullptr);
  return KIV_IPMI_COMMAND_FAILED;
}

}  // namespace

KivIpmiStatus getKivExtCfgParam(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint16_t capacity,
                                uint16_t* outLength, uint8_t* destination) {
  return getKivExtCfgParamTimed(priv, token, index, capacity, outLength, destination, nullptr);
}

// Reads the header first, takes the data length from it, then fetches the data in chunks. With a
// total of 6 there is one data byte, read by a single request at offset 5.
KivIpmiStatus getKivExtCfgParamTimed(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint16_t capacity,
                                     uint16_t* outLength, uint8_t* destination, bool* timedOut) {
  if (timedOut) *timedOut = false;
  TRACE_DEBUG("\n****************************************\ngetKivExtCfgParam:\n\n");
  // The length is cleared before the checks, so early failures leave 0 rather than an old value.
  if (outLength) *outLength = 0;
  if (!usable(priv) || !destination || !outLength) {
    KIV_IPMI_CLOSE("getKivExtCfgParam", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  // Only a failure of this request may leave its code behind.
  if (token == KIV_TOKEN_PK_SSH) priv->ext.pkSshAuthErrorCode = 0;
  KordiEntryTable* k = priv->kordi;
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;

  ReadAttempt header = readWithRetry(priv, token, index, 0, KIV_EXT_HEADER_SIZE, true);
  // No block needs releasing on this path: readWithRetry has already freed one that came with an
  // error.
  if (header.status != 0 || !header.block) {
    if (timedOut) *timedOut = kordiIsTimeout(header.status);
    bool silent = false;
    rc = headerFailure(priv, token, header.status, &silent);
    if (silent) return KIV_IPMI_SUCCESS;
    KIV_IPMI_CLOSE("getKivExtCfgParam", rc);
    return rc;
  }

  uint8_t n = header.block[0];
  TraceHexDump(TRACE_LEVEL_DEBUG, "Returned data:", header.block, uint32_t(n) + 1);
  uint16_t dataLength = 0;
  // The total is decoded only if the block's count covers both of its bytes; otherwise 0 makes the
  // next test fail.
  uint16_t total = n >= 2 ? wire::getLe16(header.block + 1) : 0;
  if (n != KIV_EXT_HEADER_SIZE || total < KIV_EXT_HEADER_SIZE) {
    // A header shorter than asked, or a total that does not even hold the
    // header, gives no data length to go by.
    TRACE_ERROR("\nHeader block of %u bytes (total length %u), %u asked\n\n", n, total, unsigned(KIV_EXT_HEADER_SIZE));
    rc = KIV_IPMI_INVALID_LENGTH;
  } else {
    // The total includes the header: 21 means 16 data bytes, which just fit a capacity of 16. A
    // larger length is refused before any chunk is requested, leaving the destination untouched.
    dataLength = uint16_t(total - n);
    TRACE_DEBUG("Token data length: %u\n", dataLength);
    if (dataLength > capacity) rc = KIV_IPMI_BUFFER_TOO_SMALL;
  }

  if (rc == KIV_IPMI_SUCCESS && dataLength > 0) {
    // Throughout the loop offset plus remaining equals the token's total length, so the 16-bit
    // offset cannot wrap. Offsets count from the header, hence the start behind it.
    uint16_t remaining = dataLength;
    uint16_t offset = KIV_EXT_HEADER_SIZE;
    uint8_t chunk = uint8_t(remaining < uint16_t(KIV_EXT_CHUNK_SIZE) ? remaining : uint16_t(KIV_EXT_CHUNK_SIZE));
    while (remaining > 0) {
      ReadAttempt a = readWithRetry(priv, token, index, offset, chunk, false);
      if (a.status != 0 || !a.block) {
        // Chunks copied earlier stay in the destination and *outLength counts them, so a failed
        // read can leave partial data.
        if (timedOut) *timedOut = kordiIsTimeout(a.status);
        traceReadFailure(TRACE_LEVEL_ERROR, a.status, nullptr);
        rc = KIV_IPMI_COMMAND_FAILED;
        break;
      }
      uint8_t m = a.block[0];
      if (m == 0 || m > chunk) {
        // Nothing more would come of a 0-byte chunk, and bytes beyond those asked
        // would not fit: the read ends here.
        TRACE_ERROR("\nChunk of %u bytes at offset %u, %u asked\n\n", m, offset, chunk);
        k->QZHIPMIFreeGeneric(a.block);
        rc = KIV_IPMI_INVALID_LENGTH;
        break;
      }
      // m is at most chunk, and chunk at most remaining, so the copy stays within the data length
      // already checked against capacity. A chunk shorter than asked is accepted, and the next
      // request continues where it ended.
      std::memcpy(destination + *outLength, a.block + 1, m);
      *outLength = uint16_t(*outLength + m);
      remaining = uint16_t(remaining - m);
      offset = uint16_t(offset + m);
      // The last request must shrink to what is left, or it would ask for bytes past the end of
      // the token.
      if (remaining < chunk) chunk = uint8_t(remaining);
      k->QZHIPMIFreeGeneric(a.block);
    }
  }

  // Failures after the header check leave by break or fall through, so that the header block is
  // released here once.
  k->QZHIPMIFreeGeneric(header.block);
  if (rc) KIV_IPMI_CLOSE("getKivExtCfgParam", rc);
  return rc;
}

// Builds header and data in one buffer and sends it whole at offset 0. A length of 0 is accepted,
// but data must still be non-null.
KivIpmiStatus setKivExtCfgParam(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint8_t headerByte,
                                uint16_t fieldMask, uint16_t length, const uint8_t* data) {
  TRACE_DEBUG("\n****************************************\nsetKivExtCfgParam:\n\n");
  if (!usable(priv) || !data || length > KIV_EXT_MAX_DATA) {
    KIV_IPMI_CLOSE("setKivExtCfgParam", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  // Writes to either token report through this field, so an earlier code must not survive into
  // this result.
  if (token == KIV_TOKEN_PK_SSH || token == KIV_TOKEN_SESSION_CLOSE) priv->ext.pkSshAuthErrorCode = 0;
  uint16_t imageSize = uint16_t(length + KIV_EXT_HEADER_SIZE);
  uint8_t* image = static_cast<uint8_t*>(std::calloc(1, imageSize));
  if (!image) {
    KIV_IPMI_CLOSE("setKivExtCfgParam", KIV_IPMI_NO_MEMORY);
    return KIV_IPMI_NO_MEMORY;
  }
  wire::Writer w(image, imageSize);
  // The header is the total size, the header byte and the field mask, 2 + 1 + 2 bytes with the low
  // byte first. One data byte therefore gives a size of 6.
  w.le16(imageSize).u8(headerByte).le16(fieldMask).bytes(data, length);

  KordiEntryTable* k = priv->kordi;
  uint32_t status = 0;
  for (int left = KIV_EXT_ATTEMPTS - 1; left >= 0; --left) {
    TRACE_DEBUG("ReservationID: %u\n", kReservation);
    TRACE_DEBUG("TokenID: 0x%02X\n", token);
    TRACE_DEBUG("Index: %u\n", index);
    TRACE_DEBUG("Offset: %u\n", 0u);
    TRACE_DEBUG("bytesToWrite: %u\n", imageSize);
    uint16_t unused = 0;
    status = k->QZHIPMSetKIVExtendedConfigParameter(0, kChannel, kNetFnByte, responder(), IPMI_KIV_IANA, kReservation,
                                                    token, index, 0, imageSize, &unused, 0, image, KORDI_TYPED_FLAG);
    // Only a time-out is tried again, with the same image; other errors go straight to the mapping
    // below.
    if (!kordiIsTimeout(status)) break;
    TRACE_DEBUG("\nIPMI Timeout occured. Retry count: %d\n\n", left);
    sleep(KIV_EXT_RETRY_SECONDS);
  }

  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  if (status != 0) {
    uint8_t cc = uint8_t(status);
    TRACE_ERROR("\nQZHIPMSetKivExtCfgParam failed with status: 0x%02X -- %s\n\n", status, getIpmiCompletionCodeStr(cc));
    // This is how a controller action on token 14h can return KIV_IPMI_SD_ABSENT. Other tokens
    // turn the same status into a different result.
    if ((token == KIV_TOKEN_VM || token == KIV_TOKEN_KIV_INFO || token == KIV_TOKEN_ACTION) &&
        status == KORDI_STATUS_NO_OBJECT) {
      rc = KIV_IPMI_SD_ABSENT;
    } else if (token == KIV_TOKEN_PK_SSH) {
      TRACE_DEBUG("Pk SSH Auth error code: %x\n", cc);
      // Codes 81h to 85h leave the result at success, as in the header read, with the reason only
      // in pkSshAuthErrorCode.
      if (cc >= 0x81 && cc <= 0x85)
        priv->ext.pkSshAuthErrorCode = cc;
      else
        rc = KIV_IPMI_COMMAND_FAILED;
    } else if (token == KIV_TOKEN_SESSION_CLOSE) {
      // The result stays KIV_IPMI_SUCCESS for this token, so the stored code is what tells the
      // caller of a failure.
      priv->ext.pkSshAuthErrorCode = cc;
    } else {
      rc = KIV_IPMI_COMMAND_FAILED;
    }
  }
  std::free(image);
  if (rc) KIV_IPMI_CLOSE("setKivExtCfgParam", rc);
  return rc;
}
