// Quick create: a disk group over every free disk and one virtual disk that
// takes all of it, with the RAID level chosen from the adapter's
// capabilities; the level choice and the free-disk test are exported too.
#include <cstring>
#include <new>

#include "storage.h"

using namespace hv::storage;

namespace {

struct Candidate {
  int bit;
  uint8_t level;
  uint32_t minimum;
  int parity;  // 0 any, 1 odd, 2 even
};

const Candidate kCandidates[] = {
    {0, 0x00, 2, 0}, {1, 0x01, 2, 0}, {4, 0x05, 3, 0}, {3, 0x11, 3, 1},
    {5, 0x06, 4, 0}, {2, 0x10, 4, 2}, {6, 0x50, 6, 2}, {8, 0x60, 8, 2},
};

bool parityMet(int parity, uint32_t n) { return parity == 0 || (parity == 1 ? n % 2 == 1 : n % 2 == 0); }

constexpr uint8_t kNotTaken = 0x02 | 0x04 | 0x08 | 0x40 | 0x80;

}  // namespace

extern "C" {

uint8_t GetRaidMode(uint8_t adapter, uint8_t redundant, uint32_t disks) {
  hv::AdapterFacts f;
  if (hv::readAdapterInfo(adapter, &f) != HV_OK) return 0xFF;
  const uint16_t word = raidWord(f);
  std::vector<Candidate> rows;
  for (const Candidate& c : kCandidates)
    if (word & (1u << c.bit)) rows.push_back(c);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (it->minimum > disks) continue;
    if (!redundant) return 0x00;
    if (parityMet(it->parity, disks)) return it->level;
  }
  return 0xFF;
}

HV_STATUS HDisFreeDisk(uint8_t adapter, uint16_t disk, uint16_t* vd) {
  hv::AdapterFacts f;
  HV_STATUS st = hv::readAdapterInfo(adapter, &f);
  if (st != HV_OK) return st;
  if (wire::getLe16(f.info + 68) <= 0x6300 || maxVds(f) == 0) return HV_OK;
  uint16_t used = 0;
  bool found = false;
  st = pageWalk(HV_BLK_GetInfo, adapter, 32, perPage(f, 32, 512), [&](const uint8_t* b) {
    if (wire::getLe16(b + 2) != disk || wire::getLe16(b + 6) == 255) return true;
    used = wire::getLe16(b + 6);
    found = true;
    return false;
  });
  if (st != HV_OK) return st;
  if (!found) return HV_OK;
  if (vd) *vd = used;
  return 73;
}

HV_STATUS HV_LD_DG_QuickCreate(uint8_t adapter, uint8_t redundant) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  std::vector<uint8_t> dg;
  try {
    dg.assign(HV_DG_PARAM_SIZE, 0);
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  hv::AdapterFacts f;
  HV_STATUS st = hv::readAdapterInfo(adapter, &f);
  if (st != HV_OK) return st;
  unsigned limit = f.info[84] < kMaxMembers ? f.info[84] : kMaxMembers;

  // Every free disk, in the order listed, up to the limit.
  std::vector<uint16_t> taken;
  unsigned seen = 0;
  auto consider = [&](const uint8_t* hd) {
    ++seen;
    if (taken.size() >= limit) return false;
    uint16_t id = wire::getLe16(hd + 36);
    for (uint16_t t : taken)
      if (t == id) return true;
    bool got = false;
    uint8_t flags = 0;
    std::vector<uint8_t> r;
    if (readById(HV_PD_GetHDRaidStatus, adapter, 8, id, &r, &got) == HV_OK && got) flags = r[16 + 4];
    uint16_t vd = 0;
    if (!(flags & kNotTaken) && HDisFreeDisk(adapter, id, &vd) == HV_OK) taken.push_back(id);
    return taken.size() < limit;
  };
  uint32_t per = perPage(f, 248, 128);
  try {
    if (limit) {
      // A page that cannot be read ends the listing; the plain list stands
      // in when the extended one cannot be read at all.
      st = pageWalk(HV_PD_GetHDInfo_Ext, adapter, 248, per, consider);
      if (st != HV_OK && st != 55 && seen == 0) st = pageWalk(HV_PD_GetHDInfo, adapter, 248, per, consider);
    }
  } catch (const std::bad_alloc&) {
    return HV_ERR_MISSING;
  }
  if (taken.empty()) return 57;

  // The disk group.
  uint8_t level = GetRaidMode(adapter, redundant, uint32_t(taken.size()));
  if (level == 0xFF) return 57;
  uint8_t* g = dg.data();
  wire::putLe16(g, 0xFFFF);
  std::memcpy(g + 4, "New_ARRAY", 9);
  g[20] = level;
  g[22] = level == 0x60 ? 4 : 2;
  wire::putLe16(g + 30, 64);
  wire::putLe64(g + 32, 0);
  g[44] = 0;
  g[47] = uint8_t(taken.size());
  for (size_t i = 0; i < taken.size(); ++i) wire::putLe16(g + 48 + 2 * i, taken[i]);
  if ((st = HV_CreateOrModify_DG(adapter, g, 0)) != HV_OK) return st;

  // The virtual disk over the whole group.
  uint8_t vd[HV_VD_PARAM_SIZE] = {0};
  wire::putLe16(vd, 0xFFFF);
  wire::putLe16(vd + 2, wire::getLe16(g));
  std::memcpy(vd + 4, "New_VD", 6);
  vd[20] = g[20];
  vd[21] = 0;
  vd[22] = g[22];
  vd[23] = 0xFF;
  wire::putLe16(vd + 30, 64);
  wire::putLe64(vd + 32, 0);
  vd[40] = 0;
  vd[42] = g[44];
  vd[43] = 1;
  wire::putLe32(vd + 44, wire::getLe32(g + 40));
  uint32_t feat = features(f);
  bool battery = (feat & (1u << 3)) && !(feat & (1u << 14));
  if (battery) {
    uint8_t bbu[64] = {0};
    battery = HV_BBU_GetInfo(adapter, bbu) == HV_OK && wire::getLe32(bbu) != 0;
  }
  uint8_t cache = 0;
  if (!battery) cache |= 0x01;
  if (!(feat & (1u << 15))) cache |= 0x04;
  vd[41] = cache;
  return HV_CreateOrModify_VD(adapter, vd);
}

}  // extern "C"
