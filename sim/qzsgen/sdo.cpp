// Self-describing-object binaries of the libqzsgen.so.8 stand-in.
//
// A binary: u32 signature "SDOB", u32 size (header included), u16 count, u16
// flags (bit 0: array). A field: u16 field id, u8 type byte, u8 0, u32 data
// size, the data, padded to 4 bytes. An array holds count nested binaries,
// each padded to 4 bytes. Every read stays inside the binary's own size.
#include <cstring>

#include "hostsvc/framework/qzsgen.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const uint32_t kSignature = 0x424F4453; // "SDOB"

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Pad4(uint32_t n) { return (n + 3u) & ~3u; }

int32_t Answer(const uint8_t* data, uint32_t n, void* buf, uint32_t* pSize) {
  if (pSize == nullptr) return 2;
  if (buf == nullptr || *pSize < n) {
    *pSize = n;
    return 16;
  }
  memcpy(buf, data, n);
  *pSize = n;
  return 0;
}

} // namespace

EXPORT uint32_t SMSDOBinaryGetSize(const void* binary, int32_t) {
  if (binary == nullptr) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (Le32(b) != kSignature) return 0;
  uint32_t size = Le32(b + 4);
  return size >= SMSDO_BINARY_MIN_SIZE ? size : 0;
}

EXPORT uint32_t SMSDOBinaryGetCount(const void* binary, int16_t* pIsArray) {
  if (SMSDOBinaryGetSize(binary, 0) == 0) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (pIsArray) *pIsArray = (Le16(b + 10) & 1) ? 1 : 0;
  return Le16(b + 8);
}

EXPORT int32_t SMSDOBinaryGetDataByIndex(const void* binary, uint32_t index, uint16_t* pFieldId,
                                         uint8_t* pType, void* buf, uint32_t* pSize) {
  uint32_t size = SMSDOBinaryGetSize(binary, 0);
  if (size == 0) return 2;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (Le16(b + 10) & 1) return 2;
  if (index >= Le16(b + 8)) return 256;
  uint32_t off = SMSDO_BINARY_MIN_SIZE;
  for (uint32_t i = 0;; i++) {
    if (size - off < 8) return 2;
    uint32_t n = Le32(b + off + 4);
    if (n > size - off - 8) return 2;
    if (i == index) {
      if (pFieldId) *pFieldId = Le16(b + off);
      if (pType) *pType = b[off + 2];
      return Answer(b + off + 8, n, buf, pSize);
    }
    uint32_t step = 8 + Pad4(n);
    if (step > size - off) return 2;
    off += step;
  }
}

EXPORT int32_t SMSDOBinaryArrayGetByIndex(const void* binary, uint32_t binarySize, uint32_t index,
                                          void* buf, uint32_t* pSize) {
  if (binarySize < SMSDO_BINARY_MIN_SIZE) return 2;
  uint32_t size = SMSDOBinaryGetSize(binary, 0);
  if (size == 0 || size > binarySize) return 2;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (!(Le16(b + 10) & 1)) return 2;
  if (index >= Le16(b + 8)) return 256;
  uint32_t off = SMSDO_BINARY_MIN_SIZE;
  for (uint32_t i = 0;; i++) {
    if (size - off < SMSDO_BINARY_MIN_SIZE) return 2;
    uint32_t n = SMSDOBinaryGetSize(b + off, 0);
    if (n == 0 || n > size - off) return 2;
    if (i == index) return Answer(b + off, n, buf, pSize);
    uint32_t step = Pad4(n);
    if (step > size - off) return 2;
    off += step;
  }
}
