// Adapter-level API: configuration, alarm, registers, OEM data, sensors, the
// battery backup unit, block lists and debug requests. Each function builds
// its request block and hands it with its road options to one engine.
#include <climits>
#include <cstring>

#include "internal.h"

namespace {

using hv::Capability;
using hv::RoadOptions;

// Road options of the fixed-record functions of this family.
const RoadOptions kCountCheck{true, {}, HV_ERR_NOT_READY, true};
// These options are filled by position and hold two bools, so a reordering of the RoadOptions
// fields would still compile while changing the meaning of each constant here.
const RoadOptions kWithRef{false, {}, HV_ERR_NOT_READY, false};
const RoadOptions kBattery{true, hv::featureBit(3), HV_ERR_NOT_READY, true};
const RoadOptions kMute{false, Capability{75, 0xFF, false}, HV_ERR_NOT_READY, true};
const RoadOptions kReadRegister{false, hv::featureBit(29), HV_ERR_NOT_READY, true};
const RoadOptions kWriteRegister{false, hv::featureBit(29), HV_ERR_NOT_READY, false};
const RoadOptions kOemData{false, hv::featureBit(30), HV_ERR_NOT_READY, false};
// Differs from kOemData only in the status it carries, HV_ERR_NOT_SUPPORTED in place of
// HV_ERR_NOT_READY, so merging the two would change what callers of the OEM info request can see.
const RoadOptions kOemInfo{false, hv::featureBit(30), HV_ERR_NOT_SUPPORTED, false};
const RoadOptions kSensor{false, {}, HV_ERR_MISSING, true};

// A 16-byte request block that starts zeroed, with the command class and sub-code in the first two
// bytes. Callers fill in only the bytes their command uses, and the rest go out as zero.
struct Cdb {
  uint8_t b[16] = {0};
  Cdb(uint8_t cls, uint8_t sub) {
    b[0] = cls;
    b[1] = sub;
  }
};

// Callers pass dir 0 for data they supply or for no data at all, 1 for data they receive, and 2
// where the buffer carries input and also takes the answer, as with list headers.
HV_STATUS send(uint8_t adapter, const Cdb& c, void* buf, uint64_t len, uint8_t dir, const RoadOptions& o) {
  return hv::request(adapter, c.b, buf, len, dir, o);
}

// Converts sectors to KB by multiplying before dividing, so 3 sectors of 512 give 1 and not 0. The
// product is formed in 128 bits because it can exceed 64, and the result saturates: 2^62 sectors
// of 4096 bytes yield UINT64_MAX.
uint64_t mulDiv1024(uint64_t v, uint32_t sector) {
  unsigned __int128 r = (unsigned __int128)v * sector / 1024;
  return r > UINT64_MAX ? UINT64_MAX : uint64_t(r);
}

}  // namespace

namespace hv {

// One _Block_Info from sectors to KB, in 64 bits; an amount larger than the
// size leaves a size of 0 rather than wrapping.
void mapBlockInfo(uint8_t* e) {
  // The conversion is done in place and must run once per record, since a second pass would treat
  // KB as sectors. With size 2048, amount 48 and 512-byte sectors, the size becomes (2048 - 48) /
  // 2 = 1000 and the amount 24.
  uint64_t size = wire::getLe64(e + 24);
  uint32_t amount = wire::getLe32(e + 12);
  size = size >= amount ? size - amount : 0;
  uint32_t sector = wire::getLe16(e + 10);
  // A sector size below 1024, including 0, counts as 512 and is written back, so the record shows
  // the size the conversion used.
  if (sector < 1024) {
    sector = 512;
    wire::putLe16(e + 10, 512);
  }
  wire::putLe64(e + 24, mulDiv1024(size, sector));
  uint64_t kb = mulDiv1024(amount, sector);
  // The amount field has only 32 bits, and sectors above 1024 bytes make the number grow, so it is
  // clamped instead of losing its high bits.
  wire::putLe32(e + 12, kb > UINT32_MAX ? UINT32_MAX : uint32_t(kb));
  wire::putLe64(e + 16, mulDiv1024(wire::getLe64(e + 16), sector));
}

}  // namespace hv

extern "C" {

void inter_MapBlockInfo(void* blockInfo) {
  if (blockInfo) hv::mapBlockInfo(static_cast<uint8_t*>(blockInfo));
}

HV_STATUS HV_Adapter_GetConfig(uint8_t adapter, uint8_t* count, void* buffer) {
  // Cleared before the checks, so an early error leaves 0. Once requests are sent the count gives
  // the slots addressed, not the successes: a failed single request still leaves 1.
  if (count) *count = 0;
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!count || !buffer) return HV_ERR_MISSING;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Index 255 means all adapters, and the buffer then needs 64 bytes for each one. Adapter i fills
  // the slot at i * 64, so adapter 2 starts at byte 128, and the loop carries on after a failure.
  if (adapter == 255) {
    // Every adapter under its own reference; the first failure is reported.
    uint8_t n = HV_Adapter_GetCount();
    HV_STATUS first = n ? HV_OK : HV_ERR_NOT_READY;
    for (uint8_t i = 0; i < n; ++i) {
      Cdb c(0xF0, 0x02);
      c.b[2] = i;
      HV_STATUS st = send(i, c, out + size_t(i) * 64, 64, 1, kWithRef);
      if (st != HV_OK && first == HV_OK) first = st;
    }
    *count = n;
    return first;
  }
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  Cdb c(0xF0, 0x02);
  c.b[2] = adapter;
  *count = 1;
  return send(adapter, c, out, 64, 1, kWithRef);
}

HV_STATUS HV_Adapter_SetConfig(uint8_t adapter, void* buffer) {
  // A null buffer is reported as missing only when the registry exists; without it, not ready
  // takes precedence. The same test recurs in the functions below.
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  Cdb c(0xF0, 0x03);
  c.b[2] = adapter;
  return send(adapter, c, buffer, 64, 0, kWithRef);
}

HV_STATUS HV_BBU_GetInfo(uint8_t adapter, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  return send(adapter, Cdb(0xF0, 0x05), buffer, 64, 1, kBattery);
}

HV_STATUS HV_BBU_SetThreshold(uint8_t adapter, uint8_t a, uint16_t b, uint16_t c) {
  Cdb r(0xF0, 0x06);
  r.b[2] = a;
  // Thresholds go out big-endian, high byte first, so 0x1234 is stored as 0x12, 0x34. The register
  // address further down is little-endian, so the two helpers are not interchangeable.
  wire::putBe16(r.b + 3, b);
  wire::putBe16(r.b + 5, c);
  return send(adapter, r, nullptr, 0, 0, kBattery);
}

HV_STATUS HV_BBU_ChangePower(uint8_t adapter, uint8_t a) {
  Cdb r(0xF0, 0x07);
  r.b[2] = a;
  return send(adapter, r, nullptr, 0, 0, kBattery);
}

HV_STATUS HV_BBU_SetStatus(uint8_t adapter, uint8_t a) {
  Cdb r(0xF0, 0x0A);
  r.b[2] = a;
  return send(adapter, r, nullptr, 0, 0, kBattery);
}

HV_STATUS HV_AdapterMute(uint8_t adapter) { return send(adapter, Cdb(0xF0, 0x0B), nullptr, 0, 0, kMute); }

HV_STATUS HV_Adapter_Read_Register(uint8_t adapter, uint8_t a, uint32_t address, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  Cdb r(0xF0, 0x0E);
  r.b[2] = a;
  wire::putLe32(r.b + 3, address);
  return send(adapter, r, buffer, 16, 1, kReadRegister);
}

HV_STATUS HV_Adapter_Write_Register(uint8_t adapter, uint8_t a, uint32_t address, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  Cdb r(0xF0, 0x0F);
  r.b[2] = a;
  wire::putLe32(r.b + 3, address);
  return send(adapter, r, buffer, 16, 0, kWriteRegister);
}

// The record's own u16 at 0 is its length and the request's data length.
static HV_STATUS sizedRecord(uint8_t adapter, uint8_t sub, void* buffer, uint8_t dir, const RoadOptions& o) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  // The caller must set this length even before a get, which is why the gets use direction 2. The
  // buffer has to be at least that long, up to 65535 bytes.
  uint64_t len = wire::getLe16(static_cast<uint8_t*>(buffer));
  return send(adapter, Cdb(0xF0, sub), buffer, len, dir, o);
}

HV_STATUS HV_Adapter_Get_OEM_Data(uint8_t adapter, void* buffer) {
  return sizedRecord(adapter, 0x10, buffer, 2, kOemData);
}
HV_STATUS HV_Adapter_Set_OEM_Data(uint8_t adapter, void* buffer) {
  return sizedRecord(adapter, 0x11, buffer, 0, kOemData);
}
HV_STATUS HV_Adapter_Get_OEM_Info(uint8_t adapter, void* buffer) {
  return sizedRecord(adapter, 0x13, buffer, 2, kOemInfo);
}

HV_STATUS HV_Adapter_Get_SensorData(uint8_t adapter, void* buffer) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (!buffer) return HV_ERR_MISSING;
  hv::AdapterFacts f;
  if (!hv::adapterFacts(adapter, &f)) return HV_ERR_MISSING;  // no adapter object
  HV_STATUS st = send(adapter, Cdb(0xF0, 0x12), buffer, 128, 1, kSensor);
  // A successful request can still mean no sensor data: a leading u16 of 0x00FF is turned into
  // HV_ERR_NOT_SUPPORTED.
  if (st == HV_OK && wire::getLe16(static_cast<uint8_t*>(buffer)) == 0x00FF) st = HV_ERR_NOT_SUPPORTED;
  return st;
}

HV_STATUS HV_BLK_GetInfo(uint8_t adapter, void* list) {
  uint8_t* h = static_cast<uint8_t*>(list);
  hv::AdapterFacts f;
  HV_STATUS st = hv::listStart(adapter, h, &f);
  if (st != HV_OK) return st;
  Cdb c(0xF2, 0x00);
  uint16_t asked = 0;
  uint16_t maxBlock = f.maxBlock;
  // The callback refuses a start index at or past the adapter's block limit; with a limit of 64,
  // 63 is the last valid start.
  st = hv::listRequest(adapter, h, 32, c.b, 2, &asked, [&] {
    return wire::getLe16(h + 2) >= maxBlock ? HV_STATUS(HV_ERR_BLOCK_START) : HV_STATUS(HV_OK);
  });
  if (st != HV_OK) return st;
  uint32_t walk = hv::walkCount(h, asked);
  if (walk > maxBlock) walk = maxBlock;
  // Entries with a zero u16 at offset 4 are dropped. The callback also converts the ones it keeps,
  // so it has to run exactly once per entry.
  hv::compactList(h, 32, walk, [](uint8_t* e) {
    if (wire::getLe16(e + 4) == 0) return false;
    hv::mapBlockInfo(e);
    return true;
  });
  return HV_OK;
}

HV_STATUS HV_BLK_GetHDBlock(uint8_t adapter, void* list) {
  uint8_t* h = static_cast<uint8_t*>(list);
  hv::AdapterFacts f;
  HV_STATUS st = hv::listStart(adapter, h, &f);
  if (st != HV_OK) return st;
  uint16_t count = wire::getLe16(h + 4);
  // Entries are preset before the request, so the list needs room for 16 + count * 40 bytes on
  // entry. The sixteen u16 slots fill bytes 8 to 39, and any the request leaves untouched read as
  // 0x00FF.
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* e = h + 16 + size_t(i) * 40;
    e[3] = 0;
    for (int k = 0; k < 16; ++k) wire::putLe16(e + 8 + 2 * k, 0x00FF);
  }
  Cdb c(0xF2, 0x01);
  uint16_t asked = 0;
  st = hv::listRequest(adapter, h, 40, c.b, 2, &asked);
  if (st != HV_OK) return st;
  hv::compactList(
      h, 40, hv::walkCount(h, asked), [](uint8_t* e) { return e[2] != 0; }, wire::getLe16(f.info + 104));
  return HV_OK;
}

static HV_STATUS sectorRequest(uint8_t adapter, uint8_t sub, uint16_t id, uint8_t read, void* data) {
  if (!data) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  Cdb c(0xF5, sub);
  wire::putLe16(c.b + 2, id);
  c.b[4] = read ? 1 : 0;
  // The data starts with a 12-byte head whose u32 at 8 counts 512-byte units, so a count of 8
  // gives 12 + 4096 = 4108 bytes. The sum is done in 64 bits, so a large count cannot wrap to a
  // short length.
  uint64_t len = 12 + uint64_t(wire::getLe32(static_cast<uint8_t*>(data) + 8)) * 512;
  return send(adapter, c, data, len, read ? 1 : 0, kCountCheck);
}

HV_STATUS HV_DBG_PDWR(uint8_t adapter, uint16_t disk, uint8_t read, void* data) {
  return sectorRequest(adapter, 0x00, disk, read, data);
}

HV_STATUS HV_DBG_LDWR(uint8_t adapter, uint16_t vd, uint8_t read, void* data) {
  return sectorRequest(adapter, 0x02, vd, read, data);
}

HV_STATUS HV_DBG_Map(uint8_t adapter, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  return send(adapter, Cdb(0xF5, 0x01), buffer, 56, 1, kCountCheck);
}

HV_STATUS HV_DBG_RCT(uint8_t adapter, uint16_t disk, uint8_t type, void* header) {
  if (!header) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  // Types 1 to 3 become sub-codes 0x03 to 0x05, directly after those of the sector and map
  // requests; error injection continues with 0x06 to 0x09.
  Cdb c(0xF5, type >= 1 && type <= 3 ? uint8_t(0x02 + type) : 0);
  wire::putLe16(c.b + 2, disk);
  // Cleared first so that a value left from an earlier call is not taken for a result.
  wire::putLe16(static_cast<uint8_t*>(header) + 6, 0);
  return send(adapter, c, header, 16, 2, kCountCheck);
}

HV_STATUS HV_DBG_ErrorInjection(uint8_t adapter, uint16_t disk, uint8_t type, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  Cdb c(0xF5, type >= 1 && type <= 4 ? uint8_t(0x05 + type) : 0);
  wire::putLe16(c.b + 2, disk);
  // Type 4 exchanges 16 records of 24 bytes, so its buffer must hold 384 bytes, while the other
  // types use a single record.
  return send(adapter, c, buffer, type == 4 ? 16 * 24 : 24, 2, kCountCheck);
}

}  // extern "C"
