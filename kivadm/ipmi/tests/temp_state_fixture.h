// Base of the fixtures whose simulated controller keeps its state in a file
// of its own: a new temporary folder per case (/tmp/<prefix>XXXXXX), removed
// after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include "common/testing/temp_dir.h"

class TempStateTest : public ::testing::Test {
 protected:
  explicit TempStateTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    std::string pattern = kivtest::tempRoot() + "/" + prefix_ + "XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir.data();
    state_ = dir_ + "/controller.state";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
  }

  std::string dir_, state_;  // the folder and the controller's state file in it

 private:
  std::string prefix_;
};
