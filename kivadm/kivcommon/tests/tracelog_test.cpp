/*
 * Checks when trace output appears, how a line is laid out, and what happens to overlong messages
 * and hex dumps. Level, component and target are global settings, and output needs all three, so
 * each test sets what it needs and TraceTest puts the defaults back. The tests capture standard
 * output and compare the text that arrives there.
 */
#include "kivcommon/tracelog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

class TraceTest : public testing::Test {
 protected:
  void TearDown() override {
    TraceLogSetLevel(0);
    TraceLogSetComponent(0xFFFFFFFFu);
    TraceLogSetTarget(TRACE_TARGET_STDOUT);
  }
  template <typename F>
  static std::string capture(F f) {
    testing::internal::CaptureStdout();
    f();
    // Flushing moves text still buffered by stdio into the capture before it is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(TraceTest, OffByDefaultAndPerSetting) {
  EXPECT_EQ(capture([] { TRACE_DEBUG("hidden %d\n", 1); }), "");
  TraceLogSetLevel(TRACE_LEVEL_ERROR);
  EXPECT_EQ(capture([] { TRACE_DEBUG("hidden\n"); }), "");
  EXPECT_NE(capture([] { TRACE_ERROR("shown\n"); }), "");
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  // The level now permits everything, so silence here comes from the empty component mask alone;
  // the target is tested the same way below.
  TraceLogSetComponent(0);
  EXPECT_EQ(capture([] { TRACE_ERROR("hidden\n"); }), "");
  TraceLogSetComponent(0xFFFFFFFFu);
  TraceLogSetTarget(0);
  EXPECT_EQ(capture([] { TRACE_ERROR("hidden\n"); }), "");
}

TEST_F(TraceTest, LineShape) {
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  std::string out = capture([] { TRACE_DEBUG("value %s 100%%\n", "x"); });
  EXPECT_TRUE(std::regex_match(out, std::regex("[0-9]{8,} DEBUG: tracelog_test\\.cpp \\[[0-9]+\\]: value x 100%\n")))
      << out;
  out = capture([] { TRACE_ASSERT(); });
  EXPECT_TRUE(
      std::regex_match(out, std::regex("[0-9]{8,} ERROR: tracelog_test\\.cpp \\[[0-9]+\\]: \\*\\* ASSERT FAILED\n")))
      << out;
  // The finished text is written as text: a '%' in an argument stays as it is.
  out = capture([] { TraceLogMessage(TRACE_LEVEL_DEBUG, "%s\n", "50%s %d"); });
  EXPECT_NE(out.find(" 50%s %d\n"), std::string::npos) << out;
}

TEST_F(TraceTest, OverlongMessageIsDroppedWhole) {
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  // The text fills the whole buffer by itself, leaving no room for prefix, line feed or
  // terminator.
  std::string huge(TRACE_BUFFER_SIZE, 'h');
  std::string out = capture([&] {
    TraceLogMessage(TRACE_LEVEL_DEBUG, "%s\n", huge.c_str());
    TraceLogMessage(TRACE_LEVEL_DEBUG, "next\n");
  });
  // Not even a shortened piece may appear, and the following message must come out normally.
  EXPECT_EQ(out.find('h'), std::string::npos);
  EXPECT_TRUE(std::regex_match(out, std::regex("[0-9]{8,} next\n"))) << out.substr(0, 100);
  // The longest message that fits, prefix included, is written.
  std::string fits(TRACE_BUFFER_SIZE - 1 - 9 - 1, 'f');
  // One byte is for the terminator, 9 for an eight-digit tick and its space, and one for the line
  // feed, so the sum holds while the tick has eight digits.
  out = capture([&] { TraceLogMessage(TRACE_LEVEL_DEBUG, "%s\n", fits.c_str()); });
  EXPECT_EQ(out.size(), TRACE_BUFFER_SIZE - 1u);
}

TEST_F(TraceTest, HexDumpLayout) {
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  uint8_t data[20];
  // Bytes from 'A' upwards make the text column readable; 0x00 and 0x7F are then put in to show
  // that unprintable bytes appear as dots. Twenty bytes give one full row of 16 and one of 4 that
  // needs padding.
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(0x41 + i);
  data[3] = 0x00;
  data[9] = 0x7F;
  std::string out = capture([&] { TraceHexDump(TRACE_LEVEL_DEBUG, "Request:\n", data, sizeof data); });
  // The dump prints the low 32 bits of the address, so the expected text is cut in the same way.
  const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  char expected[1024];
  snprintf(expected, sizeof expected,
           "Request:\n"
           "             Starting Address: 0x%08X   Length: 20(0x14)\n"
           "   %08X  41 42 43 00 45 46 47 48-49 7F 4B 4C 4D 4E 4F 50|ABC.EFGH-I.KLMNOP|\n"
           "   %08X  51 52 53 54 __ __ __ __-__ __ __ __ __ __ __ __|QRST    -        |\n"
           "\n",
           base, base, base + 16);
  EXPECT_EQ(out, expected);

  // Null data or zero length suppresses the title as well, not just the rows.
  EXPECT_EQ(capture([&] { TraceHexDump(TRACE_LEVEL_DEBUG, "t\n", nullptr, 4); }), "");
  EXPECT_EQ(capture([&] { TraceHexDump(TRACE_LEVEL_DEBUG, "t\n", data, 0); }), "");
  TraceLogSetLevel(0);
  EXPECT_EQ(capture([&] { TraceHexDump(TRACE_LEVEL_DEBUG, "t\n", data, 4); }), "");
}

}  // namespace
