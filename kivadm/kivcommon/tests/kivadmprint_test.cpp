/*
 * Checks what the print functions write and return by running them inside capture(), which diverts
 * standard output and standard error and hands back the text of both. Ordinary messages go to the
 * first, errors with their prefix to the second.
 */
#include "kivcommon/kivadmprint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Captured {
  std::string out;
  std::string err;
};

template <typename F>
Captured capture(F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Captured c;
  c.err = testing::internal::GetCapturedStderr();
  c.out = testing::internal::GetCapturedStdout();
  return c;
}

TEST(KivadmPrintTest, LinesAndPrefix) {
  Captured c = capture([] {
    EXPECT_EQ(KivadmPrint(""), 1);
    EXPECT_EQ(KivadmPrint(" "), 1);
    EXPECT_EQ(KivadmPrint("help -- %s\n", "text"), 1);
    EXPECT_EQ(KivadmPrintNoNewline("UserName: "), 1);
  });
  // KivadmPrint adds its line feed even when the message already ends in one, hence the empty line
  // after "help -- text".
  EXPECT_EQ(c.out, "\n \nhelp -- text\n\nUserName: ");
  EXPECT_EQ(c.err, "");

  c = capture([] { EXPECT_EQ(KivadmError("Invalid subcommand specified."), 1); });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "ERROR: Invalid subcommand specified.\n");
}

TEST(KivadmPrintTest, PercentInArgumentsIsPrintedAsIs) {
  Captured c = capture([] { KivadmPrint("%s", "progress 50 %d %s %%"); });
  EXPECT_EQ(c.out, "progress 50 %d %s %%\n");
}

TEST(KivadmPrintTest, OverlongMessageIsCutAtTheBuffer) {
  std::string huge(2 * KIVADM_PRINT_BUFFER_SIZE, 'x');
  Captured c = capture([&] {
    KivadmPrint("%s", huge.c_str());
    KivadmError("%s", huge.c_str());
  });
  EXPECT_EQ(c.out, std::string(KIVADM_PRINT_BUFFER_SIZE - 1, 'x') + "\n");
  // The prefix shares the buffer: its 7 characters and the terminator leave room for 8 fewer than
  // the size. The final line feed is not subject to the cut.
  EXPECT_EQ(c.err, "ERROR: " + std::string(KIVADM_PRINT_BUFFER_SIZE - 8, 'x') + "\n");
}

TEST(KivadmPrintTest, CimStatusMapping) {
  struct {
    uint32_t in;
    uint32_t out;
    const char* message;
  } cases[] = {
      {0, 0, ""},
      {2, 9, "ERROR: Insufficient user privileges to perform operation.\n"},
      {4, 1, "ERROR: Invalid NIC IP address parameter specified.\n"},
      {1, 1, "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n"},
      {503, 1, "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n"},
  };
  for (const auto& k : cases) {
    // No case expects 99, so a result that was never assigned would show.
    uint32_t result = 99;
    Captured c = capture([&] { result = KivadmCIMStatus(k.in); });
    EXPECT_EQ(result, k.out) << k.in;
    EXPECT_EQ(c.err, k.message) << k.in;
  }
}

}  // namespace
