/*
 * Connects to a host over plain TCP or TLS, and can also listen on a local port and accept
 * clients. The TCP functions turn host and port into an address list and keep the first address
 * that works, handing back a bare descriptor. For TLS, SSL_InitializeClient drives a CSslSocket in
 * a fixed order: create the context, load the trust store if verifying, connect and shake hands,
 * then check the peer's certificate. A failed step frees the OpenSSL objects, after which Send and
 * Receive answer -1 because m_bio is null.
 */
#include "src/sockets.h"

#include <netdb.h>
#include <openssl/err.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

namespace {
// Stream addresses of any family for a host (null: local) and port.
int Resolve(const char* host, uint16_t port, bool passive, struct addrinfo** list) {
  // Room enough for the longest uint16_t port: 65535 takes five digits and the NUL.
  char service[16];
  std::snprintf(service, sizeof service, "%u", unsigned(port));
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (passive) hints.ai_flags = AI_PASSIVE;
  *list = nullptr;
  return getaddrinfo(host, service, &hints, list);
}
}  // namespace

int InitializeClient(const char* host, uint16_t port, int) {
  struct addrinfo* list = nullptr;
  int rc = Resolve(host, port, false, &list);
  if (rc != 0) {
    std::printf("Couldn't resolve server name %s: %s\n", host, gai_strerror(rc));
    return -1;
  }
  if (!list) {
    std::printf("No addresses to bind to.\n");
    return -1;
  }
  int sock = -1;
  for (struct addrinfo* a = list; a; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      std::printf("Server socket failure %d\n", errno);
      continue;
    }
    if (connect(s, a->ai_addr, a->ai_addrlen) != 0) {
      std::printf("Client connect failure %d\n", errno);
      close(s);
      continue;
    }
    sock = s;
    break;
  }
  freeaddrinfo(list);
  return sock;
}

void ShutDownClient(int sock) {
  if (sock >= 0) close(sock);
}

int InitializeServer(uint16_t port, const char* host) {
  struct addrinfo* list = nullptr;
  int rc = Resolve(host, port, true, &list);
  if (rc != 0) {
    std::printf("Couldn't get bind addresses: %s\n", gai_strerror(rc));
    return -1;
  }
  if (!list) {
    std::printf("No addresses to bind to.\n");
    return -1;
  }
  int sock = -1;
  for (struct addrinfo* a = list; a && sock < 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      std::printf("Couldn't make socket\n");
      continue;
    }
    int on = 1;
    // Must come before bind: it lets a restarted listener take the port while old connections on
    // it are still in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(s, a->ai_addr, a->ai_addrlen) != 0) {
      std::printf("Server bind failure %d\n", errno);
      close(s);
      continue;
    }
    if (listen(s, 5) != 0) {
      std::printf("Server Listen failure %d\n", errno);
      close(s);
      continue;
    }
    sock = s;
  }
  freeaddrinfo(list);
  return sock;
}

int WaitForClientConnection(int listenSock) {
  std::printf("Waiting on Accept\n");
  // An accepted socket does not inherit close-on-exec from the listener, so it is requested again
  // here.
  int s = accept4(listenSock, nullptr, nullptr, SOCK_CLOEXEC);
  if (s < 0) std::printf("Accept() returned invalid socket\n");
  return s;
}

void ShutDownServer(int sock) {
  if (sock >= 0) close(sock);
}

// ---- TLS ----

CSslSocket::CSslSocket() {
  // Error texts and algorithms; OpenSSL 3 loads them once and is safe to
  // use from several threads.
  static std::once_flag once;
  std::call_once(once,
                 [] { OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr); });
}

CSslSocket::~CSslSocket() { Release(); }

void CSslSocket::Release() {
  // Frees the whole chain, including the SSL object that m_ssl points at; m_ssl is borrowed and
  // therefore only cleared. With the pointers nulled, a second call does nothing.
  if (m_bio) BIO_free_all(m_bio);
  if (m_ctx) SSL_CTX_free(m_ctx);
  m_bio = nullptr;
  m_ssl = nullptr;
  m_ctx = nullptr;
}

int CSslSocket::Create(int, const char*, const char*, int, int) {
  Release();
  m_ctx = SSL_CTX_new(TLS_client_method());
  if (!m_ctx) return 0;
  m_bio = BIO_new_ssl_connect(m_ctx);
  if (!m_bio) {
    Release();
    return 0;
  }
  BIO_get_ssl(m_bio, &m_ssl);
  if (m_ssl) SSL_set_mode(m_ssl, SSL_MODE_AUTO_RETRY);
  m_created = 1;
  return 1;
}

int CSslSocket::Connect(const char* host, int port) {
  if (!m_bio) return 0;
  // An IPv6 literal is bracketed so that its colons are not taken for the
  // port separator; the whole address is passed, however long it is written.
  std::string target = std::strchr(host, ':') ? "[" + std::string(host) + "]" : std::string(host);
  target += ":" + std::to_string(port);
  BIO_set_conn_hostname(m_bio, target.c_str());
  if (BIO_do_connect(m_bio) <= 0 || BIO_do_handshake(m_bio) <= 0) {
    std::printf("Error Connecting to the ssl socket \n");
    // OpenSSL queues errors per thread; leftovers could make a later TLS call on this thread
    // misjudge its own result.
    ERR_clear_error();
    Release();
    return 0;
  }
  return 1;
}

int CSslSocket::Send(const void* data, int length, int) {
  if (!m_bio) return -1;
  int n = BIO_write(m_bio, data, length);
  return n <= 0 ? -1 : n;
}

int CSslSocket::Receive(void* buffer, int length, int) {
  if (!m_bio) return -1;
  int n = BIO_read(m_bio, buffer, length);
  if (n < 0) return -1;
  return n;
}

void CSslSocket::Close() {
  if (!m_bio) return;
  // Stays -1 while the BIO has no socket, and the shutdown is then skipped.
  int fd = -1;
  BIO_get_fd(m_bio, &fd);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

int CSslSocket::Accept(CBasicSocket*, const char*, int) { return 1; }

int CSslSocket::LoadSecurityLibrary(const char* trustStore) {
  if (!m_ctx || SSL_CTX_load_verify_locations(m_ctx, trustStore, nullptr) != 1) {
    std::printf("Error loading trust store\n");
    ERR_clear_error();
    Release();
    return 0;
  }
  return 1;
}

int getPeerCert(SSL* ssl, X509** cert) {
  if (!ssl) return -1;
  *cert = SSL_get1_peer_certificate(ssl);
  if (!*cert) std::printf("The server didnot return the Certificate \n");
  return int(SSL_get_verify_result(ssl));
}

int verifycert(X509* cert, const char* name) {
  if (!cert || !name) return -1;
  char cn[512] = {};
  X509_NAME* subject = X509_get_subject_name(cert);
  // A certificate without a common name leaves cn empty, which matches no non-empty name.
  if (!subject || X509_NAME_get_text_by_NID(subject, NID_commonName, cn, sizeof cn) < 0) cn[0] = 0;
  std::fprintf(stderr, "verifycert - Common Name on certificate: %s\n", cn);
  return strcasecmp(cn, name) == 0 ? 1 : 0;
}

int SSL_InitializeClient(CSslSocket* socket, const char* host, int port, const char* caPath, const char* verifyName) {
  bool verify = caPath && verifyName && *verifyName;
  bool ok = socket->Create(0, nullptr, nullptr, 0, 0) == 1;
  // Needs the context from Create and has to precede Connect, because the chain is checked against
  // the store during the handshake.
  if (ok && verify) ok = socket->LoadSecurityLibrary(caPath) == 1;
  if (ok) ok = socket->Connect(host, port) == 1;
  if (ok && verify) {
    X509* cert = nullptr;
    int result = getPeerCert(socket->Connection(), &cert);
    // The verify result is also 0 when the peer sent no certificate, so cert is tested as well. By
    // default a client handshake completes even if the chain fails, which is why the outcome is
    // judged here.
    ok = result == 0 && cert && verifycert(cert, verifyName) == 1;
    if (cert) X509_free(cert);
    if (!ok) {
      socket->Release();
    }
  }
  if (!ok) {
    std::printf("Unable to create SSL socket for media redirection\n ");
    return -1;
  }
  return socket->m_created;
}

void SSL_ShutDownClient(CSslSocket* socket, int) { socket->Close(); }
