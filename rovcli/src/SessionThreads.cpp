#include "rovcli/src/SessionThreads.h"

#include <sys/uio.h>

#include <cerrno>
#include <vector>

#include "rovcli/src/Console.h"
#include "rovcli/src/RovError.h"

namespace rov {

// ---- send ----

SendThread::~SendThread() {
  stopThread();
  join();
  for (TOSKPacket* p : queue_) delete p;
  queue_.clear();
}

void SendThread::send(TOSKPacket* packet) {
  if (!packet) {
    trace(1, "SendThread::send Ignoring NULL packet.\n");
    return;
  }
  bool signal;
  {
    MonitorLock lock(monitor_);
    queue_.push_back(packet);
    // A drain waits for the queue to empty: a new message never ends its wait.
    signal = takeWaiter();
  }
  // Signalled once the monitor is free, so the thread woken does not wake
  // only to wait for it.
  if (signal) monitor_.signalAll();
}

bool SendThread::takeWaiter() {
  // A drain wants everything out now, held or not.
  if (waiting_ && (holds_ == 0 || drainers_ > 0) && !queue_.empty()) {
    waiting_ = false;
    return true;
  }
  return false;
}

void SendThread::hold() {
  MonitorLock lock(monitor_);
  ++holds_;
}

void SendThread::release() {
  bool signal;
  {
    MonitorLock lock(monitor_);
    if (holds_ > 0) --holds_;
    signal = takeWaiter();
  }
  if (signal) monitor_.signalAll();
}

size_t SendThread::queued() {
  MonitorLock lock(monitor_);
  return queue_.size();
}

void SendThread::stopThread() {
  MonitorLock lock(monitor_);
  AThread::stopThread();
  monitor_.signalAll();
}

void SendThread::run() {
  keepSigpipeBlocked();
  std::deque<TOSKPacket*> taken;
  while (!stop_) {
    MonitorLock lock(monitor_);
    bool leave = false;
    while (queue_.empty()) {
      if (stop_) {
        leave = true;
        break;
      }
      waiting_ = true;
      monitor_.wait();
      waiting_ = false;
    }
    if (leave) break;
    // Every message queued so far, in order; written outside the lock.
    taken.swap(queue_);
    writing_ = true;
    lock.unlock();
    writeTaken(taken);
    MonitorLock after(monitor_);
    writing_ = false;
    if (drainers_ > 0) monitor_.signalAll();
  }
}

void SendThread::writeTaken(std::deque<TOSKPacket*>& taken) {
  // Messages kept whole leave together in one gathered write; any other is
  // written on its own in its place. Once stopped, the rest is not sent.
  std::vector<std::unique_ptr<TOSKPacket>> owned;
  for (TOSKPacket* p : taken) owned.emplace_back(p);
  taken.clear();
  std::vector<iovec> pieces;
  auto flush = [&] {
    try {
      if (!pieces.empty() && !stop_) session_.getOutputStream().writeGather(pieces.data(), int(pieces.size()));
    } catch (const RovError& e) {
      trace(0, "SendThread::run Error: %s\n", e.what());
    }
    pieces.clear();
  };
  for (const auto& packet : owned) {
    TOSKPacket::Encoded whole = packet->encoded();
    if (whole.data) {
      pieces.push_back({const_cast<uint8_t*>(whole.data), whole.size});
      continue;
    }
    flush();
    if (stop_) break;
    try {
      writePacket(session_.getOutputStream(), *packet);
    } catch (const RovError& e) {
      trace(0, "SendThread::run Error: %s\n", e.what());
    }
  }
  flush();
}

bool SendThread::drain(std::chrono::milliseconds time) {
  if (!isStarted()) return true;
  auto deadline = std::chrono::steady_clock::now() + time;
  MonitorLock lock(monitor_);
  ++drainers_;
  if (takeWaiter()) monitor_.signalAll();
  while ((!queue_.empty() || writing_) && !stop_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    monitor_.waitFor(left);
  }
  --drainers_;
  return queue_.empty() && !writing_;
}

// ---- receive ----

ReceiveThread::~ReceiveThread() {
  stopThread();
  join();
}

void ReceiveThread::run() {
  keepSigpipeBlocked();
  receiver_ = std::make_unique<PacketReceiver>();
  while (!stop_) {
    try {
      std::unique_ptr<TOSKPacket> packet = receiver_->receive(session_.getInputStream());
      if (packet) {
        // What the message's processing queues leaves together.
        struct Hold {
          SessionLink& s;
          explicit Hold(SessionLink& link) : s(link) { s.holdSending(true); }
          ~Hold() { s.holdSending(false); }
        } hold(session_);
        session_.getRequestProcessor().process(*packet);
      } else {
        // A type this client does not know: it was consumed whole; go on.
        trace(1, "ReceiveThread::run unknown packet skipped\n");
      }
    } catch (const RovError& e) {
      if (stop_) break;
      err("Error: %s\n", e.what());
      stop_ = true;
      session_.stopSession();
    } catch (...) {
      int e = errno;
      if (stop_) break;
      if (e != 0)
        err("Receive Thread Error %i\n", e);
      else
        err("Receive Thread Error\n");
      stop_ = true;
      session_.stopSession();
    }
  }
  receiver_.reset();
}

// ---- heartbeat ----

HeartBeatThread::~HeartBeatThread() {
  stopThread();
  join();
}

void HeartBeatThread::stopThread() {
  MonitorLock lock(monitor_);
  AThread::stopThread();
  monitor_.signalAll();
}

void HeartBeatThread::sleepMs(unsigned ms) {
  if (sleep_)
    sleep_(*this, ms);
  else
    pauseFor(std::chrono::milliseconds(ms));
}

void HeartBeatThread::run() {
  sleepMs(3000);
  while (!stop_) {
    for (int i = 0; i < 10; ++i) {
      sleepMs(1000);
      if (stop_) break;
    }
    session_.sendHeartbeat();
  }
}

}  // namespace rov
