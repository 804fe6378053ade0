/*
 * Checks a firmware image through its last 64 KiB block and takes the version facts out of it.
 * readImage runs the CRC register over everything before that block and hands register and block
 * to readImageEnd, which finds the module header, compares the CRC stored in it and only then
 * reads the version text. A caller that gets the image in pieces can carry the register through
 * crcRun itself and call readImageEnd directly. The first failed check sets why and leaves ok
 * false.
 */
#include "flash_image.h"

#include <zlib.h>

#include <climits>
#include <cstring>

namespace kivsim {

namespace {

const size_t kBlock = 65536;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool sumsToZero(const uint8_t* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return (s & 0xFF) == 0;
}

bool headerAt(const uint8_t* block, size_t at) {
  // The header is 64 bytes long, so 65472 is the last offset accepted (65472 + 64 = 65536).
  if (at + 64 > kBlock) return false;
  const uint8_t* h = block + at;
  return std::memcmp(h, "$MODULE$", 8) == 0 && h[62] == 0xAA && h[63] == 0x55 && sumsToZero(h, 64);
}

// Reads "KEY=<number>" at `at` of the text; false when the key is not there.
bool numberAfter(const std::string& text, size_t at, const char* key, uint32_t& out) {
  size_t k = std::strlen(key);
  if (text.compare(at, k, key) != 0) return false;
  size_t i = at + k;
  while (i < text.size() && text[i] == ' ') ++i;
  uint32_t v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + uint32_t(text[i++] - '0');
    any = true;
  }
  // A key with no digits after it still returns true and leaves out as it was.
  if (any) out = v;
  return true;
}

}  // namespace

uint32_t crcStep(uint32_t reg, uint8_t byte) {
  reg ^= byte;
  // 0u - (reg & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
  // applied without a branch.
  for (int k = 0; k < 8; ++k) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
  return reg;
}

uint32_t imageCrc(const uint8_t* p, size_t n) {
  size_t last = n >= kBlock ? n - kBlock : 0;
  return ~crcRunSkipping(crcRun(0xFFFFFFFFu, p, last), p + last, n - last);
}

uint32_t crcRun(uint32_t reg, const uint8_t* p, size_t n) {
  // zlib takes and gives the complemented register.
  uLong crc = ~reg;
  while (n > 0) {
    uInt take = n > UINT_MAX ? UINT_MAX : uInt(n);
    crc = crc32(crc, p, take);
    p += take;
    n -= take;
  }
  return ~uint32_t(crc);
}

uint32_t crcRunSkipping(uint32_t reg, const uint8_t* block, size_t n) {
  // Offsets 23 and 50-53 of the last block are left out of the image CRC.
  const size_t pieces[][2] = {{0, 23}, {24, 50}, {54, n}};
  for (const auto& piece : pieces) {
    // Both ends are clamped to n: with n = 52 the last piece becomes 52 to 52 and is skipped.
    size_t from = piece[0] < n ? piece[0] : n, to = piece[1] < n ? piece[1] : n;
    if (to > from) reg = crcRun(reg, block + from, to - from);
  }
  return reg;
}

ImageFacts readImage(const uint8_t* p, size_t n) {
  if (n < kBlock || n % kBlock != 0) return readImageEnd(n, 0, nullptr);
  return readImageEnd(n, crcRun(0xFFFFFFFFu, p, n - kBlock), p + n - kBlock);
}

ImageFacts readImageEnd(size_t n, uint32_t headReg, const uint8_t* block) {
  ImageFacts f;
  if (n < kBlock || n % kBlock != 0 || block == nullptr) {
    f.why = "size " + std::to_string(n);
    return f;
  }
  size_t at = 0;
  if (!headerAt(block, 0)) {
    // The last 16 bytes can point to the header instead: AA 55, the header's offset at byte 4, the
    // signature at byte 8, all summing to zero modulo 256.
    const uint8_t* alt = block + kBlock - 16;
    if (!(alt[0] == 0xAA && alt[1] == 0x55 && std::memcmp(alt + 8, "$MODULE$", 8) == 0 && sumsToZero(alt, 16))) {
      f.why = "no module header";
      return f;
    }
    at = le32(alt + 4);
    if (!headerAt(block, at)) {
      f.why = "no module header at the pointer";
      return f;
    }
  }
  f.headerAt = at;
  const uint8_t* h = block + at;
  uint32_t stored = le32(h + 50);
  uint32_t reg = crcRunSkipping(headReg, block, kBlock);
  if (~reg != stored) {
    f.why = "CRC";
    return f;
  }
  uint32_t textAt = le32(h + 36);
  if (textAt >= kBlock) {
    f.why = "version text outside";
    return f;
  }
  const char* t = reinterpret_cast<const char*>(block + textAt);
  std::string text(t, strnlen(t, kBlock - textAt));
  uint32_t v[3] = {0, 0, 0};
  // "FW_VERSION=2.10.15" gives 2, 10 and 15; a part that is absent stays 0, and only the low byte
  // of each is kept below.
  if (text.compare(0, 11, "FW_VERSION=") == 0) {
    size_t i = 11;
    for (int k = 0; k < 3; ++k) {
      while (i < text.size() && text[i] == ' ') ++i;
      uint32_t x = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') x = x * 10 + uint32_t(text[i++] - '0');
      v[k] = x;
      if (i < text.size() && text[i] == '.') ++i;
    }
  }
  f.major = v[0] & 0xFF;
  f.minor = v[1] & 0xFF;
  f.build = v[2] & 0xFF;
  size_t m = text.find("FW_SUP_MODEL");
  if (m != std::string::npos) {
    numberAfter(text, m, "FW_SUP_MODEL=", f.model);
    // Searched from the model key onward, so a generation placed before it is not found.
    size_t g = text.find("FW_GENERATION", m);
    if (g != std::string::npos) numberAfter(text, g, "FW_GENERATION=", f.generation);
  }
  f.ok = true;
  return f;
}

}  // namespace kivsim
