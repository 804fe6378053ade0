// Fuzzing stand-in of the host IPMI library libqzhipm.so.9: every entry point
// answers with the next bytes a fuzz target fed (see fuzzkordi.h). It never
// answers a time-out status, so no caller pauses to retry.
#include "sim/qzhipm_fuzz/fuzzkordi.h"

#include "common/kordi_cmd_buffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns one fed byte string into library answers through a shared cursor. A feed replaces the
// bytes and rewinds; then each consuming call takes its selector, and often a length and data,
// from where the previous call stopped, so the order of calls decides what each one sees. Most
// exported functions ignore their query arguments and pass through typedRead, untypedRead or
// written. Blocks are heap memory owned by the caller, who returns them through QZHIPMIFreeGeneric
// to keep the outstanding count right.
std::vector<uint8_t> g_bytes;
// Must not exceed g_bytes.size(): the remaining length is computed as an unsigned difference and
// would wrap to a huge value.
size_t g_at = 0;
// Goes up in block() and down in QZHIPMIFreeGeneric. A new feed does not reset it, so the balance
// carries across inputs.
long g_blocks = 0;

// Failure statuses a reply may carry: no channel, no object, controller
// completion codes (never a time-out).
const uint32_t kFailures[16] = {0x10CC, 0x10CB, 0x10C1, 0xC1, 0xC9, 0xCC, 0xD4, 0xFF,
                                0x10C9, 0xC0,   0xC2,   0xCB, 0xCE, 0xD5, 0x80, 0x01};

bool more() { return g_at < g_bytes.size(); }
// Past the end this gives 0 without moving. A selector of 0 means success, so the readers test
// more() first to fail on exhausted input.
uint8_t take() { return more() ? g_bytes[g_at++] : 0; }

// Copies at most what is left, while the block keeps its full size with zeros behind the data.
// With length 10 and 4 bytes left, the caller gets 256 bytes: 4 from the feed, 252 zeros. If
// allocation fails, neither the cursor nor the count moves.
uint8_t* block(size_t length) {
  size_t n = length < g_bytes.size() - g_at ? length : g_bytes.size() - g_at;
  uint8_t* p = static_cast<uint8_t*>(std::calloc(1, length < 256 ? 256 : length));
  if (p == nullptr) return nullptr;
  if (n) std::memcpy(p, g_bytes.data() + g_at, n);
  g_at += n;
  ++g_blocks;
  return p;
}

// Selector F4h, for instance, gives kFailures[4], C9h, and no block. A null status pointer is
// accepted, and the outcome then shows only in the returned pointer.
uint8_t* typedRead(uint32_t* status) {
  if (!more()) {
    if (status) *status = 0x10C1;
    return nullptr;
  }
  uint8_t selector = take();
  size_t length = take();
  if (selector >= 0xF0) {
    if (status) *status = kFailures[selector & 0x0F];
    // The failed reply's data is skipped too, so the next call starts at its own selector.
    g_at += length < g_bytes.size() - g_at ? length : g_bytes.size() - g_at;
    return nullptr;
  }
  if (status) *status = 0;
  // Success without a block: the length byte is used up, but the bytes it counts stay for the next
  // call.
  if (selector >= 0xE0) return nullptr;
  return block(length);
}

uint32_t written() {
  if (!more()) return 0x10C1;
  uint8_t selector = take();
  return selector >= 0xF0 ? kFailures[selector & 0x0F] : 0;
}

// With no status to fill, a failure and an empty success both look like a null pointer.
void* untypedRead() { return typedRead(nullptr); }

}  // namespace

extern "C" {

void kivfuzz_kordi_feed(const uint8_t* data, size_t size) {
  g_bytes.assign(data, data + size);
  g_at = 0;
}

long kivfuzz_kordi_blocks_out(void) { return g_blocks; }

// Null returns before the count changes, so the result of a failed read can be passed here.
void QZHIPMIFreeGeneric(void* p) {
  if (p == nullptr) return;
  --g_blocks;
  std::free(p);
}

void QZHIPMCommandRetry(void) {}
void QZHIPMGetIPMIVersion(void) {}
void QZHIPMSetSELTime(void) {}
void QZHIPMGetSystemGUID(void) {}
void QZHIPMGetPEFCapabilities(void) {}
void QZHIPMGetOEMSOLConfigurationParameter(void) {}
void QZHIPMSetOEMSOLConfigurationParameter(void) {}
void QZHIPMResetToDefaultConfig(void) {}

// Returns 1 when a response was filled in. Exhausted input gives 0, and selectors from F0h give -1
// if odd or 0 if even, all leaving rsp untouched. E5h still returns 1 but sets Status to 5.
int16_t QZHIPMCommand(KordiCmdBuffer*, KordiCmdBuffer* rsp) {
  if (!more()) return 0;
  uint8_t selector = take();
  size_t length = take();
  if (selector >= 0xF0) return int16_t(selector & 1 ? -1 : 0);
  rsp->Status = selector >= 0xE0 ? (selector & 0x0F) : 0;
  rsp->IoctlDataStatus = 0;
  // The claimed length is reported even when fewer bytes could be copied, so callers also meet
  // truncated replies.
  rsp->RspDataLen = uint32_t(length);
  size_t n = length < KORDI_BUFFER_SIZE ? length : KORDI_BUFFER_SIZE;
  if (n > g_bytes.size() - g_at) n = g_bytes.size() - g_at;
  // Clears leftovers from an earlier response, so the buffer depends on this reply alone.
  std::memset(rsp->ReqRspBuffer, 0, KORDI_BUFFER_SIZE);
  if (n) std::memcpy(rsp->ReqRspBuffer, g_bytes.data() + g_at, n);
  g_at += n;
  return 1;
}

uint8_t QZHIPMGetBMCSlaveAddress(void) { return 0x20; }

uint8_t* QZHIPMGetWatchdogTimer(uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint8_t* QZHIPMGetDeviceID(uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMSDRCacheAttach(void) { return written(); }
uint32_t QZHIPMSDRCacheDetach(void) { return 0; }
// The handle list's block holds as many IDs as its header counts.
void* QZHIPMGetSDRHandleList(void) {
  // The peek below reads four bytes: selector, length and a two-byte count.
  if (g_bytes.size() - g_at < 4) return untypedRead();
  // Low byte first: C8h 00h is 200 handles, needing 4 + 2 * 200 = 404 bytes.
  size_t count = size_t(g_bytes[g_at + 2]) | size_t(g_bytes[g_at + 3]) << 8;
  uint8_t selector = g_bytes[g_at];
  if (selector >= 0xE0) return untypedRead();
  // Drops selector and length, since the count sizes this block; the count bytes stay and become
  // its first two bytes.
  g_at += 2;
  return block(4 + 2 * count > 256 ? 4 + 2 * count : 256);
}
void* QZHIPMGetSDR(uint32_t) { return untypedRead(); }
// Keeps the count in 0 to 7, so a caller looping over the entries stays short.
uint32_t QZHIPMGetNumSDREntries(void) { return take() % 8; }
void* QZHIPMGetSDRByIndex(uint32_t) { return untypedRead(); }
uint32_t QZHIPMSELCacheAttach(void) { return written(); }
uint32_t QZHIPMSELCacheDetach(void) { return 0; }
uint32_t QZHIPMGetNumSELEntries(void) { return take() % 8; }
void* QZHIPMGetSELEntryByIndex(uint32_t) { return untypedRead(); }
uint8_t* QZHIPMGetSELTime(uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
// The completion byte, 0 or 1, is taken before the status selector. With a null pointer it is not
// taken, and the selector comes one byte earlier.
uint32_t QZHIPMClearSEL(uint8_t, uint8_t* completion) {
  if (completion) *completion = take() & 1;
  return written();
}
uint8_t* QZHIPMGetSensorReading(uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMChassisControl(uint8_t, uint8_t, uint32_t) { return written(); }
uint8_t* QZHIPMGetChassisStatus(uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint8_t* QZHIPMReadFRUData(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t) {
  return typedRead(st);
}
uint8_t* QZHIPMGetSerialConfigurationParameter(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t,
                                               uint32_t) {
  return typedRead(st);
}
uint32_t QZHIPMSetSerialConfigurationParameter(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t) {
  return written();
}
uint8_t* QZHIPMGetLANConfigurationParameter(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t,
                                            uint32_t) {
  return typedRead(st);
}
uint32_t QZHIPMSetLANConfigurationParameter(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t) {
  return written();
}
uint8_t* QZHIPMGetUserName(uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMSetUserName(uint8_t, uint8_t, const uint8_t*, uint32_t) { return written(); }
uint32_t QZHIPMSetUserPassword(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t) { return written(); }
uint8_t* QZHIPMGetUserAccessInfo(uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMSetUserAccessInfo(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t) { return written(); }
uint8_t* QZHIPMGetChannelAccessInfo(uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint8_t* QZHIPMGetChannelInfo(uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMSetChannelAccessInfo(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t) { return written(); }
uint8_t* QZHIPMGetSessionInfo(uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t* st, uint32_t, uint32_t) {
  return typedRead(st);
}
uint8_t* QZHIPMGetPEFConfiguration(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t, uint32_t) {
  return typedRead(st);
}
uint32_t QZHIPMSetPEFConfiguration(uint8_t, uint8_t, uint8_t*, uint32_t, uint32_t) { return written(); }
uint8_t* QZHIPMGetSOLConfigurationParameter(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t,
                                            uint32_t) {
  return typedRead(st);
}
uint32_t QZHIPMSetSOLConfigurationParameter(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t) {
  return written();
}
uint8_t* QZHIPMGetKIVExtendedConfigParameter(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t,
                                             uint8_t, uint16_t, uint8_t, uint32_t* st, uint32_t) {
  return typedRead(st);
}
// The uint16_t pointer is not written, so the caller's value stays as it was.
uint32_t QZHIPMSetKIVExtendedConfigParameter(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t,
                                             uint8_t, uint16_t, uint16_t, uint16_t*, uint32_t, const uint8_t*,
                                             uint32_t) {
  return written();
}
uint8_t* QZHIPMGetSystemInfoParameter(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t* st, uint32_t) {
  return typedRead(st);
}
uint32_t QZHIPMSetSystemInfoParameter(uint8_t, uint8_t, uint32_t, const uint8_t*, uint32_t) { return written(); }
// Answers like a read: a returned block counts as outstanding until it is freed.
uint8_t* QZHIPMSetChannelSecurityKeys(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t* st, uint32_t) {
  return typedRead(st);
}
uint8_t* QZHIPMGetUserPayloadAccessData(uint8_t, uint8_t, uint32_t* st, uint32_t) { return typedRead(st); }
uint32_t QZHIPMSetUserPayloadAccessData(uint8_t, uint8_t, const uint8_t*, uint32_t) { return written(); }
uint32_t QZHIPMAlertImmediate(uint8_t, uint8_t, uint8_t, uint8_t* out, uint32_t) {
  if (out) *out = take();
  return written();
}

}  // extern "C"
