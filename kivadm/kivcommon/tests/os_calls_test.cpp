/*
 * Checks the thin operating system layer: tick arithmetic, file existence, the administrator test,
 * sleeping and single-character input.
 */
#include "common/testing/temp_dir.h"
#include "kivcommon/os_calls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(OSServices, TickDifferenceAcrossTheWrap) {
  // Across the wrap the result is 0xF ticks up to 0xFFFFFFFF plus 0x10, so 0x1F, one below the
  // modular difference of 0x20.
  EXPECT_EQ(OSTickDiff(0xFFFFFFF0u, 0x10u), 0x1Fu);
  EXPECT_EQ(OSTickDiff(100, 250), 150u);
  EXPECT_EQ(OSTickDiff(5, 5), 0u);
  EXPECT_LT(OSGetTimeDiff(OSGetTickCount()), 1000u);
}

TEST(OSServices, FileExists) {
  EXPECT_EQ(OSFileExists("/"), 1);  // a directory that can be opened
  EXPECT_EQ(OSFileExists("/no/such/path/here"), 0);
  EXPECT_EQ(OSFileExists(nullptr), 0);
  kivtest::TempTemplate path("kiv_osfile_XXXXXX");
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(OSFileExists(path), 1);
  unlink(path);
  EXPECT_EQ(OSFileExists(path), 0);
}

TEST(OSServices, AdminIsTheEffectiveUser) { EXPECT_EQ(OSIsAdmin(), geteuid() == 0 ? 1 : 0); }

TEST(OSServices, SleepZeroReturns) {
  OSSleep(0);
  uint32_t start = OSGetTickCount();
  OSSleep(30);
  EXPECT_GE(OSGetTimeDiff(start) + 10, 30u);  // tick granularity is 10 ms
}

TEST(OSServices, GetchReadsFromAPlainInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  // With the write end closed, the third getch meets the end of input instead of blocking.
  close(fds[1]);
  int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  clearerr(stdin);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 'b');
  EXPECT_EQ(getch(), EOF);
  dup2(saved, STDIN_FILENO);
  close(saved);
  // The end-of-file mark on stdin is sticky and would outlast the restored descriptor.
  clearerr(stdin);
}

}  // namespace
