// Helpers shared by the storage operations: disk groups, virtual disks,
// physical-disk operations, quick create and SMART data.
#pragma once

#include <cstdint>
#include <vector>

#include "hvraid_storage.h"
#include "internal.h"

namespace hv {
namespace storage {

// Most member ids any create, migration or rebuild record holds.
constexpr unsigned kMaxMembers = 128;

// One request block: class, sub-command, then u16 arguments little-endian.
struct Cdb {
  uint8_t b[16] = {0};
  Cdb(uint8_t cls, uint8_t sub) {
    b[0] = cls;
    b[1] = sub;
  }
  Cdb& u16At(int at, uint16_t v) {
    wire::putLe16(b + at, v);
    return *this;
  }
  Cdb& u8At(int at, uint8_t v) {
    b[at] = v;
    return *this;
  }
};

// A fixed-record request on the null-adapter road (no count check: an
// adapter the registry does not hold answers 13); copy set: the reply
// overwrites the record.
HV_STATUS send(uint8_t adapter, const Cdb& c, void* record, uint64_t length, bool copy);

// The start of an operation: 187 before initialisation; with checkCount, 13
// for a number that is not below the adapter count. facts receive the
// adapter's information (all zeros for a number the registry does not hold).
HV_STATUS begin(uint8_t adapter, AdapterFacts* facts, bool checkCount);

// The start of a list operation: begin(), then 4 without a list; the
// returned count is cleared and l set to the list.
HV_STATUS listBegin(uint8_t adapter, void* list, AdapterFacts* facts, bool checkCount, uint8_t** l);
// The same for a record: begin(), then 4 without one.
HV_STATUS recordBegin(uint8_t adapter, void* record, AdapterFacts* facts, bool checkCount, uint8_t** rec);

// An OEM-data record of its own length (u16 at 0) for the id at 6, sent
// when bit 30 of the feature word is set (else 19); the reply copied back.
HV_STATUS oemRecord(uint8_t adapter, void* record, uint8_t cls, uint8_t sub);

// Adapter information fields.
inline uint16_t raidWord(const AdapterFacts& f) { return wire::getLe16(f.info + 94); }
inline uint32_t features(const AdapterFacts& f) { return wire::getLe32(f.info + 80); }
inline uint32_t features2(const AdapterFacts& f) { return wire::getLe32(f.info + 116); }
inline uint16_t maxDisks(const AdapterFacts& f) { return wire::getLe16(f.info + 104); }
inline uint8_t maxVds(const AdapterFacts& f) { return f.info[93]; }
inline uint8_t maxParity(const AdapterFacts& f) { return f.info[86]; }

// Units: a block size below 1024 counts as 512; MiB and KiB to blocks,
// blocks to KiB (128-bit intermediate, saturating).
inline uint32_t blockSizeOf(uint32_t bs) { return bs < 1024 ? 512 : bs; }
uint64_t mibToBlocks(uint64_t mib, uint32_t blockSize);
uint16_t kibToBlocks(uint16_t kib, uint32_t blockSize);
uint64_t blocksToKiB(uint64_t blocks, uint32_t blockSize);
// A stripe in blocks as KiB, the adapter's way for lists.
uint16_t stripeToKiB(uint16_t stripe, uint32_t blockSize);

// The level rules (0 or 57) for n members and p parity disks.
HV_STATUS levelRule(uint8_t level, unsigned n, unsigned p);
// The sub-array count of a level (2 for RAID 50 and 60).
inline uint8_t subArrays(uint8_t level) { return level == 0x50 || level == 0x60 ? 2 : 0; }
// The levels 0x10 and 0x11 go out as 0x01.
inline uint8_t wireLevel(uint8_t level) { return level == 0x10 || level == 0x11 ? 0x01 : level; }

// Member ids of a record (u16 array at at), count entries.
std::vector<uint16_t> idsAt(const uint8_t* record, int at, unsigned count);

// One disk read by id (extended form, then the plain one when that fails;
// after 55 only when plainAfter55). extended tells which form the record
// is; list receives the header and one _HD_Info (zeroed when none came back).
HV_STATUS readDisk(uint8_t adapter, uint16_t id, std::vector<uint8_t>* list, bool* extended, bool plainAfter55);
// Whether a disk record marks the disk not usable, by its form.
inline bool unusable(const uint8_t* hd, bool extended) { return extended ? hd[71] != 0 : (hd[66] & 0x08) != 0; }

// One list entry read by id through a list function; answers its status;
// got tells whether an entry came back.
HV_STATUS readById(HV_STATUS (*fn)(uint8_t, void*), uint8_t adapter, uint32_t entrySize, uint16_t id,
                   std::vector<uint8_t>* list, bool* got);

// The operating-system checks of the boot-disk guard.
inline HV_STATUS osCheckDisks(uint8_t adapter, const std::vector<uint16_t>& ids) {
  return ids.empty() ? HV_STATUS(HV_OK) : OSCheckManagement_checkHD(adapter, uint8_t(ids.size()), ids.data());
}
inline HV_STATUS osCheckVd(uint8_t adapter, uint16_t id) { return OSCheckManagement_checkVD(adapter, 1, &id); }

// The virtual-disk check of a delete: the guard over this virtual disk,
// skipped for a safe-mode virtual disk (kind 11) on adapters with bit 10
// of the RAID word.
HV_STATUS vdDeleteCheck(uint8_t adapter, uint16_t id, const AdapterFacts& f);

// A whole list read in pages of perPage entries from index 0, following the
// next index while it moves forward (bounded). each answers false to stop
// early with status stop. No memory: 4.
HV_STATUS pageWalk(HV_STATUS (*fn)(uint8_t, void*), uint8_t adapter, uint32_t entrySize, uint32_t perPage,
                   const std::function<bool(const uint8_t* entry)>& each, bool* stopped = nullptr);
// Entries per page for an adapter: (transfer KiB × 1024 − 16) ÷ entry, or
// whenFixed without a maximum transfer size.
uint32_t perPage(const AdapterFacts& f, uint32_t entrySize, uint32_t whenFixed);

// SMART rows (also driven by the fuzzer).
const char* smartName(uint8_t id, bool ssd);
// Decodes 512 bytes of SMART data into rows after the 4-byte head of out
// (capacity rows of 48 bytes); sets the row count and answers it.
uint16_t smartDecode(const uint8_t* data, bool ssd, uint8_t capacity, uint8_t* out);
// Threshold data: the first row of each listed id takes its threshold.
void smartThresholds(const uint8_t* data, uint8_t* out);

}  // namespace storage
}  // namespace hv
