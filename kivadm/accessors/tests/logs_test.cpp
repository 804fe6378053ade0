// The log reader: the line parser table, then reads over the in-process
// interface table double (ranges, skipped lines, failures, clear).
#include "accessors/logs.h"
#include "kivcommon/tracelog.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using sysdouble::state;

// One row of the parser table. The expected message is a std::string because some rows build
// theirs at run time, while the expected date and source are plain literals.
struct ParseCase {
  const char* name;
  std::string line;
  bool controller;
  const char* date;
  const char* source;
  std::string message;
};

// With controller true the four characters after the colon and its blank are a year and leave the
// message, so "2012 Link up" gives "Link up". A year of 1970 or 1900, or a cut one such as "201",
// turns the month and day into "System Boot". With controller false the year stays in the message.
TEST(LogParser, Lines) {
  const std::string longMessage(300, 'm');
  const std::string longSource(80, 's');
  const ParseCase cases[] = {
      {"controller line", "Dec 17 10:20:30 host kernel: 2012 Link up", true, "Dec 17 10:20:30", "kernel", "Link up"},
      {"boot year", "Dec 17 10:20:30 host kernel: 1970 Link up", true, "System Boot 10:20:30", "kernel", "Link up"},
      {"trace keeps the year", "Dec 17 10:20:30 host kernel: 2012 Link up", false, "Dec 17 10:20:30", "kernel",
       "2012 Link up"},
      {"runs of blanks", "Dec  7   10:20:30  host  app[12]: 2013 x\n", true, "Dec  7   10:20:30 ", "app[12]", "x"},
      {"repeat notice", "Dec 17 10:20:30 host last message repeated 3 times\n", true, "Dec 17 10:20:30", "logger",
       "last message repeated 3 times"},
      {"no colon", "Dec 17 10:20:30 host no colon here", false, "Dec 17 10:20:30", "", ""},
      {"colon at the end", "Dec 17 10:20:30 host src:", false, "Dec 17 10:20:30", "src", ""},
      {"colon and one character", "Dec 17 10:20:30 host src: ", false, "Dec 17 10:20:30", "src", ""},
      {"short controller message", "Dec 17 10:20:30 host src: 201", true, "System Boot 10:20:30", "src", ""},
      {"long message", "Dec 17 10:20:30 host src: " + longMessage, false, "Dec 17 10:20:30", "src",
       std::string(255, 'm')},
      {"long source", "Dec 17 10:20:30 host " + longSource + ": hi", false, "Dec 17 10:20:30",
       "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss", "hi"},
      {"long repeat notice", "Dec 17 10:20:30 host last message repeated " + longMessage, false, "Dec 17 10:20:30", "",
       ""},
      {"short date boot", "a b c host src: 1900 m", true, "System Boot ", "src", "m"},
      {"empty", "", true, "", "", ""},
      {"only blanks", "      ", true, "", "", ""},
  };
  for (const auto& c : cases) {
    LogLineRecord r;
    // Zeroing first gives the rows that expect empty texts a defined result even for a field the
    // parser does not touch.
    std::memset(&r, 0, sizeof r);
    LogParseLine(c.line.c_str(), c.controller, &r);
    EXPECT_STREQ(r.date, c.date) << c.name;
    EXPECT_STREQ(r.source, c.source) << c.name;
    EXPECT_EQ(std::string(r.message), c.message) << c.name;
  }
  // A long date is cut to its area.
  LogLineRecord r;
  std::memset(&r, 0, sizeof r);
  // The date is the first three words, here 104 characters, and 63 of them plus the terminator
  // fit. The cut must not move the parser's place in the line: the year 2014 is still dropped and
  // "m" still found.
  LogParseLine((std::string(100, 'D') + " 1 2 host s: 2014 m").c_str(), true, &r);
  EXPECT_EQ(std::strlen(r.date), 63u);
  EXPECT_STREQ(r.message, "m");
}

// Each test relies on starting with empty logs, no failure flags and a clear count of zero, for
// example when eight pushed lines must read back as a count of 8.
class Logs : public ::testing::Test {
 protected:
  void SetUp() override { sysdouble::install(); }
  void TearDown() override { sysdouble::uninstall(); }
};

// The remainder keeps the seconds at two digits, and the number in the source tells which record
// came back: line(8) is stamped 10:20:38 and comes from src8.
std::string line(int n) {
  return "Dec 17 10:20:3" + std::to_string(n % 10) + " host src" + std::to_string(n) + ": 2012 m";
}

TEST_F(Logs, ReadsRangesAndSkipsBlankLines) {
  for (int i = 1; i <= 8; ++i) state().controllerLog.push_back(line(i));
  uint16_t n = 0;
  ASSERT_EQ(KivlogGetNumRecords(&n), 0u);
  EXPECT_EQ(n, 8u);
  LogLineRecord records[10];
  // The count goes in as the room in the array and comes out as the records delivered. Starting at
  // record 5 of 8 leaves records 5 to 8, so 10 becomes 4.
  uint16_t count = 10;
  ASSERT_EQ(KivlogGetRecords(5, &count, records), 0u);
  EXPECT_EQ(count, 4u);
  EXPECT_STREQ(records[0].source, "src5");
  EXPECT_STREQ(records[3].source, "src8");
  // The line parser leaves the severity empty, so this text is put in by the reader.
  EXPECT_STREQ(records[3].severity, "255");

  state().controllerLog[5] = "Dec 17 10:20:30 host no colon";  // record 6
  count = 3;
  ASSERT_EQ(KivlogGetRecords(5, &count, records), 0u);
  // The skipped record still uses up its place in the range: records 5 to 7 are read, 6 is
  // dropped, and src7 moves up to the second slot without record 8 being fetched.
  EXPECT_EQ(count, 2u);
  EXPECT_STREQ(records[0].source, "src5");
  EXPECT_STREQ(records[1].source, "src7");

  count = 1;
  // Records are numbered from 1, so both 0 and 9 lie outside a log of eight and give 1, whereas
  // bad arguments give 2.
  EXPECT_EQ(KivlogGetRecords(0, &count, records), 1u);
  EXPECT_EQ(KivlogGetRecords(9, &count, records), 1u);
  count = 0;
  EXPECT_EQ(KivlogGetRecords(1, &count, records), 2u);
  // The count is valid again here, so the null pointers alone must cause the next two refusals.
  count = 1;
  EXPECT_EQ(KivlogGetRecords(1, nullptr, records), 2u);
  EXPECT_EQ(KivlogGetRecords(1, &count, nullptr), 2u);
  EXPECT_EQ(LogGetRecords(3, 1, &count, records), 2u);
  EXPECT_EQ(LogGetNumRecords(0, &n), 2u);
  EXPECT_EQ(KivlogGetNumRecords(nullptr), 2u);

  // A failed line read: 11 and the count kept.
  state().fail[169] = true;
  count = 5;
  EXPECT_EQ(KivlogGetRecords(1, &count, records), 11u);
  EXPECT_EQ(count, 5u);
  state().fail[168] = true;
  EXPECT_EQ(KivlogGetNumRecords(&n), 11u);
}

TEST_F(Logs, TraceLogAndFullLengthLines) {
  // A line of 1024 bytes arrives without a terminator: the reader ends it.
  state().traceLog.push_back("Dec 17 10:20:30 host src: " + std::string(2000, 'x'));
  state().traceLog.push_back("Jan  1 00:00:01 host init: 2011 trace line\n");
  LogLineRecord records[2];
  uint16_t count = 2;
  ASSERT_EQ(TracelogGetRecords(1, &count, records), 0u);
  ASSERT_EQ(count, 2u);
  // The message is cut a second time, from the line's 1024 bytes to the 255 characters its area
  // holds.
  EXPECT_EQ(std::strlen(records[0].message), 255u);
  EXPECT_STREQ(records[1].message, "2011 trace line");
  EXPECT_STREQ(records[1].date, "Jan  1 00:00:01");
  uint16_t n = 0;
  ASSERT_EQ(TracelogGetNumRecords(&n), 0u);
  EXPECT_EQ(n, 2u);
}

TEST_F(Logs, Clear) {
  // Emptying the call list first makes the check below speak for TracelogClear alone: it must
  // refuse with 2 before any call reaches the interface table.
  state().calls.clear();
  EXPECT_EQ(TracelogClear(), 2u);
  EXPECT_TRUE(state().calls.empty());
  EXPECT_EQ(LogClear(3), 2u);
  EXPECT_EQ(KivlogClear(), 0u);
  EXPECT_EQ(state().logClears, 1);
  state().fail[195] = true;
  EXPECT_EQ(KivlogClear(), 11u);
}

TEST_F(Logs, InvalidTypeIsTraced) {
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  LogLineRecord r;
  uint16_t count = 1;
  EXPECT_EQ(LogGetRecords(3, 1, &count, &r), 2u);
  std::string out = testing::internal::GetCapturedStdout();
  // Tracing is turned off again before the check, so later tests in this process do not print to
  // stdout.
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  EXPECT_NE(out.find("Invalid LogType: 3"), std::string::npos) << out;
}

}  // namespace
