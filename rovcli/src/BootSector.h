// Sector 0 of a floppy-type medium: a DOS boot sector with a BIOS parameter
// block ("BPB"), a master boot record with a partition table ("MBR"), or
// neither ("NOG"); the cylinder/head/sector geometry and the first partition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rov {

struct Geometry {
  int cylinders = 0;
  int heads = 0;
  int sectors = 0;
  uint32_t partitionStart = 0;
};

class PartitionInfo {
 public:
  PartitionInfo(const uint8_t* sector, size_t entryOffset);
  virtual ~PartitionInfo() = default;
  int32_t bootable, startHead, startSector, startCylinder, partitionType, endHead, endSector, endCylinder;
  int32_t startBlock, blockCount;
  // False (nothing set) when the entry gives no usable geometry.
  bool calculateDeviceCHS(Geometry& g) const;
};

class BootSector {
 public:
  static constexpr size_t kSectorSize = 512;
  // Reads and classifies sector 0 of the descriptor; throws "Drive is not available.".
  BootSector(int fd, int deviceKind);
  // Classifies a sector already in memory.
  BootSector(const uint8_t* sector, int deviceKind);
  virtual ~BootSector() = default;

  const std::string& getKind() const { return kind_; }
  const std::vector<PartitionInfo>& getPartitions() const { return partitions_; }
  // count: the medium's block count on entry, the lent range's on return.
  // False when the sector gives no geometry (then nothing is changed).
  bool getGeometry(uint64_t& count, Geometry& g) const;

 private:
  bool readSector(int index, uint8_t* destination);
  void load();
  void classify();

  std::string name_ = "BootSector";
  std::string kind_;
  int fd_ = -1;
  int deviceKind_;
  std::vector<PartitionInfo> partitions_;
  uint8_t sector_[kSectorSize] = {0};
};

}  // namespace rov
