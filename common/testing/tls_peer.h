// The controller's end of a TLS connection for the fuzz targets of the TLS
// roads: a P-256 key and a self-signed certificate for 127.0.0.1 made in
// memory once per process, a server context holding them, a listener on the
// loopback, and the server side of one connection (the handshake, the bytes
// an input says the peer sends, the close notification). The peer runs on a
// thread of the target while the client code under test runs on its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "common/byteorder.h"
#include "common/testing/loopback.h"

namespace tlspeer {

// The key, its certificate (also as PEM text, to trust it) and the server
// context; made on first use, kept for the life of the process.
struct Identity {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  std::string certificatePem;
  SSL_CTX* context = nullptr;
};

namespace detail {

inline void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!e || X509_add_ext(certificate, e, -1) != 1) std::abort();
  X509_EXTENSION_free(e);
}

}  // namespace detail

inline const Identity& identity() {
  static const Identity made = [] {
    // A peer gone before its write is read must not end the fuzzer.
    std::signal(SIGPIPE, SIG_IGN);
    Identity id;
    id.key = EVP_EC_gen("P-256");
    id.certificate = X509_new();
    if (!id.key || !id.certificate) std::abort();
    X509_set_version(id.certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(id.certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(id.certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(id.certificate), 86400L * 365);
    X509_set_pubkey(id.certificate, id.key);
    X509_NAME* name = X509_get_subject_name(id.certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(id.certificate, name);
    detail::addExtension(id.certificate, NID_basic_constraints, "critical,CA:TRUE");
    detail::addExtension(id.certificate, NID_subject_alt_name, "IP:127.0.0.1");
    if (X509_sign(id.certificate, id.key, EVP_sha256()) <= 0) std::abort();
    BIO* pem = BIO_new(BIO_s_mem());
    if (!pem || PEM_write_bio_X509(pem, id.certificate) != 1) std::abort();
    char* text = nullptr;
    const long length = BIO_get_mem_data(pem, &text);
    id.certificatePem.assign(text, size_t(length));
    BIO_free(pem);
    id.context = SSL_CTX_new(TLS_server_method());
    if (!id.context || SSL_CTX_use_certificate(id.context, id.certificate) != 1 ||
        SSL_CTX_use_PrivateKey(id.context, id.key) != 1)
      std::abort();
    // No session tickets: the clients under test read nothing the input did not send.
    SSL_CTX_set_num_tickets(id.context, 0);
    return id;
  }();
  return made;
}

// A listener on 127.0.0.1 with a port of the system's choice.
struct Listener {
  int fd = -1;
  uint16_t port = 0;
  Listener() {
    fd = loopback::listenTcp("127.0.0.1", 0, &port);
    if (fd < 0) std::abort();
  }
  ~Listener() { ::close(fd); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // The next connection, or -1 when none comes within waitMs or when `alsoWatch`
  // (a descriptor of the same client) is closed first.
  int acceptOne(int waitMs, int alsoWatch = -1) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {alsoWatch, POLLIN, 0}};
    for (;;) {
      const int n = ::poll(p, alsoWatch >= 0 ? 2 : 1, waitMs);
      if (n <= 0) return -1;
      if (p[0].revents & POLLIN) return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      char c;
      if (::recv(alsoWatch, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return -1;
      p[1].fd = -1;  // bytes, not the end: watched no longer
    }
  }
};

// The listener of this process, made on first use.
inline const Listener& listener() {
  static const Listener l;
  return l;
}

// The server side of one TLS connection over fd (which stays the caller's),
// through a pair of memory BIOs the peer pumps itself: what the TLS layer
// writes leaves in one write to fd, so that a reply and the close
// notification behind it reach the client together.
class Server {
 public:
  explicit Server(int fd)
      : fd_(fd), ssl_(SSL_new(identity().context)), in_(BIO_new(BIO_s_mem())), out_(BIO_new(BIO_s_mem())) {
    if (!ssl_ || !in_ || !out_) std::abort();
    SSL_set_bio(ssl_, in_, out_);  // the connection owns both from here
    SSL_set_accept_state(ssl_);
  }
  ~Server() {
    SSL_free(ssl_);
    ERR_clear_error();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The handshake: false when the client gave up or refused it.
  bool accept() {
    return pump([this] { return SSL_do_handshake(ssl_); }) == 1;
  }
  // The request's bytes as they come, up to size: the count; 0 at the end,
  // or when nothing came within waitMs (-1: no bound).
  size_t receive(uint8_t* to, size_t size, int waitMs = -1) {
    const int n = pump([&] { return SSL_read(ssl_, to, int(size)); }, waitMs);
    return n > 0 ? size_t(n) : 0;
  }
  // The bytes in one write; the connection stays open.
  void send(const uint8_t* data, size_t size) {
    write(data, size);
    flush();
  }
  // The bytes (in records of up to 16 KiB) and the close notification, in
  // one write; then the end of the peer's side of fd.
  void sendAndClose(const uint8_t* data, size_t size) {
    write(data, size);
    SSL_shutdown(ssl_);
    flush();
    ::shutdown(fd_, SHUT_WR);
  }

 private:
  void write(const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
      const int n = SSL_write(ssl_, data + done, int(size - done > 16384 ? 16384 : size - done));
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  void flush() {
    char* pending = nullptr;
    const long n = BIO_get_mem_data(out_, &pending);
    if (n > 0) loopback::sendAll(fd_, reinterpret_cast<const uint8_t*>(pending), size_t(n));
    (void)BIO_reset(out_);
  }
  // One TLS call, fed from fd until it needs nothing more: its result.
  template <typename Call>
  int pump(Call call, int waitMs = -1) {
    for (;;) {
      const int r = call();
      flush();
      if (r > 0 || SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return r;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) return -1;
      char bytes[16384];
      // Acknowledged at once: a client that writes its handshake's end and
      // its request apart would otherwise wait out the delayed ack (Nagle).
      int one = 1;
      setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
      const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
      if (n <= 0 || BIO_write(in_, bytes, int(n)) != int(n)) return -1;
    }
  }

  int fd_;
  SSL* ssl_;
  BIO* in_;
  BIO* out_;
};

// The replies an input holds: each a u16 length (big-endian), then its bytes
// (cut to what is left); at most 16.
inline std::vector<std::string> splitReplies(const uint8_t* data, size_t size) {
  std::vector<std::string> list;
  for (size_t at = 0; at + 2 <= size && list.size() < 16;) {
    const size_t n = std::min<size_t>(wire::getBe16(data + at), size - at - 2);
    list.emplace_back(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
  }
  return list;
}

// Whether an HTTP reply leaves its reader waiting for more bytes by its own
// framing: its headers do not end (no empty line), or its body is shorter
// than its Content-Length (the name in any case, the value's digits).
inline bool httpReplyCutShort(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  if (end == std::string::npos) return true;
  static const char kName[] = "content-length:";
  const size_t nameLength = sizeof kName - 1;
  for (size_t at = 0; at + nameLength <= end; ++at) {
    if (at != 0 && reply[at - 1] != '\n') continue;
    size_t i = 0;
    while (i < nameLength && std::tolower(static_cast<unsigned char>(reply[at + i])) == kName[i]) ++i;
    if (i < nameLength) continue;
    size_t p = at + nameLength;
    while (p < end && reply[p] == ' ') ++p;
    uint64_t length = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(reply[p])) && length < (1u << 30); ++p)
      length = length * 10 + uint64_t(reply[p] - '0');
    return reply.size() - (end + 4) < length;
  }
  return false;
}

// A web service over TLS: each request the client sends is answered with the
// next of `replies`, over as many connections as the client opens, until
// `done` (the harness's end of a socket pair, closed when the client is
// through) closes; `done` is closed here. With keepOpen the connection stays
// for the next request and closes after the last reply, behind a reply cut
// short by its own framing (httpReplyCutShort: the client waits for a rest
// that never comes, or has given up on the exchange), or when no request
// comes within idleMs; without it every reply is followed by the close and
// the client connects again. A request once the replies have run out gets
// the close.
inline void serveReplies(std::vector<std::string> replies, int done, bool keepOpen, int idleMs = 100) {
  size_t next = 0;
  for (;;) {
    const int fd = listener().acceptOne(2000, done);
    if (fd < 0) break;
    {
      Server tls(fd);
      if (tls.accept()) {
        uint8_t request[16384];
        for (bool first = true;; first = false) {
          if (next >= replies.size() || tls.receive(request, sizeof request, first ? -1 : idleMs) == 0) {
            tls.sendAndClose(nullptr, 0);
            break;
          }
          const std::string& r = replies[next++];
          const auto* bytes = reinterpret_cast<const uint8_t*>(r.data());
          if (keepOpen && next < replies.size() && !httpReplyCutShort(r)) {
            tls.send(bytes, r.size());
          } else {
            tls.sendAndClose(bytes, r.size());
            break;
          }
        }
      }
    }
    ::shutdown(fd, SHUT_WR);
    loopback::drainUntilClosed(fd, 2000);
    ::close(fd);
  }
  ::close(done);
}

}  // namespace tlspeer
