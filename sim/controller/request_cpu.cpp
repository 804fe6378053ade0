/*
 * Times each outermost RequestCpu with the thread's CPU clock, adds the result to one atomic
 * total, and appends that total with the process's CPU time to the report file at unload.
 */
#include "request_cpu.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kivsim {

namespace {

uint64_t cpuNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

std::atomic<uint64_t> g_requestNs{0};
// Kept per thread, as the CPU clock is, so an object must be destroyed on the thread that created
// it.
thread_local int t_depth = 0;

__attribute__((destructor)) void reportCpu() {
  const char* path = std::getenv("KIVSIM_CPU_REPORT");
  if (!path || !*path || g_requestNs.load() == 0) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "pid %ld requests_cpu_ns %llu process_cpu_ns %llu\n", long(getpid()),
                 (unsigned long long)g_requestNs.load(), (unsigned long long)cpuNs(CLOCK_PROCESS_CPUTIME_ID));
    std::fclose(f);
  }
}

}  // namespace

RequestCpu::RequestCpu() : outer_(t_depth++ == 0) {
  if (outer_) start_ = cpuNs(CLOCK_THREAD_CPUTIME_ID);
}

RequestCpu::~RequestCpu() {
  --t_depth;
  if (outer_) g_requestNs += cpuNs(CLOCK_THREAD_CPUTIME_ID) - start_;
}

}  // namespace kivsim
