// A TLS library double for fuzz targets of the transports: every object is
// a dummy, the handshake succeeds, writes vanish and reads hand out the bytes
// fed (then end the stream). The TCP connections stay real: a loopback
// listener accepts each and closes it, so a connect succeeds and a wait on
// the socket ends at once.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "kivcommon/tlslib.h"

namespace tlsdouble {

struct Stream {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
};

inline Stream& stream() {
  static Stream s;
  return s;
}

// The bytes the reads hand out from now on.
inline void feed(const uint8_t* data, size_t size) { stream() = Stream{data, size, 0}; }

template <typename T>
T* dummy() {
  static char object[64];
  return reinterpret_cast<T*>(object);
}

inline int sslRead(SSL*, void* buffer, int length) {
  Stream& s = stream();
  size_t n = std::min<size_t>(size_t(length < 0 ? 0 : length), s.size - s.at);
  if (n) std::memcpy(buffer, s.data + s.at, n);
  s.at += n;
  return int(n);
}

inline kivtls::SslInterface makeTable() {
  kivtls::SslInterface t{};
  t.libraryInit = [](uint64_t, const OPENSSL_INIT_SETTINGS*) { return 1; };
  t.loadErrorStrings = t.libraryInit;
  t.ctxNew = [](const SSL_METHOD*) { return dummy<SSL_CTX>(); };
  t.ctxUseCertificateChainFile = [](SSL_CTX*, const char*) { return 1; };
  t.ctxSetDefaultPasswdCb = [](SSL_CTX*, pem_password_cb*) {};
  t.ctxUsePrivateKeyFile = [](SSL_CTX*, const char*, int) { return 1; };
  t.ctxLoadVerifyLocations = [](SSL_CTX*, const char*, const char*) { return 1; };
  t.ctxFree = [](SSL_CTX*) {};
  t.sslNew = [](SSL_CTX*) { return dummy<SSL>(); };
  t.sslConnect = [](SSL*) { return 1; };
  t.sslRead = sslRead;
  t.sslWrite = [](SSL*, const void*, int length) { return length; };
  t.sslFree = [](SSL*) {};
  t.anyMethod = []() { return static_cast<const SSL_METHOD*>(dummy<const SSL_METHOD>()); };
  t.clientMethod = t.anyMethod;
  t.setBio = [](SSL*, BIO*, BIO*) {};
  t.sslShutdown = [](SSL*) { return 1; };
  t.getError = [](const SSL*, int rc) { return rc > 0 ? SSL_ERROR_NONE : SSL_ERROR_ZERO_RETURN; };
  t.errGetError = []() -> unsigned long { return 0; };
  t.bioNewSocket = [](int, int) { return dummy<BIO>(); };
  t.ctxSetVerify = [](SSL_CTX*, int, SSL_verify_cb) {};
  t.ctxSetVerifyDepth = [](SSL_CTX*, int) {};
  t.storeCtxGetError = [](const X509_STORE_CTX*) { return 0; };
  t.verifyCertErrorString = [](long) { return "ok"; };
  t.getDefaultCertFile = []() { return "/nonexistent"; };
  t.ctxSetDefaultVerifyPaths = [](SSL_CTX*) { return 1; };
  t.get0Param = [](SSL*) { return dummy<X509_VERIFY_PARAM>(); };
  t.verifyParamSet1Host = [](X509_VERIFY_PARAM*, const char*, size_t) { return 1; };
  t.verifyParamSet1IpAsc = [](X509_VERIFY_PARAM*, const char*) { return 1; };
  t.sslPending = [](const SSL*) { return int(stream().size - stream().at); };
  return t;
}

inline kivtls::SslInterface& table() {
  static kivtls::SslInterface t = makeTable();
  return t;
}

// Starts the listener on 127.0.0.1 (once): its port, or 0.
inline uint16_t startListener() {
  static uint16_t port = [] {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return uint16_t(0);
    std::thread([fd] {
      for (;;) {
        int c = accept(fd, nullptr, nullptr);
        if (c >= 0) close(c);
      }
    }).detach();
    // A write to a connection the listener closed must fail, not end the run.
    signal(SIGPIPE, SIG_IGN);
    return uint16_t(ntohs(a.sin_port));
  }();
  return port;
}

}  // namespace tlsdouble
