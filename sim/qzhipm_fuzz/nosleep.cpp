// The pauses of the programs (retries, polls, waits) answer at once in the
// fuzz targets, which link this file: a run never waits on the clock. Only
// the thread that runs the inputs is spared its pauses; another thread (the
// fuzzer's own memory watch) really sleeps, instead of spinning.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

bool inputThread() { return syscall(SYS_gettid) == getpid(); }

void pause(time_t seconds, long nanoseconds) {
  struct timespec ts = {seconds, nanoseconds};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

extern "C" unsigned int sleep(unsigned int seconds) {
  if (!inputThread()) pause(time_t(seconds), 0);
  return 0;
}

extern "C" int usleep(useconds_t us) {
  if (!inputThread()) pause(time_t(us / 1000000), long(us % 1000000) * 1000);
  return 0;
}
