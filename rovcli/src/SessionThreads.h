// The three threads of a virtual-media session: the send thread (the only
// writer of the stream, draining a queue), the receive thread (reads one
// message after the other and hands each to the request processor) and the
// heartbeat thread (a Heartbeat about 13 s after the start, then every 10 s).
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "rovcli/src/AThread.h"
#include "rovcli/src/TOSKPacket.h"

namespace rov {

// What the session does with each received message.
class PacketProcessor {
 public:
  virtual ~PacketProcessor() = default;
  virtual void process(TOSKPacket& packet) = 0;
};

// What the threads need of their session.
class SessionLink {
 public:
  virtual ~SessionLink() = default;
  virtual AOutputStream& getOutputStream() = 0;
  // Throws "TOSKSession input stream not set." without a stream.
  virtual AInputStream& getInputStream() = 0;
  virtual PacketProcessor& getRequestProcessor() = 0;
  virtual void sendHeartbeat() = 0;
  virtual void stopSession() = 0;
  // Around the processing of one received message: what it queues goes out
  // together, the send thread woken once at the end (none by default).
  virtual void holdSending(bool /*on*/) {}
};

class SendThread : public AThread {
 public:
  explicit SendThread(SessionLink& session) : session_(session) {}
  ~SendThread() override;
  // Queues a message; the queue owns it from now on. Null is ignored.
  void send(TOSKPacket* packet);
  void send(std::unique_ptr<TOSKPacket> packet) { send(packet.release()); }
  void run() override;
  void stopThread() override;
  size_t queued();
  // Waits, at most for the time, until everything queued has been written.
  bool drain(std::chrono::milliseconds time);
  // While held, a queued message does not wake the thread (a drain still
  // does); the release wakes it when messages wait. Holds nest.
  void hold();
  void release();

 private:
  // Under the monitor: true when the waiting thread is to be signalled (a
  // message may go); it then counts as woken.
  bool takeWaiter();
  // Outside the monitor: writes and deletes the messages taken, in order.
  void writeTaken(std::deque<TOSKPacket*>& taken);

  std::deque<TOSKPacket*> queue_;
  Monitor monitor_;
  SessionLink& session_;
  // Under the monitor: messages taken are being written; the thread waits
  // for a message; how many drain calls wait; how many holds are on. A queued
  // message wakes the thread only when it waits and nothing holds it, and
  // then once (waiting_ goes false with the signal); a written batch wakes
  // only a drain that waits.
  bool writing_ = false;
  bool waiting_ = false;
  int drainers_ = 0;
  int holds_ = 0;
};

class ReceiveThread : public AThread {
 public:
  explicit ReceiveThread(SessionLink& session) : session_(session) {}
  ~ReceiveThread() override;
  void run() override;

 private:
  SessionLink& session_;
  std::unique_ptr<PacketReceiver> receiver_;
};

class HeartBeatThread : public AThread {
 public:
  // Sleeps `ms` on the thread's behalf; the built one pauses for real.
  using SleepFn = std::function<void(HeartBeatThread& self, unsigned ms)>;
  explicit HeartBeatThread(SessionLink& session) : session_(session) {}
  ~HeartBeatThread() override;
  void run() override;
  void stopThread() override;
  void setSleep(SleepFn sleep) { sleep_ = std::move(sleep); }

 private:
  void sleepMs(unsigned ms);

  std::deque<TOSKPacket*> queue_;  // kept like the send thread's; not used
  Monitor monitor_;
  SessionLink& session_;
  SleepFn sleep_;
};

}  // namespace rov
