// The plain socket helpers of the fuzz targets' simulated peers: a loopback
// listener, whole sends and reads, and the end of a connection that lets the
// client read everything first.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace loopback {

// A listening socket on host:port (port 0: one the system picks, *bound
// tells which), or -1.
inline int listenTcp(const char* host, uint16_t port, uint16_t* bound = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  socklen_t len = sizeof a;
  if (inet_pton(AF_INET, host, &a.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(fd, 64) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  if (bound) *bound = ntohs(a.sin_port);
  return fd;
}

// False when the peer went away before all was sent.
inline bool sendAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t at = 0; at < size;) {
    ssize_t n = send(fd, p + at, size - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

inline bool sendAll(int fd, const std::string& bytes) { return sendAll(fd, bytes.data(), bytes.size()); }

// Exactly count bytes from fd: false at its end or on an error.
inline bool readExactly(int fd, uint8_t* to, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t n = recv(fd, to + done, count - done, 0);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads and drops what the client sends until it closes (or waitMs passes with
// nothing; -1: no limit), so that closing fd afterwards never resets the
// connection before the client has read what was sent to it.
inline void drainUntilClosed(int fd, int waitMs) {
  char sink[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0 && recv(fd, sink, sizeof sink, 0) > 0) {
  }
}

// Sends the bytes, ends this side, reads until the client closes, closes.
inline void answerAndDrain(int fd, const std::string& bytes) {
  sendAll(fd, bytes);
  shutdown(fd, SHUT_WR);
  drainUntilClosed(fd, -1);
  close(fd);
}

}  // namespace loopback
