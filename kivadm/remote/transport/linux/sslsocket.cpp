// TCP and TLS client sockets of the remote mode.
#include "remote/transport/linux/sslsocket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "kivcommon/tracelog.h"

OpenSslInterface* pSsl = nullptr;
void* pSslLib = nullptr;

// libssl.so.3 is the name of the current library generation; it is tried
// before the unversioned name, which only a development install provides.
const char* const kSslLibraryNames[] = {
    "libssl.so.4",     "libssl.so.2", "libssl.so.0.9.7", "libssl.so.6", "libssl.so.0.9.8",
    "libssl.so.1.0.0", "libssl.so.3", "libssl.so",       nullptr,
};

// SSL_library_init and SSL_load_error_strings are both OPENSSL_init_ssl now,
// SSLv23_method is TLS_method and SSLv23_client_method is TLS_client_method.
const char* const (&kSslEntryNames)[OPENSSL_INTERFACE_ENTRIES] = kivtls::kSslEntryNames;

namespace {

OpenSslInterface g_interface;

// Certificate verification record, process-wide.
struct {
  long errorNumber;
  int recorded;
  int mark;
} g_verify = {0, 0, 0};

int setBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return -1;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags);
}

// Waits until fd is readable (read) or writable (!read) for at most the
// timeout in whole seconds: 1 ready, 0 timed out, -1 failed. An interrupted
// wait is started again with the full time.
int waitReady(int fd, bool read, uint32_t timeoutMs) {
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    tv.tv_usec = 0;
    int n = read ? select(fd + 1, &set, nullptr, nullptr, &tv) : select(fd + 1, nullptr, &set, nullptr, &tv);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : (n == 0 ? 0 : 1);
  }
}

// Now on the monotonic clock, in ms.
uint64_t clockMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// Waits as waitReady does, for at most ms milliseconds (the exchange's
// deadline is kept to the millisecond).
int waitReadyMs(int fd, bool read, uint32_t ms) {
  const uint64_t end = clockMs() + ms;
  for (;;) {
    struct pollfd p = {fd, static_cast<short>(read ? POLLIN : POLLOUT), 0};
    const uint64_t now = clockMs();
    const int wait = now >= end ? 0 : static_cast<int>(end - now);
    int n = poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : (n == 0 ? 0 : 1);
  }
}

}  // namespace

void SSLSocketSetDeadline(SslSocket* socket, uint32_t fromNowMs) {
  if (socket == nullptr) return;
  const bool had = socket->deadlineMs != 0;
  socket->deadlineMs = fromNowMs == 0 ? 0 : clockMs() + fromNowMs;
  const bool has = socket->deadlineMs != 0;
  if (had != has && socket->tcp != nullptr && socket->tcp->descriptor >= 0) {
    int on = has ? 1 : 0;
    ioctl(socket->tcp->descriptor, FIONBIO, &on);
  }
  if (has) socket->deadlinePassed = false;
}

int LoadSSLLibraryFrom(const char* const* names) {
  const kivtls::LoadResult loaded = kivtls::LoadInterface(names, &pSslLib, &g_interface);
  if (loaded.step == kivtls::LoadStep::NO_LIBRARY) {
    TRACE_ERROR("Failed to load SSL library: libssl.so\n");
    return 0;
  }
  if (loaded.step == kivtls::LoadStep::MISSING_ENTRY) {
    TRACE_ERROR("Missing SSL entry point: %s\n", loaded.name);
    pSsl = nullptr;
    TRACE_ERROR("Failed to load SSL Library interface\n");
    return 0;
  }
  if (loaded.name != nullptr) TRACE_DEBUG("Loaded SSL library: %s\n", loaded.name);
  pSsl = &g_interface;
  kivtls::StartLibrary(*pSsl);
  return 1;
}

int LoadSSLLibrary(void) { return LoadSSLLibraryFrom(kSslLibraryNames); }

int UnloadSSLLibrary(void) {
  if (pSslLib != nullptr) dlclose(pSslLib);
  pSslLib = nullptr;
  pSsl = nullptr;
  return 1;
}

TcpSocket* SocketConnect(const char* host, uint16_t port, uint32_t timeoutMs) {
  if (host == nullptr) {
    TRACE_ASSERT();
    return nullptr;
  }
  char portText[16];
  snprintf(portText, sizeof portText, "%u", port);
  struct addrinfo* list = nullptr;
  if (getaddrinfo(host, portText, nullptr, &list) != 0 || list == nullptr) {
    TRACE_ERROR("Error: getaddrinfo returned NULL ....\n");
    if (list != nullptr) freeaddrinfo(list);
    return nullptr;
  }
  TcpSocket* result = nullptr;
  for (struct addrinfo* a = list; a != nullptr && result == nullptr; a = a->ai_next) {
    if (a->ai_socktype != 0 && a->ai_socktype != SOCK_STREAM) continue;
    int fd = socket(a->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
      TRACE_ERROR("Failed to create socket\n");
      continue;
    }
    setBlocking(fd, false);
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      TRACE_ERROR("connect failed: %s\n", strerror(errno));
      perror("connect failed");
      close(fd);
      continue;
    }
    // A connect that is still pending when the wait ends, or that ended
    // with an error, fails this address.
    int ready = waitReady(fd, false, timeoutMs);
    int soError = 0;
    socklen_t soLength = sizeof soError;
    if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLength) != 0 || soError != 0) {
      TRACE_ERROR("connect to %s port %u failed (%s)\n", host, port,
                  ready == 0 ? "timed out" : strerror(soError != 0 ? soError : errno));
      close(fd);
      continue;
    }
    setBlocking(fd, true);
    kivtls::SetIoTimeouts(fd, SSL_SOCKET_IO_TIMEOUT_MS);
    result = static_cast<TcpSocket*>(calloc(1, sizeof(TcpSocket)));
    if (result == nullptr) {
      TRACE_ERROR("Failed to allocate memory for socket object\n");
      close(fd);
      break;
    }
    result->descriptor = fd;
    result->port = port;
  }
  freeaddrinfo(list);
  return result;
}

int SocketClose(TcpSocket* socket) {
  if (socket != nullptr && socket->descriptor >= 0) {
    close(socket->descriptor);
    socket->descriptor = -1;
  }
  return 0;
}

int ssl_socket_connect_callback(int verdict, X509_STORE_CTX* store) {
  if (verdict == 0 && pSsl != nullptr) {
    g_verify.errorNumber = pSsl->storeCtxGetError(store);
    g_verify.recorded = 1;
    TRACE_ERROR("Certificate verification failed: %ld\n", g_verify.errorNumber);
    sslCertificateError(0, -1);
  }
  return verdict;
}

const char* SSLCertErrorStr(void) {
  if (!g_verify.recorded || pSsl == nullptr) return nullptr;
  return pSsl->verifyCertErrorString(g_verify.errorNumber);
}

int sslCertificateError(int flag, int value) {
  if (flag == 0) {
    g_verify.mark = value;
    TRACE_DEBUG("certificate error mark = %d\n", value);
  }
  return g_verify.mark;
}

namespace {

void freeAttempt(SSL* session, SSL_CTX* context, TcpSocket* tcp) {
  if (session != nullptr) pSsl->sslFree(session);
  if (context != nullptr) pSsl->ctxFree(context);
  SocketClose(tcp);
  free(tcp);
}

}  // namespace

SslSocket* SSLSocketConnect(const char* host, uint16_t port, uint32_t timeoutMs) {
  if (host == nullptr || *host == '\0') {
    TRACE_ERROR("Invalid IP Address\n");
    return nullptr;
  }
  if (strlen(host) > SSL_SOCKET_HOST_MAX) {
    TRACE_ERROR("IP Address specified is too long\n");
    return nullptr;
  }
  if (pSsl == nullptr) {
    TRACE_ERROR("SSL Library not loaded!\n");
    return nullptr;
  }
  kivtls::StartLibrary(*pSsl);
  TcpSocket* tcp = SocketConnect(host, port, timeoutMs);
  if (tcp == nullptr) return nullptr;
  SSL_CTX* context = pSsl->ctxNew(pSsl->clientMethod());
  if (context == nullptr) {
    TRACE_ERROR("Failed to initialize SSL context\n");
    freeAttempt(nullptr, nullptr, tcp);
    return nullptr;
  }
  // The library's default trust store, which honours SSL_CERT_FILE and
  // SSL_CERT_DIR as for every program built on it.
  if (pSsl->ctxSetDefaultVerifyPaths(context) != 1) {
    TRACE_ERROR("Failed to load the default certificate locations\n");
  }
  // The certificate must also name the host the connection was asked for.
  kivtls::Session tls;
  kivtls::SessionStep step =
      kivtls::StartSession(*pSsl, context, tcp->descriptor, host, ssl_socket_connect_callback, &tls);
  SSL* session = tls.ssl;
  BIO* bio = tls.bio;
  if (step != kivtls::SessionStep::CONNECTED) {
    if (step == kivtls::SessionStep::NO_SESSION) {
      TRACE_ERROR("Failed to create new SSL object\n");
    } else if (step == kivtls::SessionStep::NO_HOST_CHECK) {
      TRACE_ERROR("Failed to set the host name to verify\n");
    } else if (step == kivtls::SessionStep::NO_BIO) {
      TRACE_ERROR("Failed to create new SSL BIO object\n");
    } else {
      TRACE_ERROR("SSL_connect failed: rc = %d, error = %d, queue = %lu\n", tls.rc, pSsl->getError(session, tls.rc),
                  pSsl->errGetError());
    }
    freeAttempt(session, context, tcp);
    return nullptr;
  }
  SslSocket* socket = static_cast<SslSocket*>(calloc(1, sizeof(SslSocket)));
  if (socket == nullptr) {
    TRACE_ERROR("Failed to allocate memory for socket object\n");
    freeAttempt(session, context, tcp);
    return nullptr;
  }
  socket->bio = bio;
  socket->context = context;
  socket->session = session;
  socket->port = port;
  snprintf(socket->host, sizeof socket->host, "%s", host);
  socket->tcp = tcp;
  return socket;
}

int SSLSocketClose(SslSocket* socket) {
  if (socket == nullptr) return 0;
  if (pSsl != nullptr) {
    if (socket->session != nullptr) pSsl->sslFree(socket->session);
    if (socket->context != nullptr) pSsl->ctxFree(socket->context);
    socket->session = nullptr;
    socket->bio = nullptr;
    socket->context = nullptr;
    SocketClose(socket->tcp);
  }
  free(socket->tcp);
  socket->tcp = nullptr;
  free(socket);
  return 0;
}

int SSLSocketSetRequestInfo(SslSocket* socket, const char* method, const char* path, const char* version) {
  if (socket == nullptr || method == nullptr || path == nullptr || version == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (strlen(method) + strlen(path) + strlen(version) + 3 > SSL_SOCKET_HEADER_AREA) {
    TRACE_ERROR("HTTP Header start strings too long, %s %s %s\n", method, path, version);
    return 0;
  }
  memset(socket->header, 0, sizeof socket->header);
  int n = snprintf(socket->header, sizeof socket->header, "%s %s%s%s\r\nUser-Agent: libkiv\r\n", method, path,
                   *path != '\0' ? " " : "", version);
  if (n < 0 || static_cast<size_t>(n) >= sizeof socket->header) {
    memset(socket->header, 0, sizeof socket->header);
    return 0;
  }
  char host[SSL_SOCKET_HOST_MAX + 32];
  snprintf(host, sizeof host, "Host: %s:%d\r\n", socket->host, socket->port);
  SSLSocketAddRequestHeaders(socket, host);
  return 1;
}

int SSLSocketAddRequestHeaders(SslSocket* socket, const char* header) {
  if (socket == nullptr || header == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  size_t used = strlen(socket->header);
  if (used > SSL_SOCKET_HEADER_TEXT_MAX || strlen(header) + 1 > SSL_SOCKET_HEADER_TEXT_MAX - used) {
    TRACE_ERROR("Header string too long\n");
    return 0;
  }
  memcpy(socket->header + used, header, strlen(header) + 1);
  return 1;
}

uint32_t SSLSocketWrite(SslSocket* socket, const void* body, uint32_t length) {
  if (pSsl == nullptr) {
    TRACE_ERROR("SSL Library not loaded!\n");
    return 0;
  }
  if (socket == nullptr || socket->session == nullptr) {
    TRACE_ERROR("Invalid SSL object!\n");
    return 0;
  }
  if (body == nullptr) length = 0;
  size_t headerLength = 0;
  if (socket->header[0] != '\0') {
    headerLength = strlen(socket->header) + 2;
  }
  if (headerLength + length > SSL_SOCKET_SEND_AREA) {
    TRACE_ERROR("buffer length too large (%zu), MAX = %d bytes\n", headerLength + length, SSL_SOCKET_SEND_AREA);
    return 0;
  }
  // The request as one record: header block, blank line, body.
  char* area = static_cast<char*>(malloc(headerLength + length + 1));
  if (area == nullptr) return 0;
  if (headerLength != 0) {
    memcpy(area, socket->header, headerLength - 2);
    memcpy(area + headerLength - 2, "\r\n", 2);
  }
  if (length != 0) memcpy(area + headerLength, body, length);
  int total = static_cast<int>(headerLength + length);
  int written = pSsl->sslWrite(socket->session, area, total);
  int error = pSsl->getError(socket->session, written);
  free(area);
  if (error == SSL_ERROR_NONE && written == total) return length;
  if (error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL) {
    TRACE_ERROR("SSL_write: the peer closed the connection\n");
  } else {
    TRACE_ERROR("SSL_write failed: written = %d, error = %d\n", written, error);
  }
  return 0;
}

namespace {

// One read from the TLS layer into buffer (at most length bytes, at most one
// record): the bytes read, or 0 when nothing came within the timeout, the
// exchange's deadline passed or the session ended or failed. have is what
// the caller already holds, for the traces.
uint32_t readSome(SslSocket* socket, char* buffer, uint32_t length, uint32_t timeoutMs, uint32_t have) {
  const int fd = socket->tcp->descriptor;
  bool wantWrite = false;
  for (;;) {
    uint32_t wait = timeoutMs;
    if (socket->deadlineMs != 0) {
      const uint64_t now = clockMs();
      if (now >= socket->deadlineMs) {
        TRACE_ERROR("SSLSocketRead: no whole reply within the exchange's time, %u bytes read\n", have);
        socket->deadlinePassed = true;
        return 0;
      }
      if (socket->deadlineMs - now < wait) wait = static_cast<uint32_t>(socket->deadlineMs - now);
    }
    // Bytes the TLS layer has already decrypted are taken at once;
    // otherwise the socket must become readable within the timeout.
    if (pSsl->sslPending(socket->session) == 0) {
      int ready = socket->deadlineMs != 0 ? waitReadyMs(fd, !wantWrite, wait) : waitReady(fd, true, wait);
      if (ready == 0) {
        TRACE_DEBUG("SSLSocketRead: timed out after %u bytes\n", have);
        if (socket->deadlineMs != 0 && clockMs() >= socket->deadlineMs) socket->deadlinePassed = true;
        return 0;
      }
    }
    int n = pSsl->sslRead(socket->session, buffer, static_cast<int>(length));
    int error = pSsl->getError(socket->session, n);
    if (error == SSL_ERROR_NONE && n > 0) return static_cast<uint32_t>(n);
    // Under a deadline the descriptor does not block: a record not yet
    // whole is waited for again, within what is left.
    if (socket->deadlineMs != 0 && (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)) {
      wantWrite = error == SSL_ERROR_WANT_WRITE;
      continue;
    }
    if (error == SSL_ERROR_ZERO_RETURN) {
      TRACE_DEBUG("SSLSocketRead: the peer ended the TLS session\n");
    } else {
      TRACE_ERROR("SSLSocketRead: rc = %d, error = %d, queue = %lu\n", n, error, pSsl->errGetError());
    }
    return 0;
  }
}

bool usable(const SslSocket* socket) { return pSsl != nullptr && socket->session != nullptr && socket->tcp != nullptr; }

}  // namespace

uint32_t SSLSocketRead(SslSocket* socket, void* buffer, uint32_t length, uint32_t timeoutMs) {
  if (socket == nullptr || buffer == nullptr || length == 0) return 0;
  memset(buffer, 0, length);
  char* out = static_cast<char*>(buffer);
  // What the header reader took beyond the headers comes first.
  uint32_t total = socket->kept.handOut(out, length);
  if (!usable(socket)) return total;
  while (total < length) {
    uint32_t n = readSome(socket, out + total, length - total, timeoutMs, total);
    if (n == 0) break;
    total += n;
  }
  return total;
}

int SSLSocketReadHttpHeaders(SslSocket* socket, char* buffer, uint32_t size) {
  if (socket == nullptr || buffer == nullptr || size == 0) {
    TRACE_ASSERT();
    return 0;
  }
  buffer[0] = '\0';
  // The bytes already received, then whole records, go into the buffer
  // until it holds the blank line; what came after the headers goes back
  // to the socket's area for the body.
  uint32_t count = 0;
  const kivtls::HeaderRead read = kivtls::ReadHttpHeaders(
      socket->kept, buffer, size, &count, [socket](char* to, uint32_t length, uint32_t already) -> uint32_t {
        return usable(socket) ? readSome(socket, to, length, SSL_SOCKET_IDLE_WAIT_MS, already) : 0;
      });
  if (read == kivtls::HeaderRead::Complete) return 1;
  if (read == kivtls::HeaderRead::NoBytes) {
    TRACE_ERROR("Failed to read data for HTTP headers (possible timeout or server closed socket)\n");
  } else {
    TRACE_ERROR("Buffer overflow!\n");
  }
  return 0;
}
