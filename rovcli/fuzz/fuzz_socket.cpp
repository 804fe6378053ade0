// The TOSK receiver reading from the client socket itself: every input is
// what a peer sends on a fresh loopback connection before it closes, taken
// through the socket's reads (whole counts, numbers, the peer's end).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "common/testing/tls_peer.h"
#include "receive_all.h"
#include "rovcli/src/ASocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tlspeer::Listener& listener = tlspeer::listener();  // the peer's side, for the whole run
  if (size > 32768) return 0;                               // all of it fits the connection's buffers before any read
  // A connect the machine refuses for the moment (no free local port, a full
  // queue) is the harness's, not the receiver's: that input is tried again on
  // a new connection, and skipped when the connects keep failing.
  std::unique_ptr<rov::ASocket> socket;
  for (int attempt = 0; !socket && attempt < 3; ++attempt) {
    try {
      socket = std::make_unique<rov::ASocket>("127.0.0.1", listener.port, true);
    } catch (const rov::RovError&) {
    }
  }
  if (!socket) return 0;
  int peer = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) std::abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(peer, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  ::shutdown(peer, SHUT_WR);
  receiveAll(*socket);
  ::close(peer);
  return 0;
}
