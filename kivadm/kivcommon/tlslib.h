// The run-time binding of libssl shared by the two TLS client sockets (the
// remote mode's and the legacy access library's). libssl is never linked:
// it is opened by file name and its entry points are bound by name into one
// table, so the programs start on hosts without it. Each socket keeps its
// own library names, handle, traces and error codes; this holds only the
// steps that are the same for both.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace kivtls {

// The libssl entry points in the order they are bound. The library's start
// and its error strings are both OPENSSL_init_ssl now, the version-
// negotiating methods are TLS_method and TLS_client_method; the last few are
// needed for the default trust store, the host check and the pending count.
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

// The bound names, in the order of the SslInterface fields. The libcrypto
// names resolve through the libssl handle (its dependency).
extern const char* const kSslEntryNames[SSL_INTERFACE_ENTRIES];

enum class LoadStep { LOADED, NO_LIBRARY, MISSING_ENTRY };
struct LoadResult {
  LoadStep step;
  // LOADED: the file name opened now (null when *handle was already open);
  // MISSING_ENTRY: the entry point that is not there.
  const char* name;
};

// Opens the first of names (null-terminated) that opens, unless *handle
// already holds a library, and binds every entry point into *table. On a
// missing entry point the handle is closed and *handle cleared.
LoadResult LoadInterface(const char* const* names, void** handle, SslInterface* table);

// Starts the library and loads its error strings.
void StartLibrary(const SslInterface& ssl);

// True when host is an IPv4 or IPv6 address rather than a name.
bool IsAddressText(const char* host);

// Receive and send time-out of a connected socket (any socket: the legacy
// FTP client sets its own waits with it too).
void SetIoTimeouts(int fd, int timeoutMs);

enum class SessionStep { CONNECTED, NO_SESSION, NO_HOST_CHECK, NO_BIO, HANDSHAKE };
struct Session {
  SSL* ssl = nullptr;  // freeing it frees the BIO too
  BIO* bio = nullptr;
  int rc = 0;  // the handshake's return code
};

// On a context whose trust store is loaded and a connected socket fd: the
// peer check through callback (depth 10), the session, the check that the
// certificate names host, the BIO and the handshake. What was created is in
// *out also when a step failed; the caller frees it.
SessionStep StartSession(const SslInterface& ssl, SSL_CTX* ctx, int fd, const char* host, SSL_verify_cb callback,
                         Session* out);

}  // namespace kivtls
