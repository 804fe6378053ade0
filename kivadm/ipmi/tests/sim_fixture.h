// Base of the test fixtures over a simulated controller of their own: its
// state file in a temporary folder (KIV_SIM_STATE names it, so the stand-in
// libqzhipm.so.9 on the library path serves it); after each case the
// controller interface is released and the folder removed.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "sim/controller/store.h"
#include "temp_state_fixture.h"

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

// How many lines of the text hold part.
inline size_t countLines(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (const auto& l : textLines(text))
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

class SimControllerTest : public TempStateTest {
 protected:
  explicit SimControllerTest(const char* prefix) : TempStateTest(prefix) {}

  void SetUp() override {
    TempStateTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("KIV_SIM_STATE", state_.c_str(), 1);
  }
  void TearDown() override {
    if (g_pKivIpmi) FwcoreUninit();
    TempStateTest::TearDown();
  }

  // Starts the controller interface.
  void start() {
    ASSERT_EQ(FwcoreInit(), 0u);
    ASSERT_NE(g_pKivIpmi, nullptr);
  }
  // A fresh start: a new private block with every cache invalid.
  void restart() {
    if (g_pKivIpmi) FwcoreUninit();
    start();
  }
  KivIpmi* t() { return g_pKivIpmi; }

  // Changes (or reads) the simulated controller's state before or between calls.
  template <typename F>
  void edit(F f) {
    kivsim::Session s(state_);
    f(s.state());
  }
  void fault(const std::string& plan) {
    kivsim::Fault f;
    ASSERT_TRUE(kivsim::Fault::fromText(plan, f)) << plan;
    edit([&](kivsim::State& s) { s.faults.push_back(f); });
  }
  std::string journal() { return kivsim::journalRead(state_); }
  void clearJournal() { kivsim::journalClear(state_); }
};
