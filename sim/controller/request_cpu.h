// The CPU time the simulated controller spends in its callers' processes (a
// stand-in library runs it in the caller), so that a bench can tell the
// caller's own CPU from the controller's. One RequestCpu lives as long as each
// state session; nested ones count once. With KIVSIM_CPU_REPORT naming a
// file, each stand-in library of a process that made requests through it
// appends "pid <pid> requests_cpu_ns <n> process_cpu_ns <m>" to it when it
// unloads (every stand-in holds a copy of the controller, counted apart).
#pragma once

#include <cstdint>

namespace kivsim {

class RequestCpu {
 public:
  RequestCpu();
  ~RequestCpu();
  RequestCpu(const RequestCpu&) = delete;
  RequestCpu& operator=(const RequestCpu&) = delete;

 private:
  uint64_t start_ = 0;
  bool outer_ = false;
};

}  // namespace kivsim
