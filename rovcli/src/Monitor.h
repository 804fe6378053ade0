// A recursive lock with one condition, and a scoped holder of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "rovcli/src/ATrace.h"

namespace rov {

class Monitor {
 public:
  Monitor();
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  // Waits on the condition; the caller holds the monitor (once).
  void wait();
  // As wait, at most for the given time; false when the time ran out.
  bool waitFor(std::chrono::milliseconds time);
  void signal() { cond_.notify_one(); }
  void signalAll() { cond_.notify_all(); }
  int getId() const { return id_; }

 private:
  std::recursive_mutex mutex_;
  std::condition_variable_any cond_;
  int id_;
  AComponentLog log_{"Monitor"};
};

class MonitorLock {
 public:
  explicit MonitorLock(Monitor& m) : monitor_(m) { monitor_.lock(); }
  ~MonitorLock() {
    if (!released_) monitor_.unlock();
  }
  void unlock() {
    if (!released_) {
      released_ = true;
      monitor_.unlock();
    }
  }
  MonitorLock(const MonitorLock&) = delete;
  MonitorLock& operator=(const MonitorLock&) = delete;

 private:
  Monitor& monitor_;
  bool released_ = false;
};

}  // namespace rov
