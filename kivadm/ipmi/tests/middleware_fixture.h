// Test fixture for the layers over the simulated controller's command
// middleware: a controller state of its own in a temporary folder, reached
// through the stand-in libqzhipm.so.9 on the library path; the controller
// interface is released after each case.
#pragma once

#include "accessors/syscore.h"
#include "sim/controller/middleware.h"
#include "sim/controller/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

inline size_t countLines(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (const auto& l : textLines(text))
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

class MiddlewareFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kivmwXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    state_ = dir_ + "/controller.state";
    setenv("KIV_SIM_STATE", state_.c_str(), 1);
  }
  void TearDown() override {
    if (g_pKivIpmi) FwcoreUninit();
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
  }
  void start() { ASSERT_EQ(FwcoreInit(), 0u); }
  // Changes (or reads) the simulated controller's state between calls.
  template <typename F>
  void edit(F f) {
    kivsim::Session s(state_);
    f(s.state());
  }
  // The command texts the middleware has run.
  std::vector<kivsim::LoggedCommand> log() {
    std::vector<kivsim::LoggedCommand> out;
    edit([&](kivsim::State& s) { out = kivsim::middlewareLog(s); });
    return out;
  }
  void canned(const std::string& prefix, const std::string& reply) {
    edit([&](kivsim::State& s) { kivsim::middlewareAddCanned(s, prefix, reply); });
  }
  std::string journal() { return kivsim::journalRead(state_); }
  void clearJournal() { kivsim::journalClear(state_); }

  std::string dir_, state_;
};
