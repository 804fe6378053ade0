// A socket pair fed with a fuzz input, for the readers that take a socket.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace fuzzfeed {

// fds[0] reads the data and then the end; fds[1] stays open (closed by the
// caller), so that what the reader writes back has somewhere to go. False
// when the pair could not be made or filled.
inline bool feedSocketPair(const uint8_t* data, size_t size, int fds[2]) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  if (size && write(fds[1], data, size) != static_cast<ssize_t>(size)) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  shutdown(fds[1], SHUT_WR);
  return true;
}

}  // namespace fuzzfeed
