// A heartbeat clock for tests, `divisor` times faster than the real one, that
// keeps to its schedule: each sleep lasts until the sum of all the sleeps so
// far, divided, has passed since the first one began, so that the lateness of
// one wake-up is made good by the next instead of adding up.
#pragma once

#include <chrono>
#include <memory>

#include "rovcli/src/SessionThreads.h"

namespace rovtest {

inline rov::HeartBeatThread::SleepFn scaledClock(unsigned divisor) {
  using Clock = std::chrono::steady_clock;
  struct Schedule {
    bool started = false;
    Clock::time_point due;
  };
  auto schedule = std::make_shared<Schedule>();  // used by the heartbeat thread only
  return [schedule, divisor](rov::HeartBeatThread& self, unsigned ms) {
    const Clock::time_point now = Clock::now();
    if (!schedule->started) {
      schedule->started = true;
      schedule->due = now;
    }
    schedule->due += std::chrono::microseconds(ms * 1000LL / divisor);
    if (schedule->due > now) self.pauseFor(std::chrono::ceil<std::chrono::milliseconds>(schedule->due - now));
  };
}

}  // namespace rovtest
