// A simulated controller state of a test's own in a temporary folder
// (removed with the object), kivsimctl run on it, and a fixture with the
// controller interface started on such a state.
#pragma once

#include "common/testing/temp_dir.h"
#include "accessors/syscore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace simtest {

class StateDir {
 public:
  StateDir() {
    kivtest::TempTemplate dir("kivsimXXXXXX");
    if (mkdtemp(dir))
      dir_ = dir;
    else
      ADD_FAILURE() << "no temporary folder";
  }
  ~StateDir() {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
  }
  StateDir(const StateDir&) = delete;
  StateDir& operator=(const StateDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string state() const { return dir_ + "/controller.state"; }
  // kivsimctl's output for the arguments, without its trailing line ends and blanks.
  std::string ctl(const std::string& args) const {
    std::string cmd = "'" + std::string(KIV_SIM_DIR) + "/kivsimctl' --state '" + state() + "' " + args;
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      ADD_FAILURE() << cmd;
      return out;
    }
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
    if (pclose(p) != 0) ADD_FAILURE() << cmd;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }

 private:
  std::string dir_;
};

// The controller interface (the stand-in library over the simulator) started
// on a state of the test's own; restart() starts it afresh, as a new process would.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KIV_SIM_STATE", sim_.state().c_str(), 1);
    restart();
  }
  void TearDown() override {
    if (g_pKivIpmi) FwcoreUninit();
  }
  void restart() {
    if (g_pKivIpmi) FwcoreUninit();
    ASSERT_EQ(FwcoreInit(), 0u);
  }
  std::string sim(const std::string& args) { return sim_.ctl(args); }
  // A getter's text, or "status N" when it fails.
  typedef AccessorStatus (*Getter)(char*, uint16_t);
  static std::string get(Getter g) {
    char buffer[300];
    AccessorStatus rc = g(buffer, sizeof buffer);
    return rc ? "status " + std::to_string(rc) : std::string(buffer);
  }

  StateDir sim_;
};

}  // namespace simtest
