// A one-connection TCP server on 127.0.0.1 for socket tests: the handler gets
// the accepted descriptor on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rovtest {

// Accepts one TCP connection on a loopback port that the kernel picks and hands its descriptor to
// a callback on a background thread. The constructor binds, listens and reads the port back before
// it starts that thread, so a client may connect as soon as the object exists. The destructor
// shuts the listening socket down to wake a pending accept, then joins, so it waits until the
// callback returns.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int fd)> handler) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
      throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, handler] {
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      handler(fd);
      ::close(fd);
    });
  }
  ~LoopbackServer() {
    ::shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  int port() const { return port_; }

  // Loops because recv may deliver a part. A close or an error ends the loop early, and the result
  // is then shorter than n.
  static std::vector<uint8_t> readN(int fd, size_t n) {
    std::vector<uint8_t> v(n);
    size_t got = 0;
    while (got < n) {
      ssize_t r = ::recv(fd, v.data() + got, n - got, 0);
      if (r <= 0) break;
      got += size_t(r);
    }
    v.resize(got);
    return v;
  }
  static void sendAll(int fd, const std::vector<uint8_t>& v) {
    size_t done = 0;
    while (done < v.size()) {
      // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that would end
      // the test process.
      ssize_t r = ::send(fd, v.data() + done, v.size() - done, MSG_NOSIGNAL);
      if (r <= 0) return;
      done += size_t(r);
    }
  }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on (bound, then closed).
inline int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace rovtest
