// Disk encryption API: port settings, encryption entries and keys, port
// links, the forced online of a locked disk and the two port/entry lists.
//
// Key, password and entry records travel only in the caller's buffers,
// straight to the adapter: nothing here stores, copies or traces them.
// Before a port setting changes or a port is linked, disks that hold the
// running OS or belong to an array are refused.
#include <cstring>

#include "internal.h"

namespace {

using hv::RoadOptions;

constexpr uint32_t kEncryption = 1u << 12;
constexpr uint32_t kSkipOsCheck = 1u << 22;
constexpr uint32_t kHd = 248, kBlock = 32;

// Adapter-number check (13), then encryption support (19).
const RoadOptions kAes{true, hv::featureBit(12), HV_ERR_NOT_READY, true};

struct Cdb {
  uint8_t b[16] = {0};
  Cdb(uint8_t cls, uint8_t sub) {
    b[0] = cls;
    b[1] = sub;
  }
};

HV_STATUS aesRecord(uint8_t adapter, const Cdb& c, void* record, uint64_t length, uint8_t direction) {
  if (!record) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  return hv::request(adapter, c.b, record, length, direction, kAes);
}

HV_STATUS aesList(uint8_t adapter, void* list, uint8_t sub, uint32_t entrySize, bool paged, hv::NullAdapter road) {
  Cdb c(HV_CLASS_CRYPT, sub);
  if (paged) c.b[15] = 1;
  return hv::gatedList(adapter, list, c.b, entrySize, 12, road);
}

uint32_t features(uint8_t adapter) {
  hv::AdapterFacts f;
  return hv::adapterFacts(adapter, &f) ? wire::getLe32(f.info + 80) : 0;
}

// The disk on a port: walks every page of the extended disk list (the plain
// list when plainFallback and the extended read fails other than with 55).
// Answers the status of a failed read; *found tells whether a disk is there.
HV_STATUS diskOnPort(uint8_t adapter, uint8_t port, bool plainFallback, uint16_t* id, bool* found) {
  *found = false;
  return hv::pageWalk(
      kHd, hv::entriesPerPage(adapter, kHd, 128),
      [&](uint8_t* l) {
        uint8_t head[16];
        std::memcpy(head, l, 16);
        HV_STATUS st = HV_PD_GetHDInfo_Ext(adapter, l);
        if (st != HV_OK && st != 55 && plainFallback) {
          std::memcpy(l, head, 16);
          st = HV_PD_GetHDInfo(adapter, l);
        }
        return st;
      },
      [&](uint8_t* hd) {
        if (hd[4] != port) return true;
        *id = wire::getLe16(hd + 36);
        *found = true;
        return false;
      });
}

// Whether a disk belongs to an array: a block of the disk whose flags carry
// the member bit. Answers the status of a failed block read.
HV_STATUS diskIsMember(uint8_t adapter, uint16_t id, bool* member) {
  *member = false;
  return hv::pageWalk(
      kBlock, hv::entriesPerPage(adapter, kBlock, 512), [&](uint8_t* l) { return HV_BLK_GetInfo(adapter, l); },
      [&](uint8_t* b) {
        if (wire::getLe16(b + 2) == id && (wire::getLe16(b + 4) & 0x02)) *member = true;
        return !*member;
      });
}

// Membership of the disk on a port, with the reads' status (a failed read
// is never taken as "no member").
HV_STATUS portIsMember(uint8_t adapter, uint8_t port, bool plainFallback, bool* member) {
  *member = false;
  uint16_t id = 0;
  bool found = false;
  HV_STATUS st = diskOnPort(adapter, port, plainFallback, &id, &found);
  if (st != HV_OK || !found) return st;
  return diskIsMember(adapter, id, member);
}

// The checks in front of a port change or link: adapter number, support,
// then (port settings only) the OS guard, and array membership.
HV_STATUS portChecks(uint8_t adapter, uint8_t port, bool osCheck) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  uint32_t word = features(adapter);
  if (!(word & kEncryption)) return HV_ERR_NOT_SUPPORTED;
  uint16_t id = 0;
  bool found = false;
  HV_STATUS st = diskOnPort(adapter, port, osCheck, &id, &found);
  if (st != HV_OK || !found) return st;
  if (osCheck && !(word & kSkipOsCheck)) {
    st = HV_DiskHasOS(adapter, 1, 1, &id);
    if (st != HV_OK) return st;
  }
  bool member = false;
  st = diskIsMember(adapter, id, &member);
  if (st != HV_OK) return st;
  return member ? HV_STATUS(HV_ERR_NO_ADAPTER) : HV_STATUS(HV_OK);
}

}  // namespace

extern "C" {

int isMemberDisk(uint8_t adapter, uint8_t port) {
  bool member = false;
  return portIsMember(adapter, port, false, &member) == HV_OK && member ? 1 : 0;
}

HV_STATUS HV_AES_GetEntryInfo(uint8_t adapter, void* record) {
  return aesRecord(adapter, Cdb(HV_CLASS_CRYPT, 0x00), record, 20, 2);
}

HV_STATUS HV_AES_SetLink(uint8_t adapter, void* link) {
  if (!link) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  HV_STATUS st = portChecks(adapter, static_cast<uint8_t*>(link)[0], false);
  if (st != HV_OK) return st;
  Cdb c(HV_CLASS_CRYPT, 0x01);
  c.b[15] = 1;
  return aesRecord(adapter, c, link, 40, 0);
}

HV_STATUS HV_AES_ClearLink(uint8_t adapter, uint8_t port) {
  Cdb c(HV_CLASS_CRYPT, 0x02);
  c.b[2] = port;
  c.b[15] = 1;
  return hv::request(adapter, c.b, nullptr, 0, 0, kAes);
}

HV_STATUS HV_AES_SetPortConfig(uint8_t adapter, void* setting) {
  if (!setting) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  HV_STATUS st = portChecks(adapter, static_cast<uint8_t*>(setting)[0], true);
  if (st != HV_OK) return st;
  return aesRecord(adapter, Cdb(HV_CLASS_CRYPT, 0x04), setting, 8, 0);
}

HV_STATUS HV_AES_GetEntryConfig(uint8_t adapter, void* list) {
  return aesList(adapter, list, 0x05, 72, true, hv::NullAdapter::Refused);
}

HV_STATUS HV_AES_SetEntryConfig(uint8_t adapter, void* entry) {
  return aesRecord(adapter, Cdb(HV_CLASS_CRYPT, 0x06), entry, 72, 0);
}

HV_STATUS HV_AES_VerifyKey(uint8_t adapter, void* entry) {
  return aesRecord(adapter, Cdb(HV_CLASS_CRYPT, 0x07), entry, 72, 2);
}

HV_STATUS HV_AES_ChangePwd(uint8_t adapter, void* entry) {
  return aesRecord(adapter, Cdb(HV_CLASS_CRYPT, 0x08), entry, 72, 0);
}

HV_STATUS HV_AES_ForcePDOnline(uint8_t adapter, void* entry, uint8_t disk, uint8_t flag) {
  Cdb c(HV_CLASS_PD, 0x0D);
  c.b[2] = disk;
  c.b[3] = 1;
  c.b[4] = flag;
  return aesRecord(adapter, c, entry, 72, 0);
}

HV_STATUS HV_AES_OnlyGetPortInfo(uint8_t adapter, void* list) {
  return aesList(adapter, list, 0x09, 8, false, hv::NullAdapter::Answers);
}

HV_STATUS HV_AES_OnlyGetEntryInfo(uint8_t adapter, void* list) {
  return aesList(adapter, list, 0x0A, 8, false, hv::NullAdapter::Answers);
}

}  // extern "C"
