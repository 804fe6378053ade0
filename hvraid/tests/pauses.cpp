/*
 * Takes the place of nanosleep for the whole program and keeps one sum of pauses for each thread.
 * A mutex guards the sums, while the mode and the watched byte are atomic, so a pause can test
 * them without locking.
 */
#include "pauses.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>

namespace {

std::atomic<bool> g_recording{false};
std::atomic<const uint8_t*> g_whileSet{nullptr};
std::mutex g_mu;
std::map<pthread_t, uint64_t>& sums() {
  // Never freed, so threads that still pause while the program exits find a valid map.
  static auto* m = new std::map<pthread_t, uint64_t>;
  return *m;
}

}  // namespace

namespace hvtest {

void recordPauses(bool on, const uint8_t* whileSet) {
  std::lock_guard<std::mutex> g(g_mu);
  sums().clear();
  // Stored before the flag, so a thread that sees recording start also sees the right byte.
  g_whileSet = on ? whileSet : nullptr;
  g_recording = on;
}

uint64_t pausedUs(pthread_t thread) {
  std::lock_guard<std::mutex> g(g_mu);
  auto it = sums().find(thread);
  return it == sums().end() ? 0 : it->second;
}

}  // namespace hvtest

extern "C" int nanosleep(const struct timespec* req, struct timespec* rem) {
  // The system call is made directly, because calling nanosleep here would enter this function
  // again.
  if (!g_recording.load()) return int(syscall(SYS_nanosleep, req, rem));
  if (const uint8_t* w = g_whileSet.load()) {
    if (__atomic_load_n(w, __ATOMIC_SEQ_CST) == 0) {
      g_recording = false;
      return int(syscall(SYS_nanosleep, req, rem));
    }
  }
  // Bad lengths fail as in the real call and add nothing to the sum.
  if (!req || req->tv_sec < 0 || req->tv_nsec < 0 || req->tv_nsec > 999999999) {
    errno = EINVAL;
    return -1;
  }
  {
    std::lock_guard<std::mutex> g(g_mu);
    // In microseconds: 1 s and 500000 ns add 1000500; a remainder below 1000 ns is dropped.
    sums()[pthread_self()] += uint64_t(req->tv_sec) * 1000000u + uint64_t(req->tv_nsec) / 1000u;
  }
  if (rem) rem->tv_sec = rem->tv_nsec = 0;
  sched_yield();  // let the other threads run as a real pause would
  return 0;
}
