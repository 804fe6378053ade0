// Sector 0 interpretation: classification, partition entries and geometry of
// any 512 bytes, with any block count.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rovcli/src/BootSector.h"
#include "rovcli/src/Devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t sector[512] = {0};
  std::memcpy(sector, data, size < 512 ? size : 512);
  uint64_t count = 2880;
  if (size >= 520) std::memcpy(&count, data + 512, 8);
  rov::BootSector b(sector, rov::TYPE_FLOPPY);
  rov::Geometry g;
  uint64_t before = count;
  if (b.getGeometry(count, g)) {
    if (g.heads <= 0 || g.sectors <= 0 || g.cylinders < 0) __builtin_trap();
  } else if (count != before) {
    __builtin_trap();
  }
  return 0;
}
