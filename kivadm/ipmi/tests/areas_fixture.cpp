/*
 * Starts the layer against a simulated controller for each test and checks what it did through the
 * controller's state and journal. SetUp empties the journal after the start, so a test sees only
 * its own calls. Stopping the layer makes the library write its unload line, which both TearDown
 * and expectNoBlockLeft search for blocks not given back.
 */
#include "areas_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

// The retry pauses of the typed calls sleep through this definition.
extern "C" unsigned int sleep(unsigned int) {
  // Counts the pause and returns 0, as a sleep that ran its full time does.
  ++areas::g_sleeps;
  return 0;
}

namespace areas {

unsigned g_sleeps = 0;

std::string hex(const Bytes& b) { return kivsim::toHex(b); }

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void Areas::SetUp() {
  SimControllerTest::SetUp();
  // A fatal assertion leaves only the function it stands in, so the caller has to ask before going
  // on.
  if (HasFatalFailure()) return;
  g_sleeps = 0;
  start();
  if (HasFatalFailure()) return;
  clearJournal();
}

void Areas::TearDown() {
  if (g_pKivIpmi) {
    FwcoreUninit();
    EXPECT_EQ(count(journal(), "unload unreleased=0"), 1u) << journal();
  }
  SimControllerTest::TearDown();
}

void Areas::setBytes(const std::string& key, const Bytes& value) {
  edit([&](kivsim::State& s) { s.setBytes(key, value); });
}
void Areas::set(const std::string& key, const std::string& value) {
  edit([&](kivsim::State& s) { s.set(key, value); });
}

Bytes Areas::stored(const std::string& key) {
  Bytes b;
  edit([&](kivsim::State& s) { b = kivsim::areaBytes(s, key); });
  return b;
}

std::string Areas::storedText(const std::string& key) {
  std::string v;
  edit([&](kivsim::State& s) { v = kivsim::areaGet(s, key); });
  return v;
}

std::vector<std::string> Areas::requests(const std::string& entry) {
  std::vector<std::string> out;
  std::istringstream in(journal());
  std::string line, head = "typed " + entry + " netfn=";
  while (std::getline(in, line)) {
    if (line.compare(0, head.size(), head) != 0) continue;
    // The value runs from behind " req=" to the next space: " req=2001 " yields "2001".
    size_t at = line.find(" req=");
    size_t end = line.find(' ', at + 1);
    out.push_back(line.substr(at + 5, end - at - 5));
  }
  return out;
}

void Areas::runCases(const std::vector<RmwCase>& cases, const std::string& writeEntry, const std::string& readEntry) {
  for (const auto& c : cases) {
    for (const auto& kv : c.before) setBytes(kv.first, kv.second);
    clearJournal();
    // The table is asked for anew in each case, because expectNoBlockLeft stops and restarts the
    // layer after the one before.
    EXPECT_EQ(c.call(t()), c.rc) << c.name;
    EXPECT_EQ(requests(writeEntry), c.writes) << c.name << "\n" << journal();
    if (c.reads >= 0) {
      EXPECT_EQ(requests(readEntry).size(), size_t(c.reads)) << c.name << "\n" << journal();
    }
    expectNoBlockLeft(c.name);
  }
}

void Areas::expectNoBlockLeft(const std::string& context) {
  FwcoreUninit();
  EXPECT_EQ(count(journal(), "unload unreleased=0"), 1u) << context << "\n" << journal();
  // Drops the unload line just checked, so that the next stop again finds exactly one.
  clearJournal();
  ASSERT_EQ(FwcoreInit(), 0u);
  clearJournal();
}

}  // namespace areas
