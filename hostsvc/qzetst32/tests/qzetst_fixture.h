// The fixture of qzetst32's end-to-end tests: the tool run as a child process
// against the stand-ins, with its own simulated install folder.
#ifndef HOSTSVC_QZETST32_TESTS_QZETST_FIXTURE_H
#define HOSTSVC_QZETST32_TESTS_QZETST_FIXTURE_H

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "hostsvc/tests/tool_runner.h"

namespace qzetst_test {

const std::string kTool = std::string(KIV_BIN_DIR) + "/qzetst32";
// The tests' build of the tool: its sleepsecs second divided by
// QZETST_SLEEP_DIVISOR and its tests' fixed pauses by QZETST_PAUSE_DIVISOR.
const std::string kShortTool = std::string(KIV_TEST_DIR) + "/qzetst32_shortsleep";

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"dm", "sim"}) mkdir((dir_ / d).c_str(), 0755);
  }
  std::string Libs() const { return hostsvc_test::SimLibPath({"qzsupt", "qzsmil", "qzsgen"}); }
  hostsvc_test::RunResult Run(const std::vector<std::string>& args, const std::string& tool = kTool) {
    hostsvc_test::Child c(tool, args, dir_.path(), Libs(), {}, dir_.path());
    return c.Wait();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }
  hostsvc_test::TempDir dir_;
};

}  // namespace qzetst_test

#endif
