// The event reader's period waited for, against the library's test build
// (its periods divided by KIV_HVRAID_PERIOD_DIVISOR): a new event is read by
// the thread at the end of its period, not at once. The delivered library's
// 5 s are checked in events_test.cpp.
#include <chrono>
#include <thread>

#include "events_fixture.h"

namespace {

using hvtest::event;
using hvtest::EventsTest;

constexpr std::chrono::milliseconds kPeriod(5000 / KIV_HVRAID_PERIOD_DIVISOR);

TEST_F(EventsTest, ReaderThreadPicksUpANewEventWithinItsPeriod) {
  auto m = start();
  EXPECT_TRUE(take(1).empty());  // the module and its reader start here
  auto begin = std::chrono::steady_clock::now();
  m->events = {event(4000, 1, 2, 1, 0, 8)};
  std::vector<std::vector<uint8_t>> rows;
  while (rows.empty() && std::chrono::steady_clock::now() - begin < 8 * kPeriod) {
    std::this_thread::sleep_for(kPeriod / 50);
    rows = take(1);
  }
  auto took = std::chrono::steady_clock::now() - begin;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(wire::getLe32(&rows[0][4]), 4000u);
  // read by the thread at the end of its first period, not at once; the upper
  // bound leaves room for a loaded machine, which stretches each of the
  // period's pauses
  EXPECT_GE(took, kPeriod * 4 / 5);
  EXPECT_LE(took, kPeriod * 2);
}

}  // namespace
