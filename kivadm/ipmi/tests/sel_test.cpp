// SEL and SDR slots and the SDR walk against the simulated event log and
// sensor repository (cut to the first 3 seeded entries and 3 records).
#include "areas_fixture.h"
#include "ipmi/areas/ipmi_sdr_sel.h"

#include <cstring>

namespace areas {
namespace {

// The first three seeded entries make the log these tests count.
class ThreeEntrySel : public Areas {
 protected:
  void SetUp() override {
    Areas::SetUp();
    Bytes seeded = stored("sel.entries");
    ASSERT_GE(seeded.size(), 48u);
    seeded.resize(48);
    setBytes("sel.entries", seeded);
  }
};

TEST_F(ThreeEntrySel, SelCountsAttachOnceAndClearDetaches) {
  KivIpmi* tb = t();
  uint16_t n = 0;
  EXPECT_EQ(tb->getNumbOfSelEntries(tb, &n), 0u);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(tb->getNumbOfSelEntries(tb, &n), 0u);
  EXPECT_EQ(count(journal(), "cache sel attach"), 1u);
  EXPECT_EQ(requests("QZHIPMSELCacheAttach").size(), 3u) << "the attach loads the store: one request per entry";
  EXPECT_EQ(requests("QZHIPMGetNumSELEntries").size(), 0u) << "counts come from the cache";
  // A clear still in progress: 11, the cache stays.
  set("sel.clear_busy", "1");
  EXPECT_EQ(tb->clearSel(tb), 11u);
  EXPECT_EQ(count(journal(), "cache sel detach"), 0u);
  set("sel.clear_busy", "0");
  EXPECT_EQ(tb->clearSel(tb), 0u);
  EXPECT_EQ(count(journal(), "cache sel detach"), 1u);
  EXPECT_EQ(requests("QZHIPMClearSEL").back(), "0000434C52AA");
  EXPECT_EQ(tb->getNumbOfSelEntries(tb, &n), 0u);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(count(journal(), "cache sel attach"), 2u);
  EXPECT_EQ(storedText("sel.cache_attaches"), "2");
  // A failing clear: 11.
  fault("typed 0A 47 - cc C5 1");
  EXPECT_EQ(tb->clearSel(tb), 11u);
  EXPECT_EQ(tb->getNumbOfSelEntries(tb, nullptr), 4u);
  EXPECT_EQ(tb->clearSel(nullptr), 4u);
}

TEST_F(ThreeEntrySel, SelEntriesByIndex) {
  KivIpmi* tb = t();
  SELEntry e;
  uint16_t next = 0;
  EXPECT_EQ(tb->getSel(tb, 0, &e, &next), 0u);
  EXPECT_EQ(next, 1);
  Bytes all = stored("sel.entries");
  ASSERT_EQ(all.size(), 48u);
  EXPECT_EQ(Bytes(e.bytes, e.bytes + 16), Bytes(all.begin(), all.begin() + 16));
  EXPECT_EQ(tb->getSel(tb, 2, &e, &next), 0u);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(e.bytes[11], 0x32);
  // Index equal to the count is asked for; the stand-in has no entry there.
  EXPECT_EQ(tb->getSel(tb, 3, &e, &next), 11u);
  // Index above the count: 4, nothing asked.
  EXPECT_EQ(tb->getSel(tb, 4, &e, &next), 4u);
  EXPECT_EQ(tb->getSel(tb, 0, nullptr, &next), 4u);
  uint16_t first = 9;
  clearJournal();
  EXPECT_EQ(tb->getFirstSelRecordID(tb, &first), 0u);
  EXPECT_EQ(first, 0);
  first = 9;
  EXPECT_EQ(tb->getFirstSdrRecordNum(tb, &first), 0u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(journal(), "") << "no request for the first indexes";
  uint32_t seconds = 0;
  EXPECT_EQ(tb->getSelTime(tb, &seconds), 0u);
  EXPECT_EQ(seconds, 0x6595B2A0u);
  fault("typed 0A 48 - cc C0 1");
  EXPECT_EQ(tb->getSelTime(tb, &seconds), 11u);
}

TEST_F(Areas, SdrRecordsAndTheWalk) {
  set("sdr.count", "3");
  KivIpmi* tb = t();
  uint16_t n = 0, next = 0;
  EXPECT_EQ(tb->getNumbOfSdrEntries(tb, &n), 0u);
  EXPECT_EQ(n, 3);
  SDRRecord r;
  EXPECT_EQ(tb->getSdr(tb, 2, &r, &next), 0u);
  EXPECT_EQ(next, 3);  // the last record: next = count
  EXPECT_EQ(r.bytes[3], 0x01);
  EXPECT_EQ(r.bytes[7], 0x32);
  EXPECT_EQ(tb->getSdr(tb, 4, &r, &next), 4u);
  // The walk: three records, then none twice.
  uint8_t* rec = static_cast<uint8_t*>(getFirstSDR(nullptr));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec[7], 0x30);
  rec = static_cast<uint8_t*>(getNextSDR(rec, nullptr));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec[7], 0x31);
  rec = static_cast<uint8_t*>(getNextSDR(rec, nullptr));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec[7], 0x32);
  EXPECT_EQ(getNextSDR(rec, nullptr), nullptr);
  EXPECT_EQ(getNextSDR(nullptr, nullptr), nullptr);
  EXPECT_EQ(count(journal(), "cache sdr attach"), 1u);
  // A walk left in the middle: its record goes with the cache at the stop.
  EXPECT_NE(getFirstSDR(nullptr), nullptr);
}

}  // namespace
}  // namespace areas

namespace areas {
namespace {

// The SEL text end to end: entries of the simulated log named through the SDR
// walk over the stand-in's repository.
TEST_F(Areas, SelEntriesAsText) {
  KivIpmi* tb = t();
  const struct {
    uint16_t index;
    const char* date;
    const char* description;
    uint8_t severity;
  } cases[] = {
      {0, "20240103175720.000000", "The system board Inlet temperature is greater than the upper warning threshold.",
       3},
      {1, "20240103180136.000000", "Fan 1 RPM is operating less than the lower critical threshold.", 4},
      {2, "System Boot", "Power supply 1 failed.", 4},
  };
  for (const auto& c : cases) {
    SELEntry e;
    uint16_t next = 0;
    ASSERT_EQ(tb->getSel(tb, c.index, &e, &next), 0u);
    char desc[256], date[32];
    uint8_t sev = 0;
    EXPECT_EQ(tb->convertSelToString(tb, &e, desc, sizeof desc, date, sizeof date, &sev), 0u) << c.index;
    EXPECT_STREQ(date, c.date);
    EXPECT_STREQ(desc, c.description);
    EXPECT_EQ(sev, c.severity);
  }
  // A buffer too small: 14.
  SELEntry e;
  uint16_t next = 0;
  ASSERT_EQ(tb->getSel(tb, 0, &e, &next), 0u);
  char desc[8], date[32];
  uint8_t sev = 0;
  EXPECT_EQ(tb->convertSelToString(tb, &e, desc, sizeof desc, date, sizeof date, &sev), 14u);
  EXPECT_EQ(tb->convertSelToString(tb, nullptr, desc, sizeof desc, date, sizeof date, &sev), 4u);
}

}  // namespace
}  // namespace areas
