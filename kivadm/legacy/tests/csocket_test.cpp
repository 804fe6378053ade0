// The TCP client socket against small loopback peers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "legacy/os/csocket.h"

using namespace kivlegacy;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A listener on 127.0.0.1, port 0.
class Listener {
 public:
  explicit Listener(int rcvbuf = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (rcvbuf) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    struct sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
  }
  uint16_t port() const { return port_; }
  int accept() { return peer_ = ::accept(fd_, nullptr, nullptr); }
  void closePeer() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
  }

 private:
  int fd_ = -1, peer_ = -1;
  uint16_t port_ = 0;
};

}  // namespace

TEST(CSocket, ConnectsAndRefuses) {
  Listener l;
  CSocket s;
  EXPECT_EQ(0, s.IsConnected());
  ASSERT_EQ(0, s.Connect("127.0.0.1", l.port(), 1000));
  EXPECT_EQ(1, s.IsConnected());
  EXPECT_EQ(l.port(), s.Port());
  s.Close();
  EXPECT_EQ(0, s.IsConnected());
  uint16_t closedPort = 0;
  {
    Listener gone;
    closedPort = gone.port();
  }
  EXPECT_EQ(-1, s.Connect("127.0.0.1", closedPort, 1000));
  EXPECT_EQ(-1, s.Connect(nullptr, 1, 1000));
  EXPECT_EQ(-1, s.Connect("127.0.0.1", 70000, 1000));
}

TEST(CSocket, ReadReturnsWhatArrivedAndWaitsBounded) {
  Listener l;
  CSocket s;
  ASSERT_EQ(0, s.Connect("127.0.0.1", l.port(), 1000));
  int peer = l.accept();
  ASSERT_GE(peer, 0);
  char buf[64];
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(-2, s.Read(buf, sizeof buf, 100));
  EXPECT_GE(secondsSince(t0), 0.09);
  ASSERT_EQ(3, write(peer, "abc", 3));
  std::thread later([peer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)!write(peer, "defgh", 5);
  });
  // One read: what is there, without waiting for the rest.
  EXPECT_EQ(3, s.Read(buf, sizeof buf, 1000));
  // ReadAll collects across segments.
  EXPECT_EQ(5, s.ReadAll(buf, 5, 2000));
  EXPECT_EQ(0, std::memcmp(buf, "defgh", 5));
  later.join();
  // The peer closes: ReadAll stops at once with what came.
  ASSERT_EQ(2, write(peer, "xy", 2));
  shutdown(peer, SHUT_WR);
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(2, s.ReadAll(buf, 10, 5000));
  EXPECT_LT(secondsSince(t0), 1.0);
  // Read after the close: -2 once the wait has passed (a wait longer than
  // the pause between looks, shortened in this program).
  const int wait = CSOCKET_CLOSED_LOOK_PAUSE_MS * 6 / 5;
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(-2, s.Read(buf, sizeof buf, wait));
  EXPECT_GE(secondsSince(t0), wait / 1000.0 - 0.01);
}

TEST(CSocket, WriteToAPeerThatStopsReadingIsBounded) {
  Listener l(4096);
  CSocket s;
  ASSERT_EQ(0, s.Connect("127.0.0.1", l.port(), 1000));
  ASSERT_GE(l.accept(), 0);
  std::vector<uint8_t> big(64u << 20, 0x5a);
  // Each of the 12 attempts waits 25 ms here (1 s in the program): the
  // write ends when the waits are used up, not before.
  CSocketSetWriteRoomWait(25);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(-2, s.Write(big.data(), static_cast<uint32_t>(big.size())));
  const double took = secondsSince(t0);
  CSocketSetWriteRoomWait(0);
  EXPECT_GT(took, 0.225);
  EXPECT_LT(took, 10.0);
  EXPECT_GT(s.LastWriteSent(), 0u);
  EXPECT_LT(s.LastWriteSent(), big.size());
}

TEST(CSocket, WriteAndNotConnected) {
  Listener l;
  CSocket s;
  char b[4] = {};
  EXPECT_EQ(-1, s.Write(b, 4));
  EXPECT_EQ(-1, s.Read(b, 4, 10));
  ASSERT_EQ(0, s.Connect("127.0.0.1", l.port(), 1000));
  int peer = l.accept();
  EXPECT_EQ(4, s.Write("ping", 4));
  EXPECT_EQ(4u, s.LastWriteSent());
  char got[4];
  ASSERT_EQ(4, recv(peer, got, 4, MSG_WAITALL));
  EXPECT_EQ(0, std::memcmp(got, "ping", 4));
  // A peer that went away: an error, never SIGPIPE (on loopback the close
  // has arrived when close(2) returns; the first write may still go out,
  // the peer's reset fails the next).
  l.closePeer();
  int r = 0;
  for (int i = 0; i < 5 && r >= 0; ++i) r = s.Write("more", 4);
  EXPECT_EQ(-1, r);
}
