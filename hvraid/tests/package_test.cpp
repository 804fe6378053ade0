// Request packages: header checks, the paged clamp and what goes to the adapter.
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;
using hvtest::Fixture;

namespace {

class PackageTest : public Fixture {
 protected:
  // adapter 0 paged (transferKB), adapter 1 fixed
  void start(uint16_t transferKB) {
    // A transfer size other than 0 makes an adapter paged, and 0 makes it fixed. The order of
    // adding gives the indexes 0 and 1 that the tests use.
    InfoSpec paged;
    paged.maxTransferKB = transferKB;
    InfoSpec fixed;
    fixed.maxTransferKB = 0;
    paged_ = sim().addAdapter("sg0", Form::Havrest48xx, paged);
    fixed_ = sim().addAdapter("sg1", Form::Havrest48xx, fixed);
    HV_API_Initialize();
  }
  std::shared_ptr<hvsim::Node> paged_, fixed_;
};

// A request buffer: a 16-byte header with the type at 1, the start at 2 and the count at 4, then
// room for `count` entries, all zero.
std::vector<uint8_t> header(uint8_t type, uint16_t start, uint16_t count, uint32_t entrySize) {
  std::vector<uint8_t> b(16 + size_t(count) * entrySize, 0);
  b[1] = type;
  wire::putLe16(&b[2], start);
  wire::putLe16(&b[4], count);
  return b;
}

// One row of the table: the request, the status of checkMemorySize, and the header's count and the
// package's total length after it.
struct CheckCase {
  const char* what;
  bool paged;
  uint16_t transferKB;
  uint8_t type;
  uint16_t start, count;
  uint32_t entry;
  HV_STATUS status;
  uint16_t countAfter;
  uint64_t totalAfter;
};

TEST_F(PackageTest, CheckTable) {
  // A total is 16 + count * entry. With 4 KB, 16 entries give 3984 bytes and a 17th would give
  // 4232, more than 4096, so 50 is lowered to 16. A request by id (type 2) may have a count of 1
  // only. A start other than 0 is ignored when paged, and gives 6 when fixed.
  const CheckCase cases[] = {
      {"paged clamp 4K", true, 4, 1, 0, 50, 248, 0, 16, 3984},
      {"paged fits", true, 4, 1, 0, 2, 248, 0, 2, 16 + 2 * 248},
      {"paged start ignored", true, 4, 1, 5, 2, 248, 0, 2, 16 + 2 * 248},
      {"paged by id count 3", true, 4, 2, 9, 3, 248, 163, 3, 16 + 3 * 248},
      {"paged count 0", true, 4, 1, 0, 0, 248, 163, 0, 16},
      {"paged entry larger than page", true, 1, 1, 0, 2, 2000, 163, 0, 16},  // 1 KB becomes 2 KB with RAID
      {"paged large page clamped to one exchange", true, 64, 1, 0, 300, 248, 0, 247, 16 + 247 * 248},
      {"fixed start 5", false, 0, 1, 5, 4, 248, 6, 4, 16 + 4 * 248},
      {"fixed by id count 3", false, 0, 2, 1, 3, 248, 163, 3, 16 + 3 * 248},
      {"fixed by id count 1", false, 0, 2, 1, 1, 248, 0, 1, 16 + 248},
      {"fixed count 0", false, 0, 1, 0, 0, 248, 163, 0, 16},
      {"fixed no clamp", false, 0, 1, 0, 300, 248, 0, 300, 16 + 300 * 248},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim().reset();
    // Without this the library would keep the adapters of the previous row; start initialises it
    // again with the new ones.
    HV_API_Finalize();
    start(c.paged ? c.transferKB : 4);
    HV_DATA_PACKAGE* p = c.paged ? PageDataPackage(0) : PredefineDataPackage(1);
    std::vector<uint8_t> b = header(c.type, c.start, c.count, c.entry);
    uint8_t cdb[16] = {0xF3, 0x01};
    p->addData(p, b.data(), b.size(), cdb);
    EXPECT_EQ(p->checkMemorySize(p, c.entry), c.status);
    EXPECT_EQ(wire::getLe16(&b[4]), c.countAfter);
    EXPECT_EQ(p->totalLength, c.totalAfter);
    if (c.paged) {
      EXPECT_LE(p->getRequestLength(p), HV_MAX_EXCHANGE_DATA);
    }
    // The check alone sends nothing to either adapter.
    EXPECT_EQ(paged_->log.size() + fixed_->log.size(), 2u);  // only the two information requests
    p->destructor(p);
  }
}

TEST_F(PackageTest, PageTooSmall) {
  start(4);
  HV_ADAPTER* a = gAdapterManagement->getAdapter(gAdapterManagement, 0);
  // Changes the library's own copy of the information record, before the package is made.
  wire::putLe16(a->info + 106, 0);  // page 0: room of a whole exchange
  HV_DATA_PACKAGE* p = PageDataPackage(0);
  std::vector<uint8_t> b = header(1, 0, 300, 248);
  uint8_t cdb[16] = {0xF3, 0x01};
  p->addData(p, b.data(), b.size(), cdb);
  EXPECT_EQ(p->checkMemorySize(p, 248), 0u);
  EXPECT_EQ(wire::getLe16(&b[4]), 247);
  p->destructor(p);
  // the room of a 1 KB page is 959 bytes: entries of 960 do not fit
  wire::putLe16(a->info + 106, 1);
  p = PageDataPackage(0);
  b = header(1, 0, 2, 960);
  p->addData(p, b.data(), b.size(), cdb);
  EXPECT_EQ(p->checkMemorySize(p, 960), 163u);
  p->destructor(p);
}

TEST_F(PackageTest, FixedProcessSendsEntriesAndMarksHeader) {
  start(4);
  hvsim::Reply r;
  // A fixed adapter answers with the entries alone, without a header.
  r.data.assign(4 * 248, 0x11);
  fixed_->scripted[0xF301] = r;
  HV_DATA_PACKAGE* p = PredefineDataPackage(1);
  std::vector<uint8_t> b = header(0, 3, 4, 248);
  // A leftover value that must be replaced by the count of entries, 4, when the request is
  // processed.
  wire::putLe16(&b[6], 9);
  uint8_t cdb[16] = {0xF3, 0x01};
  p->addData(p, b.data(), b.size(), cdb);
  EXPECT_EQ(cdb[2], 3);  // the low byte of the start
  EXPECT_EQ(p->getCDB(p), cdb);
  EXPECT_EQ(p->getRequest(p), b.data() + 16);
  EXPECT_EQ(p->getRequestLength(p), 4u * 248);
  ASSERT_EQ(p->checkMemorySize(p, 248), 0u);
  EXPECT_EQ(p->process(p, 2), 0u);
  EXPECT_EQ(wire::getLe16(&b[6]), 4);
  // The fixed reply brings no header, so the library fills this field itself.
  EXPECT_EQ(wire::getLe16(&b[8]), 0xFFFF);
  EXPECT_EQ(b[16], 0x11);
  // Entry 0 of the log is the information request from initialising, entry 1 is this package.
  ASSERT_EQ(fixed_->log.size(), 2u);
  EXPECT_EQ(fixed_->log[1].data.size(), 4u * 248);
  EXPECT_EQ(fixed_->log[1].cdb[15], 0);
  p->destructor(p);
}

TEST_F(PackageTest, PagedProcessSendsHeaderAndEntries) {
  start(4);
  hvsim::Reply r;
  // A paged reply starts with its own header, so the values at 6 and 8 in the caller's buffer come
  // from the adapter.
  r.data.assign(16 + 2 * 248, 0x22);
  wire::putLe16(&r.data[6], 2);
  wire::putLe16(&r.data[8], 0x0005);
  paged_->scripted[0xF301] = r;
  HV_DATA_PACKAGE* p = PageDataPackage(0);
  std::vector<uint8_t> b = header(1, 0, 2, 248);
  uint8_t cdb[16] = {0xF3, 0x01};
  p->addData(p, b.data(), b.size(), cdb);
  EXPECT_EQ(p->getRequest(p), b.data());
  ASSERT_EQ(p->checkMemorySize(p, 248), 0u);
  EXPECT_EQ(p->process(p, 2), 0u);
  EXPECT_EQ(wire::getLe16(&b[6]), 2);
  EXPECT_EQ(wire::getLe16(&b[8]), 5);
  ASSERT_EQ(paged_->log.size(), 2u);
  EXPECT_EQ(paged_->log[1].data.size(), 16u + 2 * 248);
  // Byte 15 of the command tells the two kinds apart: 1 for paged, 0 for fixed.
  EXPECT_EQ(paged_->log[1].cdb[15], 1);
  EXPECT_EQ(paged_->log[1].data[1], 1);  // the header went along
  p->destructor(p);
}

TEST_F(PackageTest, NullPackage) {
  // The package used when there is no adapter: it keeps what addData gives it but answers 13 to
  // every check and exchange. It is a single shared object, and its destructor leaves it in place.
  HV_DATA_PACKAGE* d = getDefaultDataPackage();
  EXPECT_EQ(d->adapter, 255);
  uint8_t buf[32] = {0};
  uint8_t cdb[16] = {0};
  d->addData(d, buf, sizeof buf, cdb);
  EXPECT_EQ(d->getRequest(d), buf);
  EXPECT_EQ(d->getCDB(d), cdb);
  EXPECT_EQ(d->getRequestLength(d), 32u);
  EXPECT_EQ(d->checkMemorySize(d, 8), 13u);
  EXPECT_EQ(d->process(d, 2), 13u);
  d->destructor(d);
  EXPECT_EQ(getDefaultDataPackage(), d);
}

TEST_F(PackageTest, FixedListAboveOneExchangeIsRefusedBeforeSending) {
  start(4);
  HV_DATA_PACKAGE* p = PredefineDataPackage(1);
  std::vector<uint8_t> b = header(1, 0, 300, 248);
  uint8_t cdb[16] = {0xF3, 0x01};
  p->addData(p, b.data(), b.size(), cdb);
  // The check does not limit a fixed list: 300 entries are 74400 bytes and pass. The limit of one
  // exchange applies only in process.
  ASSERT_EQ(p->checkMemorySize(p, 248), 0u);
  // Initialising has already made calls, so the test compares with the number reached here.
  int before = fixed_->sgCalls;
  EXPECT_EQ(p->process(p, 2), 1u);
  EXPECT_EQ(fixed_->sgCalls, before);
  p->destructor(p);
}

TEST_F(PackageTest, ShortBufferIsRefused) {
  start(4);
  HV_DATA_PACKAGE* p = PredefineDataPackage(1);
  // The type and count lie within these 8 bytes, but the header needs 16, so the buffer is refused
  // whatever they say.
  uint8_t b[8] = {0, 1, 0, 0, 1, 0};
  uint8_t cdb[16] = {0xF3, 1};
  p->addData(p, b, sizeof b, cdb);
  EXPECT_EQ(p->checkMemorySize(p, 248), 4u);
  // process refuses too, so a caller that ignores the check sends nothing useful by mistake.
  EXPECT_EQ(p->process(p, 2), 4u);
  p->destructor(p);
}

}  // namespace
