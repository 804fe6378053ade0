// The pieces of the legacy targets' simulated peers: a loopback listener,
// a whole send, and one answer of a connection (the bytes, the end of the
// peer's side, then what the client still sends, to its end).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzpeer {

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

// Sends the bytes, ends this side, reads until the client closes, closes.
inline void answerAndDrain(int fd, const std::string& bytes) {
  sendAll(fd, bytes);
  shutdown(fd, SHUT_WR);
  char sink[4096];
  while (read(fd, sink, sizeof sink) > 0) {
  }
  close(fd);
}

}  // namespace fuzzpeer
