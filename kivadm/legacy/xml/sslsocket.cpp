/*
 * Runs HTTP requests and replies over a TLS connection, using an SSL library loaded at run time
 * through the shared pSSL table. LoadSSLLibrary must succeed before a socket connects.
 * SetRequestInfo and AddRequestHeaders build up a header text, Write sends it together with the
 * body and reconnects first if the old connection is unusable, then ReadHttpHeaders and Read take
 * the reply. Bytes received past the headers wait in kept_ for Read, and broken_ records that the
 * connection must not carry another request.
 */
#include "legacy/xml/sslsocket.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "legacy/os/oscommon.h"

namespace kivlegacy {

// Null until every entry point has been found; the socket methods test it before they call into
// the library.
SslInterface* pSSL = nullptr;
void* pSSLLib = nullptr;

// libssl.so.3 is the current generation's name; it comes before the
// unversioned name, which only a development install provides.
const char* const kSslLibraryNames[] = {
    "libssl.so.4",      "libssl.so.0.9.7", "libssl.so.2", "libssl.so.0.9.8b", "libssl.so.0.9.8",
    "libssl.so.0.9.8e", "libssl.so.1.0.0", "libssl.so.3", "libssl.so",        nullptr,
};

const char* const (&kSslEntryNames)[SSL_INTERFACE_ENTRIES] = kivtls::kSslEntryNames;

namespace {

SslInterface sslInterface;
const char* const* g_libraryNames = kSslLibraryNames;

// The library's own verdict decides; a refused certificate is traced.
int verifyCallback(int verdict, X509_STORE_CTX* store) {
  if (verdict == 0 && pSSL) {
    const long e = pSSL->storeCtxGetError(store);
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Certificate verification failed: %s\n", pSSL->verifyCertErrorString(e));
  }
  return verdict;
}

}  // namespace

// Only the pointer is stored, so the array must outlive later loads. Null brings back the built-in
// list.
void SetSSLLibraryNames(const char* const* names) { g_libraryNames = names ? names : kSslLibraryNames; }

int LoadSSLLibrary() {
  const kivtls::LoadResult loaded = kivtls::LoadInterface(g_libraryNames, &pSSLLib, &sslInterface);
  if (loaded.step == kivtls::LoadStep::NO_LIBRARY) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to load SSL library: libssl.so\n");
    return 0;
  }
  if (loaded.step == kivtls::LoadStep::MISSING_ENTRY) {
    // sslInterface may be only partly filled here, so it is not made reachable through pSSL.
    pSSL = nullptr;
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to load SSL Library interface (%s)\n", loaded.name);
    return 0;
  }
  pSSL = &sslInterface;
  return 1;
}

// Close open sockets before this: Close frees the SSL objects only while pSSL is set.
int UnloadSSLLibrary() {
  if (pSSLLib) dlclose(pSSLLib);
  pSSLLib = nullptr;
  pSSL = nullptr;
  return 1;
}

// ------------------------------------------------------------------ socket

CSSLSocket::CSSLSocket() { port_ = 443; }

CSSLSocket::~CSSLSocket() { CSSLSocket::Close(); }

// Creates the context for one connection. Connect calls it after Close, when ctx_ is null, so no
// earlier context is overwritten.
int CSSLSocket::Initialize() {
  if (!pSSL) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "SSL Library not loaded!\n");
    return SSL_STATUS_INIT;
  }
  kivtls::StartLibrary(*pSSL);
  ctx_ = pSSL->ctxNew(pSSL->clientMethod());
  if (!ctx_) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to create SSL context!\n");
    return SSL_STATUS_INIT;
  }
  return 0;
}

// Takes effect at the next Connect, which loads the trust store. A refused name leaves the earlier
// one in place.
int CSSLSocket::SetRootCAFile(const char* name) {
  if (!name || std::strlen(name) >= sizeof caFile_) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid filename\n");
    return 0;
  }
  std::snprintf(caFile_, sizeof caFile_, "%s", name);
  return 1;
}

// Order matters here: the old session is closed, the TCP connection is made, and only then are the
// context, the trust store and the TLS session set up on its descriptor. A failure after the TCP
// step closes everything again. Close also clears deadline_, so a deadline has to be set after
// connecting.
int CSSLSocket::Connect(const char* host, uint32_t port, int waitMs) {
  if (!pSSL) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "SSL Library not loaded!\n");
    return SSL_STATUS_NOT_LOADED;
  }
  if (!host) return -1;
  // Copied first: host may be this socket's own remembered name.
  char name[256];
  std::snprintf(name, sizeof name, "%s", host);
  Close();
  if (CSocket::Connect(name, port, waitMs) != 0) return -1;
  if (Initialize() != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to initialize SSL context!\n");
    Close();
    return SSL_STATUS_NOT_LOADED;
  }
  // Set before the handshake, so that its reads and writes on the socket are bounded too.
  kivtls::SetIoTimeouts(fd_, SSL_IO_TIMEOUT_MS);
  // Trust store: the CA file when one was set, else the library's default
  // locations (which honour SSL_CERT_FILE and SSL_CERT_DIR).
  const int loaded =
      caFile_[0] ? pSSL->ctxLoadVerifyLocations(ctx_, caFile_, nullptr) : pSSL->ctxSetDefaultVerifyPaths(ctx_);
  if (loaded != 1) LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to load the trust store\n");
  kivtls::Session session;
  const kivtls::SessionStep step = kivtls::StartSession(*pSSL, ctx_, fd_, name, verifyCallback, &session);
  // Stored before the result is examined: the handshake trace needs ssl_, and Close can then free
  // a session that was only partly set up.
  ssl_ = session.ssl;
  bio_ = session.bio;
  int status = 0;
  switch (step) {
    case kivtls::SessionStep::CONNECTED:
      break;
    case kivtls::SessionStep::NO_SESSION:
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to create new SSL object\n");
      status = SSL_STATUS_CONTEXT;
      break;
    case kivtls::SessionStep::NO_HOST_CHECK:
      // The certificate must name the host asked for, as well as chain to the store.
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to set the host name to verify\n");
      status = SSL_STATUS_CONTEXT;
      break;
    case kivtls::SessionStep::NO_BIO:
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to create new SSL BIO object\n");
      status = SSL_STATUS_BIO;
      break;
    case kivtls::SessionStep::HANDSHAKE:
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed SSL connect operation, error = %d\n",
                         pSSL->getError(ssl_, session.rc));
      status = SSL_STATUS_HANDSHAKE;
      break;
  }
  if (status != 0) {
    Close();
    return status;
  }
  // The address is remembered only after success; Write reconnects to it and SetRequestInfo puts
  // it in the Host line.
  port_ = port;
  if (std::strlen(name) <= 30) std::snprintf(host_, sizeof host_, "%s", name);
  broken_ = false;
  return 0;
}

// Tells whether the connection is unusable for a new request. It may consume pending input, so it
// belongs between exchanges, not while a reply is being read.
bool CSSLSocket::PeerClosed() {
  if (broken_ || fd_ < 0 || !ssl_ || !pSSL) return true;
  // Bytes of the last reply left unread: the next reply could not be told apart.
  if (!kept_.empty()) {
    broken_ = true;
    return true;
  }
  // Each round takes in one batch of waiting input; the bound keeps a peer that goes on sending
  // from holding the caller here.
  for (int round = 0; round < 8; ++round) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;  // nothing arrived while idle: still open
    // Something arrived unasked: session tickets are taken in; the end of
    // the connection, an alert or stray data make it unusable.
    const int flags = fcntl(fd_, F_GETFL, 0);
    // poll only says that some bytes are there. If they are less than a whole record, a blocking
    // sslRead would wait for the rest.
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    char c;
    const int n = pSSL->sslRead(ssl_, &c, 1);
    const int error = pSSL->getError(ssl_, n);
    fcntl(fd_, F_SETFL, flags);
    // WANT_READ without data means the library used the bytes itself, so the socket is polled
    // again. Application data or any other result ends the connection's use.
    if (n > 0 || error != SSL_ERROR_WANT_READ) {
      broken_ = true;
      return true;
    }
  }
  return false;
}

void CSSLSocket::Drop() { broken_ = true; }

// Sends the header text, a blank line and the body as one block. Returns the body length, so a
// request without a body returns 0 even on success; lastSent_ then tells the two apart, as it
// holds the total sent and stays 0 on failure.
int CSSLSocket::Write(const void* buffer, uint32_t length) {
  lastSent_ = 0;
  if (!pSSL) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "SSL Library not loaded!\n");
    return 0;
  }
  if (!buffer) length = 0;
  // The 2 extra bytes are the CR LF that ends the headers. With 100 bytes of header text and a
  // 50-byte body, 152 bytes are sent and 50 is returned.
  const size_t headerLength = header_[0] ? std::strlen(header_) + 2 : 0;
  if (headerLength + length > SSL_SEND_MAX) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "buffer length too large (%zu), MAX = %u bytes\n", headerLength + length,
                       SSL_SEND_MAX);
    return 0;
  }
  // Checked before anything is sent, so a reconnect never repeats a request already under way.
  if (PeerClosed()) {
    if (!host_[0]) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid SSL object!\n");
      return 0;
    }
    // The header area survives the reconnect (Close keeps it).
    if (Connect(host_, port_, SSL_RECONNECT_WAIT_MS) != 0) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Unable to reconnect to [%s:%u]\n", host_, port_);
      return 0;
    }
  }
  std::vector<char> area(headerLength + length);
  if (headerLength) {
    std::memcpy(area.data(), header_, headerLength - 2);
    std::memcpy(area.data() + headerLength - 2, "\r\n", 2);
  }
  if (length) std::memcpy(area.data() + headerLength, buffer, length);
  const int total = static_cast<int>(area.size());
  const int written = pSSL->sslWrite(ssl_, area.data(), total);
  if (written == total) {
    lastSent_ = static_cast<uint32_t>(total);
    return static_cast<int>(length);
  }
  // One record at most: a failed write delivered no complete request.
  const int error = pSSL->getError(ssl_, written);
  LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "SSL write failed: written = %d, error = %d\n", written, error);
  broken_ = true;
  return 0;
}

// Sets a time limit for the whole exchange, or removes it when fromNowMs is 0 or less. The
// descriptor is non-blocking while a limit exists, so that ReadRecord does its waiting in
// OSCommonWaitFd, which knows the deadline.
void CSSLSocket::SetDeadline(int fromNowMs) {
  const bool had = deadline_ != 0;
  deadline_ = fromNowMs > 0 ? OSCommonMonotonicMs() + static_cast<uint64_t>(fromNowMs) : 0;
  const bool has = deadline_ != 0;
  // Moving an existing deadline needs no mode change; only gaining or losing one does.
  if (had == has || fd_ < 0) return;
  const int flags = fcntl(fd_, F_GETFL, 0);
  if (flags >= 0) fcntl(fd_, F_SETFL, has ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

// Returns the bytes of one successful sslRead, or 0 for a close, a failure or an expired deadline
// alike.
uint32_t CSSLSocket::ReadRecord(char* out, uint32_t length) {
  for (;;) {
    // Tested before every read, so a peer that sends in small pieces cannot stretch the exchange.
    if (deadline_ != 0 && OSCommonMonotonicMs() >= deadline_) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "No whole reply within the exchange's time\n");
      return 0;
    }
    const int n = pSSL->sslRead(ssl_, out, static_cast<int>(length));
    if (n > 0) return static_cast<uint32_t>(n);
    const int error = pSSL->getError(ssl_, n);
    // Under a deadline a record not yet whole is waited for within what is left.
    if (deadline_ != 0 && (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)) {
      // TLS may need to write in order to read, so the wait follows the direction the library
      // asked for.
      if (OSCommonWaitFd(fd_, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline_) > 0) continue;
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "No whole reply within the exchange's time\n");
      return 0;
    }
    // ZERO_RETURN is the peer's orderly end of the session and is not traced as an error.
    if (error != SSL_ERROR_ZERO_RETURN)
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "SSL read failed: rc = %d, error = %d\n", n, error);
    return 0;
  }
}

// Keeps reading until length bytes are there or the connection ends, so ask for exactly the body's
// size; asking for more waits for data and then marks the connection broken. For 500 bytes with
// 120 in kept_, the remaining 380 come from ReadRecord.
int CSSLSocket::Read(void* buffer, uint32_t length, int /*waitMs*/) {
  if (!buffer || length == 0) return 0;
  std::memset(buffer, 0, length);
  char* out = static_cast<char*>(buffer);
  // What the header read took beyond the headers comes first.
  uint32_t total = kept_.handOut(out, length);
  if (!pSSL || !ssl_) return static_cast<int>(total);
  while (total < length) {
    const uint32_t n = ReadRecord(out + total, length - total);
    if (n == 0) {
      // Closed, timed out or failed: the connection is not used again.
      broken_ = true;
      break;
    }
    total += n;
  }
  return static_cast<int>(total);
}

// Can be called repeatedly, as the pointers are cleared after freeing. header_, host_, port_ and
// caFile_ are kept for a reconnect.
int CSSLSocket::Close() {
  if (pSSL) {
    if (ssl_) pSSL->sslFree(ssl_);  // frees the BIO too
    if (ctx_) pSSL->ctxFree(ctx_);
  }
  ssl_ = nullptr;
  bio_ = nullptr;
  ctx_ = nullptr;
  broken_ = false;
  deadline_ = 0;
  kept_.clear();
  return CSocket::Close();
}

// Starts a new header text, replacing the previous one. Call it after Connect, since the Host line
// uses the remembered host_ and port_.
int CSSLSocket::SetRequestInfo(const char* method, const char* uri, const char* version) {
  if (!method || !uri || !version) return 0;
  if (std::strlen(method) + std::strlen(uri) + std::strlen(version) + 3 > SSL_HEADER_AREA) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "HTTP Header start strings too long, %s %s %s\n", method, uri, version);
    return 0;
  }
  char area[SSL_HEADER_AREA];
  const int n = std::snprintf(area, sizeof area, "%s %s%s%s\r\nUser-Agent: libkiv\r\nHost: %s:%u\r\n", method, uri,
                              *uri ? " " : "", version, host_, port_);
  if (n < 0 || static_cast<size_t>(n) >= sizeof area) return 0;
  // Copied only once the whole text has fitted, so a failure leaves the earlier header intact. The
  // extra byte is the terminator.
  std::memcpy(header_, area, static_cast<size_t>(n) + 1);
  return 1;
}

// Appends text as it stands, so each header line must bring its own CR LF. The blank line is added
// by Write.
int CSSLSocket::AddRequestHeaders(const char* text) {
  if (!text) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid parameters\n");
    return 0;
  }
  const size_t used = std::strlen(header_);
  const size_t add = std::strlen(text);
  // The first test keeps the unsigned subtraction from wrapping; the 1 is for the terminator.
  if (used > SSL_HEADER_TEXT_MAX || SSL_HEADER_TEXT_MAX - used < add + 1) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Header string too long\n");
    return 0;
  }
  std::memcpy(header_ + used, text, add + 1);
  return 1;
}

int CSSLSocket::ReadHttpHeaders(char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  std::memset(out, 0, size);
  // The bytes already received, then whole records, go into out until it
  // holds the blank line; what came after the headers is kept for the body.
  uint32_t count = 0;
  const kivtls::HeaderRead read = kivtls::ReadHttpHeaders(
      kept_, out, size, &count,
      [this](char* to, uint32_t length, uint32_t) -> uint32_t { return pSSL && ssl_ ? ReadRecord(to, length) : 0; });
  if (read == kivtls::HeaderRead::Complete) return 1;
  if (read == kivtls::HeaderRead::Overflow) LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Buffer overflow!\n");
  // Without the end of the headers the start of the body is unknown, so the next Write has to
  // reconnect.
  broken_ = true;
  return 0;
}

}  // namespace kivlegacy
