#include "rovcli/src/Monitor.h"

namespace rov {

namespace {
std::atomic<int> g_monitorCount{0};
}

Monitor::Monitor() : id_(++g_monitorCount) {}

void Monitor::wait() { cond_.wait(mutex_); }

bool Monitor::waitFor(std::chrono::milliseconds time) {
  return cond_.wait_for(mutex_, time) == std::cv_status::no_timeout;
}

}  // namespace rov
