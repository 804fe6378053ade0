// Byte-order converters: each converter reverses exactly the listed fields.
// The expected fields are written out here per record (embedded records
// expanded by hand), independently of the library's own table.
#include <dlfcn.h>

#include <sstream>

#include "hvtest.h"

namespace {

// One row for each converter, with the record size and its fields as text that mapping() parses.
// "2@8*12" means twelve two-byte fields from offset 8 on, so bytes 8 to 31. Bytes that no field
// names must stay as they are.
struct Expect {
  const char* name;
  size_t size;
  const char* fields;  // "width@offset" or "width@offset*count", blank separated
};

// LinkEndPoint: 2@0 2@20; Link_Entity: 2@0 2@20 2@36 2@56
const Expect kTable[] = {
    {"SWAP_VERSION_INFO", 16, "4@0*4"},
    {"SWAP_VERSION_INFO_CIM", 8, "2@0*4"},
    {"SWAP_ADAPTER_INFO", 304, "4@0*4 2@16*4 2@24*4 2@32*4 4@48*4 2@64*4 2@78 4@80 2@94 2@104 2@106 2@108"},
    {"SWAP_ADAPTER_OEM_DATA", 16, "2@0"},
    {"SWAP_ADAPTER_SENSOR_DATA", 128, "2@0"},
    {"SWAP_ADAPTER_REGISTER_VALUE", 16, "4@8"},
    {"SWAP_BBU_INFO", 64, "4@0 4@4 2@8*12"},
    {"SWAP_REQUESTHEADER", 16, "2@2 2@4 2@6 2@8"},
    {"SWAP_INFO_REQUEST", 16, "2@2 2@4 2@6 2@8"},
    {"SWAP_LINKENDPOINT", 32, "2@0 2@20"},
    {"SWAP_LINK_ENTITY", 68, "2@0 2@20 2@36 2@56"},
    {"SWAP_HD_INFO", 248, "2@0 2@20 2@36 2@56 4@72 8@144 4@164 4@172 2@186"},
    {"SWAP_HD_RAID_STATUS", 8, "2@0 2@2"},
    {"SWAP_BLOCK_INFO", 32, "2@0*4 2@10 4@12 8@16 8@24"},
    {"SWAP_HD_BLOCK_INFO", 40, "2@0 2@8*16"},
    {"SWAP_HD_FREESPACEINFO", 16, "2@0 2@4 8@8"},
    {"SWAP_HD_BGA_STATUS", 64, "2@0 2@2"},
    {"SWAP_HD_CONFIG", 8, "2@6"},
    {"SWAP_LD_INFO", 312, "2@0 2@4 2@20 2@22 8@24 2@48*128 2@306 4@308"},
    {"SWAP_DBG_DATA", 12, "8@0 4@8"},
    {"SWAP_LD_STATUS", 8, "2@2 2@6"},
    {"SWAP_CREATE_LD_PARAM", 296, "2@4 2@10 2@16*128 8@288"},
    {"SWAP_LD_CONFIG", 6, "2@4"},
    {"SWAP_CREATEORMODIFY_DG_PARAM", 304, "2@0 2@30 8@32 4@40 2@48*128"},
    {"SWAP_CREATEORMODIFY_VD_PARAM", 48, "2@0 2@2 2@30 8@32 4@44"},
    {"SWAP_CREATE_PACKAGEVD_PARAM", 608, "2@0 2@2 2@30 8@32 4@44 2@304 2@334 8@336 4@344 2@352*128"},
    {"SWAP_REBUILD_PARAM", 264, "2@0 2@8*128"},
    {"SWAP_DG_INFO", 688, "2@0 2@26 4@28 8@32 8@40 8@48 2@60*128 8@320*32 2@576*32 2@644*8 2@660"},
    {"SWAP_DG_CONFIG", 32, "2@0"},
    {"SWAP_HD_MBR_INFO", 264, "2@8*128"},
    {"SWAP_VD_HDD_LINK", 8, "2@0 2@2"},
    {"SWAP_DRIVEREVENT", 32, "4@0 4@4 4@8 2@14 4@16*4"},
    {"SWAP_HV_FLASH_PER_DATA", 8, "4@4"},
    {"SWAP_HV_Flash_Byte", 6, "4@0 2@4"},
    {"SWAP_DBG_NVSRAM", 8, "4@0 2@4 2@6"},
    {"SWAP_FLASH_DRIVERDATA", 2, "2@0"},
    {"SWAP_HV_BUFFER_DETAIL", 24, "8@16"},
    {"SWAP_ADAPTER_OEM_INFO", 12, "2@0 4@8"},
    {"SWAP_PD_OEM_DATA", 8, "2@0 2@6"},
    {"SWAP_EXP_INFO", 132, "2@0 2@20 2@36 2@56 2@68 2@70 2@112"},
    {"SWAP_PM_INFO", 80, "2@0 2@20 2@36 2@56 2@68 2@70"},
    {"SWAP_HD_SMART_STATUS", 8, "2@2"},
    {"SWAP_RCT_RECORD", 12, "8@0 4@8"},
    {"SWAP_PASS_THROUGH_CMD", 18, "2@16"},
    {"SWAP_PATA_REGS", 10, "2@8"},
    {"SWAP_CROSS_VD_INFO", 24, "2@0 8@8 8@16"},
    {"sWAP_VD_OEMDATA", 8, "2@0 2@6"},
    {"SWAP_ENCLOSURE_INFO", 128, "2@0 2@20 2@36 2@56 2@112*8"},
};

// Where each byte of the record comes from after one conversion.
std::vector<size_t> mapping(const Expect& e) {
  std::vector<size_t> from(e.size);
  // Every byte starts out as its own source, so whatever the row does not list is expected
  // unchanged.
  for (size_t i = 0; i < e.size; ++i) from[i] = i;
  std::istringstream in(e.fields);
  std::string tok;
  while (in >> tok) {
    // stoul stops at the first character that is no digit, so "4@48*4" gives the width 4 here,
    // then 48 behind the '@' and 4 behind the '*'.
    size_t width = std::stoul(tok);
    size_t at = std::stoul(tok.substr(tok.find('@') + 1));
    size_t star = tok.find('*');
    size_t count = star == std::string::npos ? 1 : std::stoul(tok.substr(star + 1));
    for (size_t k = 0; k < count; ++k)
      for (size_t b = 0; b < width; ++b) {
        size_t p = at + k * width + b;
        EXPECT_LT(p, e.size) << e.name << " " << tok;
        // Byte b of a field comes from its mirror position: for "4@8", byte 8 comes from 11 and
        // byte 9 from 10. A field beyond the record is reported as a mistake in the table, and the
        // check here keeps it from writing past the vector.
        if (p < e.size) from[p] = at + k * width + (width - 1 - b);
      }
  }
  return from;
}

TEST(RecordsTest, EveryConverterSwapsExactlyItsFields) {
  for (const Expect& e : kTable) {
    SCOPED_TRACE(e.name);
    // Looked up by name at run time, so the library must export each converter under exactly the
    // spelling in the table, a lower-case first letter included.
    auto fn = reinterpret_cast<void (*)(void*)>(::dlsym(RTLD_DEFAULT, e.name));
    ASSERT_NE(fn, nullptr);
    // The 16 bytes behind the record show whether a converter writes past its end.
    std::vector<uint8_t> rec(e.size + 16);
    // 37 is odd, so 256 bytes in a row all differ and no exchange within a field can go unnoticed.
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = uint8_t(i * 37 + 11);
    const std::vector<uint8_t> orig = rec;
    fn(rec.data());
    std::vector<size_t> from = mapping(e);
    for (size_t i = 0; i < e.size; ++i) ASSERT_EQ(rec[i], orig[from[i]]) << "byte " << i;
    for (size_t i = e.size; i < rec.size(); ++i) ASSERT_EQ(rec[i], orig[i]) << "past the record at " << i;
    // Reversing the fields twice gives back the first record. A caller therefore has to convert
    // exactly once, as a second call undoes the first.
    fn(rec.data());
    EXPECT_EQ(rec, orig);
  }
}

TEST(RecordsTest, TableCoversEveryConverter) {
  std::vector<std::string> declared;
// The library's own list is expanded into strings, so a converter added there without a row here
// makes this test fail.
#define HV_NAME(n) declared.push_back(#n);
  HV_SWAP_LIST(HV_NAME)
#undef HV_NAME
  ASSERT_EQ(declared.size(), sizeof kTable / sizeof kTable[0]);
  // The order has to agree too. The sizes were asserted equal first, which keeps this index inside
  // both lists.
  for (size_t i = 0; i < declared.size(); ++i) EXPECT_EQ(declared[i], kTable[i].name);
}

TEST(RecordsTest, SpecimenRecords) {
  // The request header swaps the words at 2, 4, 6 and 8: 01 00 becomes 00 01 and 05 00 becomes 00
  // 05. The first two bytes are single-byte fields and keep their order.
  uint8_t h[16] = {0x00, 0x02, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  SWAP_REQUESTHEADER(h);
  const uint8_t want[16] = {0x00, 0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(h, want, 16));
  uint8_t hd[248] = {0};
  // 4096 is 0x1000, stored as 00 10 and six zeros; after the conversion the 10 is in the last byte
  // but one of the eight.
  wire::putLe64(hd + 144, 4096);
  const uint8_t le[8] = {0x00, 0x10, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(hd + 144, le, 8));
  SWAP_HD_INFO(hd);
  const uint8_t be[8] = {0, 0, 0, 0, 0, 0, 0x10, 0x00};
  EXPECT_EQ(0, std::memcmp(hd + 144, be, 8));
  SWAP_HD_INFO(nullptr);  // no record: nothing happens
}

}  // namespace
