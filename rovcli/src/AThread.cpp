/*
 * Runs a subclass's run() on one std::thread, with start(), join() and the destructor sharing a
 * lock over the thread handle. stopThread() raises a flag and wakes pauseFor(), so run() must
 * notice either one before join() can return.
 */
#include "rovcli/src/AThread.h"

namespace rov {

AThread::~AThread() {
  bool self = id_.load() == std::this_thread::get_id();
  std::lock_guard<std::mutex> g(joinMutex_);
  if (thread_.joinable()) {
    // Destroying a joinable std::thread ends the program, and a thread cannot join itself.
    if (self)
      thread_.detach();
    else
      thread_.join();
  }
}

void AThread::start() {
  std::lock_guard<std::mutex> g(joinMutex_);
  if (started_) return;
  try {
    thread_ = std::thread([this] { run(); });
    id_ = thread_.get_id();
    started_ = true;
  } catch (const std::system_error&) {
    // A thread that could not be created stays "not started".
  }
}

void AThread::stopThread() {
  {
    // Held so that the wake-up cannot fall between a waiter's flag test and its sleep.
    std::lock_guard<std::mutex> g(pauseMutex_);
    stop_ = true;
  }
  pauseCond_.notify_all();
}

bool AThread::isCurrentThread() const { return started_ && id_.load() == std::this_thread::get_id(); }

void AThread::join() {
  if (!started_) return;
  if (isCurrentThread()) return;  // before the lock: the stopping thread may hold it
  std::lock_guard<std::mutex> g(joinMutex_);
  if (thread_.joinable()) thread_.join();
}

bool AThread::pauseFor(std::chrono::milliseconds time) {
  std::unique_lock<std::mutex> l(pauseMutex_);
  return !pauseCond_.wait_for(l, time, [this] { return stop_.load(); });
}

}  // namespace rov
