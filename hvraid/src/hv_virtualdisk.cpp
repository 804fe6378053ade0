// Virtual disks: the target record, creation from physical disks, package
// virtual disks, maximum and migrated sizes, status and configuration lists
// and the operations on one virtual disk.
#include <cstring>
#include <new>

#include "storage.h"

using namespace hv::storage;

namespace {

// Sizes in bytes of the records exchanged with the adapter; kStatus and kConfig are also the
// stride from one list entry to the next, so the list functions compute entry i as 16 + i * size,
// after the 16-byte header.
constexpr uint32_t kLdParam = HV_LD_PARAM_SIZE, kLdInfo = 312, kStatus = HV_LD_STATUS_SIZE, kConfig = HV_LD_CONFIG_SIZE;
// The id that stands for no virtual disk; functions that test for it answer 8.
constexpr uint16_t kNoVd = 255;

bool specialKind(uint8_t level) { return level == 0x0A || level == 0x0B || level == 0x0C; }

// The most members of one virtual disk: byte 77, or the adapter's maximum
// number of physical disks when that is 0.
unsigned maxPerVd(const hv::AdapterFacts& f) { return f.info[77] ? f.info[77] : maxDisks(f); }

// On success with got set, the record lies behind a 16-byte header, so callers find its byte 2 at
// list[16 + 2]. They must test both the status and got before they index the list.
HV_STATUS readVd(uint8_t adapter, uint16_t id, std::vector<uint8_t>* list, bool* got) {
  return readById(HV_LD_GetInfo, adapter, kLdInfo, id, list, got);
}

// The RAID 60 parity rule of a virtual disk (bytes: 1 members, 3 sub-arrays,
// 6 parity); most is the adapter's per-array maximum to apply. The level
// rule has already refused fewer than 4 parity disks.
bool raid60Refused(const uint8_t* rec, unsigned most) {
  // A sub-array count of 0 counts as 1, which keeps the divisions below defined.
  unsigned n = rec[1], p = rec[6], sub = rec[3] ? rec[3] : 1;
  // Parity must divide evenly over the sub-arrays, be less than the members of each, and take up
  // at most half of all members. With 8 members, 4 parity and 2 sub-arrays, 2 < 4 and 8 >= 8 pass;
  // with 6 members, 2 < 3 still passes but 6 < 8 refuses.
  return p > most || p % sub || p / sub >= n / sub || n < 2 * p;
}

// Overwrites whatever parity the caller gave for RAID 5 and 50 and leaves it alone for other
// levels. It compares the caller's level codes, so it has to run before finalBytes translates byte
// 0.
void parityOfLevel(uint8_t* rec) {
  if (rec[0] == 0x05) rec[6] = 1;
  if (rec[0] == 0x50) rec[6] = 2;
}

// Record checks (7) of a create or maximum size.
bool recordRefused(const uint8_t* rec) {
  // The size is still in MiB here, so this check must come before the conversion to blocks. A size
  // of 0 passes every minimum.
  uint64_t size = wire::getLe64(rec + 288);
  // Only bits 0, 1 and 3 count, and at most one of them may be set: 0x05 is masked to 0x01 and
  // passes, 0x03 is refused. Levels 0x0A and 0x0B need one of them set.
  uint8_t cache = rec[7] & 0x0B;
  return (size && size < 100) || (cache != 0x00 && cache != 0x01 && cache != 0x02 && cache != 0x08) ||
         (rec[2] == 1 && size && size < 1000) || (rec[2] == 2 && size && size < 10000) ||
         ((rec[0] == 0x0A || rec[0] == 0x0B) && cache == 0);
}

// The last edit before a record is sent, because the level checks elsewhere expect the
// untranslated byte 0. The zero at byte 287 ends the text that starts at byte 272, just before the
// size at 288.
void finalBytes(uint8_t* rec) {
  rec[287] = 0;
  rec[0] = wireLevel(rec[0]);
  // Compares the translated level, so it has to follow the wireLevel call.
  if (rec[0] == 0x00 && rec[8] == 2) rec[8] = 0;
}

// The first member read by id: its block size.
HV_STATUS firstMember(uint8_t adapter, const uint8_t* rec, uint32_t* bs) {
  std::vector<uint8_t> list;
  bool extended = true;
  HV_STATUS st = readDisk(adapter, wire::getLe16(rec + 16), &list, &extended, true);
  // The disk record follows the 16-byte list header. The output is written only when the read
  // succeeded.
  if (st == HV_OK) *bs = blockSizeOf(wire::getLe32(&list[16 + 164]));
  return st;
}

// The disks of a migration: every member read (65 when not usable by the
// form of its record), then the guard over the members not yet in an array.
HV_STATUS migrationDisks(uint8_t adapter, const uint8_t* rec) {
  // Both callers run migrationRules first, so rec[1] is already within the adapter's disk count
  // and kMaxMembers when it sets how many ids are taken.
  std::vector<uint16_t> ids = idsAt(rec, 16, rec[1]);
  std::vector<uint16_t> free;
  // Members already in an array are left out of the final guard only; they still go through the
  // read and the usability test below.
  for (uint16_t id : ids)
    if (inter_isFreeDisk(adapter, id)) free.push_back(id);
  std::vector<uint8_t> list;
  for (uint16_t id : ids) {
    // Set anew for each disk, since readDisk receives it by pointer and unusable then relies on it
    // to interpret that disk's record.
    bool extended = true;
    HV_STATUS st = readDisk(adapter, id, &list, &extended, true);
    if (st != HV_OK) return st;
    if (unusable(&list[16], extended)) return 65;
  }
  return osCheckDisks(adapter, free);
}

// The common opening of a migration and a migrated size: member count,
// level rules, RAID 60 parity, RAID 5 and 50 parity.
HV_STATUS migrationRules(const hv::AdapterFacts& f, uint8_t* rec) {
  // Works on the record in place: sub-arrays and parity are filled in for the steps that follow,
  // and a refusal can leave it partly changed.
  unsigned n = rec[1];
  if (n > maxDisks(f) || n > kMaxMembers) return 57;
  HV_STATUS st = levelRule(rec[0], n, rec[6]);
  if (st != HV_OK) return st;
  // Has to be set before raid60Refused, which divides by this byte.
  rec[3] = subArrays(rec[0]);
  if (rec[0] == 0x60 && raid60Refused(rec, maxParity(f))) return 66;
  parityOfLevel(rec);
  return HV_OK;
}

// A migration already running anywhere on the adapter: 161.
HV_STATUS migrationRunning(uint8_t adapter, const hv::AdapterFacts& f) {
  bool running = false;
  HV_STATUS st = pageWalk(HV_LD_GetStatus, adapter, kStatus, perPage(f, kStatus, 32), [&](const uint8_t* e) {
    // The walk stops at the first entry whose byte 1 is 0x20, so a later entry cannot reset the
    // flag to false.
    running = e[1] == 0x20;
    return !running;
  });
  if (st != HV_OK) return st;
  return running ? HV_STATUS(161) : HV_STATUS(HV_OK);
}

// Shared by the requests that carry nothing but a virtual disk id; only the subcommand differs.
HV_STATUS simple(uint8_t adapter, uint8_t sub, uint16_t id) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  return send(adapter, Cdb(HV_CLASS_RAID, sub).u16At(2, id), nullptr, 0, false);
}

// Consistency check and initialisation: the mode is allowed, and the
// virtual disk is not in state 4.
HV_STATUS startOnVd(uint8_t adapter, uint16_t id, bool modeOk, const Cdb& c) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // The id is judged before the mode, so id 255 with a bad mode answers 8, not 153.
  if (id == kNoVd) return 8;
  if (!modeOk) return 153;
  std::vector<uint8_t> ld;
  bool got = false;
  try {
    // Only a successful read that shows state 4 refuses. When the read fails or finds nothing, the
    // command is still sent and its own status is the answer.
    if (readVd(adapter, id, &ld, &got) == HV_OK && got && ld[16 + 2] == 4) return 153;
  } catch (const std::bad_alloc&) {
    // Turns a failed allocation into a status instead of letting the exception out through the C
    // functions that call this.
    return HV_ERR_MISSING;
  }
  return send(adapter, c, nullptr, 0, false);
}

}  // namespace

extern "C" {

HV_STATUS HV_LD_GetTargetLDInfo(uint8_t adapter, uint16_t id, void* info) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // Tested after begin, so a status from begin takes precedence over the missing buffer. The
  // buffer must hold kLdInfo bytes.
  if (!info) return HV_ERR_MISSING;
  if (id == kNoVd) return 8;
  st = send(adapter, Cdb(HV_CLASS_RAID, 0x03).u16At(2, id), info, kLdInfo, true);
  if (st == HV_OK) hv::mapLDInfo(static_cast<uint8_t*>(info), adapter);
  return st;
}

HV_STATUS HV_LD_Delete(uint8_t adapter, uint16_t id, uint8_t initFirst) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  if (id == kNoVd) return 8;
  // Must precede the initialisation below, which already acts on the virtual disk.
  if ((st = vdDeleteCheck(adapter, id, f)) != HV_OK) return st;
  // The status is dropped on purpose: the delete goes out even when the initialisation is refused,
  // for instance with 153 for a virtual disk in state 4.
  if (initFirst) (void)HV_LD_StartINIT(adapter, id, 15);
  return send(adapter, Cdb(HV_CLASS_RAID, 0x04).u16At(2, id).u8At(4, initFirst), nullptr, 0, false);
}

HV_STATUS HV_LD_Create(uint8_t adapter, void* param) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  if (raidWord(f) == 0) return 160;
  unsigned n = rec[1];
  if (n > maxPerVd(f) || n > kMaxMembers) return 57;
  if ((st = levelRule(rec[0], n, rec[6])) != HV_OK) return st;
  // sub-arrays and parity (the level rule has already refused RAID 6 with
  // fewer than 2 parity disks)
  rec[3] = subArrays(rec[0]);
  if (rec[0] == 0x06 && rec[6] > maxParity(f)) return 66;
  if (rec[0] == 0x60 && raid60Refused(rec, 2u * maxParity(f))) return 66;
  parityOfLevel(rec);
  if (specialKind(rec[0])) {
    // Clearing byte 2 here also means the size minimums that recordRefused ties to its values 1
    // and 2 do not apply to these levels.
    rec[2] = rec[3] = 0;
    // Given in KiB like a caller's value, and converted to blocks further down together with the
    // other levels.
    wire::putLe16(rec + 4, 64);
    rec[9] = 1;
  }
  // record checks
  onlycharandnum(reinterpret_cast<const char*>(rec + 272));
  std::vector<uint16_t> ids = idsAt(rec, 16, n);
  uint32_t bs = 512;
  // Supplies the members' block size for both conversions below, and stops the creation when a
  // member is not usable.
  if ((st = CheckUsabePdAndGetBlockSize(adapter, uint8_t(n), ids.data(), &bs)) != HV_OK) return st;
  if (recordRefused(rec)) return 7;
  rec[9] = 1;
  // The same KiB value gives different block counts: 64 KiB is 128 blocks of 512 bytes but 16
  // blocks of 4096. The size at 288 goes from MiB to blocks likewise, 1000 MiB being 2048000
  // blocks of 512 bytes.
  wire::putLe16(rec + 4, kibToBlocks(wire::getLe16(rec + 4), bs));
  wire::putLe64(rec + 288, mibToBlocks(wire::getLe64(rec + 288), bs));
  // Kept because finalBytes replaces byte 0 with the translated level, while the safe-mode test
  // below needs the caller's code.
  uint8_t kind = rec[0];
  finalBytes(rec);
  // the running system's disks
  if (kind == HV_VD_SAFE_MODE && rec[8] != 3) {
    // A safe-mode virtual disk: each solid-state member on its own; a member
    // that cannot be read is refused with that read's status.
    std::vector<uint8_t> list;
    for (uint16_t id : ids) {
      bool extended = true;
      if ((st = readDisk(adapter, id, &list, &extended, false)) != HV_OK) return st;
      if (list[16 + 184] == 0) continue;
      // The guard gets the id held in the disk's own record at byte 36, not the id the caller
      // listed.
      uint16_t own = wire::getLe16(&list[16 + 36]);
      if ((st = OSCheckManagement_checkHD(adapter, 1, &own)) != HV_OK) return st;
    }
  } else if ((st = osCheckDisks(adapter, ids)) != HV_OK) {
    return st;
  }
  // Comes after the checks and the conversion, so a size that is cleared here must still have been
  // acceptable. Byte 15 equal to 1 keeps the requested size.
  if (wire::getLe16(f.info + 68) > 0x6300 && rec[15] != 1) wire::putLe64(rec + 288, 0);
  return send(adapter, Cdb(HV_CLASS_RAID, 0x00), rec, kLdParam, false);
}

HV_STATUS HV_LD_GetMaxSize(uint8_t adapter, void* param) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  uint32_t first = 512;
  try {
    // The first member's block size is kept apart from bs, because the size that comes back is
    // converted with it at the end.
    if ((st = firstMember(adapter, rec, &first)) != HV_OK) return st;
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  unsigned n = rec[1];
  if (n > maxDisks(f) || n > kMaxMembers) return 57;
  if ((st = levelRule(rec[0], n, rec[6])) != HV_OK) return st;
  // Set before the conversion below, so the 16 is in KiB.
  if (rec[0] == 0x11) wire::putLe16(rec + 4, 16);
  onlycharandnum(reinterpret_cast<const char*>(rec + 272));
  std::vector<uint16_t> ids = idsAt(rec, 16, n);
  uint32_t bs = first;
  if ((st = CheckUsabePdAndGetBlockSize(adapter, uint8_t(n), ids.data(), &bs)) != HV_OK) return st;
  if (recordRefused(rec)) return 7;
  rec[9] = 1;
  wire::putLe16(rec + 4, kibToBlocks(wire::getLe16(rec + 4), bs));
  wire::putLe64(rec + 288, mibToBlocks(wire::getLe64(rec + 288), bs));
  finalBytes(rec);
  st = send(adapter, Cdb(HV_CLASS_RAID, 0x01), rec, kLdParam, true);
  // 1024-block units of the first member's block size, in KiB
  unsigned __int128 kib = (unsigned __int128)(wire::getLe64(rec + 288) / 1024) * first;
  // Dividing by 1024 first and multiplying by the block size gives KiB: 2097152 blocks of 512
  // bytes become 2048 * 512 = 1048576 KiB, and a remainder below 1024 blocks is dropped. The
  // product is formed in 128 bits because 4096-byte blocks could exceed 64 bits, and a value too
  // large is capped.
  wire::putLe64(rec + 288, kib > UINT64_MAX ? UINT64_MAX : uint64_t(kib));
  return st;
}

HV_STATUS HV_LD_PauseAll(uint8_t adapter) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x13), nullptr, 0, false);
}

HV_STATUS HV_Create_PackageVD(uint8_t adapter, void* param) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  uint8_t* dg = rec + HV_VD_PARAM_SIZE;  // the group half
  // Needs bit 1 of the second feature word as well as a RAID word other than 0.
  if (!(features2(f) & 0x2u) || raidWord(f) == 0) return 160;
  unsigned n = dg[47];
  if (n > maxDisks(f) || n > kMaxMembers) return 57;
  uint8_t level = dg[20];
  // The group half decides the level rules; the derived sub-array count, and below it the fixed
  // RAID 5 and 50 parity, are written to both halves so that they agree.
  dg[21] = rec[21] = subArrays(level);
  if (level == 0x06 || level == 0x60)
    if ((st = inter_Check_RAID6_Param(level, dg[21], dg[22], uint8_t(n), adapter)) != HV_OK) return st;
  if (level == 0x05) dg[22] = rec[22] = 1;
  if (level == 0x50) dg[22] = rec[22] = 2;
  onlycharandnum(reinterpret_cast<const char*>(rec + 4));
  onlycharandnum(reinterpret_cast<const char*>(dg + 4));
  // Both halves start from 512; the group's value is replaced by the members' block size once that
  // is known.
  wire::putLe32(dg + 40, 512);
  wire::putLe32(rec + 44, 512);
  std::vector<uint16_t> ids = idsAt(dg, 48, n);
  uint32_t bs = 512;
  if ((st = CheckUsabePdAndGetBlockSize(adapter, uint8_t(n), ids.data(), &bs)) != HV_OK) return st;
  wire::putLe32(dg + 40, bs);
  if ((st = osCheckDisks(adapter, ids)) != HV_OK) return st;
  dg[20] = wireLevel(dg[20]);
  rec[20] = wireLevel(rec[20]);
  uint32_t vbs = blockSizeOf(wire::getLe32(rec + 44));
  wire::putLe32(rec + 44, vbs);
  rec[43] = 1;
  // Each half is converted with its own block size, bs for the group and vbs for the virtual disk,
  // so equal KiB or MiB values in the two halves can become different block counts.
  wire::putLe16(dg + 30, kibToBlocks(wire::getLe16(dg + 30), bs));
  wire::putLe64(dg + 32, mibToBlocks(wire::getLe64(dg + 32), bs));
  wire::putLe16(rec + 30, kibToBlocks(wire::getLe16(rec + 30), vbs));
  wire::putLe64(rec + 32, mibToBlocks(wire::getLe64(rec + 32), vbs));
  if (rec[20] == 0x00 && rec[42] == 2) rec[42] = 0;
  st = send(adapter, Cdb(HV_CLASS_ADAPTER, 0x14), rec, HV_PACKAGE_VD_PARAM_SIZE, true);
  // Status 4 is treated like success here: the group's size is turned back from blocks into KiB.
  // After another status the field is not converted.
  if (st == HV_OK || st == 4) wire::putLe64(dg + 32, blocksToKiB(wire::getLe64(dg + 32), bs));
  return st;
}

HV_STATUS HV_PackageVD_Delete(uint8_t adapter, uint16_t id, uint8_t initFirst) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // The running system's virtual disk stays, before anything is sent.
  if ((st = vdDeleteCheck(adapter, id, f)) != HV_OK) return st;
  if (initFirst) (void)HV_LD_StartINIT(adapter, id, 15);
  if (!(features2(f) & 0x2u)) return 160;
  // Two 16-byte commands travel as the data of one request: 0x21 for the group first, then 0x04
  // for the virtual disk. Both carry the same id, and only the second carries initFirst.
  uint8_t blocks[32] = {0};
  Cdb group(HV_CLASS_RAID, 0x21), vd(HV_CLASS_RAID, 0x04);
  group.u16At(2, id);
  vd.u16At(2, id).u8At(4, initFirst);
  std::memcpy(blocks, group.b, 16);
  std::memcpy(blocks + 16, vd.b, 16);
  return send(adapter, Cdb(HV_CLASS_ADAPTER, 0x15), blocks, sizeof blocks, true);
}

HV_STATUS HV_LD_GetStatus(uint8_t adapter, void* list) {
  hv::AdapterFacts f;
  uint8_t* l = nullptr;
  HV_STATUS st = listBegin(adapter, list, &f, true, &l);
  if (st != HV_OK) return st;
  // Saved because the header's count can be clamped for the request; it is put back before
  // returning, on failure too.
  uint16_t want = wire::getLe16(l + 4);
  // Marks each entry the caller has room for as unfilled, so the walk below can stop at the first
  // one the reply did not write. The list must hold as many entries as its header asks for.
  for (uint32_t i = 0; i < want; ++i) l[16 + size_t(i) * kStatus] = 255;
  Cdb c(HV_CLASS_RAID, 0x05);
  uint16_t clamp = 0;
  st = hv::listRequest(adapter, l, kStatus, c.b, 2, &clamp);
  if (st == HV_OK) {
    uint32_t n = hv::walkCount(l, clamp);
    uint16_t done = 0;
    std::vector<uint8_t> ld;
    for (uint32_t i = 0; i < n && i < maxVds(f); ++i) {
      uint8_t* e = l + 16 + size_t(i) * kStatus;
      if (e[0] == 255) break;
      uint16_t id = wire::getLe16(e + 6);
      if (id >= maxVds(f)) continue;
      bool got = false;
      HV_STATUS read = readVd(adapter, id, &ld, &got);
      // A failed read ends the walk and becomes the answer, but the returned count still covers
      // the entries finished before it.
      if (read != HV_OK) {
        st = read;
        break;
      }
      if (e[0] == 3 || e[0] == 6) e[0] = 4;
      // The virtual disk's own record corrects the entry: state 4 clears entry bytes 2 to 4,
      // another state copies record byte 3 into byte 4. If the record was not found, these bytes
      // stay as received.
      if (got && ld[16 + 2] == 4)
        std::memset(e + 2, 0, 3);
      else if (got)
        e[4] = ld[16 + 3];
      ++done;
    }
    wire::putLe16(l + 6, done);
  }
  wire::putLe16(l + 4, want);
  return st;
}

HV_STATUS HV_LD_GetConfig(uint8_t adapter, void* list) {
  hv::AdapterFacts f;
  uint8_t* l = nullptr;
  HV_STATUS st = listBegin(adapter, list, &f, true, &l);
  if (st != HV_OK) return st;
  uint16_t want = wire::getLe16(l + 4);
  // In a configuration entry the unfilled mark sits in byte 3, not in byte 0 as in a status entry.
  for (uint32_t i = 0; i < want; ++i) l[16 + size_t(i) * kConfig + 3] = 255;
  Cdb c(HV_CLASS_RAID, 0x06);
  uint16_t clamp = 0;
  st = hv::listRequest(adapter, l, kConfig, c.b, 2, &clamp);
  if (st != HV_OK) return st;
  uint32_t n = hv::walkCount(l, clamp);
  uint16_t walked = 0;
  // walked moves with i, so at the 255 mark it equals the number of filled entries before it: a
  // mark in the third entry gives 2.
  for (uint32_t i = 0; i < n && i < maxVds(f); ++i, ++walked) {
    uint8_t* e = l + 16 + size_t(i) * kConfig;
    if (e[3] == 255) break;
    if (e[3] == 3) e[3] = 4;
  }
  wire::putLe16(l + 6, walked);
  return HV_OK;
}

HV_STATUS HV_LD_SetConfig(uint8_t adapter, uint16_t id, void* config) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, config, &f, true, &rec);
  if (st != HV_OK) return st;
  if (id == kNoVd) return 8;
  onlycharandnum(reinterpret_cast<const char*>(rec + 8));
  // Ends the text that starts at byte 8, leaving at most 15 characters.
  rec[23] = 0;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x07).u16At(2, id), rec, kConfig, false);
}

HV_STATUS HV_LD_StartRebuild(uint8_t adapter, uint16_t id, uint16_t disk) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // The disk is checked before the id and before anything is sent, so a refusal here leaves the
  // rebuild unstarted.
  if ((st = OSCheckManagement_checkHD(adapter, 1, &disk)) != HV_OK) return st;
  if (id == kNoVd) return 8;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x08).u16At(2, id).u16At(4, disk), nullptr, 0, false);
}

HV_STATUS HV_LD_StartConsistencyCheck(uint8_t adapter, uint16_t id, uint8_t mode) {
  return startOnVd(adapter, id, mode == 0 || mode == 1, Cdb(HV_CLASS_RAID, 0x09).u16At(2, id).u8At(4, mode));
}

HV_STATUS HV_LD_StartINIT(uint8_t adapter, uint16_t id, uint8_t mode) {
  Cdb c(HV_CLASS_RAID, 0x0A);
  // Mode 15 travels in byte 5 with byte 4 at 0; modes 0 to 2 travel in byte 4 with byte 5 at 0. A
  // mode such as 3 is also encoded, but startOnVd answers 153 before sending it.
  c.u16At(2, id).u8At(4, mode == 15 ? 0 : mode).u8At(5, mode == 15 ? 15 : 0);
  return startOnVd(adapter, id, mode <= 2 || mode == 15, c);
}

HV_STATUS HV_LD_StartMigration(uint8_t adapter, void* param) {
  uint8_t* rec = static_cast<uint8_t*>(param);
  // Answered before begin, which needs no record: 7 when a registry exists, otherwise the
  // not-ready status.
  if (!rec) return hv::globalRegistry() ? HV_STATUS(7) : HV_STATUS(HV_ERR_NOT_READY);
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  if ((st = migrationRules(f, rec)) != HV_OK) return st;
  try {
    if ((st = migrationRunning(adapter, f)) != HV_OK) return st;
    std::vector<uint8_t> ld;
    bool got = false;
    // Byte 9 is set only when the target, whose id is at byte 10, could be read. A failed read
    // does not stop the migration and leaves the caller's byte.
    if (readVd(adapter, wire::getLe16(rec + 10), &ld, &got) == HV_OK && got) rec[9] = 1;
    if ((st = migrationDisks(adapter, rec)) != HV_OK) return st;
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  // Follows migrationRules because those rules compare the untranslated level.
  finalBytes(rec);
  return send(adapter, Cdb(HV_CLASS_RAID, 0x0B).u16At(2, wire::getLe16(rec + 10)), rec, kLdParam, false);
}

HV_STATUS HV_LD_GetMigratedLdSize(uint8_t adapter, void* param) {
  uint8_t* rec = static_cast<uint8_t*>(param);
  if (!rec) return hv::globalRegistry() ? HV_STATUS(7) : HV_STATUS(HV_ERR_NOT_READY);
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  uint16_t target = wire::getLe16(rec + 10);
  if (target == kNoVd) return 8;
  uint32_t first = 512;
  try {
    if ((st = firstMember(adapter, rec, &first)) != HV_OK) return st;
    if ((st = migrationRules(f, rec)) != HV_OK) return st;
    // Unlike the start of a migration, this query does not ask whether one is already running, so
    // it never answers 161 from that test.
    if ((st = migrationDisks(adapter, rec)) != HV_OK) return st;
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  finalBytes(rec);
  st = send(adapter, Cdb(HV_CLASS_RAID, 0x16).u16At(2, target), rec, kLdParam, true);
  // The adapter's answer is in blocks; it becomes KiB by the first member's block size, and only
  // when the request succeeded.
  if (st == HV_OK) wire::putLe64(rec + 288, blocksToKiB(wire::getLe64(rec + 288), first));
  return st;
}

HV_STATUS HV_LD_BGAControl(uint8_t adapter, uint16_t id, uint8_t action) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  if (action != 0 && action != 2 && action != 3 && action != 4 && action != 7) return 153;
  // Action 7 must pass the same check as a delete; the other accepted actions go straight to the
  // adapter.
  if (action == 7 && (st = vdDeleteCheck(adapter, id, f)) != HV_OK) return st;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x0C).u16At(2, id).u8At(4, action), nullptr, 0, false);
}

HV_STATUS HV_LD_Import(uint8_t adapter, uint16_t id) { return simple(adapter, 0x2D, id); }

HV_STATUS HV_LD_Report(uint8_t adapter, uint16_t id) { return simple(adapter, 0x2F, id); }

HV_STATUS HV_LD_GetCrossInfo(uint8_t adapter, void* info) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, false);
  if (st != HV_OK) return st;
  if (!info) return HV_ERR_MISSING;
  // The buffer is also input: its first two bytes hold an index the caller sets beforehand. With 4
  // in info byte 112, 0 to 3 are accepted; with 0 there, every index is refused.
  if (wire::getLe16(static_cast<uint8_t*>(info)) >= f.info[112]) return HV_ERR_NOT_SUPPORTED;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x30), info, HV_CROSS_VD_INFO_SIZE, true);
}

HV_STATUS HV_VD_OEMData(uint8_t adapter, void* data) { return oemRecord(adapter, data, HV_CLASS_RAID, 0x3B); }

}  // extern "C"
