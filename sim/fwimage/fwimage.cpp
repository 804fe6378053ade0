#include "fwimage.h"

#include "sim/controller/flash_image.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kivsim {

namespace {

const size_t kBlock = 65536;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint8_t balance(const uint8_t* p, size_t n, size_t skip) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i != skip) s += p[i];
  }
  return uint8_t(0x100 - (s & 0xFF));
}

// Steps of the reflected CRC run backwards: the register before a byte from
// the register after it.
uint32_t crcBack(uint32_t after, uint8_t byte) {
  for (uint32_t idx = 0; idx < 256; ++idx) {
    uint32_t t = crcStep(0, uint8_t(idx));  // table entry idx
    if ((t >> 24) == (after >> 24)) return ((after ^ t) << 8) | (idx ^ byte);
  }
  return 0;
}

bool skipped(size_t i, size_t last) {
  if (i < last) return false;
  size_t o = i - last;
  return o == 23 || (o >= 50 && o < 54);
}

// Sets the four bytes at `at` so that the image CRC comes out as `want`.
void forgeCrc(std::vector<uint8_t>& img, size_t at, uint32_t want) {
  size_t last = img.size() - kBlock;
  uint32_t before = 0xFFFFFFFFu;
  for (size_t i = 0; i < at; ++i) {
    if (!skipped(i, last)) before = crcStep(before, img[i]);
  }
  uint32_t after = ~want;
  for (size_t i = img.size(); i-- > at + 4;) {
    if (!skipped(i, last)) after = crcBack(after, img[i]);
  }
  for (int k = 0; k < 4; ++k) after = crcBack(after, 0);
  put32(img.data() + at, after ^ before);
}

}  // namespace

std::string planError(const ImagePlan& plan) {
  // The header (64 bytes) ends before the alternate pointer (the block's last 16).
  if (plan.headerAt > kMaxHeaderAt)
    return "header=" + std::to_string(plan.headerAt) + " leaves no room for a header (at most " +
           std::to_string(kMaxHeaderAt) + ")";
  if (plan.size > kMaxImageSize)
    return "size=" + std::to_string(plan.size) + " is larger than " + std::to_string(kMaxImageSize);
  return "";
}

std::vector<uint8_t> makeImage(const ImagePlan& plan) {
  const std::string error = planError(plan);
  if (!error.empty()) throw std::invalid_argument(error);
  std::vector<uint8_t> img(plan.size < kBlock ? kBlock : plan.size);
  uint32_t seed = 0x2545F491u;
  for (auto& b : img) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  size_t last = img.size() - kBlock;
  uint8_t* block = img.data() + last;
  // A clean area for the header, the text and the pointer.
  std::memset(block, 0, 0x1000);
  std::memset(block + kBlock - 16, 0, 16);

  std::string text = plan.text;
  if (text.empty()) {
    text = "FW_VERSION=" + std::to_string(plan.major) + "." + std::to_string(plan.minor) + "." +
           std::to_string(plan.build) + "\nFW_SUP_MODEL=" + std::to_string(plan.model) +
           "\nFW_GENERATION=" + std::to_string(plan.generation) + "\n";
  }
  if (plan.textAt < kBlock) {
    size_t room = kBlock - plan.textAt;
    if (plan.textTerminated) {
      size_t n = text.size() + 1 < room ? text.size() : room - 1;
      std::memcpy(block + plan.textAt, text.data(), n);
      block[plan.textAt + n] = 0;
    } else {
      // The text repeated up to the very last byte, no NUL anywhere.
      for (size_t i = 0; i < room; ++i)
        block[plan.textAt + i] = uint8_t(text[i % text.size()] ? text[i % text.size()] : ' ');
    }
  }

  size_t h = plan.headerAt;
  uint8_t* hdr = block + h;
  if (plan.fault != ImageFault::NoHeader) std::memcpy(hdr, "$MODULE$", 8);
  std::memcpy(hdr + 8, "FW_IMAGE\x01\x00\x00\x00\x00\x00\x00", 15);
  put32(hdr + 36, plan.fault == ImageFault::TextOutside ? uint32_t(kBlock + 0x100) : plan.textAt);
  hdr[62] = 0xAA;
  hdr[63] = plan.fault == ImageFault::HeaderEnd ? 0x56 : 0x55;
  if (h != 0) {
    uint8_t* ptr = block + kBlock - 16;
    ptr[0] = 0xAA;
    ptr[1] = 0x55;
    put32(ptr + 4, plan.fault == ImageFault::PointerOutside ? uint32_t(kBlock - 32) : uint32_t(h));
    std::memcpy(ptr + 8, "$MODULE$", 8);
    ptr[2] = balance(ptr, 16, 2);
    if (plan.fault == ImageFault::PointerSum) ptr[3] = 1;
  }

  if (h == 0) {
    // The header's checksum byte and CRC are the bytes the CRC leaves out.
    put32(hdr + 50, imageCrc(img.data(), img.size()));
    hdr[23] = balance(hdr, 64, 23);
  } else {
    // The header's own bytes are part of the CRC: fix its value first, then
    // four free bytes of the last block make the CRC come out as stored.
    const uint32_t stored = 0x5EED1234u;
    put32(hdr + 50, stored);
    hdr[23] = balance(hdr, 64, 23);
    forgeCrc(img, last + 56, stored);
  }
  if (plan.fault == ImageFault::HeaderSum) hdr[40] ^= 0x01;
  if (plan.fault == ImageFault::Crc) img[img.size() / 2] ^= 0x01;
  img.resize(plan.size);
  return img;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace kivsim
