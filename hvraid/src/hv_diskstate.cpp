// Disk state reads: physical-disk lists, disk configurations, the RAID
// status of each disk (with the configuration and encryption merge),
// encryption port settings and the virtual-disk list.
#include <climits>
#include <cstring>
#include <vector>

#include "internal.h"

namespace {

// A list here is a 16-byte head (start at 2, asked count at 4, returned count at 6, next start at
// 8) followed by fixed-size entries. A typical reader checks the registry and the list, marks the
// entries as unwritten, sends the request, then drops or converts entries in the caller's buffer.
// The configuration and status readers look up single disks to decide which entries stay, and the
// status reader also calls the port and configuration readers.
constexpr uint32_t kHd = 248, kLd = 312, kSmall = 8;

uint8_t* entry(uint8_t* list, uint32_t size, uint32_t i) { return list + 16 + size_t(i) * size; }
uint16_t asked(const uint8_t* list) { return wire::getLe16(list + 4); }
uint16_t returned(const uint8_t* list) { return wire::getLe16(list + 6); }
void setReturned(uint8_t* list, uint16_t n) { wire::putLe16(list + 6, n); }

using hv::walkCount;

// The product is formed in 128 bits so that a large block count cannot wrap, and a result beyond
// 64 bits is capped. For example, 1953525168 blocks of 512 bytes give 976762584 KiB.
uint64_t toKiB(uint64_t blocks, uint32_t blockSize) {
  unsigned __int128 r = (unsigned __int128)blocks * blockSize / 1024;
  return r > UINT64_MAX ? UINT64_MAX : uint64_t(r);
}

bool visible(const uint8_t* hd) { return hd[38] != 0 && hd[71] != 13 && !(hd[66] & 0x20); }

// Converts the entry in place, so it must run only once per entry: a second pass would take the
// KiB value at 144 for blocks and convert it again.
void mapHDInfo(uint8_t* hd, uint8_t adapter) {
  hd[64] = adapter;
  uint32_t bs = wire::getLe32(hd + 164);
  if (bs < 1024) {
    bs = 512;
    wire::putLe32(hd + 164, bs);
  }
  wire::putLe64(hd + 144, toKiB(wire::getLe64(hd + 144), bs));
  hd[169] &= uint8_t(~0x06);
  if (hd[70] & 1) hd[70] &= uint8_t(~0x02);
}

struct Cdb {
  uint8_t b[16] = {0};
  Cdb(uint8_t cls, uint8_t sub) {
    b[0] = cls;
    b[1] = sub;
  }
};

HV_STATUS diskList(uint8_t adapter, uint8_t* list, uint8_t sub) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!list) return HV_ERR_MISSING;
  setReturned(list, 0);
  // Byte 38 is cleared up front so that an entry the reply leaves unwritten fails visible() and is
  // dropped below.
  for (uint32_t i = 0; i < asked(list); ++i) entry(list, kHd, i)[38] = 0;
  Cdb c(HV_CLASS_PD, sub);
  uint16_t clamp = 0;
  HV_STATUS st = hv::listRequest(adapter, list, kHd, c.b, 2, &clamp);
  if (st != HV_OK) {
    setReturned(list, 0);
    return st;
  }
  hv::compactList(list, kHd, walkCount(list, clamp), [adapter](uint8_t* e) {
    if (!visible(e)) return false;
    mapHDInfo(e, adapter);
    return true;
  });
  return HV_OK;
}

std::vector<uint8_t> byId(uint32_t entrySize, uint16_t id) { return hv::byIdList(entrySize, id); }

}  // namespace

namespace hv {

// The output needs room for the head and one entry, and is filled on failure too. Status 55 from
// the extended read is returned as it is unless plainAfter55 is set; other failures lead to the
// plain read with a newly built list.
HV_STATUS readDiskById(uint8_t adapter, uint16_t id, uint8_t* list, bool plainAfter55) {
  std::vector<uint8_t> b = byId(kHd, id);
  HV_STATUS st = HV_PD_GetHDInfo_Ext(adapter, b.data());
  if (st != HV_OK && (st != 55 || plainAfter55)) {
    b = byId(kHd, id);
    st = HV_PD_GetHDInfo(adapter, b.data());
  }
  std::memcpy(list, b.data(), b.size());
  if (st == HV_OK && returned(list) < 1) std::memset(list + 16, 0, kHd);  // nothing read: no disk
  return st;
}

void mapLDInfo(uint8_t* ld, uint8_t adapter) {
  uint8_t members = ld[7];
  for (uint32_t i = members; i < 128; ++i) wire::putLe16(ld + 48 + 2 * i, 255);
  uint32_t bs = wire::getLe32(ld + 308);
  if (bs < 1024) {
    bs = 512;
    wire::putLe32(ld + 308, bs);
  }
  ld[17] = 1;
  uint64_t size = toKiB(wire::getLe64(ld + 24), bs);
  uint32_t stripe = wire::getLe16(ld + 4);
  // Turns a stripe in blocks into KiB: with 512-byte blocks 128 becomes 128 / 2 = 64, with
  // 4096-byte blocks 16 becomes 16 * 4 = 64. The block size is at least 512 by now, so neither
  // divisor is zero.
  stripe = bs > 1024 ? stripe * (bs / 1024) : stripe / (1024 / bs);
  wire::putLe16(ld + 4, stripe > 0xFFFF ? 0xFFFF : uint16_t(stripe));
  ld[3] &= 0x0F;
  ld[18] = adapter;
  // Sizes strictly between 80 MiB and 100 MiB are reported as 100 MiB; 81920 KiB itself stays
  // unchanged.
  if (size > 81920 && size < 102400) size = 102400;
  wire::putLe64(ld + 24, size);
  // The else matters: a 3 that becomes 4 keeps its byte 3, and only an entry that arrived as 4 has
  // it cleared.
  if (ld[2] == 4)
    ld[3] = 0;
  else if (ld[2] == 3)
    ld[2] = 4;
}

}  // namespace hv

extern "C" {

HV_STATUS HV_PD_GetHDInfo(uint8_t adapter, void* list) { return diskList(adapter, static_cast<uint8_t*>(list), 0x00); }

HV_STATUS HV_PD_GetHDInfo_Ext(uint8_t adapter, void* list) {
  uint8_t* l = static_cast<uint8_t*>(list);
  uint16_t want = l ? asked(l) : 0;
  HV_STATUS st = diskList(adapter, l, 0x09);
  if (l) wire::putLe16(l + 4, want);
  return st;
}

HV_STATUS HV_PD_GetConfig(uint8_t adapter, void* list) {
  uint8_t* l = static_cast<uint8_t*>(list);
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!l) return HV_ERR_MISSING;
  setReturned(l, 0);
  for (uint32_t i = 0; i < asked(l); ++i) wire::putLe16(entry(l, kSmall, i) + 6, 0xFFFF);
  Cdb c(HV_CLASS_PD, 0x03);
  uint16_t clamp = 0;
  HV_STATUS st = hv::listRequest(adapter, l, kSmall, c.b, 2, &clamp);
  if (st != HV_OK) return st;
  std::vector<uint8_t> disk(16 + kHd);
  // An id of 0xFFFF is an entry left unwritten. A disk that visible() hides comes back from
  // readDiskById as a cleared entry, so the test of byte 38 drops it here.
  hv::compactList(l, kSmall, walkCount(l, clamp), [&](uint8_t* e) {
    uint16_t id = wire::getLe16(e + 6);
    if (id == 0xFFFF || hv::readDiskById(adapter, id, disk.data(), true) != HV_OK) return false;
    const uint8_t* hd = disk.data() + 16;
    return hd[38] != 0 && hd[71] != 13;
  });
  return HV_OK;
}

HV_STATUS HV_AES_GetPortConfig(uint8_t adapter, void* list) {
  uint8_t* l = static_cast<uint8_t*>(list);
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!l) return HV_ERR_MISSING;
  hv::AdapterFacts f;
  if (!hv::adapterFacts(adapter, &f)) return HV_ERR_NO_ADAPTER;
  if (!(wire::getLe32(f.info + 80) & 0x1000u)) return HV_ERR_NOT_SUPPORTED;
  Cdb c(HV_CLASS_CRYPT, 0x03);
  c.b[15] = 1;
  uint16_t clamp = 0;
  return hv::listRequest(adapter, l, kSmall, c.b, 2, &clamp);
}

HV_STATUS HV_PD_GetHDRaidStatus(uint8_t adapter, void* list) {
  uint8_t* l = static_cast<uint8_t*>(list);
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!l) return HV_ERR_MISSING;
  setReturned(l, 0);
  Cdb c(HV_CLASS_RAID, 0x0E);
  uint16_t clamp = 0;
  bool checked = false;
  HV_STATUS st = hv::listRequest(adapter, l, kSmall, c.b, 2, &clamp, [&] {
    checked = true;
    return HV_STATUS(HV_OK);
  });
  if (!checked) return st;  // the package refused the list
  hv::AdapterFacts f;
  bool merge = hv::adapterFacts(adapter, &f) && (wire::getLe32(f.info + 80) & 0x1000u);
  // With merge a failed status request is not final: the list is then built from the disk list
  // alone.
  if (st != HV_OK && !merge) return st;
  std::vector<uint8_t> disk(16 + kHd);
  if (!merge) {
    HV_STATUS last = st;
    uint16_t kept = hv::compactList(l, kSmall, walkCount(l, clamp), [&](uint8_t* e) {
      uint16_t id = wire::getLe16(e);
      if (id == 0xFFFF) return false;
      last = hv::readDiskById(adapter, id, disk.data(), true);
      const uint8_t* hd = disk.data() + 16;
      return last == HV_OK && hd[38] != 0 && hd[71] != 13;
    });
    // With nothing kept, the status of the last disk read is returned, or HV_OK when no disk had
    // to be read.
    return kept ? HV_STATUS(HV_OK) : last;
  }
  // merge: the disk list for the caller's start and count
  uint16_t room = clamp;
  uint16_t have = st == HV_OK ? uint16_t(walkCount(l, clamp)) : 0;
  std::vector<uint8_t> disks(16 + size_t(room ? room : 1) * kHd, 0);
  disks[1] = 1;
  wire::putLe16(&disks[2], wire::getLe16(l + 2));
  wire::putLe16(&disks[4], room);
  HV_STATUS last = HV_PD_GetHDInfo_Ext(adapter, disks.data());
  if (last != HV_OK) {
    std::fill(disks.begin() + 16, disks.end(), 0);
    std::memset(&disks[6], 0, 4);
    wire::putLe16(&disks[4], room);
    last = HV_PD_GetHDInfo(adapter, disks.data());
  }
  uint32_t listed = last == HV_OK ? walkCount(disks.data(), room) : 0;
  auto findEntry = [&](uint16_t id, uint32_t n) -> int {
    for (uint32_t i = 0; i < n; ++i)
      if (wire::getLe16(entry(l, kSmall, i)) == id) return int(i);
    return -1;
  };
  auto findDisk = [&](uint16_t id) -> const uint8_t* {
    for (uint32_t i = 0; i < listed; ++i) {
      const uint8_t* hd = entry(disks.data(), kHd, i);
      if (wire::getLe16(hd + 36) == id) return hd;
    }
    return nullptr;
  };
  // Adds disks that the status reply did not list, each id once because the search covers entries
  // added so far. With room 4, status ids 1 and 2 and disks 1, 2 and 3, only 3 is added and have
  // becomes 3.
  for (uint32_t i = 0; i < listed && have < room; ++i) {
    uint16_t id = wire::getLe16(entry(disks.data(), kHd, i) + 36);
    if (findEntry(id, have) >= 0) continue;
    uint8_t* e = entry(l, kSmall, have++);
    std::memset(e, 0, kSmall);
    wire::putLe16(e, id);
    e[4] = 0x01;
  }
  // Entries without a matching disk go. If both disk reads failed, listed is 0, so the list ends
  // up empty and last returns the failure.
  uint16_t kept = hv::compactList(l, kSmall, have, [&](uint8_t* e) {
    const uint8_t* hd = findDisk(wire::getLe16(e));
    return hd && hd[38] != 0 && hd[71] != 13;
  });
  // The next start comes from the disk list, so a caller that pages on it steps through disks, not
  // status entries.
  wire::putLe16(l + 8, wire::getLe16(&disks[8]));
  for (uint32_t i = 0; i < kept; ++i) {
    uint8_t* e = entry(l, kSmall, i);
    uint16_t id = wire::getLe16(e);
    const uint8_t* hd = findDisk(id);
    std::vector<uint8_t> port = byId(kSmall, hd ? hd[4] : 0);
    last = HV_AES_GetPortConfig(adapter, port.data());
    uint8_t state = last == HV_OK && returned(port.data()) >= 1 ? port[16 + 1] : 0;
    std::vector<uint8_t> conf = byId(kSmall, id);
    last = HV_PD_GetConfig(adapter, conf.data());
    if (last == HV_OK && returned(conf.data()) >= 1) {
      uint8_t flags = conf[16 + 4];
      // For state 1 both low bits are needed to keep 0x08 off: flags 1 sets it, flags 3 does not.
      // For other states bit 0 alone sets it.
      if (state == 1) {
        if ((flags & 3) != 3) e[4] |= 0x08;
      } else if (flags & 1) {
        e[4] |= 0x08;
      }
    }
  }
  return last;
}

HV_STATUS HV_LD_GetInfo(uint8_t adapter, void* list) {
  uint8_t* l = static_cast<uint8_t*>(list);
  if (!hv::globalRegistry()) return HV_ERR_NO_ADAPTER;
  if (!l) return HV_ERR_MISSING;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  setReturned(l, 0);
  uint16_t want = asked(l);
  for (uint32_t i = 0; i < want; ++i) {
    uint8_t* e = entry(l, kLd, i);
    // A 255 in byte 2 marks an entry as unwritten; the walk after the request stops at the first
    // one, and only the entries before it are counted as returned.
    e[2] = 255;
    for (int k = 0; k < 32; ++k) wire::putLe16(e + 48 + 2 * k, 255);
  }
  Cdb c(HV_CLASS_RAID, 0x02);
  uint16_t clamp = 0;
  HV_STATUS st = hv::listRequest(adapter, l, kLd, c.b, 2, &clamp);
  if (st == HV_OK) {
    uint32_t walk = walkCount(l, clamp);
    uint16_t done = 0;
    for (uint32_t i = 0; i < walk; ++i) {
      uint8_t* e = entry(l, kLd, i);
      if (e[2] == 255) break;
      hv::mapLDInfo(e, adapter);
      ++done;
    }
    setReturned(l, done);
  }
  wire::putLe16(l + 4, want);
  return st;
}

}  // extern "C"
