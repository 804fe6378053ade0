// Shared parts of the storage operations: the request road, units, level
// rules, disk reads by id and bounded page walks.
#include <climits>
#include <cstring>
#include <new>

#include "storage.h"

namespace hv {
namespace storage {

namespace {
// The empty second field asks for no feature bit, so callers such as oemRecord test the adapter's
// features before they send.
const RoadOptions kRoad{false, {}, HV_ERR_NOT_READY, true};

// Values above 64 bits stop at the maximum instead of wrapping to a small number.
uint64_t saturate(unsigned __int128 v) { return v > UINT64_MAX ? UINT64_MAX : uint64_t(v); }
}  // namespace

HV_STATUS send(uint8_t adapter, const Cdb& c, void* record, uint64_t length, bool copy) {
  return request(adapter, c.b, record, length, copy ? 1 : 0, kRoad);
}

// Sets up the adapter facts for an operation. When the adapter is not found, the info bytes are
// zeroed, so a caller that passes checkCount false reads zeros and not leftovers.
HV_STATUS begin(uint8_t adapter, AdapterFacts* f, bool checkCount) {
  if (!globalRegistry()) return HV_ERR_NOT_READY;
  bool found = adapterFacts(adapter, f);
  if (!found) std::memset(f->info, 0, sizeof f->info);
  if (checkCount && !found) return HV_ERR_NO_ADAPTER;
  return HV_OK;
}

// Checks run in a fixed order: registry, adapter, then the pointer. A null record on a refused
// adapter therefore answers HV_ERR_NO_ADAPTER, not HV_ERR_MISSING.
HV_STATUS recordBegin(uint8_t adapter, void* record, AdapterFacts* f, bool checkCount, uint8_t** rec) {
  HV_STATUS st = begin(adapter, f, checkCount);
  if (st != HV_OK) return st;
  *rec = static_cast<uint8_t*>(record);
  return *rec ? HV_STATUS(HV_OK) : HV_STATUS(HV_ERR_MISSING);
}

HV_STATUS listBegin(uint8_t adapter, void* list, AdapterFacts* f, bool checkCount, uint8_t** l) {
  HV_STATUS st = recordBegin(adapter, list, f, checkCount, l);
  // The count at byte 6 is zeroed up front, so a caller that fails later hands back an empty list.
  if (st == HV_OK) wire::putLe16(*l + 6, 0);
  return st;
}

// The record describes itself: bytes 0 and 1 give the length to transfer and bytes 6 and 7 go into
// the command. Both must be filled in before the call.
HV_STATUS oemRecord(uint8_t adapter, void* record, uint8_t cls, uint8_t sub) {
  AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, record, &f, false, &rec);
  if (st != HV_OK) return st;
  if (!(features(f) & (1u << 30))) return HV_ERR_NOT_SUPPORTED;
  return send(adapter, Cdb(cls, sub).u16At(2, wire::getLe16(rec + 6)), rec, wire::getLe16(rec), true);
}

// The shift is done in 128 bits because a large MiB value times 2^20 does not fit in 64. With
// 512-byte blocks, 1 MiB gives 2048.
uint64_t mibToBlocks(uint64_t mib, uint32_t bs) { return saturate(((unsigned __int128)mib << 20) / blockSizeOf(bs)); }

// Rounds down and caps at 16 bits: with 512-byte blocks, 64 KiB gives 128, while 40000 KiB would
// be 80000 and becomes 0xFFFF.
uint16_t kibToBlocks(uint16_t kib, uint32_t bs) {
  uint64_t v = uint64_t(kib) * 1024 / blockSizeOf(bs);
  return v > 0xFFFF ? 0xFFFF : uint16_t(v);
}

// Multiplies before dividing, so small blocks are not lost: 3 blocks of 512 bytes are 1536 bytes,
// which gives 1 KiB.
uint64_t blocksToKiB(uint64_t blocks, uint32_t bs) {
  return saturate((unsigned __int128)blocks * blockSizeOf(bs) / 1024);
}

uint16_t stripeToKiB(uint16_t stripe, uint32_t bs) {
  bs = blockSizeOf(bs);
  // Blocks over 1024 bytes need the multiplying form, because 1024 / bs would be 0 and then a
  // divisor. 16 blocks of 4096 bytes and 128 blocks of 512 bytes both give 64.
  uint64_t v = bs > 1024 ? uint64_t(stripe) * (bs / 1024) : stripe / (1024 / bs);
  return v > 0xFFFF ? 0xFFFF : uint16_t(v);
}

// Answers 57 when the numbers do not fit the level: 0x10 accepts n = 4 or 6 but not 5, 0x11
// accepts 3 or 5 but not 4. A level not listed passes.
HV_STATUS levelRule(uint8_t level, unsigned n, unsigned p) {
  bool ok = true;
  switch (level) {
    case 0x01:
      ok = n == 2;
      break;
    case 0x10:
      ok = n % 2 == 0 && n >= 4;
      break;
    case 0x11:
      ok = n % 2 == 1 && n >= 3;
      break;
    case 0x05:
      ok = n >= 3;
      break;
    case 0x50:
      ok = n % 2 == 0 && n >= 6;
      break;
    case 0x06:
      // p must lie from 2 to n - 1: n = 4 with p = 2 passes, n = 3 with p = 3 does not.
      ok = n >= 3 && p >= 2 && p < n;
      break;
    case 0x60:
      ok = n % 2 == 0 && n >= 6 && p >= 4;
      break;
    default:
      break;
  }
  return ok ? HV_STATUS(HV_OK) : HV_STATUS(57);
}

std::vector<uint16_t> idsAt(const uint8_t* record, int at, unsigned count) {
  std::vector<uint16_t> ids;
  // A larger count is cut to kMaxMembers, which bounds how far the record is read.
  if (count > kMaxMembers) count = kMaxMembers;
  for (unsigned i = 0; i < count; ++i) ids.push_back(wire::getLe16(record + at + 2 * i));
  return ids;
}

// Tries the extended read first, then the plain one on a freshly built list. Status 55 goes
// straight back to the caller unless plainAfter55 is set. The extended flag tells which call
// filled the list.
HV_STATUS readDisk(uint8_t adapter, uint16_t id, std::vector<uint8_t>* list, bool* extended, bool plainAfter55) {
  *list = byIdList(248, id);
  *extended = true;
  HV_STATUS st = HV_PD_GetHDInfo_Ext(adapter, list->data());
  if (st != HV_OK && (st != 55 || plainAfter55)) {
    *list = byIdList(248, id);
    *extended = false;
    st = HV_PD_GetHDInfo(adapter, list->data());
  }
  // An OK answer with no entries gets a zeroed entry, so callers can read its fields without
  // testing the count.
  if (st == HV_OK && wire::getLe16(list->data() + 6) < 1) std::memset(list->data() + 16, 0, 248);
  return st;
}

HV_STATUS readById(HV_STATUS (*fn)(uint8_t, void*), uint8_t adapter, uint32_t entrySize, uint16_t id,
                   std::vector<uint8_t>* list, bool* got) {
  *list = byIdList(entrySize, id);
  // The status alone does not prove a hit: the call can succeed with an empty list, and got is
  // then false.
  HV_STATUS st = fn(adapter, list->data());
  *got = st == HV_OK && wire::getLe16(list->data() + 6) >= 1;
  return st;
}

// With bit 10 set, a virtual disk in safe mode skips the operating-system check. If its entry
// cannot be read, the check still runs.
HV_STATUS vdDeleteCheck(uint8_t adapter, uint16_t id, const AdapterFacts& f) {
  if (raidWord(f) & (1u << 10)) {
    std::vector<uint8_t> ld;
    bool got = false;
    readById(HV_LD_GetInfo, adapter, 312, id, &ld, &got);
    if (got && ld[16 + 6] == HV_VD_SAFE_MODE) return HV_OK;
  }
  return osCheckVd(adapter, id);
}

uint32_t perPage(const AdapterFacts& f, uint32_t entrySize, uint32_t whenFixed) {
  uint32_t kb = wire::getLe16(f.info + 106);
  if (!kb) return whenFixed;
  uint32_t bytes = kb * 1024;
  // The 16-byte page header comes off first: 4 KB leaves 4080 bytes, which hold 13 entries of 312.
  uint32_t n = bytes > 16 ? (bytes - 16) / entrySize : 0;
  return n ? n : 1;
}

// Reads page after page and hands each entry to the callback. A callback that returns false ends
// the walk with HV_OK, so stopped is what tells this from reaching the end.
HV_STATUS pageWalk(HV_STATUS (*fn)(uint8_t, void*), uint8_t adapter, uint32_t entrySize, uint32_t per,
                   const std::function<bool(const uint8_t*)>& each, bool* stopped) {
  if (stopped) *stopped = false;
  // The page header holds the entry count in 16 bits.
  if (per > 0xFFFF) per = 0xFFFF;
  std::vector<uint8_t> page;
  try {
    page.resize(16 + size_t(per) * entrySize);
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  uint32_t start = 0;
  for (unsigned p = 0; p < maxPages(per); ++p) {
    // The page is reused, so entries and the next index of the previous answer are cleared before
    // each call.
    std::fill(page.begin(), page.end(), 0);
    page[1] = 1;
    wire::putLe16(&page[2], uint16_t(start));
    wire::putLe16(&page[4], uint16_t(per));
    HV_STATUS st = fn(adapter, page.data());
    if (st != HV_OK) return st;
    uint32_t n = walkCount(page.data(), uint16_t(per));
    for (uint32_t i = 0; i < n; ++i)
      if (!each(&page[16 + size_t(i) * entrySize])) {
        if (stopped) *stopped = true;
        return HV_OK;
      }
    uint16_t next = wire::getLe16(&page[8]);
    if (next == 0xFFFF || next <= start) break;  // no more, or a next index that does not move
    start = next;
  }
  return HV_OK;
}

}  // namespace storage
}  // namespace hv
