// Common OS services: the trace logger, tick count and sleep, and the local
// service client against a scripted service on a Unix socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/byteorder.h"
#include "common/testing/test_double.h"
#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::TempFolder;

// With the linker's wrap option this name reaches the C library's own nanosleep, which the double
// needs when it is not recording.
extern "C" int __real_nanosleep(const struct timespec* req, struct timespec* rem);
int nanosleepDouble(const struct timespec* req, struct timespec* rem) KIV_DOUBLE("nanosleep");

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A one-connection service: reads the client's first message whole, sends
// `answer` and ends its side, then waits for the client to go.
class ScriptedService {
 public:
  // Without a delay the socket is listening before the constructor returns, so a client may
  // connect at once. With a delay the thread binds later, and ok() then says only that the service
  // was set up, not that binding worked.
  ScriptedService(const std::string& path, std::vector<uint8_t> answer, int delayMs = 0) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un a;
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    // A socket file left by an earlier service on the same path would make bind fail, and the read
    // table starts one service after another there.
    unlink(path.c_str());
    // The address is captured by value because the thread may call this after the constructor has
    // returned.
    auto bindIt = [this, a]() {
      return bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0;
    };
    if (delayMs == 0) ok_ = bindIt();
    thread_ = std::thread([this, answer, delayMs, bindIt] {
      if (delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (!bindIt()) return;
      }
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      uint8_t h[12];
      // Waits for the full 12-byte header; the body length stands at offset 8, in little-endian
      // order.
      if (recv(c, h, 12, MSG_WAITALL) == 12) {
        uint32_t len = wire::getLe32(h + 8);
        received_.resize(len);
        if (len) recv(c, received_.data(), len, MSG_WAITALL);
        if (!answer.empty()) send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        shutdown(c, SHUT_WR);  // nothing more comes after the answer
        char rest[64];
        while (recv(c, rest, sizeof rest, 0) > 0) {
        }
      }
      close(c);
    });
    if (delayMs > 0) ok_ = true;
  }
  // The shutdown wakes a thread still waiting in accept, so the join cannot hang when no client
  // came. The descriptor is closed only after the join, while nothing uses it any more.
  ~ScriptedService() {
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  bool ok() const { return ok_; }
  const std::vector<uint8_t>& received() const { return received_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
  std::vector<uint8_t> received_;
};

// Builds the 12-byte message header: signature, type and body length, each a little-endian word.
// The length is free to disagree with the body that follows, which the cut-data case uses.
std::vector<uint8_t> header(uint32_t sig, uint32_t type, uint32_t length) {
  std::vector<uint8_t> v(12);
  wire::putLe32(v.data(), sig);
  wire::putLe32(v.data() + 4, type);
  wire::putLe32(v.data() + 8, length);
  return v;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The layer's sleeps go through here (the link wraps nanosleep): to the C
// library, or, while a RecordedSleeps lives, kept and answered at once.
struct SleepRecord {
  bool on = false;
  // One pair of seconds and nanoseconds for each request, in the order they were made.
  std::vector<std::pair<long, long>> asked;
  bool interrupt = false;
  struct timespec left = {0, 0};
} g_sleeps;

class RecordedSleeps {
 public:
  // Starts from an empty record. The record is global, so only one of these objects may be alive
  // at a time.
  RecordedSleeps() { g_sleeps = SleepRecord{true, {}, false, {0, 0}}; }
  ~RecordedSleeps() { g_sleeps.on = false; }
  // The next sleep ends early (EINTR) with `left` still to sleep.
  void interruptNext(struct timespec left) {
    g_sleeps.interrupt = true;
    g_sleeps.left = left;
  }
  std::vector<std::pair<long, long>> asked() const { return g_sleeps.asked; }
};

// Gives each test a socket folder of its own, so no real service is reached and no socket is left
// over from another test.
class Service : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    OSCommonPipeSetSocketFolder(folder_.path().c_str());
  }
  void TearDown() override { OSCommonPipeSetSocketFolder(nullptr); }
  TempFolder folder_;
};

}  // namespace

// The request is noted before the interruption is looked at, so a sleep that is cut short appears
// in the list as well as the one that resumes it.
int nanosleepDouble(const struct timespec* req, struct timespec* rem) {
  if (!g_sleeps.on) return __real_nanosleep(req, rem);
  g_sleeps.asked.emplace_back(req->tv_sec, req->tv_nsec);
  if (!g_sleeps.interrupt) return 0;
  // The interruption works once. If it stayed set, the caller would resume, be interrupted again
  // with the same time left, and never finish.
  g_sleeps.interrupt = false;
  if (rem) *rem = g_sleeps.left;
  errno = EINTR;
  return -1;
}

// ---------------------------------------------------------------- trace

TEST(Trace, SilentUntilEnabledAndComponentZeroNever) {
  // A newly made logger prints nothing, not even errors, until it is enabled.
  OSCommonTrace t;
  testing::internal::CaptureStdout();
  t.LogMessage(TRACE_COMP_LIBKIV, TRACE_LEVEL_ERROR, "hidden %d\n", 1);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  libkivEnableTracelogDebugMessages(1);
  testing::internal::CaptureStdout();
  LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "shown %d\n", 2);
  LIBKIV_TRACE_WARN(TRACE_COMP_XMLTCP, "warned\n");
  LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "never printed\n");
  std::string out = testing::internal::GetCapturedStdout();
  // Tracing is switched off before the checks, so the global logger is quiet again whatever they
  // find.
  libkivEnableTracelogDebugMessages(0);
  EXPECT_NE(std::string::npos, out.find(" ERROR: [         Libkiv] File: oscommon_test.cpp, Line ")) << out;
  EXPECT_NE(std::string::npos, out.find(" - shown 2\n")) << out;
  EXPECT_NE(std::string::npos, out.find(" WARN:  [LibkivXmlTcpXpo] warned\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("never printed")) << out;
  // Lines begin with the tick count, at least eight digits.
  size_t digits = out.find_first_not_of("-0123456789");
  // The span counts a minus sign too, since a tick count printed as signed may be negative.
  EXPECT_GE(digits, 8u);
  EXPECT_EQ(' ', out[digits]);
}

TEST(Trace, LongLinesAreCut) {
  libkivEnableTracelogDebugMessages(1);
  std::string big(3000, 'x');
  testing::internal::CaptureStdout();
  tracelog.LogMessage(TRACE_COMP_LIBKIV, TRACE_LEVEL_DEBUG, "%s", big.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  libkivEnableTracelogDebugMessages(0);
  // The limit holds for the whole line including its prefix, so fewer than 1023 of the 3000
  // letters are printed.
  EXPECT_EQ(1023u, out.size());
}

// ---------------------------------------------------------------- time

TEST(Time, TickCountCountsFromDecember2002) {
  // 1040688000 is midnight UTC on 24 December 2002 in Unix seconds; the count runs in milliseconds
  // from there.
  uint64_t want = (static_cast<uint64_t>(std::time(nullptr)) - 1040688000ull) * 1000ull;
  uint32_t tick = OSCommonGetTickCount();
  uint32_t diff = tick - static_cast<uint32_t>(want);  // modulo 2^32
  // time() drops the fraction of a second, which alone can make up 999 ms, and the clock may move
  // on between the two calls. A tick count that lags behind would wrap to a huge difference and
  // fail.
  EXPECT_LT(diff, 2000u);
}

TEST(Time, SleepSplitsSecondsAndMilliseconds) {
  std::vector<std::pair<long, long>> asked;
  {
    // The inner block ends the recording, so that the timed sleep further down is a real one.
    RecordedSleeps recorded;
    // Whole seconds and the milliseconds left, in one request.
    OSCommonSleep(2500);
    // Woken early by a signal: sleeps on for what was left.
    recorded.interruptNext({0, 300000000});
    // Asks for 1 s and 40000000 ns, is interrupted with 300000000 ns left, and asks again for just
    // that: the second and third entries expected below.
    OSCommonSleep(1040);
    // Zero and negative times make no request at all, which is why the list ends after three
    // entries.
    OSCommonSleep(0);
    OSCommonSleep(-5);
    asked = recorded.asked();
  }
  const std::vector<std::pair<long, long>> want = {{2, 500000000}, {1, 40000000}, {0, 300000000}};
  EXPECT_EQ(want, asked);
  // Unrecorded, the sleep takes its time.
  auto t0 = std::chrono::steady_clock::now();
  OSCommonSleep(30);
  EXPECT_GE(secondsSince(t0), 0.029);
}

// ---------------------------------------------------------------- service client

TEST_F(Service, WriteSendsOneDataMessage) {
  ScriptedService svc(folder_.socketPath(), {});
  ASSERT_TRUE(svc.ok());
  KivClientConnection c;
  ASSERT_EQ(0, c.Connect(0));
  EXPECT_EQ(5, c.Write("hello", 5));
  // The 12-byte header plus 5 bytes of data went out, while Write itself reports only the data.
  EXPECT_EQ(17u, c.LastWriteSent());
  EXPECT_EQ(0, c.Write("x", 0));
  EXPECT_EQ(0, c.Close());
  // The connection is already closed, and a second Close says so with -1.
  EXPECT_EQ(-1, c.Close());
}

// Runs Read against one scripted answer per case. Type 2 carries data, type 1 a four-byte status,
// and broken or oversized answers give 0.
TEST_F(Service, ReadTable) {
  const uint32_t S = KIV_SERVICE_SIGNATURE;
  std::vector<uint8_t> five = {'a', 'b', 'c', 'd', 'e'};
  std::vector<uint8_t> minus10(4);
  wire::putLe32(minus10.data(), static_cast<uint32_t>(-10));
  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
    uint32_t size;
    // What Read must return: the data length, the status value itself, 0 for an answer it cannot
    // use, or 12, the header's size, for a message of another type.
    int want;
  } cases[] = {
      {"data", cat(header(S, 2, 5), five), 16, 5},
      {"data exactly the size", cat(header(S, 2, 5), five), 5, 5},
      {"data above the size", cat(header(S, 2, 5), five), 4, 0},
      {"status -10", cat(header(S, 1, 0), minus10), 16, -10},
      {"short status", cat(header(S, 1, 0), {1, 2}), 16, 0},
      {"close message", header(S, 0, 0), 16, 12},
      {"other type", header(S, 9, 0), 16, 12},
      {"wrong signature", cat(header(0x12345678, 2, 5), five), 16, 0},
      {"short header", {0xA6, 0x15, 0x08}, 16, 0},
      {"cut data", cat(header(S, 2, 10), five), 16, 0},
      {"nothing", {}, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedService svc(folder_.socketPath(), c.answer);
    ASSERT_TRUE(svc.ok());
    KivClientConnection conn;
    ASSERT_EQ(0, conn.Connect(0));
    // The service answers only after a whole message has arrived, so every case has to write
    // before it reads.
    ASSERT_EQ(1, conn.Write("q", 1));
    std::vector<uint8_t> buf(c.size + 1, 0);
    EXPECT_EQ(c.want, conn.Read(buf.data(), c.size, 3000));
    if (c.want == 5) {
      EXPECT_EQ(0, std::memcmp(buf.data(), "abcde", 5));
    }
    // The service's thread waits until the client has gone, and its destructor joins that thread,
    // so the connection is closed first.
    conn.Close();
  }
}

TEST_F(Service, ConnectWaits) {
  KivClientConnection c;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, c.Connect(0));  // one try, the status of that try
  EXPECT_LT(secondsSince(t0), 0.5);
  // Two tries, the pause between tries apart (a second in the delivered
  // layer, shortened in this program).
  const int pause = KIV_CONNECT_RETRY_PAUSE_MS;
  t0 = std::chrono::steady_clock::now();
  // -2 means that the waiting time ran out over several tries, unlike the -1 of a single failed
  // try.
  EXPECT_EQ(-2, c.Connect(pause));
  // The 10 ms allow for timer rounding; the upper bound below catches a further pause or a hang.
  EXPECT_GE(secondsSince(t0), pause / 1000.0 - 0.01);
  EXPECT_LT(secondsSince(t0), pause / 1000.0 + 0.5);
  // A negative wait keeps trying (bounded) until the service is there.
  ScriptedService late(folder_.socketPath(), {}, pause * 3 / 2);
  ASSERT_TRUE(late.ok());
  // The service appears after one and a half pauses, so the first tries find nothing and a later
  // one has to succeed.
  EXPECT_EQ(0, c.Connect(-1));
  EXPECT_TRUE(c.IsConnected());
  c.Close();
}

// A name of 64 characters gets the same -3 as a null one, while a path too long for the socket
// address gives -1.
TEST_F(Service, LongNamesAndPathsAreRefused) {
  OSCommonPipe p;
  std::string name64(64, 'n');
  EXPECT_EQ(-3, p.Create(name64.c_str()));
  EXPECT_EQ(-3, p.Create(nullptr));
  // With "/tmp/" in front the folder alone has 125 characters, more than the 108 bytes that a Unix
  // socket address holds on Linux.
  std::string folder(120, 'f');
  OSCommonPipeSetSocketFolder(("/tmp/" + folder).c_str());
  EXPECT_EQ(-1, p.Create(KIV_SERVICE_NAME));
  char b[4];
  // No Create succeeded on this pipe, so reading and writing are refused with -3 instead of
  // touching a descriptor.
  EXPECT_EQ(-3, p.Read(b, 4, 10));
  EXPECT_EQ(-3, p.Write(b, 4));
  OSCommonPipeSetSocketFolder(nullptr);
  // A null folder brings back the built-in default, which the other tests rely on when they clean
  // up.
  EXPECT_STREQ("/var/run/kivsvc", OSCommonPipeSocketFolder());
}
