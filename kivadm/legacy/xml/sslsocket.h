// TLS client socket of the legacy access library (the XML-over-HTTPS
// transport) and its run-time libssl loader. libssl is not linked: it is
// opened by file name and called through a table of entry points bound by
// name. The library names, handle and traces are the library's own; the
// binding itself is shared with the remote mode of the program.
#pragma once

#include <cstdint>

#include "kivcommon/tlsheaders.h"
#include "kivcommon/tlslib.h"
#include "legacy/os/csocket.h"

namespace kivlegacy {

// The libssl entry points in the order they are bound (the table the
// remote mode's socket binds too).
using SslInterface = kivtls::SslInterface;
constexpr int SSL_INTERFACE_ENTRIES = kivtls::SSL_INTERFACE_ENTRIES;

extern SslInterface* pSSL;  // the bound table, null until LoadSSLLibrary succeeds
extern void* pSSLLib;       // the library handle

// File names tried in order (null-terminated) and the bound names.
extern const char* const kSslLibraryNames[];
extern const char* const (&kSslEntryNames)[SSL_INTERFACE_ENTRIES];

// 1 when libssl is loaded and every entry point bound, else 0.
int LoadSSLLibrary();
// Closes the handle (when there is one) and forgets the table; 1.
int UnloadSSLLibrary();
// Test only: the file names LoadSSLLibrary tries (null-terminated; null
// restores kSslLibraryNames). The list must outlive its use.
void SetSSLLibraryNames(const char* const* names);

enum : int {
  SSL_STATUS_CONTEXT = 545,     // no context or connection object
  SSL_STATUS_BIO = 546,         // no BIO
  SSL_STATUS_HANDSHAKE = 547,   // handshake failed (also a certificate that does not verify)
  SSL_STATUS_NOT_LOADED = 542,  // libssl not loaded or no context at connect
  SSL_STATUS_INIT = 548,        // Initialize failed
};
constexpr uint32_t SSL_HEADER_AREA = 512;
constexpr uint32_t SSL_HEADER_TEXT_MAX = 510;
constexpr uint32_t SSL_SEND_MAX = 16384;
constexpr int SSL_RECONNECT_WAIT_MS = 3000;
// Receive and send time-out of a connected socket: bounds the handshake
// and every read and write.
constexpr int SSL_IO_TIMEOUT_MS = 20000;

class CSSLSocket : public CSocket {
 public:
  CSSLSocket();
  ~CSSLSocket() override;

  // TCP connect, trust store, peer and host check, handshake: 0, -1 when
  // the TCP connect failed, or 542, 545, 546, 547.
  int Connect(const char* host, uint32_t port, int waitMs) override;
  // Reads until length bytes came (the wait is the socket's time-out):
  // the count. A connection the controller closed is reconnected before
  // the next write.
  int Read(void* buffer, uint32_t length, int waitMs) override;
  // Sends the header area, the empty line and the body as one record: the
  // body length, or 0 (LastWriteSent() is then 0: nothing the controller
  // could act on went out). Before writing, a connection the controller
  // has closed is connected again.
  int Write(const void* buffer, uint32_t length) override;
  int Close() override;

  int Initialize();
  int SetRootCAFile(const char* name);
  int SetRequestInfo(const char* method, const char* uri, const char* version);
  int AddRequestHeaders(const char* text);
  // Reads whole records until the blank line ending the headers; the
  // bytes after it are kept for the next Read.
  int ReadHttpHeaders(char* out, uint32_t size);
  // Sets (fromNowMs > 0) or lifts the end of the exchange under way: no
  // read waits beyond it, however the peer paces its bytes (the descriptor
  // does not block meanwhile).
  void SetDeadline(int fromNowMs);

  // True when an idle connection can no longer carry a request (the
  // controller closed it, or it was dropped after an unread reply).
  bool PeerClosed();
  // Marks the connection unusable: the next write connects again.
  void Drop();
  const char* HeaderArea() const { return header_; }
  const char* HostName() const { return host_; }

 private:
  SSL* ssl_ = nullptr;
  BIO* bio_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  char caFile_[256] = {};
  char header_[SSL_HEADER_AREA] = {};
  char host_[32] = {};
  bool broken_ = false;
  uint64_t deadline_ = 0;  // monotonic ms, 0: none
  kivtls::KeptBytes kept_ = {};

  // One read of at most one record: the count, 0 when the session ended,
  // failed or the deadline passed.
  uint32_t ReadRecord(char* out, uint32_t length);
};

}  // namespace kivlegacy
