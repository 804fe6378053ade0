// The simulated adapter's encryption ports, entries and links, its tiering
// records and its PHY requests. A node with this model answers these
// requests here and every other request from its disk model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "simadapter.h"

namespace hvsim {

struct CryptModel {
  // encryption
  std::vector<uint8_t> entryInfo = std::vector<uint8_t>(20, 0);  // answered to F7 00
  std::vector<std::vector<uint8_t>> entries;                     // 72-byte entries (F7 05 list)
  std::map<uint8_t, std::vector<uint8_t>> portSettings;          // port -> last 8-byte setting
  std::map<uint8_t, std::vector<uint8_t>> links;                 // port -> 40-byte link record
  std::vector<uint8_t> clearedLinks;                             // ports of F7 02
  std::vector<std::vector<uint8_t>> received;                    // 72-byte records of F7 06/07/08, F3 0D
  std::vector<std::vector<uint8_t>> portInfo, entrySlots;        // 8-byte entries of F7 09 / F7 0A
  std::map<uint16_t, uint16_t> blockFlags;                       // block id -> flags answered by F2 00
  uint8_t verifyMark = 0x5A;                                     // written to byte 71 of a verified key
  // tiering
  std::vector<std::vector<uint8_t>> segments;  // 24-byte records
  std::vector<uint16_t> removedSegments;
  std::vector<std::vector<uint8_t>> vdLinks;  // 8-byte _VD_HDD_Link
  std::vector<uint8_t> freeSize = std::vector<uint8_t>(16, 0x3C);
  std::map<uint16_t, std::vector<uint8_t>> fsTables;   // table id -> entry bytes received
  std::map<uint16_t, std::vector<uint8_t>> tableInfo;  // table id -> 40-byte record
  std::vector<uint16_t> removedTables;
  int oversizeReturned = -1;  // list replies claim this count
  // PHY
  std::map<uint16_t, std::vector<uint8_t>> phyConfig;  // phy << 8 | kind -> 8 bytes
  std::vector<std::vector<uint8_t>> phyCdbs;           // request blocks of class D2
};

// Answers a request from the model; false when the request is not one of
// the model's (the disk model answers it then).
bool cryptHandler(Node& n, CryptModel& m, const Request& q, Reply* r);

// Gives the node (which must have a disk model) the model's answers.
void attachCryptModel(const std::shared_ptr<Node>& n, const std::shared_ptr<CryptModel>& m);

}  // namespace hvsim
