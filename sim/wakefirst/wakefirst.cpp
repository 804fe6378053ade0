// Test-only wake order, preloaded into the program under test (LD_PRELOAD;
// under AddressSanitizer after the sanitizer runtime). Every wake of a
// condition variable (signal or broadcast) is passed on, then the waking
// thread pauses for KIV_WAKE_PAUSE_MS milliseconds (300 unless set), so the
// woken threads act first: whatever the waker does after the wake meets the
// effects of what it woke. The pause is the kernel's own, so a sleep recorder
// preloaded beside this library does not shorten it.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

using WakeFn = int (*)(pthread_cond_t*);

// The condition variables of this C library's current interface (not the
// compatibility one dlsym alone may find).
WakeFn next(const char* name) {
  void* f = dlvsym(RTLD_NEXT, name, "GLIBC_2.3.2");
  if (!f) f = dlsym(RTLD_NEXT, name);
  return reinterpret_cast<WakeFn>(f);
}

long pauseMs() {
  static const long ms = [] {
    const char* text = std::getenv("KIV_WAKE_PAUSE_MS");
    if (!text || !*text) return 300L;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    return (*end == 0 && v >= 0 && v <= 60000) ? v : 300L;
  }();
  return ms;
}

void pauseAfterWake() {
  int saved = errno;
  struct timespec t = {pauseMs() / 1000, (pauseMs() % 1000) * 1000000L};
  while (syscall(SYS_nanosleep, &t, &t) != 0 && errno == EINTR) {
  }
  errno = saved;
}

}  // namespace

extern "C" {

int pthread_cond_broadcast(pthread_cond_t* c) {
  static const WakeFn real = next("pthread_cond_broadcast");
  int rc = real ? real(c) : ENOSYS;
  pauseAfterWake();
  return rc;
}

int pthread_cond_signal(pthread_cond_t* c) {
  static const WakeFn real = next("pthread_cond_signal");
  int rc = real ? real(c) : ENOSYS;
  pauseAfterWake();
  return rc;
}

}  // extern "C"
