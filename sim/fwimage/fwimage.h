// Test tool: builds firmware image files, valid and each way invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivsim {

enum class ImageFault {
  None,
  Crc,             // a payload byte changed after the CRC was stored
  HeaderSum,       // the header's bytes do not sum to 0
  HeaderEnd,       // the header does not end with AA 55
  NoHeader,        // no "$MODULE$" anywhere
  PointerSum,      // alternate pointer: its 16 bytes do not sum to 0
  PointerOutside,  // alternate pointer: no room for a whole header at its offset
  TextOutside,     // the version text offset lies beyond the last block
};

struct ImagePlan {
  size_t size = 65536;  // the file size (a multiple of 64 KiB for a valid image)
  unsigned major = 2, minor = 20, build = 1;
  uint32_t model = 8;          // FW_SUP_MODEL mask
  uint32_t generation = 14;    // FW_GENERATION
  size_t headerAt = 0;         // 0: header at the last block's start; else through the pointer
  uint32_t textAt = 0x200;     // version text offset in the last block
  std::string text;            // verbatim version text (default from the numbers above)
  bool textTerminated = true;  // false: the text runs to the block's end without a NUL
  ImageFault fault = ImageFault::None;
};

// The furthest header offset (a 64-byte header before the last block's
// 16-byte alternate pointer) and the largest file the tool makes.
constexpr size_t kMaxHeaderAt = 65536 - 16 - 64;
constexpr size_t kMaxImageSize = size_t(256) << 20;

// Why the plan cannot be built ("" when it can).
std::string planError(const ImagePlan& plan);
// Throws std::invalid_argument with planError's text for a plan it cannot build.
std::vector<uint8_t> makeImage(const ImagePlan& plan);
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace kivsim
