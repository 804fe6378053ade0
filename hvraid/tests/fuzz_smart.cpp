// Fuzz target over the SMART page decoder: attribute data and threshold
// data as an adapter returns them, decoded into rows for either disk kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t capacity = data[0];
  bool ssd = data[1] & 1;
  uint8_t page[512] = {0}, limits[512] = {0};
  size_t rest = size - 2;
  std::memcpy(page, data + 2, rest < 512 ? rest : 512);
  if (rest > 512) std::memcpy(limits, data + 2 + 512, rest - 512 < 512 ? rest - 512 : 512);
  std::vector<uint8_t> out(4 + 48 * size_t(capacity), 0);
  uint16_t rows = hv::storage::smartDecode(page, ssd, capacity, out.data());
  if (rows > capacity || rows > 30 || wire::getLe16(&out[2]) != rows) __builtin_trap();
  hv::storage::smartThresholds(limits, out.data());
  for (uint16_t i = 0; i < rows; ++i) {
    const uint8_t* row = &out[4 + 48 * size_t(i)];
    if (row[0] == 0 || row[32] != 0 || std::strlen(reinterpret_cast<const char*>(row + 1)) > 31) __builtin_trap();
  }
  return 0;
}
