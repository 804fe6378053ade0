// The command pass-through channel over OEM request 30h/D2h.
//
// Command layout (operations 0 send text, 1 read reply): data bytes
// operation, length (2), offset (2), command id, then a text chunk; answers
// status, length (2), offset (2), command id, then a reply chunk.
// File layout (operation 2): operation, transfer id, flags, length (2),
// offset (2), then a file chunk; answers status, transfer id, flags,
// length (2), offset (2), then a file chunk. Operation 3 is the service check.
//
// Neither command texts, replies nor file bytes are ever traced: a command can
// carry a password and a file can be a private key. The byte dump shows the
// header fields of each exchange only.
#include "ipmi/transport/passthru/ipmi_passthru_channel.h"

#include "common/byteorder.h"
#include "common/kordi_cmd_buffer.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "ipmi/raw/ipmi_raw.h"

#include <unistd.h>

#include <cstring>

namespace {

uint8_t debug_flag = 0;

enum : uint8_t {
  OP_COMMAND = 0,
  OP_REPLY = 1,
  OP_FILE = 2,
  OP_SERVICE = 3,
};
enum : uint8_t {
  FLAG_READ = 1,
  FLAG_END = 2,
  FLAG_CONTINUATION = 4,
};
enum : uint8_t { NETFN_OEM = 0x30, CMD_PASS_THROUGH = 0xD2 };

// Data bytes of the answers' fixed fields, by layout.
enum : uint32_t {
  COMMAND_FIELDS = 6,  // status, length, offset, command id
  FILE_FIELDS = 7,     // status, transfer id, flags, length, offset
  SERVICE_FIELDS = 2,
};

// One exchange: both records zeroed, then filled; `received` is the response's
// length field bounded by the 40-byte buffer.
struct Exchange {
  KordiCmdBuffer req;
  KordiCmdBuffer rsp;
  int16_t ret = 0;
  uint32_t received = 0;

  uint8_t data(uint32_t n) const { return rsp.ReqRspBuffer[2 + n]; }
  uint16_t data16(uint32_t n) const { return wire::getLe16(rsp.ReqRspBuffer + 2 + n); }
  const uint8_t* at(uint32_t n) const { return rsp.ReqRspBuffer + 2 + n; }
};

bool tableReady(const KivIpmi* t) {
  return t && t->pPrivateData && t->pPrivateData->kordi && t->pPrivateData->kordi->QZHIPMCommand;
}

void traceFailure(const Exchange& x) {
  TRACE_DEBUG("QZHIPCommand failed.\n\n");
  TRACE_DEBUG("QZHIPMCommand returned %d\n", int(x.ret));
  TRACE_DEBUG("Response status = %u\n", x.rsp.Status);
  TRACE_DEBUG("Data status = %u\n", x.rsp.IoctlDataStatus);
  TRACE_DEBUG("Received length = %u\n", x.received);
}

// Sends one pass-through request: the header fields `head` (dumped when the
// dump is on), then `payload` (never dumped). The exchange is good when the
// transport test passes and the answer holds at least `needed` data bytes;
// `shownFields` data bytes of a good answer are dumped.
bool send(KivIpmi* t, Exchange& x, const uint8_t* head, uint32_t headLen, const uint8_t* payload, uint32_t payloadLen,
          uint32_t rspLen, uint32_t needed, uint32_t shownFields) {
  kordiPrepare(x.req, x.rsp, NETFN_OEM, CMD_PASS_THROUGH, headLen + payloadLen, rspLen);
  x.ret = 0;
  x.received = 0;
  wire::Writer w(x.req.ReqRspBuffer + 2, KORDI_BUFFER_SIZE - 2);
  w.bytes(head, headLen);
  if (payloadLen) w.bytes(payload, payloadLen);
  if (!w.ok()) return false;
  if (debug_flag) KivPrintDebugInfo(x.req.ReqRspBuffer, 2 + headLen, 1);
  x.ret = t->pPrivateData->kordi->QZHIPMCommand(&x.req, &x.rsp);
  x.received = kordiReceived(x.rsp);
  bool good = x.ret == 1 && x.rsp.Status == 0 && x.rsp.IoctlDataStatus == 0 && x.received >= 3 + needed;
  if (!good) {
    traceFailure(x);
    return false;
  }
  if (debug_flag) {
    uint32_t shown = 3 + shownFields;
    KivPrintDebugInfo(x.rsp.ReqRspBuffer, shown < x.received ? shown : x.received, 2);
  }
  return true;
}

bool isBusy(uint8_t status) { return status == KCS_PT_STATUS_BUSY || status == KCS_PT_STATUS_FAILED; }

// The opening request of a command or a file transfer, which obtains the id
// (data byte `idByte`). Busy answers (C0h, FFh) pause 1 second and count;
// after the third the exchange goes on with an id if one came, else that
// status is the result. Other answers are asked again at once, at most three
// times, and then that status (11 for a status of 0 without an id) is the
// result.
template <typename Open>
KivIpmiStatus openExchange(Exchange& x, Open open, uint32_t idByte, uint8_t& id) {
  uint32_t busy = 0, other = 0;
  for (;;) {
    if (!open()) return KIV_IPMI_COMMAND_FAILED;
    uint8_t status = x.data(1);
    id = x.data(idByte);
    if (status == KCS_PT_STATUS_DONE && id != 0) return KIV_IPMI_SUCCESS;
    if (isBusy(status)) {
      TRACE_DEBUG("Pass-through busy: status 0x%02X\n", status);
      sleep(1);
      if (++busy == KCS_PT_OPEN_TRIES) return id != 0 ? KIV_IPMI_SUCCESS : KivIpmiStatus(status);
      continue;
    }
    TRACE_DEBUG("Unexpected pass-through answer: status 0x%02X id %u\n", status, id);
    if (++other == KCS_PT_OPEN_TRIES) return status != 0 ? KivIpmiStatus(status) : KIV_IPMI_COMMAND_FAILED;
  }
}

// Reads `size` bytes in chunks of at most `maxChunk`. Every chunk after the
// first starts one byte before the end of the bytes already received (the
// overlapping byte is written again with its own value), so each brings
// maxChunk - 1 new bytes. `request(offset, chunk)` makes one exchange whose
// bytes start at data byte `firstByte`.
template <typename Request>
bool readChunks(Exchange& x, uint32_t size, uint32_t maxChunk, uint32_t firstByte, uint8_t* out, Request request,
                uint32_t& lastOffset, uint32_t& lastChunk) {
  uint32_t offset = 0;
  uint32_t chunk = size < maxChunk ? size : maxChunk;
  for (;;) {
    if (!request(offset, chunk)) return false;
    std::memcpy(out + offset, x.at(firstByte), chunk);
    lastOffset = offset;
    lastChunk = chunk;
    uint32_t received = offset + chunk;
    if (received >= size) return true;
    offset = received - 1;
    uint32_t left = size - offset;
    chunk = left < maxChunk ? left : maxChunk;
  }
}

void put16(uint8_t* p, uint32_t v) { wire::putLe16(p, uint16_t(v)); }

KivIpmiStatus processCmd(KivIpmi* t, const char* command, char* reply, uint32_t capacity) {
  if (!tableReady(t) || !command || !reply || capacity < 2) {
    TRACE_ASSERT();
    return KIV_IPMI_INVALID_INPUT;
  }
  size_t textLen = strnlen(command, KCS_PT_MAX_TEXT + 1);
  if (textLen > KCS_PT_MAX_TEXT) {
    TRACE_ASSERT();
    return KIV_IPMI_INVALID_INPUT;
  }
  const uint32_t length = uint32_t(textLen);
  const uint8_t* text = reinterpret_cast<const uint8_t*>(command);
  Exchange x;

  // 1. Header: obtain a command id.
  uint8_t id = 0;
  KivIpmiStatus rc = openExchange(
      x,
      [&] {
        uint8_t h[6] = {OP_COMMAND, 0, 0, 0, 0, 0};
        put16(h + 1, length);
        return send(t, x, h, sizeof h, nullptr, 0, 9, COMMAND_FIELDS, COMMAND_FIELDS);
      },
      6, id);
  if (rc != KIV_IPMI_SUCCESS) return rc;

  // 2. The text in chunks; an empty text sends one empty chunk. An
  // "in progress" answer before the last byte has gone ends the command:
  // the controller must not run a cut text.
  uint32_t offset = 0;
  do {
    uint32_t left = length - offset;
    uint32_t chunk = left < KCS_PT_COMMAND_CHUNK ? left : KCS_PT_COMMAND_CHUNK;
    uint8_t h[6] = {OP_COMMAND, 0, 0, 0, 0, id};
    put16(h + 1, chunk);
    put16(h + 3, offset);
    if (!send(t, x, h, sizeof h, text + offset, chunk, 9, 1, COMMAND_FIELDS)) return KIV_IPMI_COMMAND_FAILED;
    offset += chunk;
    if (x.data(1) == KCS_PT_STATUS_IN_PROGRESS && offset < length) {
      TRACE_DEBUG("Controller ended the command text at %u of %u bytes\n", offset, length);
      return KIV_IPMI_COMMAND_FAILED;
    }
  } while (offset < length);

  // 3. Poll until the reply is ready.
  bool ready = false;
  for (uint32_t poll = 0; poll < KCS_PT_MAX_POLLS && !ready; ++poll) {
    uint8_t h[6] = {OP_REPLY, 0, 0, 0, 0, id};
    if (!send(t, x, h, sizeof h, nullptr, 0, 9, COMMAND_FIELDS, COMMAND_FIELDS)) {
      TRACE_DEBUG("KCS PT Response = %d\n", x.data(1));
      sleep(1);
    } else if (x.data(1) == KCS_PT_STATUS_IN_PROGRESS) {
      TRACE_DEBUG("Retrying....\n\n");
      usleep(100000);
    } else {
      ready = true;
    }
  }
  if (!ready) {
    TRACE_DEBUG("Exiting after retrying for 30 seconds to get the response data\n");
    return KIV_IPMI_COMMAND_FAILED;
  }

  // 4. An empty reply reads as one blank.
  uint32_t size = x.data16(2);
  if (size == 0) {
    reply[0] = ' ';
    reply[1] = '\0';
    return KIV_IPMI_SUCCESS;
  }
  // A reply longer than the buffer is taken up to the buffer less one byte.
  uint32_t wanted = size < capacity - 1 ? size : capacity - 1;

  // 5. The reply in chunks.
  uint32_t lastOffset = 0, lastChunk = 0;
  bool ok = readChunks(
      x, wanted, KCS_PT_REPLY_CHUNK, 7, reinterpret_cast<uint8_t*>(reply),
      [&](uint32_t off, uint32_t chunk) {
        uint8_t h[6] = {OP_REPLY, 0, 0, 0, 0, id};
        put16(h + 1, chunk);
        put16(h + 3, off);
        return send(t, x, h, sizeof h, nullptr, 0, 9 + KCS_PT_REPLY_CHUNK, COMMAND_FIELDS + chunk, COMMAND_FIELDS);
      },
      lastOffset, lastChunk);
  if (!ok) return KIV_IPMI_COMMAND_FAILED;
  reply[wanted] = '\0';
  TRACE_DEBUG("Indicate to FW to reset its internal data structures....\n\n");
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus transferFile(KivIpmi* t, const uint8_t* file, uint8_t type, uint32_t length) {
  if (!tableReady(t) || (!file && length) || length > KCS_PT_MAX_TEXT || type > KCS_PT_FILE_TYPE_MAX) {
    TRACE_ASSERT();
    return KIV_IPMI_INVALID_INPUT;
  }
  const uint8_t base = uint8_t(type << 3);
  Exchange x;

  // 1. The first request carries the first chunk and obtains a transfer id.
  uint32_t first = length < KCS_PT_FILE_WRITE_CHUNK ? length : KCS_PT_FILE_WRITE_CHUNK;
  uint8_t tid = 0;
  KivIpmiStatus rc = openExchange(
      x,
      [&] {
        uint8_t h[7] = {OP_FILE, 0, base, 0, 0, 0, 0};
        put16(h + 3, first);
        return send(t, x, h, sizeof h, file, first, 10, FILE_FIELDS, FILE_FIELDS);
      },
      2, tid);
  if (rc != KIV_IPMI_SUCCESS) return rc;

  // 2. Continuations; at least one, empty when the first request carried the
  // whole file. "In progress" before the last byte ends the transfer: no end
  // of file is sent for a cut file.
  uint32_t sent = first, last = 0;
  do {
    uint32_t left = length - sent;
    uint32_t chunk = left < KCS_PT_FILE_WRITE_CHUNK ? left : KCS_PT_FILE_WRITE_CHUNK;
    uint8_t h[7] = {OP_FILE, tid, uint8_t(base | FLAG_CONTINUATION), 0, 0, 0, 0};
    put16(h + 3, chunk);
    put16(h + 5, sent);
    if (!send(t, x, h, sizeof h, file + sent, chunk, 10, 1, FILE_FIELDS)) return KIV_IPMI_COMMAND_FAILED;
    sent += chunk;
    last = chunk;
    if (x.data(1) == KCS_PT_STATUS_IN_PROGRESS && sent < length) {
      TRACE_DEBUG("Controller ended the file at %u of %u bytes\n", sent, length);
      return KIV_IPMI_COMMAND_FAILED;
    }
  } while (sent < length);

  // 3. End of file.
  uint8_t h[7] = {OP_FILE, tid, uint8_t(base | FLAG_CONTINUATION | FLAG_END), 0, 0, 0, 0};
  put16(h + 3, last);
  put16(h + 5, sent);
  if (!send(t, x, h, sizeof h, nullptr, 0, 10, 0, FILE_FIELDS)) return KIV_IPMI_COMMAND_FAILED;
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus receiveFile(KivIpmi* t, uint8_t* file, uint8_t type, uint32_t capacity) {
  if (!tableReady(t) || !file || capacity == 0 || type > KCS_PT_FILE_TYPE_MAX) {
    TRACE_ASSERT();
    return KIV_IPMI_INVALID_INPUT;
  }
  const uint8_t base = uint8_t(type << 3);
  Exchange x;

  // 1. The first request obtains the transfer id and the file length.
  uint8_t tid = 0;
  KivIpmiStatus rc = openExchange(
      x,
      [&] {
        uint8_t h[7] = {OP_FILE, 0, uint8_t(base | FLAG_READ), 0, 0, 0, 0};
        return send(t, x, h, sizeof h, nullptr, 0, 10, FILE_FIELDS, FILE_FIELDS);
      },
      2, tid);
  if (rc != KIV_IPMI_SUCCESS) return rc;
  uint32_t length = x.data16(4);
  if (length > capacity - 1) {
    TRACE_DEBUG("File of %u bytes does not fit a buffer of %u bytes\n", length, capacity);
    return KIV_IPMI_INVALID_LENGTH;
  }

  // 2. The chunks.
  uint32_t lastOffset = 0, lastChunk = 0;
  bool ok = readChunks(
      x, length, KCS_PT_FILE_READ_CHUNK, 8, file,
      [&](uint32_t off, uint32_t chunk) {
        uint8_t h[7] = {OP_FILE, tid, uint8_t(base | FLAG_READ | FLAG_CONTINUATION), 0, 0, 0, 0};
        put16(h + 3, chunk);
        put16(h + 5, off);
        return send(t, x, h, sizeof h, nullptr, 0, 10 + KCS_PT_FILE_READ_CHUNK, FILE_FIELDS + chunk, FILE_FIELDS);
      },
      lastOffset, lastChunk);
  if (!ok) return KIV_IPMI_COMMAND_FAILED;
  file[length] = 0;

  // 3. End.
  uint8_t h[7] = {OP_FILE, tid, uint8_t(base | FLAG_READ | FLAG_CONTINUATION | FLAG_END), 0, 0, 0, 0};
  put16(h + 3, lastChunk);
  put16(h + 5, lastOffset);
  if (!send(t, x, h, sizeof h, nullptr, 0, 10, 0, FILE_FIELDS)) return KIV_IPMI_COMMAND_FAILED;
  return KIV_IPMI_SUCCESS;
}

}  // namespace

void KivPrintDebugInfo(const uint8_t* bytes, uint32_t count, uint32_t kind) {
  if (!bytes) return;
  if (kind == 1)
    TRACE_DEBUG("Request data = \n");
  else
    TRACE_DEBUG("Response data = \n");
  for (uint32_t i = 0; i < count; ++i) TRACE_DEBUG(" %02x\n", bytes[i]);
  TRACE_DEBUG("\n\n");
}

KivIpmiStatus KcsPtKivCheckMw(KivIpmi* t, uint32_t* availability) {
  KivIpmiStatus rc = KIV_IPMI_INVALID_INPUT;
  if (availability) *availability = 1;
  if (tableReady(t) && availability) {
    uint32_t word = 0;
    rc = getKivStatus(t, &word);
  } else {
    TRACE_ASSERT();
  }
  if (rc == KIV_IPMI_SUCCESS) {
    Exchange x;
    const uint8_t h[2] = {OP_SERVICE, 0x02};
    if (!send(t, x, h, sizeof h, nullptr, 0, 5, SERVICE_FIELDS, SERVICE_FIELDS)) {
      rc = KIV_IPMI_COMMAND_FAILED;
    } else if (x.data(2) == 1) {
      *availability = 0;
    }
  }
  if (rc != KIV_IPMI_SUCCESS) KIV_EXT_CLOSE("KcsPtKivCheckMw", rc);
  return rc;
}

KivIpmiStatus KcsPtKivProcessCmd(KivIpmi* t, const char* command, char* reply, uint32_t replyCapacity) {
  // A text command may change the controller: counted as one write request.
  kordiNoteWriteRequest();
  KivIpmiStatus rc = processCmd(t, command, reply, replyCapacity);
  if (rc != KIV_IPMI_SUCCESS)
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \nKivExt::KcsPtProcessCmd return code: %u -- \n", KIV_FILE,
                    __LINE__, rc);
  return rc;
}

KivIpmiStatus KcsPtKivTransferFile(KivIpmi* t, const uint8_t* file, uint8_t type, uint32_t length) {
  KivIpmiStatus rc = transferFile(t, file, type, length);
  if (rc != KIV_IPMI_SUCCESS)
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \nKivExt::KcsPtTransferFile return code: %u -- \n", KIV_FILE,
                    __LINE__, rc);
  return rc;
}

KivIpmiStatus KcsPtKivReceiveFile(KivIpmi* t, uint8_t* file, uint8_t type, uint32_t capacity) {
  KivIpmiStatus rc = receiveFile(t, file, type, capacity);
  if (rc != KIV_IPMI_SUCCESS)
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \nKivExt::KcsPtTransferFile return code: %u -- \n", KIV_FILE,
                    __LINE__, rc);
  return rc;
}

KivIpmiStatus KcsPtSetDebug(void) {
  debug_flag = 1;
  return KIV_IPMI_SUCCESS;
}
