// Test-only sleep recorder, preloaded into the program under test
// (LD_PRELOAD; under AddressSanitizer after the sanitizer runtime). It replaces
// the C library's sleeping calls: each returns at once and writes its duration
// to the simulated controller's journal as "sleep us=N".
#include "sim/controller/store.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

std::string stateFile() {
  static const std::string fallback =
      kivsim::folderOf(reinterpret_cast<const void*>(&stateFile)) + "/../controller.state";
  return kivsim::statePath(fallback);
}

void record(unsigned long long us) {
  int saved = errno;
  kivsim::journalAppend(stateFile(), "sleep us=" + std::to_string(us));
  errno = saved;
}

unsigned long long toUs(const struct timespec* t) {
  if (!t || t->tv_sec < 0 || t->tv_nsec < 0) return 0;
  return (unsigned long long)t->tv_sec * 1000000ull + (unsigned long long)t->tv_nsec / 1000ull;
}

}  // namespace

extern "C" {

unsigned int sleep(unsigned int seconds) {
  record((unsigned long long)seconds * 1000000ull);
  return 0;
}

int usleep(useconds_t us) {
  record(us);
  return 0;
}

int nanosleep(const struct timespec* req, struct timespec* rem) {
  if (!req || req->tv_nsec < 0 || req->tv_nsec > 999999999) {
    errno = EINVAL;
    return -1;
  }
  record(toUs(req));
  if (rem) rem->tv_sec = rem->tv_nsec = 0;
  return 0;
}

int clock_nanosleep(clockid_t, int flags, const struct timespec* req, struct timespec* rem) {
  if (!req) return EINVAL;
  // An absolute wake-up time is recorded as the time still to wait.
  if (flags & TIMER_ABSTIME) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long us = (long long)(req->tv_sec - now.tv_sec) * 1000000ll + (req->tv_nsec - now.tv_nsec) / 1000;
    record(us > 0 ? (unsigned long long)us : 0);
  } else {
    record(toUs(req));
  }
  if (rem) rem->tv_sec = rem->tv_nsec = 0;
  return 0;
}

}  // extern "C"
