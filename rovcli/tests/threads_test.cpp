// The session threads and the Monitor on their own, against fakes of the
// session (no network): queue order, receive loop errors, heartbeat timing on
// a shortened clock, and stops that never hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "common/byteorder.h"
#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/Monitor.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/SessionThreads.h"
#include "rovcli/tests/ScaledClock.h"

using namespace rov;
using Clock = std::chrono::steady_clock;

namespace {

class RecordingOutput : public AOutputStream {
 public:
  void write(const uint8_t* b, int n) override {
    std::unique_lock<std::mutex> g(m);
    ++entered;
    cv.notify_all();
    cv.wait(g, [this] { return !stalled; });
    writes.emplace_back(b, b + n);
  }
  // While stalled, a write blocks like a network that takes no bytes.
  void stall(bool on) {
    {
      std::lock_guard<std::mutex> g(m);
      stalled = on;
    }
    cv.notify_all();
  }
  // Waits at most 5 s until n writes have begun.
  bool waitEntered(int n) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::seconds(5), [&] { return entered >= n; });
  }
  // Each gathered write: its pieces, recorded as writes too.
  void writeGather(const iovec* pieces, int count) override {
    {
      std::lock_guard<std::mutex> g(m);
      gathers.push_back(count);
    }
    AOutputStream::writeGather(pieces, count);
  }
  std::vector<int> gatherSizes() {
    std::lock_guard<std::mutex> g(m);
    return gathers;
  }
  void writeInt(int) override {}
  void writeString(const char*) override {}
  int flush() override { return 0; }
  void close() override {}
  std::vector<std::vector<uint8_t>> snapshot() {
    std::lock_guard<std::mutex> g(m);
    return writes;
  }
  std::mutex m;
  std::condition_variable cv;
  bool stalled = false;
  int entered = 0;
  std::vector<std::vector<uint8_t>> writes;
  std::vector<int> gathers;
};

// An input stream that blocks until released, like a silent controller.
class BlockingInput : public AInputStream {
 public:
  int read(uint8_t*, int, int) override { return wait(); }
  int readInt(int32_t&) override { return wait(); }
  int readShort(int16_t&) override { return wait(); }
  int readByte(uint8_t&) override { return wait(); }
  int readFully(uint8_t*, int, int) override { return wait(); }
  void release() {
    {
      std::lock_guard<std::mutex> g(m);
      released = true;
    }
    cv.notify_all();
  }

 private:
  int wait() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [this] { return released; });
    return -1;
  }
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
};

class FakeSession : public SessionLink, public PacketProcessor {
 public:
  AOutputStream& getOutputStream() override { return out; }
  AInputStream& getInputStream() override {
    if (!in) throw RovError("TOSKSession input stream not set.");
    return *in;
  }
  PacketProcessor& getRequestProcessor() override { return *this; }
  void sendHeartbeat() override {
    std::lock_guard<std::mutex> g(m);
    heartbeats.push_back(Clock::now());
  }
  void stopSession() override { ++stops; }
  void process(TOSKPacket& p) override {
    std::lock_guard<std::mutex> g(m);
    processed.push_back(p.getType());
  }
  RecordingOutput out;
  AInputStream* in = nullptr;
  std::mutex m;
  std::vector<Clock::time_point> heartbeats;
  std::vector<int> processed;
  std::atomic<int> stops{0};
};

std::vector<uint8_t> msg(uint16_t type, std::vector<uint8_t> body) {
  wire::Builder b;
  b.bytes("TOSK", 4).be32(uint32_t(12 + body.size())).be16(type).be16(0).bytes(body.data(), body.size());
  return b.data();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Lets a started thread run for ms milliseconds, then stops and joins it:
// the seconds the stop took.
template <typename Thread>
double stopAfter(Thread& t, int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  auto t0 = Clock::now();
  t.stopThread();
  t.join();
  return seconds(Clock::now() - t0);
}

// Runs a receive thread of s over bytes until it stops the session (at most
// 5 s): what it printed to stderr.
std::string receiveAll(FakeSession& s, const std::vector<uint8_t>& bytes) {
  MemoryInputStream in(bytes.data(), bytes.size());
  s.in = &in;
  ReceiveThread t(s);
  testing::internal::CaptureStderr();
  t.start();
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (s.stops == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.join();
  s.in = nullptr;
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Monitor, NestedLocksDoNotBlockAndIdsCount) {
  Monitor a, b;
  EXPECT_EQ(b.getId(), a.getId() + 1);
  MonitorLock outer(a);
  {
    MonitorLock inner(a);
    inner.unlock();
    inner.unlock();  // a second early unlock does nothing
  }
  std::atomic<bool> got{false};
  std::thread other([&] {
    MonitorLock l(a);
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(got);  // still held once by outer
  outer.unlock();
  other.join();
  EXPECT_TRUE(got);
}

TEST(SendThread, WritesEachMessageWholeInQueueOrder) {
  FakeSession s;
  {
    SendThread t(s);
    t.send(nullptr);  // ignored
    t.start();
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 50; ++i) {
      t.send(std::make_unique<ClientStatusMessage>(i, i));
      t.send(std::make_unique<ReadResponse>(i, uint32_t(i), 1, data, 6));
    }
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (s.out.snapshot().size() < 100 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.stopThread();
    t.join();
  }
  auto w = s.out.snapshot();
  ASSERT_EQ(w.size(), 100u);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(w[2 * i].size(), 16u);
    EXPECT_EQ(w[2 * i][8], 0x04);
    EXPECT_EQ(w[2 * i][11], i);
    EXPECT_EQ(w[2 * i][15], i);
    ASSERT_EQ(w[2 * i + 1].size(), 26u);  // header and body in one piece
    EXPECT_EQ(w[2 * i + 1][8], 0x03);
  }
}

// What one received message's processing queues leaves together once the
// hold ends: the read responses in one gathered write, then the status, in
// queue order. A drain does not wait for the hold (a stop from inside the
// processing drains what it queued).
TEST(SendThread, HeldMessagesLeaveTogetherAtTheReleaseOrAtADrain) {
  for (bool byDrain : {false, true}) {
    FakeSession s;
    SendThread t(s);
    t.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread waits
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    t.hold();
    for (int i = 0; i < 4; ++i) t.send(std::make_unique<ReadResponse>(7, uint32_t(i), 1, data, 6));
    t.send(std::make_unique<ClientStatusMessage>(7, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(s.out.snapshot().empty()) << "written while held";
    EXPECT_EQ(t.queued(), 5u);
    auto t0 = Clock::now();
    if (byDrain) {
      EXPECT_TRUE(t.drain(std::chrono::milliseconds(5000)));
      EXPECT_LT(seconds(Clock::now() - t0), 2.0);
      t.release();
    } else {
      t.release();  // wakes the thread by itself
      while (s.out.snapshot().size() < 5 && Clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    t.stopThread();
    t.join();
    auto w = s.out.snapshot();
    ASSERT_EQ(w.size(), 5u) << byDrain;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(w[size_t(i)][8], 0x03) << i;
      EXPECT_EQ(w[size_t(i)][15], i) << i;  // first block, in queue order
    }
    EXPECT_EQ(w[4][8], 0x04);
    EXPECT_EQ(s.out.gatherSizes(), std::vector<int>{4}) << byDrain;
  }
}

// The queue's monitor is not held while the thread writes: messages queued
// while a write is blocked are taken at once, then written after it, in order.
TEST(SendThread, QueueingNeverWaitsForAWriteInProgress) {
  FakeSession s;
  s.out.stall(true);
  SendThread t(s);
  t.start();
  t.send(new Heartbeat);
  ASSERT_TRUE(s.out.waitEntered(1));  // the thread is inside the write
  auto sender = std::async(std::launch::async, [&] {
    for (int i = 0; i < 100; ++i) t.send(std::make_unique<ClientStatusMessage>(i, i));
    return t.queued();
  });
  bool queued = sender.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(queued) << "send waited for the write";
  s.out.stall(false);
  EXPECT_EQ(sender.get(), 100u);
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (s.out.snapshot().size() < 101 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.stopThread();
  t.join();
  auto w = s.out.snapshot();
  ASSERT_EQ(w.size(), 101u);
  EXPECT_EQ(w[0][8], 0x04);  // the heartbeat first
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(w[size_t(i) + 1][9], 0x10) << i;
    EXPECT_EQ(w[size_t(i) + 1][15], i) << i;
  }
}

TEST(SendThread, StopWakesAnIdleThreadAndQueuedMessagesAreFreed) {
  FakeSession s;
  SendThread t(s);
  t.start();
  EXPECT_LT(stopAfter(t, 50), 1.0);
  t.send(new Heartbeat);  // after the stop: stays queued, freed with the thread
  EXPECT_EQ(t.queued(), 1u);
  t.join();  // a second join returns at once
}

TEST(ReceiveThread, ProcessesSkipsUnknownAndStopsOnceAtEnd) {
  std::vector<uint8_t> stream;
  for (auto& m : {msg(0x8100, {0, 0}), msg(0x1234, {9, 9, 9}), msg(0x8410, {0, 0, 0, 4}), msg(0x8240, {})})
    stream.insert(stream.end(), m.begin(), m.end());
  FakeSession s;
  EXPECT_EQ(receiveAll(s, stream), "Error: Socket Closed by peer.\n");
  EXPECT_EQ(s.processed, (std::vector<int>{0x8100, 0x8410, 0x8240}));
  EXPECT_EQ(s.stops, 1);
}

TEST(ReceiveThread, ErrorTable) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* printed;
  };
  std::vector<uint8_t> badMagic = msg(0x8100, {0, 0});
  badMagic[1] = 'X';
  std::vector<uint8_t> tooBig = msg(0x8300, {});
  tooBig[4] = 0;
  tooBig[5] = 0;
  tooBig[6] = 0x80;
  tooBig[7] = 0x0C;  // total 32780
  const Case cases[] = {
      {badMagic, "Error: Bad magic string while reading TOSK packet.\n"},
      {tooBig, "Receive Thread Error"},
      {msg(0x8300, {0, 0, 0, 1}), "Error: Malformed TOSK packet"},
  };
  for (const Case& c : cases) {
    FakeSession s;
    std::string e = receiveAll(s, c.bytes);
    EXPECT_EQ(e.rfind(c.printed, 0), 0u) << e;
    EXPECT_EQ(s.stops, 1);
  }
}

TEST(ReceiveThread, NoStreamStopsTheSession) {
  FakeSession s;
  ReceiveThread t(s);
  testing::internal::CaptureStderr();
  t.start();
  t.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: TOSKSession input stream not set.\n");
  EXPECT_EQ(s.stops, 1);
}

TEST(ReceiveThread, StopThenReleaseEndsQuietly) {
  BlockingInput in;
  FakeSession s;
  s.in = &in;
  ReceiveThread t(s);
  testing::internal::CaptureStderr();
  t.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.stopThread();
  in.release();  // what the stopping thread's shutdown does to a blocked read
  t.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s.stops, 0);
}

TEST(HeartBeatThread, TimingOnShortenedClock) {
  FakeSession s;
  HeartBeatThread t(s);
  t.setSleep(rovtest::scaledClock(40));
  auto t0 = Clock::now();
  t.start();
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> g(s.m);
      if (s.heartbeats.size() >= 3) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  t.stopThread();
  t.join();
  ASSERT_GE(s.heartbeats.size(), 3u);
  // 13 s, 23 s, 33 s divided by 40.
  EXPECT_NEAR(seconds(s.heartbeats[0] - t0), 0.325, 0.1);
  EXPECT_NEAR(seconds(s.heartbeats[1] - t0), 0.575, 0.125);
  EXPECT_NEAR(seconds(s.heartbeats[2] - t0), 0.825, 0.15);
}

TEST(HeartBeatThread, StopDuringWaitQueuesOneLastHeartbeat) {
  FakeSession s;
  HeartBeatThread t(s);
  t.setSleep([](HeartBeatThread& self, unsigned ms) { self.pauseFor(std::chrono::milliseconds(ms / 20)); });
  t.start();
  // 5 s into the first 10-second wait: 3 s + 5 s, divided by 20.
  EXPECT_LT(stopAfter(t, 400), 0.2);
  EXPECT_EQ(s.heartbeats.size(), 1u);
}

TEST(HeartBeatThread, BuiltClockStopsAtOnce) {
  FakeSession s;
  HeartBeatThread t(s);
  t.start();
  EXPECT_LT(stopAfter(t, 100), 0.5);
  EXPECT_EQ(s.heartbeats.size(), 0u);  // stopped in the first three seconds
}

TEST(AThread, JoinsOnceAndNeverItself) {
  struct SelfJoin : AThread {
    void run() override {
      join();
      done = true;
    }
    std::atomic<bool> done{false};
  } t;
  t.join();  // not started: returns at once
  t.start();
  t.join();
  EXPECT_TRUE(t.done);
  t.join();
}
