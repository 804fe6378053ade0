// SMART data of hard disks and solid-state disks over both pass-through
// forms of the simulated adapter.
#include <cstring>

#include "arraymodel.h"
#include "hvraid_storage.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// The four values name which of the two SMART pass-through forms an adapter offers. adapter()
// turns them into capability bits, and the tests then watch which form the library sends.
enum Kind { kScsiOnly, kAtaOnly, kBoth, kNeither };

// nodes_ and arrays_ grow together, one entry per adapter() call, so index i in both is also the
// adapter number passed to the library as long as the adapters are added before
// HV_API_Initialize().
class SmartTest : public hvtest::Fixture {
 protected:
  std::shared_ptr<hvsim::Node> adapter(const std::string& name, Kind kind) {
    InfoSpec s;
    // Bit 2 of features2 offers the SCSI form, while bit 27 of features takes the register form
    // away. kBoth therefore gives 4 and 0, and kNeither gives 0 and 1 << 27.
    s.features2 = kind == kScsiOnly || kind == kBoth ? 1u << 2 : 0;
    s.features = kind == kScsiOnly || kind == kNeither ? 1u << 27 : 0;
    auto n = sim().addAdapter(name, Form::Havrest48xx, s);
    n->model = std::make_shared<hvsim::DiskModel>();
    auto a = std::make_shared<hvsim::ArrayModel>();
    hvsim::attachArray(n, a);
    // Disk 1 is a hard disk and disk 2 a solid-state disk. The name checks rely on this when they
    // pick the expected column with disk == 2.
    for (uint16_t id = 1; id <= 2; ++id) {
      hvsim::SimDisk d;
      d.id = id;
      d.ssd = id == 2;
      n->model->disks.push_back(d);
    }
    nodes_.push_back(n);
    arrays_.push_back(a);
    return n;
  }
  // The same attributes on both disks of adapter i.
  void attributes(size_t i, const std::vector<uint8_t>& ids) {
    for (uint16_t disk = 1; disk <= 2; ++disk) {
      hvsim::SmartDisk s;
      for (uint8_t id : ids) {
        hvsim::SmartAttribute a;
        a.id = id;
        a.flags = 0x0032;
        a.current = 100;
        a.worst = 90;
        // The id is added so that rows differ in their raw value. For id 194 (0xC2) the low byte
        // 0x66 becomes 0x128, so 0x28 is stored and 1 is carried into the next byte, 0x55, which
        // becomes 0x56.
        a.raw = 0x0000112233445566ull + id;
        // Half the id gives a threshold that differs from the current and worst values: id 194
        // gives 97, id 199 gives 99, and id 1 gives 0.
        a.threshold = uint8_t(id / 2);
        s.attributes.push_back(a);
      }
      arrays_[i]->smart[disk] = s;
    }
  }
  // The record holds the status byte at 0, the row count at 2 (little-endian) and rows of 48 bytes
  // from 4. In a row the id is at 0, the name from 1 with its terminator at 32 at the latest, the
  // flags at 33, current and worst at 35 and 36, six raw bytes from 37 and the threshold at 43.
  struct Result {
    HV_STATUS status;
    std::vector<uint8_t> out;
    uint16_t rows() const { return wire::getLe16(&out[2]); }
    std::string name(size_t r) const { return reinterpret_cast<const char*>(&out[4 + 48 * r + 1]); }
    const uint8_t* row(size_t r) const { return &out[4 + 48 * r]; }
  };
  // The buffer has exactly the size that the capacity promises, 4 + 48 * 30 = 1444 bytes by
  // default and 4 bytes for capacity 0. It starts as 0xEE so that a byte the library did not write
  // can be told from a zero it did write.
  Result read(uint8_t adapter, uint16_t disk, uint8_t capacity = 30) {
    Result r;
    r.out.assign(4 + 48 * size_t(capacity), 0xEE);
    r.status = HV_PD_GET_SMART_INFO(adapter, disk, capacity, r.out.data());
    return r;
  }
  // Counts the pass-through requests of one form in a node's log: sub 0x01 is the SCSI form and
  // 0x00 the register form.
  size_t sent(size_t node, uint8_t sub) {
    size_t n = 0;
    for (auto& q : nodes_[node]->log) n += q.cdb[0] == 0xFB && q.cdb[1] == sub;
    return n;
  }
  std::vector<std::shared_ptr<hvsim::Node>> nodes_;
  std::vector<std::shared_ptr<hvsim::ArrayModel>> arrays_;
};

TEST_F(SmartTest, NamedRowsForBothDiskKindsOnBothAdapterKinds) {
  adapter("sg0", kScsiOnly);
  adapter("sg1", kAtaOnly);
  attributes(0, {1, 5, 9, 194, 199});
  attributes(1, {1, 5, 9, 194, 199});
  ASSERT_EQ(HV_API_Initialize(), 0u);
  // The trailing blanks are part of the expected names, so the comparison fails if the library
  // trims them. Among these five ids just 194 and 199 have different names for the two disk kinds.
  const char* hdd[] = {"Read Error Rate    ", "Reallocated Sectors ", "Power-On Hours Count", "HDA temperature     ",
                       "UDMA CRC error rate "};
  const char* ssd[] = {"Read Error Rate    ", "Reallocated Sectors ", "Power-On Hours Count", "SSD Temperature     ",
                       "CRC Error Count"};
  for (uint8_t a = 0; a < 2; ++a) {
    for (uint16_t disk = 1; disk <= 2; ++disk) {
      SCOPED_TRACE(testing::Message() << "adapter " << int(a) << " disk " << disk);
      Result r = read(a, disk);
      ASSERT_EQ(r.status, 0u);
      // 0x4F is the status byte while no threshold is exceeded; StatusCapacityAndFallbacks sets up
      // the other answer, 0xF4.
      EXPECT_EQ(r.out[0], 0x4F);
      ASSERT_EQ(r.rows(), 5);
      for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.name(i), (disk == 2 ? ssd : hdd)[i]) << i;
      const uint8_t* row = r.row(3);
      EXPECT_EQ(row[0], 194);
      EXPECT_EQ(row[32], 0);
      EXPECT_EQ(wire::getLe16(row + 33), 0x0032);
      EXPECT_EQ(row[35], 100);
      EXPECT_EQ(row[36], 90);
      // 0x66 + 194 is 296, and without the carry 40 (0x28) is left. Byte 42 is the sixth and
      // highest raw byte and still reads 0x11, so the value is stored lowest byte first.
      EXPECT_EQ(row[37], 0x66 + 194 - 256);
      EXPECT_EQ(row[42], 0x11);
      EXPECT_EQ(row[43], 97);         // threshold
      EXPECT_EQ(r.row(4)[44], 0xEE);  // not written
    }
  }
  EXPECT_EQ(sent(0, 0x00), 0u);  // the SCSI adapter never used the register form
  EXPECT_EQ(sent(1, 0x01), 0u);
  EXPECT_GT(sent(0, 0x01), 0u);
  EXPECT_GT(sent(1, 0x00), 0u);
  EXPECT_TRUE(nodes_[0]->protocolErrors.empty());
}

TEST_F(SmartTest, NameTable) {
  adapter("sg0", kBoth);
  // Rows are expected in the order of this table, not sorted by id. The 31 characters of
  // "End-to-End Data Errors Correcte" fill name bytes 1 to 31, which leaves byte 32 for the
  // terminator.
  struct {
    uint8_t id;
    const char* hdd;
    const char* ssd;
  } cases[] = {
      {100, "Unknown", "Unknown"},
      {170, "Unknown", "Grown Bad Blocks"},
      {234, "Unknown", "Vendor Specific"},
      {184, "End-to-End error    ", "End-to-End Data Errors Correcte"},
      {245, "Invalid             ", "Life Remaining      "},
      {231, "Temperature         ", "Vendor Specific"},
      {241, "Total LBAs Written  ", "Total Host Written  "},
      {13, "Soft read error rate", "Soft read error rate"},
      {212, "Shock During Write", "Shock During Write"},
      {229, "Invalid             ", "Invalid             "},
      {235, "Unknown", "POR Recovery Count"},
      {254, "Free Fall Protection", "Free Fall Protection"},
      {255, "Unknown", "Unknown"},
      {14, "Unknown", "Unknown"},
  };
  std::vector<uint8_t> ids;
  for (auto& c : cases) ids.push_back(c.id);
  // The zero goes between ids 234 and 184, so 15 slots must give 14 rows. If a zero ended the list
  // instead, the count would be 3.
  ids.insert(ids.begin() + 3, 0);  // an empty slot is skipped
  attributes(0, ids);
  ASSERT_EQ(HV_API_Initialize(), 0u);
  for (uint16_t disk = 1; disk <= 2; ++disk) {
    Result r = read(0, disk);
    ASSERT_EQ(r.status, 0u);
    ASSERT_EQ(r.rows(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < r.rows(); ++i) {
      EXPECT_EQ(r.row(i)[0], cases[i].id);
      EXPECT_EQ(r.name(i), disk == 2 ? cases[i].ssd : cases[i].hdd) << int(cases[i].id);
    }
  }
}

TEST_F(SmartTest, StatusCapacityAndFallbacks) {
  adapter("sg0", kBoth);
  adapter("sg1", kNeither);
  attributes(0, {1, 3, 5, 7, 9});
  ASSERT_EQ(HV_API_Initialize(), 0u);
  // capacity 3: the first three attributes
  Result r = read(0, 1, 3);
  ASSERT_EQ(r.status, 0u);
  ASSERT_EQ(r.rows(), 3);
  EXPECT_EQ(r.row(2)[0], 5);
  // a threshold exceeded: the status byte only
  arrays_[0]->smart[1].lbaMid = 0xF4;
  // The whole log is counted here, not one form, because the check below expects one request of
  // each form: the SCSI try and then the register form.
  size_t before = nodes_[0]->log.size();
  r = read(0, 1);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out[0], 0xF4);
  EXPECT_EQ(r.rows(), 0);
  // the SCSI form fails (0xF4 there too): the register form answers
  EXPECT_EQ(nodes_[0]->log.size(), before + 2);
  arrays_[0]->smart[1].lbaMid = 0x4F;
  arrays_[0]->scsiSmartFails = true;
  // The adapter offers both forms and the SCSI one is tried first, so a growing count of register
  // requests shows the fallback. The SCSI form must be made to work again afterwards, or the later
  // cases would take this path too.
  before = sent(0, 0x00);
  r = read(0, 1);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.rows(), 5);
  EXPECT_EQ(sent(0, 0x00), before + 4);  // status, enable, data, thresholds
  arrays_[0]->scsiSmartFails = false;
  // thresholds unreadable: the rows stay, the status is the failure
  arrays_[0]->smart[1].failFeature = 0xD1;
  // Feature 0xD1 is the threshold read, as the handler in MalformedSmartPages also shows. It comes
  // last, after the rows are built, so its failure changes the status but not the row count.
  r = read(0, 1);
  EXPECT_EQ(r.status, 0x22u);
  EXPECT_EQ(r.rows(), 5);
  EXPECT_EQ(r.row(0)[43], 0);
  // enabling fails: no rows
  arrays_[0]->smart[1].failFeature = 0xD8;
  // Enabling comes before the data read, so a failure at 0xD8 stops the work while the row count
  // is still 0.
  r = read(0, 1);
  EXPECT_EQ(r.status, 0x22u);
  EXPECT_EQ(r.rows(), 0);
  // neither form: 19, nothing sent
  before = nodes_[1]->log.size();
  r = read(1, 1);
  EXPECT_EQ(r.status, 19u);
  EXPECT_EQ(nodes_[1]->log.size(), before);
  // an adapter the registry does not hold
  EXPECT_EQ(read(7, 1).status, 13u);
  // Adapter 0 and disk 1 are valid here, so status 4 comes from the null output pointer alone.
  EXPECT_EQ(HV_PD_GET_SMART_INFO(0, 1, 3, nullptr), 4u);
}

// Replies with odd SMART pages: every row stays inside the caller's record
// and carries a terminated name.
TEST_F(SmartTest, MalformedSmartPages) {
  auto n = adapter("sg0", kScsiOnly);
  // The handler below holds these two by reference, so each case changes the next reply just by
  // assigning to them.
  std::vector<uint8_t> data, thresholds;
  hvsim::attachArray(n, arrays_[0]);
  // The present handler is copied before it is replaced. The new one passes on what it does not
  // answer itself, and would call itself without end if it looked up n->handler instead.
  auto inner = n->handler;
  n->handler = [&, inner](const hvsim::Request& q) {
    // Just the SCSI form's data read (0xD0) and threshold read (0xD1) get the made-up pages.
    // Status and enabling still go to the array model, so a read gets as far as the pages.
    if (q.cdb[0] != 0xFB || q.cdb[1] != 0x01 || q.data.size() < 56 || (q.data[3] != 0xD0 && q.data[3] != 0xD1))
      return inner(q);
    hvsim::Reply r;
    r.data = q.data;
    const std::vector<uint8_t>& page = q.data[3] == 0xD0 ? data : thresholds;
    // The reply keeps the request's first 56 bytes and puts the page behind them. The size test
    // above guarantees that this resize never makes the data longer.
    r.data.resize(56);
    r.data.insert(r.data.end(), page.begin(), page.end());  // may be short: the rest reads as zeros
    return r;
  };
  arrays_[0]->smart[1] = hvsim::SmartDisk();
  ASSERT_EQ(HV_API_Initialize(), 0u);
  std::vector<uint8_t> repeated(512, 0);
  // An attribute page has 30 slots of 12 bytes from byte 2, so the last slot starts at 2 + 12 * 29
  // = 350.
  for (int i = 0; i < 30; ++i) repeated[2 + 12 * i] = 7;
  std::vector<uint8_t> repeatedThresholds = repeated;
  // A threshold sits one byte after its slot's id: byte 3 is slot 0, byte 15 slot 1 and byte 351
  // slot 29.
  repeatedThresholds[3] = 44;
  repeatedThresholds[15] = 55;
  repeatedThresholds[3 + 12 * 29] = 66;
  // An id of 0xFF counts as an attribute, so a page of ones gives as many rows as there is room
  // for. The short page has id 9 at byte 2 and zeros after its seven bytes, which makes one row.
  struct {
    const char* what;
    std::vector<uint8_t> data, thresholds;
    uint8_t capacity;
    uint16_t rows;
  } cases[] = {
      {"all ones", std::vector<uint8_t>(512, 0xFF), std::vector<uint8_t>(512, 0xFF), 30, 30},
      {"all ones, room for 2", std::vector<uint8_t>(512, 0xFF), {}, 2, 2},
      {"all zeros", std::vector<uint8_t>(512, 0), {}, 30, 0},
      {"short page", {0x10, 0x00, 9, 1, 2, 3, 4}, {}, 30, 1},
      {"empty page", {}, {}, 30, 0},
      {"one id thirty times", repeated, repeatedThresholds, 30, 30},
      {"no room", std::vector<uint8_t>(512, 0xFF), {}, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    data = c.data;
    thresholds = c.thresholds;
    Result r = read(0, 1, c.capacity);
    r.out.resize(r.out.size() + 48, 0xEE);
    EXPECT_EQ(r.status, 0u);
    ASSERT_EQ(r.rows(), c.rows);
    for (size_t i = 0; i < r.rows(); ++i) EXPECT_EQ(r.row(i)[32], 0);
  }
  // every threshold slot of a repeated id goes to its first row: the last one stays
  data = repeated;
  thresholds = repeatedThresholds;
  Result r = read(0, 1);
  // Slot 0 writes 44, slot 1 overwrites it with 55 and slot 29 ends with 66. Row 1 has the same id
  // but keeps 0, because the search for a row stops at the first match.
  EXPECT_EQ(r.row(0)[43], 66);
  EXPECT_EQ(r.row(1)[43], 0);
  EXPECT_EQ(r.name(0), "Seek Error Rate    ");
}

}  // namespace
