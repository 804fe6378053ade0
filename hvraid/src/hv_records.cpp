// Byte-order converters of the API records: one table of converted fields per
// record drives one engine; a record that embeds another names its table.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "internal.h"

namespace {

// Declared ahead of its body because the two types refer to each other: a table is a vector of
// Field, and a Field may point to another table.
struct Field;
using Fields = std::vector<Field>;

// One entry covers either a run of equal-width integers or a whole embedded record. Offsets count
// from the start of the record that owns the table, so a table can be reused at another position.
struct Field {
  uint16_t off;
  uint8_t width;      // 2, 4 or 8 bytes; 0 for an embedded record
  uint16_t count;     // consecutive fields of that width
  // Non-null selects the embedded case, and width and count are then ignored. The pointer is not
  // owned, so it must name a table that lives as long as this one, as the namespace-scope
  // constants do.
  const Fields* sub;  // embedded record
};

Field f(uint16_t off, uint8_t width, uint16_t count = 1) { return Field{off, width, count, nullptr}; }
// Keeps the address of sub, so passing a temporary table would leave a dangling pointer.
Field e(uint16_t off, const Fields& sub) { return Field{off, 0, 1, &sub}; }

// Reverses each listed field in place, whatever the host's byte order, so a second call on the
// same record restores it. For an embedded record it recurses with the offset added to base: in
// kLinkEntity the second end point starts at 36, so its fields are swapped at 36 and 56. No length
// is checked; the record must reach the end of its last field.
void swapFields(uint8_t* rec, const Fields& fields, size_t base) {
  for (const Field& fd : fields) {
    if (fd.sub) {
      swapFields(rec, *fd.sub, base + fd.off);
      continue;
    }
    for (uint16_t i = 0; i < fd.count; ++i) {
      uint8_t* p = rec + base + fd.off + size_t(i) * fd.width;
      std::reverse(p, p + fd.width);
    }
  }
}

const Fields kVersionInfo = {f(0, 4, 4)};
const Fields kVersionInfoCim = {f(0, 2, 4)};
const Fields kLinkEndPoint = {f(0, 2), f(20, 2)};
const Fields kLinkEntity = {e(0, kLinkEndPoint), e(36, kLinkEndPoint)};
const Fields kRequestHeader = {f(2, 2), f(4, 2), f(6, 2), f(8, 2)};
// The last entry is 128 two-byte values from 48, so the record must hold at least 48 + 256 = 304
// bytes.
const Fields kDgParam = {f(0, 2), f(30, 2), f(32, 8), f(40, 4), f(48, 2, 128)};
const Fields kVdParam = {f(0, 2), f(2, 2), f(30, 2), f(32, 8), f(44, 4)};

// The variadic part lets the commas between entries pass through the macro. The k_ prefix must
// match the one HV_DEFINE_SWAP pastes.
#define HV_FIELDS(name, ...) const Fields k_##name = {__VA_ARGS__};
// Bytes that no entry covers stay as they are, as single-byte fields must: the adapter record's
// table jumps from 71 to 78.
HV_FIELDS(SWAP_VERSION_INFO, e(0, kVersionInfo))
HV_FIELDS(SWAP_VERSION_INFO_CIM, e(0, kVersionInfoCim))
HV_FIELDS(SWAP_ADAPTER_INFO, e(0, kVersionInfo), e(16, kVersionInfoCim), e(24, kVersionInfoCim), e(32, kVersionInfoCim),
          f(48, 4, 4), f(64, 2, 4), f(78, 2), f(80, 4), f(94, 2), f(104, 2), f(106, 2), f(108, 2))
HV_FIELDS(SWAP_ADAPTER_OEM_DATA, f(0, 2))
HV_FIELDS(SWAP_ADAPTER_SENSOR_DATA, f(0, 2))
HV_FIELDS(SWAP_ADAPTER_REGISTER_VALUE, f(8, 4))
HV_FIELDS(SWAP_BBU_INFO, f(0, 4), f(4, 4), f(8, 2, 12))
HV_FIELDS(SWAP_REQUESTHEADER, e(0, kRequestHeader))
HV_FIELDS(SWAP_INFO_REQUEST, e(0, kRequestHeader))
HV_FIELDS(SWAP_LINKENDPOINT, e(0, kLinkEndPoint))
HV_FIELDS(SWAP_LINK_ENTITY, e(0, kLinkEntity))
HV_FIELDS(SWAP_HD_INFO, e(0, kLinkEntity), f(72, 4), f(144, 8), f(164, 4), f(172, 4), f(186, 2))
HV_FIELDS(SWAP_HD_RAID_STATUS, f(0, 2), f(2, 2))
HV_FIELDS(SWAP_BLOCK_INFO, f(0, 2, 4), f(10, 2), f(12, 4), f(16, 8), f(24, 8))
HV_FIELDS(SWAP_HD_BLOCK_INFO, f(0, 2), f(8, 2, 16))
HV_FIELDS(SWAP_HD_FREESPACEINFO, f(0, 2), f(4, 2), f(8, 8))
HV_FIELDS(SWAP_HD_BGA_STATUS, f(0, 2), f(2, 2))
HV_FIELDS(SWAP_HD_CONFIG, f(6, 2))
HV_FIELDS(SWAP_LD_INFO, f(0, 2), f(4, 2), f(20, 2), f(22, 2), f(24, 8), f(48, 2, 128), f(306, 2), f(308, 4))
HV_FIELDS(SWAP_DBG_DATA, f(0, 8), f(8, 4))
HV_FIELDS(SWAP_LD_STATUS, f(2, 2), f(6, 2))
HV_FIELDS(SWAP_CREATE_LD_PARAM, f(4, 2), f(10, 2), f(16, 2, 128), f(288, 8))
HV_FIELDS(SWAP_LD_CONFIG, f(4, 2))
HV_FIELDS(SWAP_CREATEORMODIFY_DG_PARAM, e(0, kDgParam))
HV_FIELDS(SWAP_CREATEORMODIFY_VD_PARAM, e(0, kVdParam))
HV_FIELDS(SWAP_CREATE_PACKAGEVD_PARAM, e(0, kVdParam), e(304, kDgParam))
HV_FIELDS(SWAP_REBUILD_PARAM, f(0, 2), f(8, 2, 128))
HV_FIELDS(SWAP_DG_INFO, f(0, 2), f(26, 2), f(28, 4), f(32, 8), f(40, 8), f(48, 8), f(60, 2, 128), f(320, 8, 32),
          f(576, 2, 32), f(644, 2, 8), f(660, 2))
HV_FIELDS(SWAP_DG_CONFIG, f(0, 2))
HV_FIELDS(SWAP_HD_MBR_INFO, f(8, 2, 128))
HV_FIELDS(SWAP_VD_HDD_LINK, f(0, 2), f(2, 2))
HV_FIELDS(SWAP_DRIVEREVENT, f(0, 4), f(4, 4), f(8, 4), f(14, 2), f(16, 4, 4))
HV_FIELDS(SWAP_HV_FLASH_PER_DATA, f(4, 4))
HV_FIELDS(SWAP_HV_Flash_Byte, f(0, 4), f(4, 2))
HV_FIELDS(SWAP_DBG_NVSRAM, f(0, 4), f(4, 2), f(6, 2))
HV_FIELDS(SWAP_FLASH_DRIVERDATA, f(0, 2))
HV_FIELDS(SWAP_HV_BUFFER_DETAIL, f(16, 8))
HV_FIELDS(SWAP_ADAPTER_OEM_INFO, f(0, 2), f(8, 4))
HV_FIELDS(SWAP_PD_OEM_DATA, f(0, 2), f(6, 2))
HV_FIELDS(SWAP_EXP_INFO, e(0, kLinkEntity), f(68, 2), f(70, 2), f(112, 2))
HV_FIELDS(SWAP_PM_INFO, e(0, kLinkEntity), f(68, 2), f(70, 2))
HV_FIELDS(SWAP_HD_SMART_STATUS, f(2, 2))
HV_FIELDS(SWAP_RCT_RECORD, f(0, 8), f(8, 4))
HV_FIELDS(SWAP_PASS_THROUGH_CMD, f(16, 2))
HV_FIELDS(SWAP_PATA_REGS, f(8, 2))
HV_FIELDS(SWAP_CROSS_VD_INFO, f(0, 2), f(8, 8), f(16, 8))
HV_FIELDS(sWAP_VD_OEMDATA, f(0, 2), f(6, 2))
HV_FIELDS(SWAP_ENCLOSURE_INFO, e(0, kLinkEntity), f(112, 2, 8))
#undef HV_FIELDS

}  // namespace

extern "C" {
// Makes one exported converter per name; a null record is ignored. A listed name with no k_ table
// above fails to compile.
#define HV_DEFINE_SWAP(name)                                            \
  void name(void* record) {                                             \
    if (record) swapFields(static_cast<uint8_t*>(record), k_##name, 0); \
  }
HV_SWAP_LIST(HV_DEFINE_SWAP)
#undef HV_DEFINE_SWAP
}
