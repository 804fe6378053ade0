#include "rovcli/src/ASocket.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "common/byteorder.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/RovError.h"

namespace rov {

namespace {

const char kModernCiphers[] = "HIGH:!aNULL:!MD5:!RC4:!DES:!3DES";

int socketIndex() {
  static int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Set on a thread that keeps SIGPIPE blocked for its whole life.
thread_local bool t_sigpipeBlocked = false;

// TLS writes go through write(2): a peer that has gone would raise SIGPIPE.
// Held around every TLS call, this blocks it on the calling thread and takes
// a signal raised meanwhile off the thread's pending set. On a thread that
// keeps it blocked anyway it does nothing.
class SigpipeGuard {
 public:
  SigpipeGuard() : active_(!t_sigpipeBlocked) {
    if (!active_) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~SigpipeGuard() {
    if (!active_) return;
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        timespec zero{0, 0};
        sigtimedwait(&pipe, nullptr, &zero);
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  bool active_;
  sigset_t old_;
  bool wasPending_ = false;
};

bool isIpLiteral(const std::string& host) {
  in6_addr a6;
  in_addr a4;
  return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

}  // namespace

void keepSigpipeBlocked() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  if (pthread_sigmask(SIG_BLOCK, &pipe, nullptr) == 0) t_sigpipeBlocked = true;
}

void reportSslError(const char* what) {
  std::vector<std::string> lines;
  unsigned long code;
  const char* file = nullptr;
  int line = 0;
  const char* data = nullptr;
  int flags = 0;
  while ((code = ERR_get_error_all(&file, &line, nullptr, &data, &flags)) != 0) {
    char text[1024];
    ERR_error_string_n(code, text, sizeof text);
    std::string entry = text;
    if (data && (flags & ERR_TXT_STRING)) entry += std::string(":") + data;
    lines.push_back(entry);
  }
  int fd = ::open("sslError.log", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      for (const std::string& l : lines) {
        std::string rec = l + "\n";
        ssize_t ignored = ::write(fd, rec.data(), rec.size());
        (void)ignored;
      }
    }
    ::close(fd);
  }
  if (!lines.empty())
    err("%s - %s\n", what, lines.front().c_str());
  else
    err("%s\n", what);
}

const char* ASocket::cipherList(bool /*legacyCiphers*/) {
  // The old controller list (export, RC4 and single-DES suites) is not offered
  // any more: both choices get the same modern list.
  return kModernCiphers;
}

ASocket::ASocket(const std::string& host, int port, bool quiet) : quiet_(quiet), host_(host) { connectTo(host, port); }

ASocket::ASocket(const std::string& host, int port) : ASocket(host, port, false) {}

ASocket::~ASocket() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  int fd = fd_.exchange(-1);
  if (fd != -1) ::close(fd);
}

void ASocket::connectTo(const std::string& host, int port) {
  state_ = Connecting;
  if (!quiet_) out("       connecting to %s\n", host.c_str());
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
    state_ = Failed;
    throw RovError("Cannot resolve address");
  }
  int fd = -1;
  for (addrinfo* a = list; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    ::close(fd);
    fd = -1;
  }
  freeaddrinfo(list);
  if (fd < 0) {
    state_ = Failed;
    err("Error: %s\n", "Unable to connect");
    throw RovError("Unable to connect");
  }
  // Every message leaves in one write; small ones must not wait for the
  // peer's acknowledgement.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = fd;
  if (!quiet_) out("  Connected\n");
  state_ = Connected;
}

namespace {
struct WriteMark {
  std::atomic<int>& n;
  explicit WriteMark(std::atomic<int>& count) : n(count) { ++n; }
  ~WriteMark() { --n; }
};
}  // namespace

void ASocket::writeAll(const uint8_t* bytes, int count) {
  if (state_ != Connected || count <= 0) return;
  int done = 0;
  long last = 0;
  while (done < count) {
    if (sslActive_ && ssl_) {
      last = tlsIo(false, const_cast<uint8_t*>(bytes + done), count - done);
      if (last <= 0) {
        last = -1;
        break;
      }
    } else {
      WriteMark mark(writes_);
      last = ::send(fd_.load(), bytes + done, size_t(count - done), MSG_NOSIGNAL);
      if (last < 0 && errno == EINTR) continue;
      if (last < 0) break;
      if (last == 0) break;
    }
    done += int(last);
  }
  if (last < 0) {
    state_ = Failed;
    if (!interrupted_) sysErr("Socket write failed");
  }
}

void ASocket::write(const uint8_t* bytes, int count) { writeAll(bytes, count); }

void ASocket::writeGather(const iovec* pieces, int count) {
  if (sslActive_ && ssl_) {
    AOutputStream::writeGather(pieces, count);
    return;
  }
  if (state_ != Connected) return;
  std::vector<iovec> left;
  for (int i = 0; i < count; ++i) {
    if (pieces[i].iov_len > 0) left.push_back(pieces[i]);
  }
  size_t at = 0;
  while (at < left.size()) {
    msghdr m{};
    m.msg_iov = &left[at];
    m.msg_iovlen = std::min<size_t>(left.size() - at, IOV_MAX);
    ssize_t n;
    {
      WriteMark mark(writes_);
      n = ::sendmsg(fd_.load(), &m, MSG_NOSIGNAL);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      state_ = Failed;
      if (!interrupted_) sysErr("Socket write failed");
      return;
    }
    // Past the pieces written whole, into the one written in part.
    for (size_t done = size_t(n); done > 0;) {
      if (done >= left[at].iov_len) {
        done -= left[at].iov_len;
        ++at;
      } else {
        left[at].iov_base = static_cast<uint8_t*>(left[at].iov_base) + done;
        left[at].iov_len -= done;
        done = 0;
      }
    }
  }
}

void ASocket::writeByte(int value) {
  uint8_t b = uint8_t(value);
  writeAll(&b, 1);
}

void ASocket::writeShort(int value) {
  uint8_t b[2];
  wire::putBe16(b, uint16_t(value));
  writeAll(b, 2);
}

void ASocket::writeInt(int value) {
  uint8_t b[4];
  wire::putBe32(b, uint32_t(value));
  writeAll(b, 4);
}

void ASocket::writeString(const char* text) {
  if (!text) return;
  writeAll(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text)));
}

int ASocket::flush() {
  if (state_ != Connected) return state_;
  return 0;  // the stream writes through; nothing is buffered here
}

void ASocket::interrupt() {
  interrupted_ = true;
  int fd = fd_.load();
  if (fd != -1) ::shutdown(fd, SHUT_RDWR);
}

void ASocket::close() {
  int fd = fd_.load();
  if (sslActive_ && ssl_ && handshakeDone_ && !interrupted_ && fd != -1) {
    std::lock_guard<std::mutex> lock(sslMutex_);
    SigpipeGuard guard;
    // On the non-blocking descriptor the second call does not wait for the
    // peer's close notification.
    if (SSL_shutdown(ssl_) == 0) SSL_shutdown(ssl_);
    ERR_clear_error();
    handshakeDone_ = false;
  }
  fd = fd_.exchange(-1);
  if (fd != -1) ::close(fd);
}

int ASocket::recvSome(uint8_t* buffer, int count, bool waitAll) {
  if (sslActive_ && ssl_) return tlsIo(true, buffer, count);
  // A plain blocking read. The kernel holds the socket's lock for the whole
  // of a write, so a read that comes while the send thread writes would
  // sleep on that lock, wake when the write ends and sleep again for the
  // data: it waits for the data in poll instead, which takes no lock. With no
  // write in progress the read goes straight in (one call per read).
  if (fd_.load() == -1) return 0;
  if (writes_.load() > 0) {
    pollfd p{fd_.load(), POLLIN, 0};
    if (p.fd == -1) return 0;
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
  }
  for (;;) {
    ssize_t n = ::recv(fd_.load(), buffer, size_t(count), waitAll ? MSG_WAITALL : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && interrupted_) return 0;
    return int(n);
  }
}

int ASocket::tlsIo(bool reading, uint8_t* buffer, int count) {
  // A read with nothing left over from the last record waits for the
  // descriptor first, outside the lock, so that an idle reader never holds
  // up the writer, nor the writer wakes it for nothing.
  if (reading && !readPending_.load(std::memory_order_relaxed)) {
    if (interrupted_) return 0;
    pollfd p{fd_.load(), POLLIN, 0};
    if (p.fd == -1) return 0;
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
  }
  for (;;) {
    int kind;
    {
      std::lock_guard<std::mutex> lock(sslMutex_);
      SigpipeGuard guard;
      errno = 0;
      int n = reading ? SSL_read(ssl_, buffer, count) : SSL_write(ssl_, buffer, count);
      if (reading) readPending_.store(SSL_has_pending(ssl_) == 1, std::memory_order_relaxed);
      if (n > 0) return n;
      kind = SSL_get_error(ssl_, n);
      bool eof = ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
      int e = errno;
      ERR_clear_error();
      if (kind == SSL_ERROR_ZERO_RETURN || eof) return 0;
      if (kind == SSL_ERROR_SYSCALL && e == 0) return 0;
      if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) {
        errno = e;
        return interrupted_ ? 0 : -1;
      }
    }
    if (interrupted_) return 0;
    pollfd p{fd_.load(), short(kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    if (p.fd == -1) return 0;
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

void ASocket::setSslActive(bool active) {
  sslActive_ = active;
  int fd = fd_.load();
  if (active && ssl_ && fd != -1) {
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
}

int ASocket::read(uint8_t* buffer, int offset, int count) {
  if (state_ != Connected) return 0;
  if (count <= 0) return 0;
  int n = recvSome(buffer + offset, count, false);
  if (n < 0) {
    state_ = Failed;
    sysErr("Socket recv failed");
    return -1;
  }
  return n;
}

int ASocket::readFully(uint8_t* buffer, int offset, int count) {
  if (state_ != Connected) return -1;
  if (count == 0) return 0;
  if (count < 0) return -1;
  int done = 0;
  while (done < count) {
    int n = recvSome(buffer + offset + done, count - done, true);
    if (n < 0) {
      state_ = Failed;
      sysErr("Socket recv failed");
      return -1;
    }
    if (n == 0) {
      state_ = PeerClosed;
      return -1;
    }
    done += n;
  }
  return done;
}

int ASocket::readInt(int32_t& value) {
  uint8_t b[4];
  if (readFully(b, 0, 4) == -1) return -1;
  value = int32_t(wire::getBe32(b));
  return 4;
}

int ASocket::readShort(int16_t& value) {
  uint8_t b[2];
  if (readFully(b, 0, 2) == -1) return -1;
  value = int16_t(wire::getBe16(b));
  return 2;
}

int ASocket::readByte(uint8_t& value) {
  uint8_t b;
  if (readFully(&b, 0, 1) == -1) return -1;
  value = b;
  return 1;
}

int ASocket::verifyCallback(int preverify, X509_STORE_CTX* store) {
  if (preverify) return 1;
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  ASocket* self = ssl ? static_cast<ASocket*>(SSL_get_ex_data(ssl, socketIndex())) : nullptr;
  int error = X509_STORE_CTX_get_error(store);
  if (!self) return preverify;
  if (self->certError_ == 0) self->certError_ = error;  // the first failure names the cause
  return self->mode_ == VerifyMode::Record ? 1 : preverify;
}

std::string ASocket::getCertificateError() const {
  if (certError_ == 0) return std::string();
  return X509_verify_cert_error_string(certError_);
}

int ASocket::startSsl(VerifyMode mode, bool legacyCiphers) {
  certError_ = 0;
  mode_ = mode;
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  if (ssl_) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (ctx_) {
    SSL_CTX_free(ctx_);
    ctx_ = nullptr;
  }
  handshakeDone_ = false;
  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_) {
    reportSslError("Can't get SSL context");
    throw RovError("Can't get SSL context");
  }
  SSL_CTX_set_cipher_list(ctx_, cipherList(legacyCiphers));
  SSL_CTX_set_options(ctx_, SSL_OP_ALL);
  if (mode != VerifyMode::Off) {
    SSL_CTX_set_default_verify_paths(ctx_);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER | SSL_VERIFY_CLIENT_ONCE, verifyCallback);
  } else {
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
  }
  ssl_ = SSL_new(ctx_);
  if (!quiet_) out("SSL Initialized\n");
  int fd = fd_.load();
  if (fd == -1) return 0;
  if (!ssl_) {
    reportSslError("SSL Connection error");
    throw RovError("SSL Connection error");
  }
  SSL_set_ex_data(ssl_, socketIndex(), this);
  if (mode != VerifyMode::Off) {
    // The controller's name or address is checked by the same callback as the
    // chain, so a mismatch follows the same policy as any certificate error.
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    if (isIpLiteral(host_)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str());
    } else {
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      X509_VERIFY_PARAM_set1_host(param, host_.c_str(), 0);
    }
  }
  if (!isIpLiteral(host_)) SSL_set_tlsext_host_name(ssl_, host_.c_str());
  SSL_set_connect_state(ssl_);
  SSL_set_fd(ssl_, fd);
  if (!quiet_) out("SSL Start handshake\n");
  int r;
  {
    SigpipeGuard guard;
    r = SSL_connect(ssl_);
  }
  if (r == 1) {
    handshakeDone_ = true;
    readPending_ = SSL_has_pending(ssl_) == 1;
  } else if (certError_ != 0) {
    ERR_clear_error();
    SSL_free(ssl_);
    ssl_ = nullptr;
  } else {
    SSL_get_error(ssl_, r);
    reportSslError("SSL Connection error");
    throw RovError("SSL Connection error");
  }
  if (!quiet_) out("SSL Handshake Completed\n");
  return handshakeDone_ ? 1 : 0;
}

}  // namespace rov
