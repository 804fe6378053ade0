// libFuzzer target: the image checks over a last block built from the input
// (its start, and its last 16 bytes from the input's end, so both header
// positions are reached), read back from a file as the flasher reads it.
#include "nokivfl32l/nokivfl.h"
#include "common/testing/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kivtest::TempDir folder("kivfl-fuzz-");  // removed when the run ends
  static const std::string path = folder / "image.img";
  static uint8_t block[65536];
  std::memset(block, 0, sizeof block);
  size_t head = size < sizeof block ? size : sizeof block;
  std::memcpy(block, data, head);
  if (size > 16) std::memcpy(block + sizeof block - 16, data + size - 16, 16);
  ScanforFMH(block, sizeof block);
  ScanforFMH(block, head);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(block, 1, sizeof block, f);
  std::fclose(f);
  uint8_t major, minor, build;
  uint32_t model, generation;
  GetImageFirmwareInfo(&major, &minor, &build, path.c_str(), &model, &generation);
  return 0;
}
