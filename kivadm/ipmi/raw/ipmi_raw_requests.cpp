// Raw IPMI requests through QZHIPMCommand: chassis-assigned MAC address, power
// supply redundancy, MAC address list, boot flags, LAN-on-motherboard status
// and NIC selection. Raw requests are never retried.
#include "ipmi/raw/ipmi_raw_requests.h"

#include "kivcommon/tracelog.h"
#include "ipmi/raw/ipmi_raw.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "ipmi/transport/kordi/ipmi_kordi_call.h"

#include <cstring>

namespace {

// One raw exchange, sent with its dumps; a request that sets boot options or
// system information parameters is a write.
void rawSend(KivIpmi* table, KivRawExchange& x, uint8_t netfn, uint8_t cmd, const uint8_t* data, uint32_t count,
             uint32_t rspLen, uint32_t write = KIV_RAW_READ) {
  // The status is dropped on purpose of the callers' own test: a request refused for its length
  // leaves `received` at 0, so delivered() is false and the caller reports a failed command.
  kivRawSend(table, x, netfn, cmd, data, count, rspLen, KIV_RAW_DUMP | write);
}

// Checks each pointer that kivRawSend follows. Unlike kivRawStart it does not ask for the
// controller's readiness, so the direct requests go out without that test; readyOemRead adds it
// for its two callers.
bool tableReady(KivIpmi* table) {
  return table && table->pPrivateData && table->pPrivateData->kordi && table->pPrivateData->kordi->QZHIPMCommand;
}

void traceFailed(const KivRawExchange& x) {
  // The cast to 16 bits before widening keeps a negative return value at four hex digits: -1
  // prints as ffff, not ffffffff.
  TRACE_DEBUG("QZHIPCommand failed: ret = %x ESM Status = %x IOCTL Status = %x IPMI Completion Code = %x\n\n",
              unsigned(uint16_t(x.ret)), x.rsp.Status, x.rsp.IoctlDataStatus, unsigned(x.cc()));
}

void traceFailedLines(const KivRawExchange& x) {
  TRACE_DEBUG("QZHIPCommand failed:\n");
  TRACE_DEBUG("ret = %x\n", unsigned(uint16_t(x.ret)));
  TRACE_DEBUG("ESM Status = %x\n", x.rsp.Status);
  TRACE_DEBUG("IOCTL Status = %x\n", x.rsp.IoctlDataStatus);
  TRACE_DEBUG("IPMI Completion Code = %x\n\n", unsigned(x.cc()));
}

// An exchange that went through with completion code 0 and brought data byte
// `lastByte` (0: no data needed).
bool answered(const KivRawExchange& x, uint32_t lastByte) {
  // Data byte n sits at buffer index 2 + n, so asking for byte 8 needs at least 11 received bytes.
  // The callers name the last byte they read, which covers the ones before it.
  return x.delivered() && x.cc() == 0 && (lastByte == 0 || x.has(lastByte));
}

void traceResponseBytes(const KivRawExchange& x, uint32_t count) {
  // Bounded by the received length as well as `count`, so a short response traces only what came
  // back. Numbering starts at the buffer's first byte, which puts the completion code at 2.
  for (uint32_t i = 0; i < count && i < x.received; ++i)
    TRACE_DEBUG("Response byte %u: 0x%02X\n", i, x.rsp.ReqRspBuffer[i]);
}

}  // namespace

// ---------------------------------------------------------------- direct requests

KivIpmiStatus getChassisAssignedMACAddress(KivIpmi* table, uint8_t* mac6) {
  if (!tableReady(table) || !mac6) return KIV_IPMI_INVALID_INPUT;
  KivRawExchange x;
  const uint8_t data[] = {0x01};
  rawSend(table, x, 0x30, 0xC9, data, sizeof data, 35);
  // Data byte 8 is buffer index 10, the last of the six bytes copied below from index 5. On
  // failure the caller's buffer is left untouched.
  if (!answered(x, 8)) {
    traceFailed(x);
    return KIV_IPMI_COMMAND_FAILED;
  }
  std::memcpy(mac6, x.rsp.ReqRspBuffer + 5, 6);
  return KIV_IPMI_SUCCESS;
}

// Works in two stages: a first request with length 0 brings the total in data byte 2, then the
// list is fetched in blocks of 16. The count is stored before the blocks are read, so after a
// failure it may be set while the list is only partly filled. A total of 0 succeeds without
// touching the list.
KivIpmiStatus getMacAddress(KivIpmi* table, uint8_t* count, uint8_t* list256) {
  if (!tableReady(table) || !count || !list256) return KIV_IPMI_INVALID_INPUT;
  KivRawExchange x;
  const uint8_t first[] = {0x00, 0xDA, 0x00, 0x00, 0x00, 0x00};
  rawSend(table, x, 0x06, 0x59, first, sizeof first, 5);
  if (!answered(x, 2)) {
    traceFailed(x);
    return KIV_IPMI_COMMAND_FAILED;
  }
  uint8_t total = x.byte(2);
  *count = total;
  // Rounds up to whole blocks: a total of 20 gives (20 + 15) / 16 = 2 blocks, the second at offset
  // 16 asking for the 4 missing bytes.
  uint32_t blocks = (uint32_t(total) + 15) / 16;
  for (uint32_t k = 0; k < blocks; ++k) {
    uint32_t offset = 16 * k;
    uint32_t missing = total - offset;
    const uint8_t block[] = {0x00, 0xDA, 0x00, 0x00, uint8_t(offset), uint8_t(missing > 16 ? 16 : missing)};
    rawSend(table, x, 0x06, 0x59, block, sizeof block, 32);
    if (!answered(x, 17)) {  // data bytes 2 to 17: the 16 bytes of the block
      traceFailed(x);
      return KIV_IPMI_COMMAND_FAILED;
    }
    // Sixteen bytes are copied even for a shorter last block, so bytes past the count may be
    // written. The caller's buffer must hold 256: a total of 255 makes 16 blocks, the last at
    // offset 240 and ending at 256.
    std::memcpy(list256 + offset, x.rsp.ReqRspBuffer + 4, 16);
  }
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus setBootFlags(KivIpmi* table, const uint8_t* flags5) {
  if (!tableReady(table) || !flags5) return KIV_IPMI_INVALID_INPUT;
  KivRawExchange x;
  // The leading 0x05 selects the same parameter that getBootFlags reads; the five flag bytes
  // follow it unchanged.
  uint8_t data[6] = {0x05};
  std::memcpy(data + 1, flags5, 5);
  rawSend(table, x, 0x00, 0x08, data, sizeof data, 3, KIV_RAW_WRITE);
  // A set needs no data in its answer, so 0 is passed and the completion code alone decides.
  if (!answered(x, 0)) {
    traceFailed(x);
    return KIV_IPMI_COMMAND_FAILED;
  }
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus getBootFlags(KivIpmi* table, uint8_t* flags5) {
  if (!tableReady(table) || !flags5) return KIV_IPMI_INVALID_INPUT;
  KivRawExchange x;
  const uint8_t data[] = {0x05, 0x00, 0x00};
  rawSend(table, x, 0x00, 0x09, data, sizeof data, 10);
  if (!answered(x, 7)) {  // data bytes 3 to 7: the flags
    traceFailed(x);
    return KIV_IPMI_COMMAND_FAILED;
  }
  // Buffer index 5 is data byte 3. The five bytes have the layout setBootFlags takes, so a caller
  // can read, alter and write them back.
  std::memcpy(flags5, x.rsp.ReqRspBuffer + 5, 5);
  return KIV_IPMI_SUCCESS;
}

// Uses the same command as setBootFlags, but with selector 0x03 and a single byte that is passed
// on as given.
KivIpmiStatus setBootFlagsClearOverride(KivIpmi* table, uint8_t value) {
  if (!tableReady(table)) return KIV_IPMI_INVALID_INPUT;
  KivRawExchange x;
  const uint8_t data[] = {0x03, value};
  rawSend(table, x, 0x00, 0x08, data, sizeof data, 3, KIV_RAW_WRITE);
  if (!answered(x, 0)) {
    traceFailed(x);
    return KIV_IPMI_COMMAND_FAILED;
  }
  return KIV_IPMI_SUCCESS;
}

// ---------------------------------------------------------------- power supply redundancy

KivIpmiStatus getKivSensorRedundancyStatus(KivIpmi* table, uint8_t, uint8_t* state) {
  if (!tableReady(table) || !state) {
    return KIV_IPMI_DONE("getKivSensorRedundancyStatus", KIV_IPMI_INVALID_INPUT);
  }
  *state = 0;
  KivRawExchange x;
  const uint8_t data[] = {0x74};
  rawSend(table, x, 0x04, 0x2D, data, sizeof data, 8);
  if (!x.delivered()) {
    traceFailed(x);
    return KIV_IPMI_DONE("getKivSensorRedundancyStatus", KIV_IPMI_COMMAND_FAILED);
  }
  traceResponseBytes(x, 8);
  if (x.has(1) && x.byte(1) == 0xCB) {
    *state = 0x80;
  } else if (x.cc() != 0) {
    *state = 0;
  } else if (!x.has(3)) {
    traceFailed(x);
    return KIV_IPMI_DONE("getKivSensorRedundancyStatus", KIV_IPMI_COMMAND_FAILED);
  } else if (x.byte(2) == 0xE0) {
    *state = 0xE0;
  } else {
    *state = x.byte(3);
  }
  return KIV_IPMI_SUCCESS;
}

namespace {

// Capabilities (data byte 3) and policy (data byte 5) of system information
// parameter FEh.
KivIpmiStatus readRedundancyParam(KivIpmi* table, const char* op, uint8_t* out, uint32_t byte) {
  if (!tableReady(table) || !out) {
    return KIV_IPMI_DONE(op, KIV_IPMI_INVALID_INPUT);
  }
  *out = 0;
  KivRawExchange x;
  const uint8_t data[] = {0x00, 0xFE, 0x00, 0x00};
  rawSend(table, x, 0x06, 0x59, data, sizeof data, 9);
  // The wanted byte is required only with completion code 0. A refusal may come without data and
  // is translated below instead of being reported as a failed exchange.
  if (!x.delivered() || (x.cc() == 0 && !x.has(byte))) {
    traceFailed(x);
    return KIV_IPMI_DONE(op, KIV_IPMI_COMMAND_FAILED);
  }
  traceResponseBytes(x, 9);
  // Only the low four bits are kept, so 0x12 gives 0x02. A masked value is at most 0x0F and cannot
  // be mistaken for the 0x80 of an unsupported parameter. Other completion codes leave the 0 set
  // above and still return success.
  if (x.cc() == 0)
    *out = x.byte(byte) & 0x0F;
  else if (x.cc() == 0x80)
    *out = 0x80;  // parameter not supported
  return KIV_IPMI_SUCCESS;
}

}  // namespace

KivIpmiStatus getKivSensorRedundancyCap(KivIpmi* table, uint8_t, uint8_t* caps) {
  return readRedundancyParam(table, "getKivSensorRedundancyCap", caps, 3);
}

KivIpmiStatus getKivSensorRedundancyPolicy(KivIpmi* table, uint8_t, uint8_t* policy) {
  return readRedundancyParam(table, "getKivSensorRedundancyPolicy", policy, 5);
}

// A refused set is a failure: only completion code 0 reports success.
KivIpmiStatus setKivSensorRedundancyPolicy(KivIpmi* table, uint8_t, uint8_t policy) {
  if (!tableReady(table)) {
    return KIV_IPMI_DONE("setKivSensorRedundancyPolicy", KIV_IPMI_INVALID_INPUT);
  }
  KivRawExchange x;
  // The parameter number leads here, while the read request has a 0x00 byte ahead of it. The
  // policy is sent as given, without a range check.
  const uint8_t data[] = {0xFE, 0x00, policy, 0x00, 0x00, 0x00};
  rawSend(table, x, 0x06, 0x58, data, sizeof data, 3, KIV_RAW_WRITE);
  // Kept apart from the completion code test below, so that a refusal by the controller is traced
  // with its code and text.
  if (!x.delivered()) {
    traceFailed(x);
    return KIV_IPMI_DONE("setKivSensorRedundancyPolicy", KIV_IPMI_COMMAND_FAILED);
  }
  traceResponseBytes(x, 3);
  if (x.cc() != 0) {
    TRACE_ERROR("\nsetKivSensorRedundancyPolicy IPMI Completion Code: 0x%02X -- %s\n\n", x.cc(),
                getIpmiCompletionCodeStr(x.cc()));
    return KIV_IPMI_DONE("setKivSensorRedundancyPolicy", KIV_IPMI_COMMAND_FAILED);
  }
  return KIV_IPMI_SUCCESS;
}

// ---------------------------------------------------------------- LOM status and NIC selection

namespace {

// Slots 297 and 298: the readiness test, then one OEM exchange whose data byte
// `byte` is the result.
KivIpmiStatus readyOemRead(KivIpmi* table, const char* op, uint8_t cmd, const uint8_t* data, uint32_t count,
                           uint32_t rspLen, uint32_t byte, uint8_t* out) {
  // Starts as invalid input so that a missing table, binding or result pointer skips the exchange
  // and ends in the same error trace as a failed readiness test or request.
  KivIpmiStatus rc = KIV_IPMI_INVALID_INPUT;
  if (tableReady(table) && out) {
    uint32_t ready = 0;
    rc = getKivStatus(table, &ready);
  }
  if (rc == KIV_IPMI_SUCCESS) {
    KivRawExchange x;
    rawSend(table, x, 0x30, cmd, data, count, rspLen);
    // The result is written only on success, so on failure getLOMStatus leaves the caller's
    // selector as it was.
    if (answered(x, byte)) {
      *out = x.byte(byte);
      return KIV_IPMI_SUCCESS;
    }
    traceFailedLines(x);
    rc = KIV_IPMI_COMMAND_FAILED;
  }
  TRACE_ERROR("\nKivExt::%s return code: %u -- %s\n\n", op, rc, KivIpmiGetStatusStr(rc));
  return rc;
}

}  // namespace

KivIpmiStatus getLOMStatus(KivIpmi* table, uint8_t* selectorAndResult) {
  // The one byte is both input and output, so the selector is copied before the result can
  // overwrite it. A null pointer reads as selector 0 here and is then refused by readyOemRead.
  uint8_t selector = selectorAndResult ? *selectorAndResult : 0;
  const uint8_t data[] = {selector, 0x00, 0x00};
  // The position of the result depends on the selector: data byte 1 for selector 0, data byte 2
  // for the others.
  return readyOemRead(table, "getLOMStatus", 0xC1, data, sizeof data, 6, selector == 0 ? 1 : 2, selectorAndResult);
}

KivIpmiStatus getNicSelection(KivIpmi* table, uint8_t* selection) {
  return readyOemRead(table, "getNicSelection", 0x25, nullptr, 0, 5, 1, selection);
}
