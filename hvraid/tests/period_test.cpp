// The API threads' periods waited for, against the library's test build (its
// periods divided by KIV_HVRAID_PERIOD_DIVISOR): a thread calls once a period,
// not while paused, and closes at once; the event reader reads a new event at
// the end of its period, not at once. The delivered library's periods are
// checked in events_test.cpp.
#include <atomic>
#include <chrono>
#include <thread>

#include "events_fixture.h"

namespace {

using hvtest::event;
using hvtest::EventsTest;

using Clock = std::chrono::steady_clock;

void countCall(void* arg) { static_cast<std::atomic<int>*>(arg)->fetch_add(1); }

TEST(ThreadTest, PeriodPauseResumeAndPromptClose) {
  const uint16_t seconds = 3;
  const std::chrono::milliseconds period(seconds * 1000 / KIV_HVRAID_PERIOD_DIVISOR);
  std::atomic<int> calls{0};
  auto started = Clock::now();
  HV_API_THREAD* t = APIThreadClass("tester", seconds, countCall, &calls);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->owner, 1);
  EXPECT_EQ(t->exist(t), 1);
  uint8_t* rec = static_cast<uint8_t*>(t->memory->getMemory(t->memory));
  EXPECT_EQ(wire::getLe16(rec), seconds);
  EXPECT_EQ(wire::getLe16(rec + 2), 1);
  EXPECT_EQ(wire::getLe16(rec + 4), 1);
  EXPECT_EQ(wire::getLe32(rec + 8), uint32_t(::getpid()));
  // The period is counted in 10 ms sleeps, which a loaded machine stretches:
  // wait for each call with a generous bound rather than for a fixed time.
  auto waitCalls = [&](int n) {
    auto deadline = Clock::now() + 20 * period;
    while (calls.load() < n && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return calls.load() >= n;
  };
  EXPECT_TRUE(waitCalls(1));                           // not ASSERT: the thread is closed below in any case
  EXPECT_GE(Clock::now() - started, period * 9 / 10);  // not before one period
  EXPECT_EQ(calls.load(), 1);
  t->pause(t);
  // Paused for two periods: no call.
  std::this_thread::sleep_for(period * 22 / 10);
  EXPECT_EQ(calls.load(), 1);
  t->resume(t);
  EXPECT_TRUE(waitCalls(2));
  auto start = Clock::now();
  t->close(t);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
}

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
