// SSD tiering: segments, virtual-disk to hard-disk links, free space and
// file-system entry tables sent to the adapter; and the links between the
// adapter's disks and the devices the operating system sees, matched by
// serial number as the boot-disk guard matches them.
#include <cstring>
#include <memory>

#include "hvraid_oscheck.h"
#include "internal.h"

namespace {

using hv::RoadOptions;

constexpr uint32_t kSegments = 28, kFsEntries = 23;
// A row is an id in its first 2 bytes and a path of 128 bytes from byte 8, which together end at
// 136.
constexpr size_t kRow = 136, kRowPath = 8, kRowPathRoom = 128;
// Written as the id of a row without a device, and refused as an id to look up.
constexpr uint16_t kNone = 0xFFFF;

const RoadOptions kSegmentRoad{false, hv::featureBit(kSegments), HV_ERR_NOT_READY, true};
const RoadOptions kPlain{false, {}, HV_ERR_NOT_READY, true};
const RoadOptions kCounted{true, {}, HV_ERR_NOT_READY, true};
const RoadOptions kFsRoad{true, hv::featureBit(kFsEntries), HV_ERR_NOT_READY, true};

// A 16-byte command with class and subcommand set and the rest zero; callers add their parameters
// from byte 2 on.
struct Cdb {
  uint8_t b[16] = {0};
  explicit Cdb(uint8_t sub) {
    b[0] = HV_CLASS_RAID;
    b[1] = sub;
  }
};

HV_STATUS record(uint8_t adapter, const Cdb& c, void* rec, uint64_t length, uint8_t direction, const RoadOptions& o) {
  // A null record is refused here only when it should carry data; the remove calls pass null with
  // length 0 and go through. A missing registry takes precedence over the missing record.
  if (length && !rec) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  return hv::request(adapter, c.b, rec, length, direction, o);
}

uint16_t rowId(const uint8_t* row) { return wire::getLe16(row); }
void setRowId(uint8_t* row, uint16_t id) { wire::putLe16(row, id); }
char* rowPath(uint8_t* row) { return reinterpret_cast<char*>(row + kRowPath); }
std::string rowPathText(const uint8_t* row) {
  const char* p = reinterpret_cast<const char*>(row + kRowPath);
  // The length is bounded by the field, so a path that fills all 128 bytes without a terminator is
  // still read correctly.
  return std::string(p, strnlen(p, kRowPathRoom));
}

// An entry's path goes into a row only whole (at most 127 characters).
void setRowPath(uint8_t* row, const char* path) {
  size_t n = strnlen(path, HV_DEVICE_LIST_ENTRY - 2);
  // A path of 128 characters or more leaves the row's path empty. A shortened one could not be
  // found again by idsByPath, which compares whole paths.
  if (n >= kRowPathRoom) n = 0;
  std::memcpy(rowPath(row), path, n);
  rowPath(row)[n] = 0;
}

// The adapter's OS device list (as last searched): entries of 132 bytes.
HV_STATUS deviceMaps(uint8_t adapter, bool virtualDisks, std::vector<uint8_t>* entries, uint8_t* count) {
  // The table has its full size, zeroed, before anything can fail.
  entries->assign(HV_DEVICE_LIST_ENTRIES * HV_DEVICE_LIST_ENTRY, 0);
  *count = 0;
  // A successful acquire is paired with the release below, once the list has been copied into
  // entries; the early return comes before there is anything to release.
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  if (!reg) return HV_ERR_NOT_READY;
  HV_ADAPTER* a = reg->getAdapter(reg, adapter);
  HV_STATUS st = virtualDisks ? DeviceListMNT_getVDDeviceMaps(a, entries->data(), count)
                              : DeviceListMNT_getHDDeviceMaps(a, entries->data(), count);
  hv::release();
  // Keeps later indexes into entries within the table.
  if (*count > HV_DEVICE_LIST_ENTRIES) *count = HV_DEVICE_LIST_ENTRIES;
  return st;
}

// Points into the vector, so it is valid as long as the vector is neither resized nor destroyed.
const uint8_t* mapEntry(const std::vector<uint8_t>& e, unsigned i) { return &e[size_t(i) * HV_DEVICE_LIST_ENTRY]; }
const char* mapPath(const uint8_t* entry) { return reinterpret_cast<const char*>(entry + 2); }

// The start of every row call: the adapter number, the rows, for the path
// lookups the refreshed device list (and, for virtual disks, the first row's
// disk read), then the adapter's device list; a list that cannot be had
// clears every row's path.
HV_STATUS rowCallStart(uint8_t adapter, uint16_t count, uint8_t* rows, bool virtualDisks, bool refresh,
                       std::vector<uint8_t>* entries, uint8_t* n) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  // A count of 0 may come with null rows, since no loop below then touches them.
  if (count && !rows) return HV_ERR_MISSING;
  // The refresh has to come before deviceMaps, which would otherwise read the older list.
  if (refresh) {
    if (virtualDisks)
      DeviceListMNT_VDChange(adapter);
    else
      DeviceListMNT_HDChange(adapter);
    if (virtualDisks && count) {
      std::vector<uint8_t> ld = hv::byIdList(312, rowId(rows));
      HV_STATUS st = HV_LD_GetInfo(adapter, ld.data());
      // This return comes before the list is fetched, so the row paths keep what the caller had in
      // them.
      if (st != HV_OK) return st;
    }
  }
  HV_STATUS st = deviceMaps(adapter, virtualDisks, entries, n);
  if (st != HV_OK)
    for (uint16_t r = 0; r < count; ++r) rowPath(rows + size_t(r) * kRow)[0] = 0;
  return st;
}

// Fills in each row's path from its id. For each row the device entries are searched in order and
// the first one with the same id wins.
HV_STATUS pathsById(uint8_t adapter, uint16_t count, void* rowsBuffer, bool virtualDisks) {
  uint8_t* rows = static_cast<uint8_t*>(rowsBuffer);
  std::vector<uint8_t> entries;
  uint8_t n = 0;
  HV_STATUS st = rowCallStart(adapter, count, rows, virtualDisks, true, &entries, &n);
  if (st != HV_OK) return st;
  for (uint16_t r = 0; r < count; ++r) {
    uint8_t* row = rows + size_t(r) * kRow;
    for (unsigned i = 0; i < n; ++i) {
      const uint8_t* e = mapEntry(entries, i);
      // A row whose id is 0xFFFF matches nothing, even if a device entry carries that value.
      if (rowId(row) < kNone && rowId(row) == wire::getLe16(e)) {
        setRowPath(row, mapPath(e));
        break;
      }
      // An entry that does not match clears the path; the match writes it and breaks out, so later
      // entries cannot clear it again.
      rowPath(row)[0] = 0;
    }
  }
  return HV_OK;
}

// The reverse of pathsById: finds each row's id from its path. It does not refresh, so it works on
// the device list as last searched.
HV_STATUS idsByPath(uint8_t adapter, uint16_t count, void* rowsBuffer, bool virtualDisks) {
  uint8_t* rows = static_cast<uint8_t*>(rowsBuffer);
  std::vector<uint8_t> entries;
  uint8_t n = 0;
  HV_STATUS st = rowCallStart(adapter, count, rows, virtualDisks, false, &entries, &n);
  if (st != HV_OK) return st;
  for (uint16_t r = 0; r < count; ++r) {
    uint8_t* row = rows + size_t(r) * kRow;
    std::string path = rowPathText(row);
    // With an empty device list the loop below does not run, so the row is marked here.
    if (n == 0) setRowId(row, kNone);
    for (unsigned i = 0; i < n; ++i) {
      const uint8_t* e = mapEntry(entries, i);
      // Both sides are bounded by their field sizes, and the whole path must be equal; a common
      // beginning is not enough.
      if (path == std::string(mapPath(e), strnlen(mapPath(e), HV_DEVICE_LIST_ENTRY - 2))) {
        setRowId(row, wire::getLe16(e));
        break;
      }
      setRowId(row, kNone);
    }
  }
  return HV_OK;
}

}  // namespace

extern "C" {

HV_STATUS HV_Tandrium_AddSegment(uint8_t adapter, void* segment24) {
  return record(adapter, Cdb(0x35), segment24, 24, 0, kSegmentRoad);
}

HV_STATUS HV_Tandrium_GetSegment(uint8_t adapter, void* list) {
  return hv::gatedList(adapter, list, Cdb(0x36).b, 24, kSegments, hv::NullAdapter::RefusedByFeature);
}

// The id travels little-endian in command bytes 2 and 3, and there is no data record.
HV_STATUS HV_Tandrium_RemoveSegments(uint8_t adapter, uint16_t id) {
  Cdb c(0x37);
  wire::putLe16(c.b + 2, id);
  return record(adapter, c, nullptr, 0, 0, kSegmentRoad);
}

HV_STATUS HV_VDHDD_AddLink(uint8_t adapter, void* link) { return record(adapter, Cdb(0x39), link, 8, 0, kPlain); }

HV_STATUS HV_VDHDD_GetLink(uint8_t adapter, void* list) {
  // The -1 stands where HV_Tandrium_GetSegment passes its feature number.
  return hv::gatedList(adapter, list, Cdb(0x38).b, 8, -1, hv::NullAdapter::Answers);
}

HV_STATUS HV_Tandr_GetFreeSize(uint8_t adapter, void* freeSize16) {
  return record(adapter, Cdb(0x31), freeSize16, 16, 2, kCounted);
}

// The list's own word at byte 4 is copied into the command, so the caller must have set it before
// the call.
HV_STATUS HV_Tandrium_AddFSEntries(uint8_t adapter, uint16_t table, void* entries, uint8_t kind) {
  Cdb c(0x32);
  c.b[2] = kind;
  // The byte order changes on the way: a value of 3, stored as 03 00, goes out as 00 03. The table
  // number below stays little-endian. A null list is left for gatedList to answer.
  if (entries) wire::putBe16(c.b + 4, wire::getLe16(static_cast<uint8_t*>(entries) + 4));
  wire::putLe16(c.b + 6, table);
  return hv::gatedList(adapter, entries, c.b, 16, kFsEntries, hv::NullAdapter::Refused);
}

HV_STATUS HV_Tandrium_GetEntriesTableInfo(uint8_t adapter, uint16_t table, void* info40) {
  Cdb c(0x34);
  wire::putLe16(c.b + 2, table);
  return record(adapter, c, info40, 40, 2, kFsRoad);
}

HV_STATUS HV_Tandrium_RemoveEntriesTable(uint8_t adapter, uint16_t table) {
  Cdb c(0x33);
  wire::putLe16(c.b + 2, table);
  return record(adapter, c, nullptr, 0, 0, kFsRoad);
}

// The two Magic calls go from id to path and the two Link calls from path to id; the last argument
// chooses virtual or hard disks.
HV_STATUS HV_Tandr_GetVDMagic(uint8_t adapter, uint16_t count, void* rows) {
  return pathsById(adapter, count, rows, true);
}
HV_STATUS HV_Tandr_GetHDMagic(uint8_t adapter, uint16_t count, void* rows) {
  return pathsById(adapter, count, rows, false);
}
HV_STATUS HV_Tandr_GetVDLink(uint8_t adapter, uint16_t count, void* rows) {
  return idsByPath(adapter, count, rows, true);
}
HV_STATUS HV_Tandr_GetHDLink(uint8_t adapter, uint16_t count, void* rows) {
  return idsByPath(adapter, count, rows, false);
}

// Finds the virtual disk behind the path in the row by comparing the adapter's disks with those
// the operating system sees. On success the row holds its id.
HV_STATUS HV_Tandr_GetLinkInfo(uint8_t adapter, void* rowBuffer) {
  uint8_t* row = static_cast<uint8_t*>(rowBuffer);
  if (!row) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  // The unique_ptr frees the scanner on each return path below.
  std::unique_ptr<SystemDiskScanner> scanner(getSystemDiskScannerInstance());
  if (!scanner) return HV_ERR_EXCHANGE;
  // Set before the adapter check, so a refused adapter or a search without a match leaves the row
  // marked as having no disk.
  setRowId(row, kNone);
  if (!hv::globalRegistry() || adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  // The scan must come before the walk, whose callback reads the scanner's list for each virtual
  // disk.
  scanner->scanAll();
  std::string path = rowPathText(row);
  bool linked = false;
  hv::pageWalk(
      312, 3, [adapter](uint8_t* l) { return HV_LD_GetInfo(adapter, l); },
      [&](uint8_t* ld) {
        // Entries whose byte 6 is neither 10 nor 11 are passed over without comparing.
        if (ld[6] != 10 && ld[6] != 11) return true;
        VDIdentification id(ld);
        // Identity and path must both agree; a matching path alone does not link the row.
        for (SystemDisk* d : scanner->getList())
          if (id.equal(d) && path == d->getMagic()) {
            setRowId(row, wire::getLe16(ld));
            linked = true;
            return false;
          }
        return true;
      });
  // When nothing matched the answer is 59, and the row still holds 0xFFFF.
  return linked ? HV_STATUS(HV_OK) : HV_STATUS(59);
}

}  // extern "C"
