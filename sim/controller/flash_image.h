// The simulated controller's own reading of a firmware image (the uploaded
// file reassembled): size in 64 KiB blocks, the module header at the last
// block's start or through the 16-byte pointer at its end, the CRC-32 of the
// whole file with block offsets 23 and 50-53 of the last block left out, and
// the version text. Written apart from the flasher on purpose.
#pragma once

#include "state.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivsim {

// Plain bitwise CRC-32 (reflected, polynomial EDB88320h) steps.
uint32_t crcStep(uint32_t reg, uint8_t byte);
// The image CRC of `n` bytes (the register result, already complemented).
uint32_t imageCrc(const uint8_t* p, size_t n);

struct ImageFacts {
  bool ok = false;
  std::string why;      // when not ok
  size_t headerAt = 0;  // in the last block
  unsigned major = 0, minor = 0, build = 0;
  uint32_t model = 0, generation = 0;
};

ImageFacts readImage(const uint8_t* p, size_t n);

// The same check from parts: the image's size, the CRC register (not yet
// complemented, started at FFFFFFFFh) over every byte before the last 64 KiB
// block, and that block; so an image received block by block need not be held.
enum : size_t { kImageBlock = 65536 };
uint32_t crcRun(uint32_t reg, const uint8_t* p, size_t n);
// crcRun over the first `n` bytes of the last block, offsets 23 and 50-53 left out.
uint32_t crcRunSkipping(uint32_t reg, const uint8_t* lastBlock, size_t n);
ImageFacts readImageEnd(size_t n, uint32_t headReg, const uint8_t* lastBlock);

}  // namespace kivsim
