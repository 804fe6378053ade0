// Included by one source file of a target: the waits of the input's thread
// (the shell's polls, the library's pauses between tries) take no time; the
// other threads' (the fuzzer's own, the simulated peers') stay real, so that
// none of them spins.
#pragma once

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern "C" int nanosleep(const struct timespec* req, struct timespec* rem) {
  if (syscall(SYS_gettid) != getpid()) return static_cast<int>(syscall(SYS_nanosleep, req, rem));
  if (rem) rem->tv_sec = rem->tv_nsec = 0;
  return 0;
}
