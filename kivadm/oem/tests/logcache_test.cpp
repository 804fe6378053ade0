// The controller and trace log caches over a scripted library: the line
// split, the six slots, the reload after a clear and the bounded retries.
#include "token_fixture.h"
#include "oem/kivlogcache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using faketok::Answer;
using faketok::Bytes;
using faketok::lib;

namespace {

// Scripts log text under {0x15, 1} for the controller log and {0x15, 3} for the trace log, then
// checks the records, status codes and number of reads that come back. The split tests call
// kivLogSplit directly on a cache they own; the LogCache tests go through the interface slots and
// so also cover loading, caching and clearing. Tokens, scripted answers and ready flags live in
// the shared lib() object and must be set before the call that is to see them. faketok::reset()
// divides the phases of one test, so read and sleep totals start again.
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

class LogCache : public faketok::TokenTest {
 protected:
};

std::string rec(KivIpmi* t, uint16_t n, int kind = 1) {
  char out[1024];
  // The fill holds no zero, so the returned string ends in the right place only if the call wrote
  // its own terminator.
  std::memset(out, 0x55, sizeof out);
  KivIpmiStatus rc = kind == 1 ? t->getKivlogRecord(t, n, out) : t->getKivTracelogRecord(t, n, out);
  // A failure becomes text such as "rc 4", so a caller that expects a record sees the status in
  // the mismatch.
  if (rc) return "rc " + std::to_string(rc);
  return out;
}

// A record keeps at most 255 characters plus its zero. 254 letters and a newline just fit; with
// 255 letters the newline is cut off, and of 300 letters the last 45 are dropped while the next
// line still starts at "z".
TEST(LogSplit, Cases) {
  struct Case {
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"a\nbb\n\ncc\n", {"a\n", "bb\n"}},  // an empty line ends the count
      {"x\ny", {"x\n", "y"}},
      {"", {}},
      {"\nafter", {}},
      {"one\n", {"one\n"}},
      {std::string(300, 'q') + "\nz\n", {std::string(255, 'q'), "z\n"}},
      {std::string(254, 'w') + "\n", {std::string(254, 'w') + "\n"}},
      {std::string(255, 'w') + "\n", {std::string(255, 'w')}},
  };
  auto cache = std::make_unique<KivLogCache>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // Filling the cache first proves that the split writes the count and each terminator itself,
    // even for empty text.
    std::memset(cache.get(), 0x55, sizeof *cache);
    std::string text = c.text;  // with its terminating zero
    kivLogSplit(text.c_str(), text.size(), cache.get());
    ASSERT_EQ(cache->count, c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) EXPECT_EQ(std::string(cache->records[i]), c.records[i]) << i;
  }
}

TEST(LogSplit, HoldsAtMostTheCacheRecords) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  auto cache = std::make_unique<KivLogCache>();
  kivLogSplit(text.c_str(), text.size(), cache.get());
  EXPECT_EQ(cache->count, KIV_LOG_RECORDS);
  EXPECT_EQ(std::string(cache->records[KIV_LOG_RECORDS - 1]), "line 2729\n");
}

TEST_F(LogCache, SlotsHandOutTheCachedRecordsAndReadOnce) {
  lib().tokens[{0x15, 1}] = bytes("first\nsecond\n");
  lib().tokens[{0x15, 3}] = bytes("trace\n");
  uint16_t count = 0;
  ASSERT_EQ(t()->getKivlogRecordCount(t(), &count), 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rec(t(), 1), "first\n");
  EXPECT_EQ(rec(t(), 2), "second\n");
  EXPECT_EQ(lib().readsOf(0x15), 2u) << "a header and one chunk, once";
  ASSERT_EQ(t()->getKivTracelogRecordCount(t(), &count), 0u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rec(t(), 1, 3), "trace\n");

  char untouched[1024];
  std::memset(untouched, 0x55, sizeof untouched);
  // Record numbers start at 1, so with two records 0 and 3 lie just outside the range.
  for (uint16_t n : {0, 3, 65535}) {
    EXPECT_EQ(t()->getKivlogRecord(t(), n, untouched), KIV_IPMI_INVALID_INPUT) << n;
    EXPECT_EQ(untouched[0], 0x55);
  }

  // The whole-log layout is a two-byte count and 2730 records of 1024 bytes: 2 + 2730 * 1024 =
  // 2795522.
  std::vector<uint8_t> whole(2795522, 0xEE);
  ASSERT_EQ(t()->getKivlog(t(), whole.data()), 0u);
  EXPECT_EQ(whole[0] | whole[1] << 8, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&whole[2 + 1024])), "second\n");
  EXPECT_EQ(t()->getKivTracelog(t(), nullptr), KIV_IPMI_INVALID_INPUT);
  // Two reads for each of the two logs: the whole-log copy came from the cache and the null buffer
  // caused no read.
  EXPECT_EQ(lib().readsOf(0x15), 4u);
}

TEST_F(LogCache, ClearingTheLogReloadsItWhetherOrNotTheClearSucceeds) {
  lib().tokens[{0x15, 1}] = bytes("old\n");
  EXPECT_EQ(rec(t(), 1), "old\n");
  lib().script.push_back(Answer{0x10C1, false, {}});  // the clearing action fails
  EXPECT_EQ(t()->kivClearKivlog(t()), KIV_IPMI_COMMAND_FAILED);
  lib().tokens[{0x15, 1}] = bytes("new\n");
  EXPECT_EQ(rec(t(), 1), "new\n");
  EXPECT_EQ(t()->kivClearKivlog(t()), 0u);
  lib().tokens[{0x15, 1}] = bytes("newer\n");
  EXPECT_EQ(rec(t(), 1), "newer\n");

  // Only kinds 1 and 3 name a log, so 2 is refused by both clear and load.
  EXPECT_EQ(clearLogCache(t()->pPrivateData, 2), KIV_IPMI_INVALID_INPUT);
  EXPECT_EQ(clearLogCache(nullptr, 1), KIV_IPMI_INVALID_INPUT);
  EXPECT_EQ(loadLogCache(t()->pPrivateData, 2), KIV_IPMI_INVALID_INPUT);
}

TEST_F(LogCache, RetriesAreBounded) {
  // Two quick failures, then the log: two seconds of sleep.
  lib().tokens[{0x15, 1}] = bytes("x\n");
  lib().script = {Answer{0x10C1, false, {}}, Answer{0x10C1, false, {}}};
  uint16_t count = 0;
  ASSERT_EQ(t()->getKivlogRecordCount(t(), &count), 0u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lib().sleeps, (std::vector<unsigned>{1, 1}));

  // A read whose ten attempts all time out ends the load.
  faketok::reset();
  for (int i = 0; i < 10; ++i) lib().script.push_back(Answer{0x10C3, false, {}});
  lib().tokens[{0x15, 3}] = bytes("never\n");
  EXPECT_EQ(t()->getKivTracelogRecordCount(t(), &count), KIV_IPMI_COMMAND_FAILED);
  EXPECT_EQ(lib().reads(), 10u);
  // Only the total is checked, so the division of the 51 seconds among the pauses is left open.
  EXPECT_EQ(std::accumulate(lib().sleeps.begin(), lib().sleeps.end(), 0u), 51u);

  // Quick failures stop at the cap; the cache stays invalid and the next call reads again.
  faketok::reset();
  EXPECT_EQ(t()->getKivTracelogRecordCount(t(), &count), KIV_IPMI_COMMAND_FAILED);  // absent every time
  EXPECT_EQ(lib().reads(), size_t(KIV_LOG_QUICK_FAILURES));
  lib().tokens[{0x15, 3}] = bytes("back\n");
  EXPECT_EQ(rec(t(), 1, 3), "back\n");
}

TEST_F(LogCache, NotReadySendsNothing) {
  lib().readyFlags = 0x07;
  uint16_t count = 0;
  EXPECT_EQ(t()->getKivlogRecordCount(t(), &count), KIV_IPMI_NOT_READY);
  EXPECT_EQ(lib().reads(), 0u);
  // The flags still say not ready here, yet a null handle is reported as invalid input.
  EXPECT_EQ(t()->getKivlogRecordCount(nullptr, &count), KIV_IPMI_INVALID_INPUT);
}

}  // namespace
