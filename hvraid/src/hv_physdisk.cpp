// Physical disks: expanders, port multipliers, free space, configuration,
// SMART status flags, spares, status changes, metadata wipe, MBR, RCT
// records, background activity, data scrub, media patrol and OEM data.
#include <cstring>
#include <new>

#include "storage.h"

using namespace hv::storage;

namespace {

constexpr uint32_t kFree = HV_FREE_SPACE_SIZE, kSmart = HV_SMART_STATUS_SIZE, kBga = HV_BGA_STATUS_SIZE,
                   kMbr = HV_MBR_INFO_SIZE;

// A list through the package: returned count cleared first; after a
// successful request, walk answers the entries to keep (clamped to the
// entries asked for).
HV_STATUS listOf(uint8_t adapter, void* list, uint32_t entrySize, const Cdb& cdb,
                 const std::function<void(uint8_t* l, uint32_t walk)>& after) {
  hv::AdapterFacts f;
  uint8_t* l = nullptr;
  HV_STATUS st = listBegin(adapter, list, &f, false, &l);
  if (st != HV_OK) return st;
  Cdb c = cdb;
  uint16_t clamp = 0;
  st = hv::listRequest(adapter, l, entrySize, c.b, 2, &clamp);
  // The walk is limited by the clamp as well, so a returned count larger than the request cannot
  // lead past the entries asked for.
  if (st == HV_OK) after(l, hv::walkCount(l, clamp));
  return st;
}

HV_STATUS linkList(uint8_t adapter, void* list, bool expander) {
  hv::AdapterFacts f;
  // The facts are fetched here ahead of listOf because the support byte has to be tested before a
  // list is requested.
  HV_STATUS st = begin(adapter, &f, false);
  if (st != HV_OK) return st;
  if (f.info[expander ? 91 : 92] == 0) return HV_ERR_NOT_SUPPORTED;
  uint32_t size = expander ? HV_EXP_INFO_SIZE : HV_PM_INFO_SIZE;
  return listOf(adapter, list, size, Cdb(HV_CLASS_PD, expander ? 0x01 : 0x02), [&](uint8_t* l, uint32_t walk) {
    hv::compactList(l, size, walk, [&](uint8_t* e) {
      // Entries with 0 in byte 38 are dropped from the list.
      if (e[38] == 0) return false;
      e[64] = adapter;
      if (expander) {
        e[80] = e[97] = e[102] = e[111] = 0;
        // The byte is inverted, nonzero to 0 and 0 to 1, so this must run just once per entry; a
        // second pass would undo it.
        e[66] = e[66] ? 0 : 1;
      }
      return true;
    });
  });
}

// The disk's RAID status entry read by id (no memory: 4).
HV_STATUS raidStatus(uint8_t adapter, uint16_t disk, bool* got, uint8_t* flags) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  // The vector may throw, and the callers are extern "C" functions, so the exception is turned
  // into a status here.
  try {
    std::vector<uint8_t> r;
    // A disk without an entry is no error: the status is HV_OK, got is false and flags is 0.
    // Callers that need the entry must look at got.
    HV_STATUS st = readById(HV_PD_GetHDRaidStatus, adapter, 8, disk, &r, got);
    *flags = *got ? r[16 + 4] : 0;
    return st;
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
}

// Spare assignment: supported (bit 24 of the feature word clear, bit 0 of
// byte 74 set) and not the running system's disk.
HV_STATUS spare(uint8_t adapter, uint16_t disk, const Cdb& c) {
  hv::AdapterFacts f;
  HV_STATUS st = begin(adapter, &f, false);
  if (st != HV_OK) return st;
  if ((features(f) & (1u << 24)) || !(f.info[74] & 0x01)) return HV_ERR_NOT_SUPPORTED;
  // The guard runs after the support test and before the request, so a refused disk sees no
  // command.
  if ((st = OSCheckManagement_checkHD(adapter, 1, &disk)) != HV_OK) return st;
  return send(adapter, c, nullptr, 0, false);
}

// A request on one disk, after the guard when guarded.
HV_STATUS onDisk(uint8_t adapter, uint16_t disk, bool guarded, const Cdb& c) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  // Wiping and data scrub pass the guard, media patrol does not.
  if (guarded) {
    HV_STATUS st = OSCheckManagement_checkHD(adapter, 1, &disk);
    if (st != HV_OK) return st;
  }
  return send(adapter, c, nullptr, 0, false);
}

}  // namespace

extern "C" {

HV_STATUS HV_PD_GetExpanderInfo(uint8_t adapter, void* list) { return linkList(adapter, list, true); }

HV_STATUS HV_PD_GetPMInfo(uint8_t adapter, void* list) { return linkList(adapter, list, false); }

HV_STATUS HV_PD_GetFreeSpaceInfo(uint8_t adapter, void* list) {
  return listOf(adapter, list, kFree, Cdb(HV_CLASS_RAID, 0x14), [&](uint8_t* l, uint32_t walk) {
    uint16_t n = 0;
    for (; n < walk; ++n) {
      uint8_t* e = l + 16 + size_t(n) * kFree;
      // The first entry with 255 in its leading word ends the list. n then counts the entries
      // before it and replaces the returned count in word 6.
      if (wire::getLe16(e) == 255) break;
      e[2] = adapter;
      uint16_t bs = wire::getLe16(e + 4);
      // Block sizes below 1024, 0 included, are taken as 512. This has to come before the
      // conversion, which uses the size.
      if (bs < 1024) wire::putLe16(e + 4, bs = 512);
      // The field at 8 changes from blocks to KiB in place: 2048 blocks of 512 bytes become 1024.
      wire::putLe64(e + 8, blocksToKiB(wire::getLe64(e + 8), bs));
    }
    wire::putLe16(l + 6, n);
  });
}

HV_STATUS HV_PD_SetConfig(uint8_t adapter, uint16_t disk, void* config) {
  hv::AdapterFacts f;
  uint8_t* rec = nullptr;
  HV_STATUS st = recordBegin(adapter, config, &f, false, &rec);
  if (st != HV_OK) return st;
  // Here a set bit means not supported; the test comes before any disk is read.
  if (features(f) & (1u << 19)) return HV_ERR_NOT_SUPPORTED;
  try {
    std::vector<uint8_t> hd;
    bool extended = true;
    if ((st = readDisk(adapter, disk, &hd, &extended, true)) != HV_OK) return st;
    // The disk entry starts behind the 16-byte list header.
    if (unusable(&hd[16], extended)) return 7;
    std::vector<uint8_t> conf;
    bool got = false;
    if ((st = readById(HV_PD_GetConfig, adapter, 8, disk, &conf, &got)) != HV_OK) return st;
    // Word 6 is the returned count. If it is not exactly 1 there is no setting to compare with,
    // and the call also ends in HV_OK without a request.
    if (wire::getLe16(&conf[6]) != 1 || conf[16] == rec[0]) return HV_OK;  // nothing changes
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  // Any nonzero setting is sent as 1 in the command, while the 8-byte record goes along as the
  // host gave it.
  return send(adapter, Cdb(HV_CLASS_PD, 0x04).u16At(2, disk).u8At(4, rec[0] ? 1 : 0), rec, 8, false);
}

HV_STATUS HV_PD_GetSmartStatus(uint8_t adapter, void* list) {
  return listOf(adapter, list, kSmart, Cdb(HV_CLASS_PD, 0x08).u8At(4, 4), [](uint8_t* l, uint32_t walk) {
    // Entries with 255 in the word at 2 are dropped.
    hv::compactList(l, kSmart, walk, [](uint8_t* e) { return wire::getLe16(e + 2) != 255; });
  });
}

HV_STATUS HV_PD_WipeHDMDD(uint8_t adapter, uint16_t disk, uint8_t flag) {
  return onDisk(adapter, disk, true, Cdb(HV_CLASS_RAID, 0x0D).u16At(2, disk).u8At(4, flag ? 1 : 0));
}

HV_STATUS HV_PD_SetHDStatus(uint8_t adapter, uint16_t disk, uint8_t status) {
  bool got = false;
  uint8_t flags = 0;
  HV_STATUS st = raidStatus(adapter, disk, &got, &flags);
  if (st != HV_OK) return st;
  // Status 3 requires flag 0x08. A disk without a status entry has flags 0 and is refused the same
  // way; other status values are sent without this test.
  if (status == 3 && !(flags & 0x08)) return 84;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x12).u16At(2, disk).u8At(4, status), nullptr, 0, false);
}

HV_STATUS HV_PD_FreeHD2GlobalSpare(uint8_t adapter, uint16_t disk) {
  return spare(adapter, disk, Cdb(HV_CLASS_RAID, 0x0F).u16At(2, disk));
}

HV_STATUS HV_PD_FreeHD2DGSpare(uint8_t adapter, uint16_t disk, uint16_t group) {
  // The group number follows the disk in bytes 4 and 5, the one difference from a global spare
  // apart from the sub-code.
  return spare(adapter, disk, Cdb(HV_CLASS_RAID, 0x29).u16At(2, disk).u16At(4, group));
}

HV_STATUS HV_PD_Spare2FreeHD(uint8_t adapter, uint16_t disk) {
  bool got = false;
  uint8_t flags = 0;
  HV_STATUS st = raidStatus(adapter, disk, &got, &flags);
  if (st != HV_OK) return st;
  // Either flag is enough: 0x40 alone passes, 0x08 alone does not.
  if (!got || !(flags & (0x04 | 0x40))) return HV_ERR_EXCHANGE;  // not a spare
  return send(adapter, Cdb(HV_CLASS_RAID, 0x11).u16At(2, disk), nullptr, 0, false);
}

HV_STATUS HV_PD_GetMBRInfo(uint8_t adapter, void* info) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  uint8_t* rec = static_cast<uint8_t*>(info);
  if (!rec) return HV_ERR_MISSING;
  // The host's byte 0 is limited before it is used as a length: 200 clears only the 128 bytes from
  // 264 to 391.
  unsigned n = rec[0] < 128 ? rec[0] : 128;  // the record holds 128 slots
  std::memset(rec + 264, 0, n);
  HV_STATUS st = send(adapter, Cdb(HV_CLASS_RAID, 0x15), rec, kMbr, true);
  // rec[0] is read again, since the request may have changed it. The slots from there on are
  // marked unused, also after a failure: with 3, slots 3 to 127 are filled. The word slots end at
  // 8 + 2 * 128 = 264, just where the byte slots begin.
  for (unsigned i = rec[0]; i < 128; ++i) {
    wire::putLe16(rec + 8 + 2 * i, 0xFFFF);
    rec[264 + i] = 0xFF;
  }
  return st;
}

HV_STATUS HV_PD_RCT_GetCount(uint8_t adapter, uint16_t disk, uint32_t* count) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!count) return HV_ERR_MISSING;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x1A).u16At(2, disk), count, 4, true);
}

HV_STATUS HV_PD_GetRCT(uint8_t adapter, uint16_t disk, void* records, uint32_t count) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  // A null pointer is accepted when no records are asked for.
  if (!records && count) return HV_ERR_MISSING;
  // count is widened before the multiplication so that a large value does not overflow 32 bits.
  return send(adapter, Cdb(HV_CLASS_RAID, 0x1B).u16At(2, disk), records, uint64_t(count) * HV_RCT_RECORD_SIZE, true);
}

HV_STATUS HV_PD_GetBGAStatus(uint8_t adapter, void* list) {
  return listOf(adapter, list, kBga, Cdb(HV_CLASS_RAID, 0x1E), [](uint8_t* l, uint32_t walk) {
    // Entries with 0xFF in byte 5 are dropped and the rest move together.
    hv::compactList(l, kBga, walk, [](uint8_t* e) { return e[5] != 0xFF; });
  });
}

HV_STATUS HV_PD_BGAControl(uint8_t adapter, uint16_t disk, uint8_t action) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  // Only these four actions are passed on; any other ends in 153 before a request is built.
  if (action != 2 && action != 3 && action != 4 && action != 7) return 153;
  return send(adapter, Cdb(HV_CLASS_RAID, 0x1D).u16At(2, disk).u8At(4, action), nullptr, 0, false);
}

HV_STATUS HV_PD_StartDataScrub(uint8_t adapter, uint16_t disk) {
  return onDisk(adapter, disk, true, Cdb(HV_CLASS_RAID, 0x1C).u16At(2, disk));
}

HV_STATUS HV_PD_StartMediaPatrol(uint8_t adapter, uint16_t disk) {
  return onDisk(adapter, disk, false, Cdb(HV_CLASS_RAID, 0x18).u16At(2, disk));
}

HV_STATUS HV_PD_OEMData(uint8_t adapter, void* data) { return oemRecord(adapter, data, HV_CLASS_PD, 0x0F); }

}  // extern "C"
