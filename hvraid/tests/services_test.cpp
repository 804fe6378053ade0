// Adapter-level API, disk state reads, pass-through and SSD diagnostics
// against the simulated adapter's disk model.
#include <functional>
#include <map>

#include "hostlib.h"
#include "hvraid_storage.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// The value is 0x60001008. The refusal cases tie bit 3 to the battery calls, bit 29 to register
// access and bit 30 to OEM data.
constexpr uint32_t kAll = (1u << 3) | (1u << 12) | (1u << 29) | (1u << 30);

// a_ and b_ are the simulated nodes behind adapters 0 and 1. model_ is the disk model shared with
// a_, so a test can change it after start() and the next reply follows the change.
class ServicesTest : public hvtest::Fixture {
 protected:
  // adapter 0: every capability, encryption, six disks; adapter 1: none of them
  void start(uint32_t features = kAll, uint16_t transferKB = 4) {
    InfoSpec s;
    s.features = features;
    // This bit is what the SCSI pass-through needs; adapter 1 leaves it unset and is refused with
    // 19.
    s.features2 = 1u << 2;
    s.alarm = 1;
    s.maxTransferKB = transferKB;
    // With a limit of 8, block lists may start at 0 to 7; the compaction test uses start 8 as the
    // first one refused.
    s.maxBlock16 = 8;
    a_ = sim().addAdapter("sg0", Form::Havrest48xx, s);
    model_ = std::make_shared<hvsim::DiskModel>();
    a_->model = model_;
    auto disk = [](uint16_t id, uint8_t port) {
      hvsim::SimDisk d;
      d.id = id;
      d.port = port;
      d.serial = "SER" + std::to_string(id);
      return d;
    };
    // Disk ids 10 to 15 sit on ports 0 to 5. Four of them get one peculiarity each: 11 is hidden,
    // 12 unusable, 13 an SSD and 14 has 4096-byte blocks. Tests rely on these positions in the
    // vector.
    model_->disks = {disk(10, 0), disk(11, 1), disk(12, 2), disk(13, 3), disk(14, 4), disk(15, 5)};
    model_->disks[1].hiddenState = true;
    model_->disks[2].unusable = true;
    model_->disks[3].ssd = true;
    model_->disks[4].blockSize = 4096;
    InfoSpec bare;
    bare.maxTransferKB = 4;
    // Bit 27 works the other way round from the others: having it set makes the ATA pass-through
    // refuse.
    bare.features = 1u << 27;
    b_ = sim().addAdapter("sg1", Form::Havrest47xx, bare);
    b_->model = std::make_shared<hvsim::DiskModel>();
    // A fatal assertion here leaves start() but not the test that called it, so later failures in
    // that test may only be consequences of this one.
    ASSERT_EQ(HV_API_Initialize(), 0u);
    ASSERT_EQ(HV_Adapter_GetCount(), 2);
  }
  // The log must not be empty, and after another call the result is a different request.
  const hvsim::Request& last(const std::shared_ptr<hvsim::Node>& n) { return n->log.back(); }
  std::shared_ptr<hvsim::Node> a_, b_;
  std::shared_ptr<hvsim::DiskModel> model_;
};

using hvtest::list;

// Each library call must produce exactly one request with the listed leading bytes and data
// length. The returned status is ignored, because the subject is what goes out and not what comes
// back.
TEST_F(ServicesTest, AdapterRequestBytes) {
  start();
  // The size covers the largest exchange in the table, the debug read of 4108 bytes.
  uint8_t buf[4200] = {0};
  wire::putLe16(buf, 32);        // OEM record length
  wire::putLe32(buf + 8, 8);     // debug sectors
  wire::putLe16(buf + 16, 100);  // pass-through data length (common, SCSI)
  struct Case {
    const char* what;
    std::function<HV_STATUS()> call;
    std::vector<uint8_t> cdb;  // leading bytes of the request block
    size_t length;
  };
  // Byte order differs between requests. Register addresses and debug disk ids go least
  // significant byte first, so 0x0102 is sent as 02 01, whereas battery thresholds and
  // pass-through disk ids go most significant byte first, as 01 02.
  const Case cases[] = {
      {"GetConfig",
       [&] {
         uint8_t n;
         return HV_Adapter_GetConfig(0, &n, buf);
       },
       {0xF0, 0x02, 0x00},
       64},
      {"SetConfig", [&] { return HV_Adapter_SetConfig(0, buf); }, {0xF0, 0x03, 0x00}, 64},
      {"BBU info", [&] { return HV_BBU_GetInfo(0, buf); }, {0xF0, 0x05}, 64},
      {"BBU threshold",
       [&] { return HV_BBU_SetThreshold(0, 9, 0x1234, 0x5678); },
       {0xF0, 0x06, 9, 0x12, 0x34, 0x56, 0x78},
       0},
      {"BBU power", [&] { return HV_BBU_ChangePower(0, 3); }, {0xF0, 0x07, 3}, 0},
      {"BBU status", [&] { return HV_BBU_SetStatus(0, 4); }, {0xF0, 0x0A, 4}, 0},
      {"mute", [&] { return HV_AdapterMute(0); }, {0xF0, 0x0B}, 0},
      {"read register",
       [&] { return HV_Adapter_Read_Register(0, 2, 0x11223344, buf); },
       {0xF0, 0x0E, 2, 0x44, 0x33, 0x22, 0x11},
       16},
      {"write register",
       [&] { return HV_Adapter_Write_Register(0, 2, 0x11223344, buf); },
       {0xF0, 0x0F, 2, 0x44, 0x33, 0x22, 0x11},
       16},
      {"OEM data",
       [&] {
         // Earlier cases read replies into the same buffer, so the record length has to be written
         // again just before it is used.
         wire::putLe16(buf, 32);
         return HV_Adapter_Get_OEM_Data(0, buf);
       },
       {0xF0, 0x10},
       32},
      {"OEM info",
       [&] {
         wire::putLe16(buf, 32);
         return HV_Adapter_Get_OEM_Info(0, buf);
       },
       {0xF0, 0x13},
       32},
      {"set OEM data",
       [&] {
         wire::putLe16(buf, 32);
         return HV_Adapter_Set_OEM_Data(0, buf);
       },
       {0xF0, 0x11},
       32},
      {"sensor", [&] { return HV_Adapter_Get_SensorData(0, buf); }, {0xF0, 0x12}, 128},
      {"PD read",
       [&] {
         // The length follows from the sector count: 8 * 512 data bytes plus a 12-byte header make
         // 4108.
         wire::putLe32(buf + 8, 8);
         return HV_DBG_PDWR(0, 0x0102, 1, buf);
       },
       {0xF5, 0x00, 0x02, 0x01, 1},
       4108},
      {"LD write",
       [&] {
         // One sector gives 512 + 12 = 524 bytes.
         wire::putLe32(buf + 8, 1);
         return HV_DBG_LDWR(0, 7, 0, buf);
       },
       {0xF5, 0x02, 7, 0, 0},
       524},
      {"map", [&] { return HV_DBG_Map(0, buf); }, {0xF5, 0x01}, 56},
      {"RCT 2", [&] { return HV_DBG_RCT(0, 5, 2, buf); }, {0xF5, 0x04, 5}, 16},
      {"RCT 9", [&] { return HV_DBG_RCT(0, 5, 9, buf); }, {0xF5, 0x00, 5}, 16},
      {"inject 4", [&] { return HV_DBG_ErrorInjection(0, 5, 4, buf); }, {0xF5, 0x09, 5}, 384},
      {"common pass-through",
       [&] {
         // The 100 data bytes follow a 20-byte header, which makes 120.
         wire::putLe16(buf + 16, 100);
         return HV_PassThrough_Common(0, buf);
       },
       {0xFD, 0x00},
       120},
      {"ATA",
       [&] {
         // Here the length field sits at offset 8 and the header has 16 bytes, so 64 becomes 80.
         wire::putLe16(buf + 8, 64);
         return HV_PassThrough_ATA(0, buf, 0x0102);
       },
       {0xFB, 0x00, 0x01, 0x02},
       80},
      {"SCSI",
       [&] {
         // The SCSI form has a 56-byte header, so the same 100 bytes make 156.
         wire::putLe16(buf + 16, 100);
         return HV_PassThrough_SCSI(0, 0x0102, buf);
       },
       {0xFB, 0x01, 0x01, 0x02},
       156},
      {"SMART read", [&] { return HV_SSD_SmartReadData(0, 0x0102, buf); }, {0xFC, 0x01, 0x02, 0x01}, 532},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = a_->log.size();
    c.call();
    ASSERT_EQ(a_->log.size(), before + 1);
    const hvsim::Request& q = last(a_);
    EXPECT_EQ(hvtest::bytesOf(q.cdb, c.cdb.size()), c.cdb);
    // Unused bytes must be zero. Byte 15 is left out of the loop, because the paged package sets
    // it itself.
    for (size_t i = c.cdb.size(); i < 15; ++i) EXPECT_EQ(q.cdb[i], 0) << i;
    EXPECT_EQ(q.data.size(), c.length);
  }
  EXPECT_TRUE(a_->protocolErrors.empty());
}

// Adapter 1 lacks the capabilities and adapter 5 does not exist. A missing capability answers 19,
// but a missing adapter has no uniform status: mute gives 19, the list reads 13 and the sensor
// read 4.
TEST_F(ServicesTest, RefusalsBeforeSending) {
  start();
  uint8_t buf[600] = {0};
  size_t before = b_->log.size();
  struct Case {
    const char* what;
    std::function<HV_STATUS()> call;
    HV_STATUS status;
  } cases[] = {
      {"BBU without bit 3", [&] { return HV_BBU_GetInfo(1, buf); }, 19},
      {"mute without alarm", [&] { return HV_AdapterMute(1); }, 19},
      {"register without bit 29", [&] { return HV_Adapter_Read_Register(1, 0, 0, buf); }, 19},
      {"OEM without bit 30",
       [&] {
         // The length of 8 is a plausible one, so the refusal comes from the missing capability
         // and not from the size.
         wire::putLe16(buf, 8);
         return HV_Adapter_Get_OEM_Data(1, buf);
       },
       19},
      {"ATA with bit 27", [&] { return HV_PassThrough_ATA(1, buf, 1); }, 19},
      {"SCSI without byte 116 bit 2", [&] { return HV_PassThrough_SCSI(1, 1, buf); }, 19},
      {"port settings without encryption",
       [&] {
         auto l = list(1, 0, 1, 8);
         return HV_AES_GetPortConfig(1, l.data());
       },
       19},
      {"mute, no adapter", [&] { return HV_AdapterMute(5); }, 19},
      {"set config, no adapter", [&] { return HV_Adapter_SetConfig(5, buf); }, 13},
      {"battery, no adapter", [&] { return HV_BBU_SetStatus(5, 1); }, 13},
      {"SSD microcode, no adapter", [&] { return HV_Download_SSD_Microcode(5, 1); }, 13},
      {"SSD microcode", [&] { return HV_Download_SSD_Microcode(1, 1); }, 165},
      {"sensor without buffer", [&] { return HV_Adapter_Get_SensorData(1, nullptr); }, 4},
      {"sensor, no adapter", [&] { return HV_Adapter_Get_SensorData(5, buf); }, 4},
      {"LD list, no adapter",
       [&] {
         auto l = list(1, 0, 1, 312);
         return HV_LD_GetInfo(5, l.data());
       },
       13},
      {"PD list, no adapter",
       [&] {
         auto l = list(1, 0, 1, 248);
         return HV_PD_GetHDInfo(5, l.data());
       },
       13},
      {"OEM length above one exchange",
       [&] {
         // The length is a 16-bit field, so this is the largest value a caller can ask for.
         wire::putLe16(buf, 0xFFFF);
         return HV_Adapter_Get_OEM_Data(0, buf);
       },
       1},
  };
  for (auto& c : cases) EXPECT_EQ(c.call(), c.status) << c.what;
  // The log is compared once after the loop, so a request sent to adapter 1 by any of the cases
  // would show here.
  EXPECT_EQ(b_->log.size(), before);
}

TEST_F(ServicesTest, ConfigurationOfEveryAdapter) {
  start();
  // Two records of 64 bytes fit exactly. Each begins with its adapter number, hence the checks on
  // bytes 0 and 64.
  uint8_t buf[128];
  uint8_t count = 0;
  EXPECT_EQ(HV_Adapter_GetConfig(255, &count, buf), 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[64], 1);
  hvsim::Reply bad;
  bad.status = 7;
  // Scripted replies are keyed by the first two request bytes, so 0xF002 replaces the answer to
  // the configuration read on adapter 0 while adapter 1 goes on succeeding.
  a_->scripted[0xF002] = bad;
  EXPECT_EQ(HV_Adapter_GetConfig(255, &count, buf), 7u);  // the first failure, not the last status
  // With two adapters, index 2 is the first invalid one, and the count left by the previous call
  // is reset to 0.
  EXPECT_EQ(HV_Adapter_GetConfig(2, &count, buf), 13u);
  EXPECT_EQ(count, 0);
}

TEST_F(ServicesTest, SensorWithoutDataAnswers19) {
  start();
  uint8_t buf[128];
  EXPECT_EQ(HV_Adapter_Get_SensorData(0, buf), 0u);
  // The first word of the sensor data decides: 0x00FF there means there is nothing to report, even
  // though the request itself succeeded.
  wire::putLe16(model_->sensor.data(), 0x00FF);
  EXPECT_EQ(HV_Adapter_Get_SensorData(0, buf), 19u);
}

// Converts an entry from sectors to KiB and reduces the size by the amount. In the first row 2048
// sectors become 1024 KiB, position 4096 becomes 2048, and (10240 - 2048) / 2 gives a size of
// 4096. The second row shows that a sector size of 100 is replaced by 512. No adapter is involved,
// so this needs no fixture.
TEST(BlockConversion, Table) {
  struct Case {
    uint16_t sector;
    uint32_t amount;
    uint64_t position, size;
    uint16_t sectorOut;
    uint32_t amountOut;
    uint64_t positionOut, sizeOut;
  } cases[] = {
      {512, 2048, 4096, 10240, 512, 1024, 2048, 4096},
      {100, 2, 4, 10, 512, 1, 2, 4},
      {4096, 1, 1, 2, 4096, 4, 4, 4},
      {512, 20, 0, 10, 512, 10, 0, 0},  // amount above size: 0, not a wrap
      {4096, 0xFFFFFFFFu, 0, 0xFFFFFFFFFFFFFFFFull, 4096, 0xFFFFFFFFu, 0, 0xFFFFFFFFFFFFFFFFull},  // saturates
      {1024, 0x00400000u, 0x0100000000000000ull, 0x0100000000400000ull, 1024, 0x00400000u, 0x0100000000000000ull,
       0x0100000000000000ull},
  };
  for (auto& c : cases) {
    // The entry has the 32-byte layout used in block lists: sector size at 10, amount at 12,
    // position at 16 and size at 24.
    uint8_t e[32] = {0};
    wire::putLe16(e + 10, c.sector);
    wire::putLe32(e + 12, c.amount);
    wire::putLe64(e + 16, c.position);
    wire::putLe64(e + 24, c.size);
    inter_MapBlockInfo(e);
    EXPECT_EQ(wire::getLe16(e + 10), c.sectorOut);
    EXPECT_EQ(wire::getLe32(e + 12), c.amountOut) << c.sector;
    EXPECT_EQ(wire::getLe64(e + 16), c.positionOut);
    EXPECT_EQ(wire::getLe64(e + 24), c.sizeOut);
  }
}

// Empty blocks are removed from the reply and later entries move up, so a caller must identify a
// block by the id in its entry and not by its place in the list.
TEST_F(ServicesTest, BlockListsCompact) {
  start();
  hvsim::SimBlock b;
  b.id = 0;
  b.size = 10240;
  b.amount = 2048;
  model_->blocks.push_back(b);
  b.id = 1;
  b.empty = true;
  model_->blocks.push_back(b);
  b.id = 2;
  // The same object is reused for all three blocks, so the empty mark has to be cleared again
  // before the third is stored.
  b.empty = false;
  b.position = 64;
  model_->blocks.push_back(b);
  auto l = list(1, 0, 3, 32);
  EXPECT_EQ(HV_BLK_GetInfo(0, l.data()), 0u);
  EXPECT_EQ(wire::getLe16(&l[6]), 2);
  EXPECT_EQ(wire::getLe16(&l[16 + 32]), 2);  // the third entry moved up
  // Position 64 in sectors of 512 bytes is 32 KiB, so the moved entry was converted as well.
  EXPECT_EQ(wire::getLe64(&l[16 + 32 + 16]), 32u);
  // (10240 - 2048) sectors are 4096 KiB.
  EXPECT_EQ(wire::getLe64(&l[16 + 24]), 4096u);
  size_t before = a_->log.size();
  auto far = list(1, 8, 1, 32);
  EXPECT_EQ(HV_BLK_GetInfo(0, far.data()), 12u);  // start beyond the block limit
  EXPECT_EQ(a_->log.size(), before);
  // Disk 10 refers to blocks 1 and 2. Block 1 is the empty one, so its entry is dropped and the
  // remaining one names block 2 in byte 3.
  model_->disks[0].blockIds = {1, 2};
  auto hb = list(1, 0, 6, 40);
  EXPECT_EQ(HV_BLK_GetHDBlock(0, hb.data()), 0u);
  EXPECT_EQ(wire::getLe16(&hb[6]), 1);
  EXPECT_EQ(hb[16 + 3], 2);
}

// The simulator claims 500 returned entries although two were asked for. The library must limit
// the count to the request before it filters or converts entries, or it would run past the
// caller's buffer.
TEST_F(ServicesTest, OversizedReturnedCountsNeverWalkFurther) {
  start();
  model_->oversizeReturned = 500;
  struct Case {
    const char* what;
    uint32_t entry;
    std::function<HV_STATUS(uint8_t*)> call;
  } cases[] = {
      {"PD", 248, [](uint8_t* l) { return HV_PD_GetHDInfo(0, l); }},
      {"PD ext", 248, [](uint8_t* l) { return HV_PD_GetHDInfo_Ext(0, l); }},
      {"config", 8, [](uint8_t* l) { return HV_PD_GetConfig(0, l); }},
      {"RAID status", 8, [](uint8_t* l) { return HV_PD_GetHDRaidStatus(0, l); }},
      {"LD", 312, [](uint8_t* l) { return HV_LD_GetInfo(0, l); }},
      {"blocks", 32, [](uint8_t* l) { return HV_BLK_GetInfo(0, l); }},
      {"HD blocks", 40, [](uint8_t* l) { return HV_BLK_GetHDBlock(0, l); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = list(1, 0, 2, c.entry);
    l.resize(l.size() + 64, 0xEE);  // guard bytes after the asked entries
    // The status is not checked, because the reads need only stay inside the buffer, whatever they
    // answer.
    c.call(l.data());
    EXPECT_LE(wire::getLe16(&l[6]), 2);
    // For the physical disk list the guard starts at 16 + 2 * 248 = 512 and covers 64 bytes. The
    // assertion stops at the first changed byte and prints its index.
    for (size_t i = 16 + 2 * c.entry; i < l.size(); ++i) ASSERT_EQ(l[i], 0xEE) << i;
  }
}

// A reply page that fails (status 243) while it carries a list header with a
// returned count of 63305: every list read fails with that status and leaves
// the count at 0, so that a host reading it after the failure walks nothing.
TEST_F(ServicesTest, FailedListReadsLeaveNoReturnedCount) {
  start();
  std::vector<uint8_t> page(4096, 0);
  // The reply page carries its status in byte 24 and the list header from byte 60, so the returned
  // count sits at 60 + 6.
  page[24] = 243;
  wire::putLe16(&page[60 + 6], 63305);
  // The prepared page stands in for the simulator's own replies, so the disk model plays no part
  // in this test.
  a_->rawReplyPage = page;
  struct Case {
    const char* what;
    uint32_t entry;
    std::function<HV_STATUS(uint8_t*)> call;
  } cases[] = {
      {"PD", 248, [](uint8_t* l) { return HV_PD_GetHDInfo(0, l); }},
      {"PD ext", 248, [](uint8_t* l) { return HV_PD_GetHDInfo_Ext(0, l); }},
      {"config", 8, [](uint8_t* l) { return HV_PD_GetConfig(0, l); }},
      {"LD", 312, [](uint8_t* l) { return HV_LD_GetInfo(0, l); }},
      {"blocks", 32, [](uint8_t* l) { return HV_BLK_GetInfo(0, l); }},
      {"HD blocks", 40, [](uint8_t* l) { return HV_BLK_GetHDBlock(0, l); }},
      {"LD status", HV_LD_STATUS_SIZE, [](uint8_t* l) { return HV_LD_GetStatus(0, l); }},
      {"LD config", HV_LD_CONFIG_SIZE, [](uint8_t* l) { return HV_LD_GetConfig(0, l); }},
      {"DG", HV_DG_INFO_SIZE, [](uint8_t* l) { return HV_DG_GetInfo(0, l); }},
      {"free space", HV_FREE_SPACE_SIZE, [](uint8_t* l) { return HV_PD_GetFreeSpaceInfo(0, l); }},
      {"SMART status", HV_SMART_STATUS_SIZE, [](uint8_t* l) { return HV_PD_GetSmartStatus(0, l); }},
      {"BGA", HV_BGA_STATUS_SIZE, [](uint8_t* l) { return HV_PD_GetBGAStatus(0, l); }},
      {"expanders", HV_EXP_INFO_SIZE, [](uint8_t* l) { return HV_PD_GetExpanderInfo(0, l); }},
      {"port multipliers", HV_PM_INFO_SIZE, [](uint8_t* l) { return HV_PD_GetPMInfo(0, l); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = list(1, 0, 2, c.entry);
    HV_STATUS st = c.call(l.data());
    EXPECT_EQ(st, 243u);
    EXPECT_EQ(wire::getLe16(&l[6]), 0);
  }
}

// The hidden disk 11 is dropped and the other five keep their order. Every remaining entry has
// byte 64 and the bits 0x06 of byte 169 cleared.
TEST_F(ServicesTest, PhysicalDiskListFiltersAndNormalises) {
  start();
  auto l = list(1, 0, 6, 248);
  ASSERT_EQ(HV_PD_GetHDInfo(0, l.data()), 0u);
  ASSERT_EQ(wire::getLe16(&l[6]), 5);
  std::vector<uint16_t> ids;
  for (int i = 0; i < 5; ++i) {
    const uint8_t* e = &l[16 + 248 * i];
    // Identifies an entry by the disk id at offset 36; its place in the list no longer matches the
    // model once a disk is filtered out.
    ids.push_back(wire::getLe16(e + 36));
    EXPECT_EQ(e[64], 0);
    EXPECT_EQ(e[169] & 0x06, 0);
  }
  EXPECT_EQ(ids, std::vector<uint16_t>({10, 12, 13, 14, 15}));
  EXPECT_EQ(wire::getLe64(&l[16 + 144]), 1024u);            // 2048 blocks of 512
  // Slot 3 is disk 14, since disk 11 is missing from the list. Its larger blocks give 2048 * 4096
  // / 1024 = 8192 KiB.
  EXPECT_EQ(wire::getLe64(&l[16 + 248 * 3 + 144]), 8192u);  // 2048 blocks of 4096
  EXPECT_EQ(l[16 + 248 + 66] & 0x08, 0x08);                 // the unusable disk stays
  // The hidden flag differs from the hidden state used so far. The extended read drops disk 12 for
  // it as well as disk 11, which leaves four of six.
  model_->disks[2].hiddenFlag = true;
  auto ext = list(1, 0, 6, 248);
  ASSERT_EQ(HV_PD_GetHDInfo_Ext(0, ext.data()), 0u);
  EXPECT_EQ(wire::getLe16(&ext[6]), 4);
  EXPECT_EQ(wire::getLe16(&ext[4]), 6);  // the requested count is restored
}

// When the read by id is refused, the library repeats the question with the plain list command and
// reports that result, so the caller does not see status 55.
TEST_F(ServicesTest, ReadOneByIdFallsBackToThePlainList) {
  start();
  hvsim::Reply refused;
  refused.status = 55;
  a_->scripted[0xF309] = refused;
  // Mode 2 selects by id, so the second argument is a disk id here and not a start index.
  auto cfg = list(2, 12, 1, 8);
  EXPECT_EQ(HV_PD_GetConfig(0, cfg.data()), 0u);
  EXPECT_EQ(wire::getLe16(&cfg[6]), 1);
  size_t n = a_->log.size();
  // The last two log entries show the order: subcommand 0x09 is tried first, and 0x00 follows
  // after the refusal.
  EXPECT_EQ(a_->log[n - 2].cdb[1], 0x09);
  EXPECT_EQ(a_->log[n - 1].cdb[1], 0x00);
  auto hidden = list(2, 11, 1, 8);
  EXPECT_EQ(HV_PD_GetConfig(0, hidden.data()), 0u);
  // A hidden disk is not an error: the call succeeds with no entries, so callers must check the
  // count as well as the status.
  EXPECT_EQ(wire::getLe16(&hidden[6]), 0);  // the hidden disk's configuration is dropped
}

// On adapter 0 the status list is combined with the port state and the configuration flags. Hidden
// disks are removed, disks missing from the device's list are added, and 0x08 marks those whose
// flags do not fit the state of their port.
TEST_F(ServicesTest, RaidStatusMerge) {
  start();
  // Disk 14 exists but is left out of the RAID status reply, so the library has to supply an entry
  // for it.
  model_->disks[4].inRaidList = false;
  model_->disks[0].raidFlags = 0x02;
  // The keys are port numbers, which match the disk's index in the model. Ports 1 and 4 have no
  // entry.
  model_->portState = {{0, 1}, {2, 1}, {3, 0}, {5, 0}};
  model_->disks[0].configFlags = 3;  // port state 1, both bits: no mark
  model_->disks[2].configFlags = 1;  // port state 1, bit 0 alone: mark
  model_->disks[3].configFlags = 1;  // port state 0, bit 0: mark
  model_->disks[5].configFlags = 2;  // port state 0, bit 1 only: no mark
  auto l = list(1, 0, 6, 8);
  EXPECT_EQ(HV_PD_GetHDRaidStatus(0, l.data()), 0u);
  ASSERT_EQ(wire::getLe16(&l[6]), 5);
  // Collected by disk id, so the checks do not depend on where the added entry is placed.
  std::map<uint16_t, std::pair<uint16_t, uint8_t>> got;
  for (int i = 0; i < 5; ++i)
    got[wire::getLe16(&l[16 + 8 * i])] = {wire::getLe16(&l[16 + 8 * i + 2]), l[16 + 8 * i + 4]};
  EXPECT_EQ(got.count(11), 0u);  // hidden
  // The 0x02 reported by the device passes through unchanged, with no mark added to it.
  EXPECT_EQ(got[10].second, 0x02);
  EXPECT_EQ(got[12].second, 0x08);
  EXPECT_EQ(got[13].second, 0x08);
  EXPECT_EQ(got[14], std::make_pair(uint16_t(0), uint8_t(0x01)));  // added by the library
  EXPECT_EQ(got[15].second, 0x00);
  // without encryption the list is only filtered
  auto plain = list(1, 0, 6, 8);
  // Adapter 1 gets a copy of the same disks. Hidden disk 11 is dropped and disk 14 is not added,
  // so four entries remain instead of five.
  b_->model->disks = model_->disks;
  EXPECT_EQ(HV_PD_GetHDRaidStatus(1, plain.data()), 0u);
  EXPECT_EQ(wire::getLe16(&plain[6]), 4);
}

TEST_F(ServicesTest, VirtualDiskNormalisation) {
  start();
  auto vd = [](uint16_t id, uint8_t state, uint8_t sub, uint64_t blocks) {
    hvsim::SimVD v;
    v.id = id;
    v.state = state;
    v.subState = sub;
    v.size = blocks;
    v.members = 2;
    v.blocks = {1, 2};
    return v;
  };
  // The sizes are in 512-byte blocks and come to 90000, 80000 and 160001 KiB. The outer two lie on
  // either side of the range that is reported as 102400, so they must come back unrounded.
  model_->vds = {vd(0, 3, 0x35, 180000), vd(1, 4, 0x07, 160000), vd(2, 1, 0, 160001 * 2)};
  auto l = list(1, 0, 4, 312);
  ASSERT_EQ(HV_LD_GetInfo(0, l.data()), 0u);
  ASSERT_EQ(wire::getLe16(&l[6]), 3);
  const uint8_t* e0 = &l[16];
  const uint8_t* e1 = &l[16 + 312];
  const uint8_t* e2 = &l[16 + 624];
  // State 3 is reported as 4 and its sub-state 0x35 is cut down to 0x05. The volume that already
  // had state 4 gets sub-state 0 instead of its 0x07.
  EXPECT_EQ(e0[2], 4);
  EXPECT_EQ(e0[3], 0x05);
  EXPECT_EQ(wire::getLe64(e0 + 24), 102400u);  // 90000 KiB is reported as 102400
  EXPECT_EQ(e1[2], 4);
  EXPECT_EQ(e1[3], 0);
  EXPECT_EQ(wire::getLe64(e1 + 24), 80000u);
  EXPECT_EQ(wire::getLe64(e2 + 24), 160001u);
  EXPECT_EQ(e0[17], 1);
  EXPECT_EQ(wire::getLe16(e0 + 4), 64);  // stripe 128 blocks of 512 = 64 KiB
  // The volume has two blocks, so slot 2 of the word list at offset 48 is unused and holds the
  // filler 255.
  EXPECT_EQ(wire::getLe16(e0 + 48 + 2 * 2), 255);
  EXPECT_EQ(wire::getLe16(e0 + 48 + 2), 2);
  // The requested count keeps its 4 even though three volumes were returned.
  EXPECT_EQ(wire::getLe16(&l[4]), 4);
}

// A dialogue is a command, an optional data transfer and a status request. A busy answer restarts
// it from the command, for at most three rounds. Protocol 7 has no data, so a round costs two
// requests; with data it costs three, hence 3 * 3 = 9 for the drive that stays busy.
TEST_F(ServicesTest, SsdDialogue) {
  start();
  struct Case {
    const char* what;
    uint8_t protocol;
    std::vector<uint32_t> states;
    HV_STATUS status;
    uint8_t done;
    size_t commands;
    size_t requests;
  } cases[] = {
      {"done at once, no data", 7, {0}, 0, 1, 1, 2},
      {"done with data", 11, {0}, 0, 1, 1, 3},
      {"busy three times", 3, {1, 1, 1}, 26, 0, 3, 9},
      {"busy then done", 3, {1, 0}, 0, 1, 2, 6},
      {"failure", 7, {2}, 27, 0, 1, 2},
      {"unknown state", 7, {9}, 0, 0, 1, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    model_->ssdStates = c.states;
    // The model walks through its states with this index, so it must go back to 0 whenever a new
    // sequence is loaded.
    model_->ssdNext = 0;
    model_->ssdCommands.clear();
    // Two sectors of 512 bytes follow the 20-byte header that the library fills in.
    std::vector<uint8_t> data(2 * 512 + 20, 0);
    // Neither expected result is 9, so an untouched flag would be noticed. The unknown state
    // matters here: the status is 0 but done stays 0, so callers must look at both.
    uint8_t done = 9;
    size_t before = a_->log.size();
    EXPECT_EQ(HV_SSD_Diagnostic(0, 0x0102, 0x42, c.protocol, 7, 2, data.data(), &done), c.status);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(model_->ssdCommands.size(), c.commands);
    EXPECT_EQ(a_->log.size() - before, c.requests);
    EXPECT_EQ(a_->log[before].cdb[2], 0x02);  // disk id least significant byte first
    EXPECT_EQ(a_->log[before].cdb[3], 0x01);
    if (c.protocol != 7) {
      EXPECT_EQ(data[0], 0xA1);
      EXPECT_EQ(data[4], 2);
      EXPECT_EQ(data[5], 0xA2);
      // The data transfer is the second request of the round, directly after the command.
      EXPECT_EQ(a_->log[before + 1].data.size(), 2u * 512 + 20);
    }
  }
  hvsim::Reply fail;
  fail.status = 1;
  a_->scripted[0xFC02] = fail;
  uint8_t done = 0;
  EXPECT_EQ(HV_SSD_Diagnostic(0, 1, 1, 7, 0, 0, nullptr, &done), 23u);
  // The command must succeed again, or the dialogue would stop with 23 before reaching the status
  // phase.
  a_->scripted.erase(0xFC02);
  a_->scripted[0xFC01] = fail;
  EXPECT_EQ(HV_SSD_Diagnostic(0, 1, 1, 7, 0, 0, nullptr, &done), 25u);
  std::vector<uint8_t> data(532);
  // With subcommand 0x01 still failing, protocol 3 now stops at 24 and not 25: it uses that
  // subcommand for its data too, and the data phase comes before the status phase.
  EXPECT_EQ(HV_SSD_Diagnostic(0, 1, 1, 3, 0, 1, data.data(), &done), 24u);
  EXPECT_EQ(HV_SSD_Diagnostic(0, 1, 1, 3, 0, 1, nullptr, &done), 4u);
}

TEST_F(ServicesTest, SsdDialoguePhasesOneByOne) {
  start();
  // The states mean busy, failed and done. The status phase alone consumes them, so the command
  // and data calls below do not disturb the sequence.
  model_->ssdStates = {1, 2, 0};
  model_->ssdNext = 0;
  model_->ssdCommands.clear();
  size_t before = a_->log.size();
  EXPECT_EQ(commandPhase(0, 0x0102, 0x42, 7, 2), 0u);
  ASSERT_EQ(a_->log.size(), before + 1);
  const hvsim::Request& cmd = a_->log[before];
  EXPECT_EQ(cmd.cdb[0], 0xFC);
  EXPECT_EQ(cmd.cdb[1], 0x02);
  EXPECT_EQ(cmd.cdb[2], 0x02);
  EXPECT_EQ(cmd.cdb[3], 0x01);
  // The command always carries one 512-byte sector after the 20-byte header, and its two arguments
  // are stored at offsets 20 and 24, least significant byte first.
  ASSERT_EQ(cmd.data.size(), 532u);
  EXPECT_EQ(cmd.data[5], 0xA0);
  EXPECT_EQ(wire::getLe32(&cmd.data[20]), 7u);
  EXPECT_EQ(wire::getLe32(&cmd.data[24]), 2u);
  EXPECT_EQ(model_->ssdCommands, std::vector<uint32_t>{0x42});
  struct {
    uint8_t protocol;
    uint8_t sub;
    uint8_t block1;
  } data[] = {{11, 0x02, 0x0B}, {3, 0x01, 3}};
  for (auto& d : data) {
    SCOPED_TRACE(int(d.protocol));
    std::vector<uint8_t> buf(2 * 512 + 20, 0);
    before = a_->log.size();
    EXPECT_EQ(dataPhase(0, 0x0102, d.protocol, 2, buf.data()), 0u);
    ASSERT_EQ(a_->log.size(), before + 1);
    EXPECT_EQ(a_->log[before].cdb[1], d.sub);
    EXPECT_EQ(a_->log[before].data.size(), 2u * 512 + 20);
    EXPECT_EQ(buf[1], d.block1);
    EXPECT_EQ(buf[5], 0xA2);
  }
  before = a_->log.size();
  // A null buffer is accepted here because protocol 7 has no data phase, and the function returns
  // before it looks at the buffer.
  EXPECT_EQ(dataPhase(0, 0x0102, 7, 2, nullptr), 0u);  // no data: nothing sent
  EXPECT_EQ(a_->log.size(), before);
  // the status phase answers busy, failed, then done
  const struct {
    HV_STATUS status;
    uint8_t done;
  } states[] = {{26, 0}, {27, 0}, {0, 1}};
  for (auto& st : states) {
    uint8_t done = 9;
    EXPECT_EQ(statusPhase(0, 0x0102, &done), st.status);
    EXPECT_EQ(done, st.done);
    EXPECT_EQ(a_->log.back().cdb[1], 0x01);
    // Byte 5 tells the phases apart: 0xA0 for the command, 0xA2 for data and 0xA1 for status.
    EXPECT_EQ(a_->log.back().data[5], 0xA1);
  }
  EXPECT_EQ(statusPhase(0, 1, nullptr), 4u);
  hvsim::Reply fail;
  fail.status = 1;
  a_->scripted[0xFC02] = fail;
  EXPECT_EQ(commandPhase(0, 1, 1, 0, 0), 23u);
  std::vector<uint8_t> buf(532);
  // Protocol 11 shares subcommand 0x02 with the command phase, so the one scripted failure serves
  // both, with 23 for the command and 24 for the data.
  EXPECT_EQ(dataPhase(0, 1, 11, 1, buf.data()), 24u);
  a_->scripted[0xFC01] = fail;
  uint8_t done = 9;
  EXPECT_EQ(statusPhase(0, 1, &done), 25u);
  // A failed status request must clear the flag, so a caller that checks it alone does not take
  // the command for finished.
  EXPECT_EQ(done, 0);
}

TEST_F(ServicesTest, SmartReadDataWritesItsBlock) {
  start();
  // The fill value appears neither in the expected block nor in the checked reply byte, so both
  // checks show that the buffer was really overwritten.
  std::vector<uint8_t> buf(532, 0x99);
  EXPECT_EQ(HV_SSD_SmartReadData(0, 3, buf.data()), 0u);
  const std::vector<uint8_t> block = {0xA1, 0x09, 0x0E, 0xD0, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00};
  // The block is looked up in the logged request and not in buf, because the reply is written back
  // into the caller's buffer.
  EXPECT_EQ(std::vector<uint8_t>(a_->log.back().data.begin(), a_->log.back().data.begin() + 12), block);
  EXPECT_EQ(buf[16], 0x5B);
}

}  // namespace
