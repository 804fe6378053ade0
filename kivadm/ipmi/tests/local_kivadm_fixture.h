// Base of the tests that run the delivered kivadm in local mode: a simulated
// controller state of its own in a temporary folder, handed to each run with
// the library path that holds (or lacks) the stand-in libqzhipm.so.9.
#pragma once

#include "../../cli/tests/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

class LocalKivadmTest : public ::testing::Test {
 protected:
  // prefix names the temporary folder (/tmp/<prefix>XXXXXX).
  explicit LocalKivadmTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the local mode needs root";
    std::string pattern = "/tmp/" + prefix_ + "XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir.data();
    state_ = dir_ + "/controller.state";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  // One run of kivadm with args over this case's controller.
  ProgramResult runKivadm(const std::vector<std::string>& args, const std::string& libPath) {
    std::vector<std::string> argv = {std::string(KIV_BIN_DIR) + "/kivadm"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"LD_LIBRARY_PATH", libPath}, {"KIV_SIM_STATE", state_}, {"LD_PRELOAD", ""}});
  }

  std::string dir_, state_;
  const std::string standIn_ = std::string(KIV_SIM_DIR) + "/qzhipm";

 private:
  std::string prefix_;
};
