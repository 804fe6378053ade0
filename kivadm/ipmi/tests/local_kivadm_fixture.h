// Base of the tests that run the delivered kivadm in local mode: a simulated
// controller state of its own in a temporary folder, handed to each run with
// the library path that holds (or lacks) the stand-in libqzhipm.so.9.
#pragma once

#include "common/testing/require.h"
#include "../../cli/tests/run_program.h"
#include "temp_state_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

class LocalKivadmTest : public TempStateTest {
 protected:
  explicit LocalKivadmTest(const char* prefix) : TempStateTest(prefix) {}

  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    TempStateTest::SetUp();
  }
  // One run of kivadm with args over this case's controller, as a private
  // local instance (no other run's pid file meets it).
  ProgramResult runKivadm(const std::vector<std::string>& args, const std::string& libPath) {
    std::vector<std::string> argv = {std::string(KIV_BIN_DIR) + "/kivadm"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunLocalInstance(argv, {{"LD_LIBRARY_PATH", libPath}, {"KIV_SIM_STATE", state_}, {"LD_PRELOAD", ""}});
  }

  const std::string standIn_ = std::string(KIV_SIM_DIR) + "/qzhipm";
};
