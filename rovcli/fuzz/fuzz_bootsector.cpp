// Sector 0 interpretation: classification, partition entries and geometry of
// any 512 bytes, with any block count; and the same bytes read from a drive
// file as the provider reads them (a file shorter than a sector is refused).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "rovcli/src/BootSector.h"
#include "rovcli/src/Devices.h"
#include "rovcli/src/RovError.h"

namespace {

void checkGeometry(const rov::BootSector& b, uint64_t count) {
  rov::Geometry g;
  uint64_t before = count;
  if (b.getGeometry(count, g)) {
    if (g.heads <= 0 || g.sectors <= 0 || g.cylinders < 0) __builtin_trap();
  } else if (count != before) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string drive = fuzzkit::privateFolder() + "/sector0.img";
  uint8_t sector[512] = {0};
  std::memcpy(sector, data, size < 512 ? size : 512);
  uint64_t count = 2880;
  if (size >= 520) std::memcpy(&count, data + 512, 8);
  rov::BootSector b(sector, rov::TYPE_FLOPPY);
  checkGeometry(b, count);

  fuzzkit::writeFile(drive, std::vector<uint8_t>(data, data + (size < 512 ? size : 512)));
  int fd = open(drive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) __builtin_trap();
  try {
    rov::BootSector fromDrive(fd, rov::TYPE_BLOCK);
    if (size < 512) __builtin_trap();  // a short drive has no sector 0
    checkGeometry(fromDrive, count);
  } catch (const rov::RovError&) {
    if (size >= 512) __builtin_trap();
  }
  close(fd);
  return 0;
}
