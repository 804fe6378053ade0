// TCP and TLS client sockets of the remote mode. The TLS library is not
// linked: it is loaded at run time by file name and its entry points are
// resolved by name, so the program starts on hosts without it.
#ifndef KIVADM_REMOTE_TRANSPORT_LINUX_SSLSOCKET_H
#define KIVADM_REMOTE_TRANSPORT_LINUX_SSLSOCKET_H

#include <cstdint>

#include "kivcommon/tlsheaders.h"
#include "kivcommon/tlslib.h"

struct TcpSocket {
  int descriptor;  // -1 when closed
  uint16_t port;
};

// The I/O bounds below; a test build shortens them.
#ifndef KIV_REMOTE_IO_DIVISOR
#define KIV_REMOTE_IO_DIVISOR 1
#endif
enum : uint32_t {
  SSL_SOCKET_HOST_MAX = 256,
  SSL_SOCKET_HEADER_AREA = 512,
  SSL_SOCKET_HEADER_TEXT_MAX = 510,
  SSL_SOCKET_SEND_AREA = 131072,
  // Receive and send timeout of a connected socket: bounds the TLS
  // handshake and every read or write that the readiness wait lets through.
  SSL_SOCKET_IO_TIMEOUT_MS = 5000 / KIV_REMOTE_IO_DIVISOR,
  // How long a reply's headers or body may keep the reader waiting for its
  // next bytes.
  SSL_SOCKET_IDLE_WAIT_MS = 5000 / KIV_REMOTE_IO_DIVISOR,
};

struct SslSocket {
  BIO* bio;
  SSL_CTX* context;
  SSL* session;
  uint16_t port;
  char host[SSL_SOCKET_HOST_MAX + 1];
  char header[SSL_SOCKET_HEADER_AREA];
  TcpSocket* tcp;
  // The end of the exchange under way (monotonic clock, ms; 0: none): no
  // read waits beyond it, however the peer paces its bytes.
  uint64_t deadlineMs;
  // A read of the exchange under way (or the last one) ended at its deadline.
  bool deadlinePassed;
  // Received bytes not yet handed out: the header reader takes a whole
  // record at a time and keeps what follows the headers for the body.
  kivtls::KeptBytes kept;
};
// Sets (or, with 0, clears) the deadline of the exchange under way. While
// one is set the descriptor does not block, so that a TLS record trickled in
// byte by byte cannot hold a read past it.
void SSLSocketSetDeadline(SslSocket* socket, uint32_t fromNowMs);

// The entry points resolved from the TLS library, in the order of resolution
// (the table the legacy access library binds too). Four names of older
// libraries are macros in the current one and resolve under their current
// names (see the name table in common/tlslib.cpp).
using OpenSslInterface = kivtls::SslInterface;

enum : uint32_t { OPENSSL_INTERFACE_ENTRIES = kivtls::SSL_INTERFACE_ENTRIES };

extern OpenSslInterface* pSsl;
extern void* pSslLib;

// The file names tried by LoadSSLLibrary, in order, null-terminated.
extern const char* const kSslLibraryNames[];
// The entry point names resolved, in the order of the OpenSslInterface fields.
extern const char* const (&kSslEntryNames)[OPENSSL_INTERFACE_ENTRIES];

int LoadSSLLibrary(void);
// LoadSSLLibrary over another list of file names (null-terminated).
int LoadSSLLibraryFrom(const char* const* names);
int UnloadSSLLibrary(void);

TcpSocket* SocketConnect(const char* host, uint16_t port, uint32_t timeoutMs);
int SocketClose(TcpSocket* socket);

SslSocket* SSLSocketConnect(const char* host, uint16_t port, uint32_t timeoutMs);
int SSLSocketClose(SslSocket* socket);
int SSLSocketSetRequestInfo(SslSocket* socket, const char* method, const char* path, const char* version);
int SSLSocketAddRequestHeaders(SslSocket* socket, const char* header);
uint32_t SSLSocketWrite(SslSocket* socket, const void* body, uint32_t length);
uint32_t SSLSocketRead(SslSocket* socket, void* buffer, uint32_t length, uint32_t timeoutMs);
int SSLSocketReadHttpHeaders(SslSocket* socket, char* buffer, uint32_t size);

int ssl_socket_connect_callback(int verdict, X509_STORE_CTX* store);
const char* SSLCertErrorStr(void);
int sslCertificateError(int flag, int value);

#endif
