// TLS client socket of the legacy access library (the XML-over-HTTPS
// transport) and its run-time libssl loader. libssl is not linked: it is
// opened by file name and called through a table of entry points bound by
// name. This loader is the library's own; the remote mode of the program
// has a separate one.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdint>

#include "legacy/csocket.h"

namespace kivlegacy {

// The libssl entry points in the order they are bound. The library's
// start and its error strings are both OPENSSL_init_ssl now, the
// version-negotiating methods are TLS_method and TLS_client_method; the
// last five are needed for the default trust store, the host check and the
// keep-alive test.
struct SslInterface {
  decltype(&OPENSSL_init_ssl) libraryInit;
  decltype(&SSL_CTX_new) ctxNew;
  decltype(&SSL_CTX_use_certificate_chain_file) ctxUseCertificateChainFile;
  decltype(&SSL_CTX_set_default_passwd_cb) ctxSetDefaultPasswdCb;
  decltype(&SSL_CTX_use_PrivateKey_file) ctxUsePrivateKeyFile;
  decltype(&SSL_CTX_load_verify_locations) ctxLoadVerifyLocations;
  decltype(&SSL_CTX_free) ctxFree;
  decltype(&SSL_new) sslNew;
  decltype(&SSL_connect) sslConnect;
  decltype(&SSL_read) sslRead;
  decltype(&SSL_write) sslWrite;
  decltype(&SSL_free) sslFree;
  decltype(&TLS_method) anyMethod;
  decltype(&TLS_client_method) clientMethod;
  decltype(&SSL_set_bio) setBio;
  decltype(&SSL_shutdown) sslShutdown;
  decltype(&SSL_get_error) getError;
  decltype(&ERR_get_error) errGetError;
  decltype(&BIO_new_socket) bioNewSocket;
  decltype(&OPENSSL_init_ssl) loadErrorStrings;
  decltype(&SSL_CTX_set_verify) ctxSetVerify;
  decltype(&SSL_CTX_set_verify_depth) ctxSetVerifyDepth;
  decltype(&X509_STORE_CTX_get_error) storeCtxGetError;
  decltype(&X509_verify_cert_error_string) verifyCertErrorString;
  decltype(&X509_get_default_cert_file) getDefaultCertFile;
  decltype(&SSL_CTX_set_default_verify_paths) ctxSetDefaultVerifyPaths;
  decltype(&SSL_get0_param) get0Param;
  decltype(&X509_VERIFY_PARAM_set1_host) verifyParamSet1Host;
  decltype(&X509_VERIFY_PARAM_set1_ip_asc) verifyParamSet1IpAsc;
  decltype(&SSL_pending) sslPending;
};
constexpr int SSL_INTERFACE_ENTRIES = sizeof(SslInterface) / sizeof(void*);

extern SslInterface* pSSL;  // the bound table, null until LoadSSLLibrary succeeds
extern void* pSSLLib;       // the library handle

// File names tried in order (null-terminated) and the bound names.
extern const char* const kSslLibraryNames[];
extern const char* const kSslEntryNames[SSL_INTERFACE_ENTRIES];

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
  int ReadHttpHeaders(char* out, uint32_t size);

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
};

}  // namespace kivlegacy
