// The simulated adapter's arrays: disk groups and their virtual disks over
// the disk model's disks (member flags, blocks and virtual-disk records kept
// consistent), spares, free space, MBR, RCT records, background activity,
// expanders, port multipliers, SMART status and SMART attributes answered
// over both pass-through forms.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simadapter.h"

namespace hvsim {

struct SimGroup {
  uint16_t id = 0;
  std::string name;
  uint8_t level = 0, parity = 0;
  uint16_t stripe = 0;  // blocks
  uint32_t blockSize = 512;
  uint64_t size = 0;  // blocks
  std::vector<uint16_t> members;
  std::vector<uint16_t> vds;
  uint8_t config[32] = {0};
};

struct SmartAttribute {
  uint8_t id = 0;
  uint16_t flags = 0;
  uint8_t current = 0, worst = 0;
  uint64_t raw = 0;  // 6 bytes
  uint8_t threshold = 0;
};

struct SmartDisk {
  uint8_t lbaMid = 0x4F;  // answered to RETURN STATUS
  std::vector<SmartAttribute> attributes;
  uint8_t failFeature = 0;  // a SMART feature code answered with status 0x22
};

struct ArrayModel {
  std::vector<SimGroup> groups;
  uint16_t nextGroup = 0, nextVd = 0, nextBlock = 0;
  std::map<uint16_t, std::string> vdNames;
  std::map<uint16_t, uint8_t> activity;                                           // _LD_Status byte 1 by virtual disk
  std::map<uint16_t, uint8_t> diskSetting;                                        // _HD_Config byte 0 by disk
  std::map<uint16_t, uint8_t> mbr;                                                // MBR byte by disk
  int mbrCount = -1;                                                              // disk count answered (-1: the disks)
  std::map<uint16_t, std::vector<std::vector<uint8_t>>> rct;                      // 16-byte records by disk
  std::vector<std::vector<uint8_t>> bga, expanders, pms, smartStatus, freeExtra;  // raw entries
  std::map<uint16_t, SmartDisk> smart;
  bool scsiSmartFails = false;  // the SCSI form answers status 0x21
  uint64_t maxSizeBlocks = 2000000, migratedBlocks = 4096;
  std::vector<std::vector<uint8_t>> packageBlocks;
  std::map<uint16_t, uint8_t> extState;  // byte 71 of a disk's extended record
  uint8_t extStatus = 0;  // the extended disk list's status (0: answered)  // request blocks carried by package deletes
};

// Makes node answer array requests from model (and everything else as
// before: scripted replies, the information record, the disk model).
void attachArray(const std::shared_ptr<Node>& node, const std::shared_ptr<ArrayModel>& model);

}  // namespace hvsim
