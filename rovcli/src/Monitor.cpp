/*
 * Wraps a recursive POSIX mutex and one condition variable, with timed waits on a clock that
 * setting the system time does not move.
 */
#include "rovcli/src/Monitor.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace rov {

namespace {
std::atomic<int> g_monitorCount{0};
}

Monitor::Monitor() : id_(++g_monitorCount) {
  pthread_mutexattr_t recursive;
  pthread_mutexattr_init(&recursive);
  pthread_mutexattr_settype(&recursive, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &recursive);
  pthread_mutexattr_destroy(&recursive);
  pthread_condattr_t monotonic;
  pthread_condattr_init(&monotonic);
  pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
  pthread_cond_init(&cond_, &monotonic);
  pthread_condattr_destroy(&monotonic);
}

Monitor::~Monitor() {
  pthread_cond_destroy(&cond_);
  pthread_mutex_destroy(&mutex_);
}

void Monitor::wait() { pthread_cond_wait(&cond_, &mutex_); }

bool Monitor::waitFor(std::chrono::milliseconds time) {
  timespec until{};
  // The deadline is absolute and has to come from the clock given to the condition.
  clock_gettime(CLOCK_MONOTONIC, &until);
  long long ms = time.count() < 0 ? 0 : static_cast<long long>(time.count());
  until.tv_sec += static_cast<time_t>(ms / 1000);
  until.tv_nsec += static_cast<long>((ms % 1000) * 1000000);
  // Nanoseconds must stay below one second: 0.7 s plus 1500 ms gives 1 s and 1.2 s, carried to 2 s
  // and 0.2 s.
  if (until.tv_nsec >= 1000000000L) {
    ++until.tv_sec;
    until.tv_nsec -= 1000000000L;
  }
  // A wake-up without a signal also gives true, so callers recheck what they wait for.
  return pthread_cond_timedwait(&cond_, &mutex_, &until) != ETIMEDOUT;
}

}  // namespace rov
