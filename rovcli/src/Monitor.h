// A recursive lock with one condition, and a scoped holder of it.
#pragma once

#include <pthread.h>

#include <chrono>

#include "rovcli/src/ATrace.h"

namespace rov {

class Monitor {
 public:
  Monitor();
  ~Monitor();
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }
  // Waits on the condition; the caller holds the monitor (once).
  void wait();
  // As wait, at most for the given time; false when the time ran out.
  bool waitFor(std::chrono::milliseconds time);
  void signal() { pthread_cond_signal(&cond_); }
  void signalAll() { pthread_cond_broadcast(&cond_); }
  int getId() const { return id_; }

 private:
  // The system's own recursive mutex and condition: a wait releases the
  // mutex and sleeps in one step, with no second lock of its own to contend
  // for on waking. Timed waits run on the monotonic clock.
  pthread_mutex_t mutex_;
  pthread_cond_t cond_;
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
