/*
 * Opens TCP connections over IPv4 and moves bytes through them, polling the descriptor only up to
 * a limit. Connect must succeed first: until it has stored the descriptor in fd_, reads and writes
 * return -1. Read and ReadAll turn their wait into one absolute monotonic deadline and share
 * ReadSome, while Write counts its progress in lastSent_, which stays readable after a failure.
 * Close may be repeated and leaves the object ready for another Connect.
 */
#include "legacy/os/csocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "legacy/os/oscommon.h"

namespace kivlegacy {

namespace {
constexpr int kWriteCalls = 12;
constexpr int kWriteRoomWaitMs = 1000;
int g_writeRoomWaitMs = kWriteRoomWaitMs;

}  // namespace

void CSocketSetWriteRoomWait(int ms) { g_writeRoomWaitMs = ms > 0 ? ms : kWriteRoomWaitMs; }

// Drops the part of a second above 1000 ms: 2999 becomes 2000, 1500 becomes 1000, and 800 stays
// 800. Zero or less gives 0, so Connect then looks at the socket only once.
int CSocketConnectWaitMs(int waitMs) {
  if (waitMs <= 0) return 0;
  if (waitMs > 1000) return (waitMs / 1000) * 1000;
  return waitMs;
}

CSocket::~CSocket() { Close(); }

int CSocket::Connect(const char* host, uint32_t port, int waitMs) {
  if (!host || port > 65535) return -1;
  Close();
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return -1;
  struct sockaddr_in addr;
  std::memcpy(&addr, res->ai_addr, sizeof addr);
  freeaddrinfo(res);
  addr.sin_port = htons(static_cast<uint16_t>(port));

  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  port_ = port;
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr);
  // On a non-blocking socket EINPROGRESS only means that the handshake is still running; other
  // errors are final.
  if (r != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  if (r != 0) {
    const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(CSocketConnectWaitMs(waitMs));
    int w = OSCommonWaitFd(fd, POLLOUT, deadline);
    int err = 0;
    socklen_t len = sizeof err;
    // poll also reports a refused connection as ready, so SO_ERROR decides whether the connect
    // worked.
    if (w <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      close(fd);
      return -1;
    }
  }
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // fd_ is set only now, so a failed Connect leaves the object unconnected.
  fd_ = fd;
  return 0;
}

int CSocket::ReadSome(void* buffer, uint32_t length, uint64_t deadline) {
  if (fd_ < 0 || !buffer) return -1;
  if (length == 0) return 0;
  for (;;) {
    int w = OSCommonWaitFd(fd_, POLLIN, deadline);
    if (w < 0) return -1;
    if (w == 0) return -2;
    // MSG_DONTWAIT keeps a false readiness report from blocking past the deadline; the loop waits
    // again instead.
    ssize_t r = recv(fd_, buffer, length, MSG_DONTWAIT);
    if (r >= 0) return static_cast<int>(r);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

int CSocket::Read(void* buffer, uint32_t length, int waitMs) {
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(waitMs < 0 ? 0 : waitMs);
  for (;;) {
    int r = ReadSome(buffer, length, deadline);
    if (r > 0 || r == -1 || r == -2) return r;
    // The peer closed: look again after a pause until the wait has passed.
    uint64_t now = OSCommonMonotonicMs();
    if (now >= deadline) return -2;
    const uint64_t pause = CSOCKET_CLOSED_LOOK_PAUSE_MS;
    OSCommonSleep(static_cast<int>(deadline - now < pause ? deadline - now : pause));
  }
}

int CSocket::ReadAll(void* buffer, uint32_t length, int waitMs) {
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(waitMs < 0 ? 0 : waitMs);
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t got = 0;
  while (got < length) {
    int r = ReadSome(p + got, length - got, deadline);
    // An error after some bytes shows only as a short count: with 4 of 10 bytes received the
    // result is 4. A time-out before any byte gives 0.
    if (r == -1 && got == 0) return -1;
    if (r <= 0) break;
    got += static_cast<uint32_t>(r);
  }
  return static_cast<int>(got);
}

int CSocket::Write(const void* buffer, uint32_t length) {
  lastSent_ = 0;
  if (fd_ < 0 || !buffer) return -1;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int call = 0; call < kWriteCalls && lastSent_ < length; ++call) {
    // Never block on a peer that stops reading: wait a bounded time for room.
    int w = OSCommonWaitFd(fd_, POLLOUT, OSCommonMonotonicMs() + g_writeRoomWaitMs);
    if (w < 0) return -1;
    // A wait that finds no room uses up one of the calls, so a stalled peer cannot hold the loop
    // forever.
    if (w == 0) continue;
    ssize_t r = send(fd_, p + lastSent_, length - lastSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return -1;
    }
    lastSent_ += static_cast<uint32_t>(r);
  }
  return lastSent_ == length ? static_cast<int>(length) : -2;
}

int CSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return 0;
}

}  // namespace kivlegacy
