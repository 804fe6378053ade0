/*
 * Reads sector 0, classes it by its first byte alone and works out a disk geometry from it.
 * Construction loads or copies the sector and runs classify(), which fills the kind and the
 * partition list. getGeometry() then relies on both: it reads the parameter block directly or asks
 * the first kept partition.
 */
#include "rovcli/src/BootSector.h"

#include <unistd.h>

#include <cstring>

#include "common/byteorder.h"
#include "rovcli/src/ATrace.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/RovError.h"

namespace rov {

PartitionInfo::PartitionInfo(const uint8_t* s, size_t at) {
  const uint8_t* e = s + at;
  bootable = (e[0] >> 7) & 1;
  startHead = e[1];
  startSector = e[2] & 0x3F;
  // The top two bits of the sector byte are cylinder bits 8 and 9: bytes 0xC1 and 0x05 give sector
  // 1, cylinder 0x305 = 773.
  startCylinder = ((e[2] & 0xC0) << 2) | e[3];
  partitionType = e[4];
  endHead = e[5];
  endSector = e[6] & 0x3F;
  endCylinder = ((e[6] & 0xC0) << 2) | e[7];
  startBlock = int32_t(wire::getLe32(e + 8));
  blockCount = int32_t(wire::getLe32(e + 12));
}

bool PartitionInfo::calculateDeviceCHS(Geometry& g) const {
  // Going through uint32_t stops sign extension of large block numbers, and the 64-bit sum cannot
  // wrap.
  uint64_t total = uint64_t(uint32_t(startBlock)) + uint64_t(uint32_t(blockCount));
  // The limit is 16383 * 16 * 63; larger totals get exactly that geometry.
  if (total > 16514064ull) {
    g.cylinders = 16383;
    g.heads = 16;
    g.sectors = 63;
  } else {
    // Heads count from 0 and sectors from 1: end head 1, end sector 18 and 2880 blocks give
    // 80/2/18.
    int heads = endHead + 1;
    int sectors = endSector;
    if (sectors == 0) return false;  // no sectors per track: no geometry
    g.heads = heads;
    g.sectors = sectors;
    g.cylinders = int(total / uint64_t(heads) / uint64_t(sectors));
  }
  trace(2, "PartitionInfo::calculateDeviceCHS CHS parameters (%d/%d/%d)\n", g.cylinders, g.heads, g.sectors);
  return true;
}

BootSector::BootSector(int fd, int deviceKind) : fd_(fd), deviceKind_(deviceKind) { load(); }

BootSector::BootSector(const uint8_t* sector, int deviceKind) : deviceKind_(deviceKind) {
  std::memcpy(sector_, sector, kSectorSize);
  classify();
}

bool BootSector::readSector(int, uint8_t* destination) {
  LinuxVMProvider provider;
  uint8_t buf[kSectorSize];
  int64_t n = provider.readSectors(fd_, kSectorSize, 1, 0, buf);
  if (n != int64_t(kSectorSize)) {
    // If the sector read falls short, a plain byte read from the start is tried.
    provider.seekDrive(fd_, 0);
    n = provider.readBytes(fd_, kSectorSize, buf);
  }
  if (n != int64_t(kSectorSize)) return false;
  std::memcpy(destination, buf, kSectorSize);
  return true;
}

void BootSector::load() {
  partitions_.clear();
  if (!readSector(0, sector_)) throw RovError("Drive is not available.");
  classify();
}

void BootSector::classify() {
  partitions_.clear();
  if (sector_[0] == 0xEB) {
    kind_ = "BPB";
  } else if (sector_[0] == 0) {
    kind_ = "NOG";
  } else {
    kind_ = "MBR";
    for (size_t at : {446u, 462u, 478u, 494u}) {
      PartitionInfo p(sector_, at);
      // The signed test drops empty entries and starts from 2^31 up, so the first kept entry need
      // not be the table's first.
      if (p.startBlock > 0) partitions_.push_back(p);
    }
  }
}

bool BootSector::getGeometry(uint64_t& count, Geometry& g) const {
  if (kind_ == "BPB") {
    int sectors = wire::getLe16(sector_ + 24);
    int heads = wire::getLe16(sector_ + 26);
    if (heads == 0 || sectors == 0) return false;  // a blank or crafted block: no geometry
    g.sectors = sectors;
    g.heads = heads;
    uint64_t c = count / (uint64_t(heads) * uint64_t(sectors));
    g.cylinders = c > 0xFFFF ? 0xFFFF : int(c);
    g.partitionStart = 0;
    return true;
  }
  if (kind_ == "MBR") {
    if (partitions_.empty()) return false;  // no partition kept: no geometry
    const PartitionInfo& p = partitions_.front();
    // Filled locally so that a failure leaves g and count unchanged.
    Geometry r;
    if (!p.calculateDeviceCHS(r)) return false;
    r.partitionStart = uint32_t(p.startBlock);
    g = r;
    count = uint32_t(p.blockCount);
    return true;
  }
  return false;
}

}  // namespace rov
