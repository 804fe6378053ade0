// An in-process controller interface table for the group accessors: each
// group's read slot answers a stored record of the group's full size (or
// fails on demand), each write slot records the mask and the record it got;
// the SD card slots 254, 255, 257 and the disconnect slot 203 answer set
// values. Sizes and slots are those of the settings groups, kept here apart
// from the accessors' own descriptors so the two check each other.
#pragma once

#include "accessors/accessor_status.h"
#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace accdouble {

using Bytes = std::vector<uint8_t>;

struct Write {
  size_t slot;
  uint16_t mask;
  Bytes record;
};

struct GroupSlots {
  const char* name;
  size_t writeSlot, readSlot, size;
};
// The groups the double serves.
const std::vector<GroupSlots>& groups();
const GroupSlots* groupByReadSlot(size_t slot);

// The SD card and disconnect slots.
struct Sd {
  KivIpmiStatus rc = 0;            // result of slots 254, 255, 257
  uint32_t enabled = 0;            // flag of slot 254
  uint32_t writeProtect = 0;       // flag of slot 257
  uint32_t status = 0;             // status word of all three
  std::vector<uint32_t> requests;  // request values of slot 255
  KivIpmiStatus disconnectRc = 0;
  int disconnects = 0;
};

// Installs a fresh table as g_pKivIpmi (every stored record zero, nothing
// failing); uninstall restores the previous pointer.
void install();
void uninstall();

// The record read slot `readSlot` answers (resized to the group's size on install).
Bytes& stored(size_t readSlot);
void failRead(size_t readSlot, bool fail = true);
void failWrite(size_t writeSlot, bool fail = true);
const std::vector<Write>& writes();
size_t reads();
void clearLog();
// A slot was called with a table other than g_pKivIpmi, or a record of the wrong place.
bool misuse();
Sd& sd();

// The accessor shapes.
typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// One property of the groups as the settings tables give it: its getter and
// setter, the group's read and write slots, the setter's mask bit, the bytes
// of the field (of a text: its length and area), a text the setter accepts
// and the buffer length the getter's first check needs.
struct Property {
  const char* name;
  Getter get;
  Setter set;
  size_t readSlot, writeSlot;
  uint16_t mask;
  uint16_t at, bytes;
  const char* sample;
  uint16_t minBuffer;
};
const std::vector<Property>& properties();

}  // namespace accdouble
