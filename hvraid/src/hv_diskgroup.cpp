// Disk groups: create, modify, list, delete, rebuild, migrate, background
// activity and configuration, with the checks every create path shares
// (parity, usable disks and their common block size) and the exported text
// utilities.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "storage.h"

using namespace hv::storage;

namespace {

constexpr uint32_t kDgParam = HV_DG_PARAM_SIZE, kDgInfo = HV_DG_INFO_SIZE, kDgConfig = HV_DG_CONFIG_SIZE;

// The parity rule with the adapter's per-sub-array maximum already known.
HV_STATUS parityRule(uint8_t level, uint8_t sub, unsigned parity, unsigned disks, uint8_t maxPerSub) {
  if (level != 0x06 && level != 0x60) return HV_OK;
  // Level 60 is judged per sub-array: with 2 sub-arrays, parity 4 and 8 disks become 2 and 4,
  // which passes. The zero test must precede the divisions.
  if (level == 0x60) {
    if (sub == 0) return 57;
    if (parity % sub) return 66;
    parity /= sub;
    disks /= sub;
  }
  if (parity < 2 || parity > maxPerSub) return 66;
  // Zero disks means that the number is not known, as when a virtual disk is created; the
  // half-of-the-disks limit is then left out.
  if (disks != 0 && parity > disks / 2) return 66;
  return HV_OK;
}

// Sub-array and parity counts of a group record (level at 20, sub-arrays at
// 21, parity at 22), then the parity rule for RAID 6 and 60.
HV_STATUS setCounts(uint8_t* rec, unsigned disks, uint8_t adapter) {
  // Changes the caller's record: the sub-array count follows from the level, and for levels 5 and
  // 50 the parity count is overwritten too. It must run before wireLevel replaces the level by its
  // wire code.
  uint8_t level = rec[20];
  rec[21] = subArrays(level);
  if (level == 0x05) rec[22] = 1;
  if (level == 0x50) rec[22] = 2;
  if (level == 0x06 || level == 0x60)
    return inter_Check_RAID6_Param(level, rec[21], rec[22], uint8_t(disks > 255 ? 255 : disks), adapter);
  return HV_OK;
}

HV_STATUS usable(uint8_t adapter, const std::vector<uint16_t>& ids, uint32_t* bs) {
  return CheckUsabePdAndGetBlockSize(adapter, uint8_t(ids.size()), ids.data(), bs);
}

// Converts an entry in place from blocks to KiB, so it must run once per entry; a second pass
// would scale the sizes again.
void normaliseGroup(uint8_t* e, uint8_t adapter) {
  e[23] = adapter;
  uint32_t bs = wire::getLe32(e + 28);
  // The corrected block size is stored before the conversions, which all use it. A reported 0
  // becomes 512.
  if (bs < 1024) {
    bs = 512;
    wire::putLe32(e + 28, bs);
  }
  for (int at : {32, 40, 48}) wire::putLe64(e + at, blocksToKiB(wire::getLe64(e + at), bs));
  // The size table has 32 slots of 8 bytes, from 320 up to 576, where the virtual disk ids begin.
  // The cap keeps a larger reported count from running into them.
  unsigned vds = e[319] < 32 ? e[319] : 32;
  for (unsigned i = 0; i < vds; ++i) wire::putLe64(e + 320 + 8 * i, blocksToKiB(wire::getLe64(e + 320 + 8 * i), bs));
  wire::putLe16(e + 26, stripeToKiB(wire::getLe16(e + 26), bs));
  if (wire::getLe16(e + 660) == 1) e[56] = 1;
}

// One group read by id into list.
HV_STATUS readGroup(uint8_t adapter, uint16_t group, std::vector<uint8_t>* list, bool* got) {
  // The read goes through HV_DG_GetInfo, so the entry has already been normalised: its stripe and
  // sizes are in KiB.
  return readById(HV_DG_GetInfo, adapter, kDgInfo, group, list, got);
}

}  // namespace

extern "C" {

// ---------------- utilities ----------------

int onlycharandnum(const char*) { return 1; }

char* strlwr(char* text) {
  // The cast is needed because tolower is undefined for negative values other than EOF, which a
  // plain char above 0x7F can be. A null text is returned as it came.
  for (char* p = text; p && *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

int trim(const char* field, uint8_t length, char* dst) {
  if (!dst) return 0;
  // dst needs length + 1 bytes. Clearing it first terminates the result at whatever length the
  // word has, and leaves an empty string when there is none.
  std::memset(dst, 0, size_t(length) + 1);
  if (!field) return 0;
  auto word = [](char c) { return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7E; };
  unsigned i = 0;
  while (i < length && !word(field[i])) ++i;
  if (i == length) return 0;
  unsigned n = 0;
  // Copying ends at the first character that is not visible ASCII, so just the first word is kept:
  // "  AB CD" gives "AB". The field itself needs no terminator.
  for (; i < length && word(field[i]); ++i) dst[n++] = field[i];
  return 1;
}

int getMajor(uint32_t* majors, uint32_t capacity) {
  int fd = ::open("/proc/devices", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  FILE* f = ::fdopen(fd, "r");
  if (!f) {
    ::close(fd);
    return 0;
  }
  char line[1024];
  uint32_t stored = 0;
  while (std::fgets(line, sizeof line, f)) {
    size_t len = std::strlen(line);
    if (len == sizeof line - 1 && line[len - 1] != '\n') {  // cut: drop the rest of the line
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    const char* hit = std::strstr(line, "hv");
    if (!hit || hit == line) continue;
    // The number is the text before the name, less the separating character: in "240 hvdisk" the
    // name starts at 4 and the first three characters give 240. A name at the very start of the
    // line has no number and was skipped above.
    std::string number(line, size_t(hit - line - 1));
    // Matches beyond capacity are read but not stored. The function returns 0 on each path, so a
    // caller sees the result just in majors, whose unused slots keep their old content.
    if (majors && stored < capacity) majors[stored++] = uint32_t(std::strtoul(number.c_str(), nullptr, 10));
  }
  std::fclose(f);
  return 0;
}

// ---------------- checks ----------------

HV_STATUS inter_Check_RAID6_Param(uint8_t level, uint8_t sub, uint8_t parity, uint8_t disks, uint8_t adapter) {
  hv::AdapterFacts f;
  // When the adapter gives no facts, maxParity works on zeros instead of uninitialised bytes.
  if (!hv::adapterFacts(adapter, &f)) std::memset(f.info, 0, sizeof f.info);
  return parityRule(level, sub, parity, disks, maxParity(f));
}

// Takes the first disk as the model for the others and stops at the first disk that fails. With a
// count of zero it answers HV_OK and leaves blockSize alone, which is why callers preset 512.
HV_STATUS CheckUsabePdAndGetBlockSize(uint8_t adapter, uint8_t count, const uint16_t* ids, uint32_t* blockSize) {
  if (count && !ids) return HV_ERR_MISSING;
  hv::AdapterFacts f;
  if (!hv::adapterFacts(adapter, &f)) std::memset(f.info, 0, sizeof f.info);
  // This adapter bit decides whether disks of different kinds may be mixed; the block size has to
  // match in either case.
  bool sameKind = (f.info[74] & 0x80) != 0;
  uint32_t common = 0;
  uint8_t kind = 0;
  std::vector<uint8_t> list;
  for (unsigned i = 0; i < count; ++i) {
    bool extended = true;
    HV_STATUS st = readDisk(adapter, ids[i], &list, &extended, true);
    if (st != HV_OK) return st;
    const uint8_t* hd = list.data() + 16;
    if (unusable(hd, extended)) return 65;
    uint32_t bs = blockSizeOf(wire::getLe32(hd + 164));
    // The kind sits at a different offset in the two record layouts, so the layout that readDisk
    // reports must be used.
    uint8_t k = extended ? hd[70] : hd[66];
    if (i == 0) {
      common = bs;
      kind = k;
      // Stored as soon as the first disk passes, so the caller may find a size here even though a
      // later disk is refused.
      if (blockSize) *blockSize = bs;
      continue;
    }
    if (bs != common) return 74;
    if (sameKind && k != kind) return 73;
  }
  return HV_OK;
}

HV_STATUS inter_CHKDGVDMember(uint8_t adapter, uint16_t group) {
  std::vector<uint8_t> list;
  bool got = false;
  try {
    // Reserving inside the try turns a lack of memory into a status, since an exception must not
    // leave through the C interface.
    list.reserve(16 + kDgInfo);
  } catch (const std::bad_alloc&) {
    return HV_ERR_EXCHANGE;
  }
  HV_STATUS st = readGroup(adapter, group, &list, &got);
  // A group that was not found counts as free of the running system, because st is then HV_OK.
  if (st != HV_OK || !got) return st;
  const uint8_t* e = list.data() + 16;
  std::vector<uint16_t> vds;
  unsigned n = e[319] < 32 ? e[319] : 32;
  for (unsigned i = 0; i < n; ++i) {
    // 0xFFFF marks an empty slot. Slots are tested one by one, so a gap does not hide the ids
    // behind it.
    uint16_t id = wire::getLe16(e + 576 + 2 * i);
    if (id != 0xFFFF) vds.push_back(id);
  }
  return vds.empty() ? HV_STATUS(HV_OK) : OSCheckManagement_checkVD(adapter, uint8_t(vds.size()), vds.data());
}

// ---------------- disk groups ----------------

HV_STATUS HV_CreateOrModify_DG(uint8_t adapter, void* param, uint8_t flag) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  if (raidWord(f) == 0) return 160;
  unsigned n = rec[47];
  // Both limits are tested before the ids are read from the record: the adapter's own maximum, and
  // a fixed one that holds whatever the adapter reports.
  if (n > maxDisks(f) || n > kMaxMembers) return 57;
  if ((st = setCounts(rec, n, adapter)) != HV_OK) return st;
  onlycharandnum(reinterpret_cast<const char*>(rec + 4));
  wire::putLe32(rec + 40, 512);
  std::vector<uint16_t> ids = idsAt(rec, 48, n);
  uint32_t bs = 512;
  if ((st = usable(adapter, ids, &bs)) != HV_OK) return st;
  wire::putLe32(rec + 40, bs);
  if ((st = osCheckDisks(adapter, ids)) != HV_OK) return st;
  // From here on the record is rewritten for the adapter: level code, stripe and size. This comes
  // after the last check, so a refused call keeps the caller's level, stripe and size.
  rec[20] = wireLevel(rec[20]);
  wire::putLe16(rec + 30, kibToBlocks(wire::getLe16(rec + 30), bs));
  wire::putLe64(rec + 32, mibToBlocks(wire::getLe64(rec + 32), bs));
  st = send(adapter, Cdb(HV_CLASS_RAID, 0x1F).u8At(2, flag ? 1 : 0), rec, kDgParam, true);
  // The size goes in as MiB, travels as blocks and comes back as KiB. Status 4 is treated like
  // success here; after other failures the field still holds blocks.
  if (st == HV_OK || st == 4) wire::putLe64(rec + 32, blocksToKiB(wire::getLe64(rec + 32), bs));
  return st;
}

HV_STATUS HV_CreateOrModify_VD(uint8_t adapter, void* param) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  if (raidWord(f) == 0) return 160;
  // The record names a group, not its disks, so zero is passed as the disk count.
  if ((st = setCounts(rec, 0, adapter)) != HV_OK) return st;
  // A zero stripe means that the group's own is used. HV_DG_GetInfo delivers it in KiB, the unit
  // that the conversion to blocks further down expects.
  if (wire::getLe16(rec + 30) == 0) {
    std::vector<uint8_t> list;
    bool got = false;
    try {
      st = readGroup(adapter, wire::getLe16(rec + 2), &list, &got);
    } catch (const std::bad_alloc&) {
      return HV_ERR_MISSING;
    }
    if (st != HV_OK || !got) return HV_ERR_EXCHANGE;
    wire::putLe16(rec + 30, wire::getLe16(&list[16 + 26]));
  }
  uint64_t size = wire::getLe64(rec + 32);
  // The mask keeps bits 0, 1 and 3, of which just 0, 1 and 8 are accepted: 0x04 becomes 0 and
  // passes, 0x06 becomes 2 and is refused.
  uint8_t cache = rec[41] & 0x0B;
  // The minimum size is 100, or 1000 and 10000 when byte 40 is 1 or 2. A size of zero skips all
  // three limits.
  if ((size && size < 100) || (cache != 0x00 && cache != 0x01 && cache != 0x08) ||
      (rec[40] == 1 && size && size < 1000) || (rec[40] == 2 && size && size < 10000))
    return 7;
  onlycharandnum(reinterpret_cast<const char*>(rec + 4));
  uint32_t bs = blockSizeOf(wire::getLe32(rec + 44));
  wire::putLe32(rec + 44, bs);
  rec[43] = 1;
  wire::putLe64(rec + 32, mibToBlocks(size, bs));
  wire::putLe16(rec + 30, kibToBlocks(wire::getLe16(rec + 30), bs));
  rec[20] = wireLevel(rec[20]);
  // Compares the wire code, so it has to follow the translation of the level.
  if (rec[20] == 0x00 && rec[42] == 2) rec[42] = 0;
  st = send(adapter, Cdb(HV_CLASS_RAID, 0x20), rec, HV_VD_PARAM_SIZE, true);
  if (st == HV_OK || st == 4) wire::putLe64(rec + 32, blocksToKiB(wire::getLe64(rec + 32), bs));
  return st;
}

HV_STATUS HV_DG_GetInfo(uint8_t adapter, void* list) {
  hv::AdapterFacts f;
  uint8_t* l = nullptr;
  HV_STATUS st = listBegin(adapter, list, &f, true, &l);
  if (st != HV_OK) return st;
  // Remembered because the count field is put back to the requested number at the end, which lets
  // the caller use the same buffer again.
  uint16_t want = wire::getLe16(l + 4);
  for (uint32_t i = 0; i < want; ++i) {
    uint8_t* e = l + 16 + size_t(i) * kDgInfo;
    // The three id tables are filled with the empty mark before the request, so slots that the
    // adapter does not write read as unused and not as id 0.
    for (int k = 0; k < 128; ++k) wire::putLe16(e + 60 + 2 * k, 0xFFFF);
    for (int k = 0; k < 32; ++k) wire::putLe16(e + 576 + 2 * k, 0xFFFF);
    for (int k = 0; k < 8; ++k) wire::putLe16(e + 644 + 2 * k, 0xFFFF);
  }
  Cdb c(HV_CLASS_RAID, 0x22);
  uint16_t clamp = 0;
  st = hv::listRequest(adapter, l, kDgInfo, c.b, 2, &clamp);
  uint32_t n = hv::walkCount(l, clamp);
  // Tells the caller how many entries follow. These same entries are then normalised, even when
  // the request reported an error.
  wire::putLe16(l + 6, uint16_t(n));
  for (uint32_t i = 0; i < n; ++i) normaliseGroup(l + 16 + size_t(i) * kDgInfo, adapter);
  wire::putLe16(l + 4, want);
  return st;
}

HV_STATUS HV_DG_Delete(uint8_t adapter, uint16_t group) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // A group that carries the running system's virtual disk stays.
  if ((st = inter_CHKDGVDMember(adapter, group)) != HV_OK) return st;
  // The check above also passes a group that does not exist, so for an unknown id the adapter
  // gives the answer.
  return send(adapter, Cdb(HV_CLASS_RAID, 0x21).u16At(2, group), nullptr, 0, false);
}

HV_STATUS HV_LD_DG_StartRebuild(uint8_t adapter, void* param) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, param, &f, true, &rec);
  if (st != HV_OK) return st;
  // The count is tested before the ids at offset 8 are read, since it decides how far that read
  // goes.
  if (rec[3] == 0 || rec[3] > kMaxMembers || (rec[2] != 1 && rec[2] != 2)) return 7;
  if ((st = osCheckDisks(adapter, idsAt(rec, 8, rec[3]))) != HV_OK) return st;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x23), rec, HV_REBUILD_PARAM_SIZE, false);
}

HV_STATUS HV_DG_StartMigration(uint8_t adapter, void* param) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  uint8_t* rec = static_cast<uint8_t*>(param);
  if (!rec) return HV_ERR_MISSING;
  std::vector<uint8_t> list;
  try {
    list.reserve(16 + kDgInfo);
  } catch (const std::bad_alloc&) {
    return 164;
  }
  bool got = false;
  HV_STATUS st = readGroup(adapter, wire::getLe16(rec), &list, &got);
  if (st != HV_OK) return st;
  unsigned n = rec[47];
  // A migration must change the level or the number of disks; the same values as the present ones
  // are refused. The test is left out when the group was not found.
  if (got && list[16 + 20] == rec[20] && list[16 + 59] == n) return 153;
  hv::AdapterFacts f;
  if ((st = begin(adapter, &f, true)) != HV_OK) return st;
  if (n > maxDisks(f) || n > kMaxMembers) return 57;
  uint8_t level = rec[20];
  if ((st = levelRule(level, n, rec[22])) != HV_OK) return st;
  rec[21] = subArrays(level);
  if (level == 0x06 || level == 0x60) {
    unsigned parity = rec[22], disks = n;
    // The two sub-arrays are judged separately. Parity 4 on 8 disks gives 2 on 4 and passes; on 6
    // disks it gives 2 on 3, where half is 1, and is refused.
    if (level == 0x60) {
      if (parity % 2) return 66;
      parity /= 2;
      disks /= 2;
    }
    if (parity < 2 || parity > maxParity(f) || parity > disks / 2) return 66;
  }
  if (level == 0x05) rec[22] = 1;
  if (level == 0x50) rec[22] = 2;
  std::vector<uint16_t> ids = idsAt(rec, 48, n);
  uint32_t bs = 512;
  for (size_t i = 0; i < ids.size(); ++i) {
    bool extended = true;
    // Reuses the list buffer, so the group entry read earlier is gone from here on.
    if ((st = readDisk(adapter, ids[i], &list, &extended, true)) != HV_OK) return st;
    if (list[16 + 71] != 0) return 65;
    // The first disk supplies the block size for the conversions below; 512 stays when there are
    // no disks.
    if (i == 0) bs = blockSizeOf(wire::getLe32(&list[16 + 164]));
  }
  if ((st = osCheckDisks(adapter, ids)) != HV_OK) return st;
  // Conversion waits until the last check has passed, so a refused call keeps its level, stripe
  // and size in the caller's units.
  rec[20] = wireLevel(level);
  wire::putLe16(rec + 30, kibToBlocks(wire::getLe16(rec + 30), bs));
  wire::putLe64(rec + 32, mibToBlocks(wire::getLe64(rec + 32), bs));
  return send(adapter, Cdb(HV_CLASS_RAID, 0x26).u16At(2, wire::getLe16(rec)), rec, kDgParam, false);
}

HV_STATUS HV_DG_BGAControl(uint8_t adapter, uint16_t group, uint8_t action) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // Other action codes end here and send nothing to the adapter.
  if (action != 0 && action != 2 && action != 3 && action != 4 && action != 7) return 153;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x27).u16At(2, group).u8At(4, action), nullptr, 0, false);
}

HV_STATUS HV_DG_GetConfig(uint8_t adapter, void* list) {
  hv::AdapterFacts f;
  uint8_t* l = nullptr;
  HV_STATUS st = listBegin(adapter, list, &f, true, &l);
  if (st != HV_OK) return st;
  Cdb c(HV_CLASS_RAID, 0x2A);
  uint16_t clamp = 0;
  return hv::listRequest(adapter, l, kDgConfig, c.b, 2, &clamp);
}

HV_STATUS HV_DG_SetConfig(uint8_t adapter, uint16_t group, void* config) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, true);
  if (st != HV_OK) return st;
  // Tested after the adapter, so a null config on an adapter that fails its checks reports the
  // adapter's status.
  if (!config) return HV_ERR_MISSING;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x2B).u16At(2, group), config, kDgConfig, false);
}

}  // extern "C"
