// Thread base class: start, run, stop request, join once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "rovcli/src/Monitor.h"

namespace rov {

class AThread {
 public:
  AThread() = default;
  virtual ~AThread();
  AThread(const AThread&) = delete;
  AThread& operator=(const AThread&) = delete;

  virtual void start();
  virtual void run() = 0;
  // Sets the stop flag and wakes the thread's own pauses.
  virtual void stopThread();
  // Waits for the thread once; never for itself; at once when not started.
  void join();

  bool isStarted() const { return started_; }
  bool isStopRequested() const { return stop_; }
  bool isCurrentThread() const;
  // Sleeps for the time unless a stop comes first; false when stopped.
  bool pauseFor(std::chrono::milliseconds time);

 protected:
  std::atomic<bool> stop_{false};

 private:
  std::thread thread_;
  std::atomic<std::thread::id> id_{};
  std::atomic<bool> started_{false};
  std::mutex joinMutex_;
  std::mutex pauseMutex_;
  std::condition_variable pauseCond_;
};

}  // namespace rov
