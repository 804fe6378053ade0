// The firmware image file, read once into a private copy: module header
// search in the last 64 KiB block, version text, and the CRC-32 over the
// whole image.
#include "nokivfl.h"

#include "common/byteorder.h"

#include <fcntl.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const size_t kBlockSize = 65536;
// Larger than any image the controller takes (its upload offsets end at 32 MiB).
const size_t kMaxImageSize = 64u << 20;
const size_t kFmhSize = 64;
const size_t kAltSize = 16;
const char kSignature[] = "$MODULE$";

// Offsets in the header.
const size_t kFmhChecksum = 23, kFmhVersionOffset = 36, kFmhCrc = 50, kFmhEnd = 62;

// The last block during parsing; one byte more keeps every text search inside
// the buffer.
uint8_t gTempBuf[kBlockSize + 1];

struct CrcTable {
  uint32_t v[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[i] = c;
    }
  }
};
const CrcTable CrcLookUpTable;

// "%d" as scanf reads it (blanks, a sign, digits), kept modulo 2^32.
const char* scanNumber(const char* s, uint32_t& out) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  if (*s < '0' || *s > '9') return nullptr;
  uint32_t v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + uint32_t(*s++ - '0');
  out = neg ? 0u - v : v;
  return s;
}

// Scans `key` then `count` numbers separated by points; numbers that cannot
// be read stay as they were.
void scanKey(const char* s, const char* key, uint32_t* out, int count) {
  size_t n = std::strlen(key);
  if (std::strncmp(s, key, n) != 0) return;
  s += n;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*s != '.') return;
      ++s;
    }
    s = scanNumber(s, out[i]);
    if (!s) return;
  }
}

// The image as read once: every check and the upload use these bytes, so a
// file changed on disk during the run is never flashed unchecked.
std::vector<uint8_t> gImage;
// The whole-image CRC verdict of gImage once computed (the copy never changes
// until the next load): 1 matches, 0 does not, -1 not computed yet.
int gImageCrcOk = -1;

}  // namespace

uint8_t ValidateModule100(const uint8_t* p, size_t n) {
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = uint8_t(sum + p[i]);
  return sum;
}

const uint8_t* CheckForNormalFMH(const uint8_t* p) {
  if (std::memcmp(p, kSignature, 8) != 0) return nullptr;
  if (wire::getLe16(p + kFmhEnd) != 0x55AA) return nullptr;
  if (ValidateModule100(p, kFmhSize) != 0) return nullptr;
  return p;
}

int64_t CheckForAlternateFMH(const uint8_t* p) {
  if (std::memcmp(p + 8, kSignature, 8) != 0) return -1;
  if (wire::getLe16(p) != 0x55AA) return -1;
  if (ValidateModule100(p, kAltSize) != 0) return -1;
  return int64_t(wire::getLe32(p + 4));
}

const uint8_t* ScanforFMH(const uint8_t* block, size_t length) {
  if (length < kFmhSize) return nullptr;
  if (CheckForNormalFMH(block)) return block;
  if (length < kAltSize) return nullptr;
  int64_t at = CheckForAlternateFMH(block + length - kAltSize);
  // The pointer must leave room for a whole header inside the block.
  if (at < 0 || uint64_t(at) > length - kFmhSize) return nullptr;
  return CheckForNormalFMH(block + at);
}

uint32_t BeginCRC32() { return 0xFFFFFFFFu; }
uint32_t DoCRC32(uint32_t reg, uint8_t byte) { return (reg >> 8) ^ CrcLookUpTable.v[(reg ^ byte) & 0xFF]; }
uint32_t EndCRC32(uint32_t reg) { return ~reg; }

namespace {

// zlib's CRC-32 (the same register, polynomial and final complement as the
// steps above), continued from crc over n bytes of any length.
uint32_t crcOver(uint32_t crc, const uint8_t* data, size_t n) {
  while (n > 0) {
    const uInt part = n > 0x40000000u ? 0x40000000u : uInt(n);
    crc = uint32_t(crc32(uLong(crc), data, part));
    data += part;
    n -= part;
  }
  return crc;
}

}  // namespace

uint32_t CalculateChksum(const uint8_t* data, size_t n) { return crcOver(0, data, n); }

int LoadImageFile(const char* path) {
  gImageCrcOk = -1;
  gImage.clear();
  gImage.shrink_to_fit();
  // Without O_NONBLOCK a FIFO would wait for a writer before it could be refused.
  int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
  if (fd < 0) return -2;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > kMaxImageSize) {
    close(fd);
    return -2;
  }
  std::vector<uint8_t> copy;
  copy.reserve(size_t(st.st_size));
  uint8_t chunk[kBlockSize];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || copy.size() + size_t(n) > kMaxImageSize) {
      close(fd);
      return -2;
    }
    if (n == 0) break;
    copy.insert(copy.end(), chunk, chunk + n);
  }
  close(fd);
  gImage.swap(copy);
  return 0;
}

const uint8_t* ImageData() { return gImage.data(); }
size_t ImageSize() { return gImage.size(); }

int CheckImageCopy(uint8_t* major, uint8_t* minor, uint8_t* build, uint32_t* modelMask, uint32_t* generation) {
  uint64_t size = gImage.size();
  // Only whole 64 KiB blocks make an image.
  if (size < kBlockSize || size % kBlockSize != 0) return -2;
  std::memcpy(gTempBuf, gImage.data() + (size - kBlockSize), kBlockSize);
  gTempBuf[kBlockSize] = 0;

  const uint8_t* fmh = ScanforFMH(gTempBuf, kBlockSize);
  if (!fmh) return -3;
  uint32_t textAt = wire::getLe32(fmh + kFmhVersionOffset);
  // A version text that does not start inside the block: not an image.
  if (textAt >= kBlockSize) return -3;
  const char* text = reinterpret_cast<const char*>(gTempBuf + textAt);

  uint32_t version[3] = {0, 0, 0};
  uint32_t model = 0, gen = 0;
  scanKey(text, "FW_VERSION=", version, 3);
  const char* modelAt = std::strstr(text, "FW_SUP_MODEL");
  if (modelAt) {
    scanKey(modelAt, "FW_SUP_MODEL=", &model, 1);
    const char* genAt = std::strstr(modelAt, "FW_GENERATION");
    if (genAt) scanKey(genAt, "FW_GENERATION=", &gen, 1);
  }
  *major = uint8_t(version[0]);
  *minor = uint8_t(version[1]);
  *build = uint8_t(version[2]);
  *modelMask = model;
  *generation = gen;
  uint32_t stored = wire::getLe32(fmh + kFmhCrc);

  // The whole image but the last block's offsets of the header checksum and
  // of the CRC field itself; a second check of the same copy (the one after
  // an update) takes the verdict of the first.
  if (gImageCrcOk < 0) {
    const uint8_t* data = gImage.data();
    const size_t last = size - kBlockSize;
    uint32_t crc = crcOver(0, data, last + kFmhChecksum);
    crc = crcOver(crc, data + last + kFmhChecksum + 1, kFmhCrc - kFmhChecksum - 1);
    crc = crcOver(crc, data + last + kFmhCrc + 4, kBlockSize - kFmhCrc - 4);
    gImageCrcOk = crc == stored ? 1 : 0;
  }
  return gImageCrcOk == 1 ? 0 : -3;
}

int GetImageFirmwareInfo(uint8_t* major, uint8_t* minor, uint8_t* build, const char* path, uint32_t* modelMask,
                         uint32_t* generation) {
  int r = LoadImageFile(path);
  return r != 0 ? r : CheckImageCopy(major, minor, build, modelMask, generation);
}
