// TCP and TLS client sockets of the remote mode. The TLS library is not
// linked: it is loaded at run time by file name and its entry points are
// resolved by name, so the program starts on hosts without it.
#ifndef KIVADM_REMOTE_TRANSPORT_LINUX_SSLSOCKET_H
#define KIVADM_REMOTE_TRANSPORT_LINUX_SSLSOCKET_H

#include <cstdint>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

struct TcpSocket {
    int descriptor;  // -1 when closed
    uint16_t port;
};

enum : uint32_t {
    SSL_SOCKET_HOST_MAX = 256,
    SSL_SOCKET_HEADER_AREA = 512,
    SSL_SOCKET_HEADER_TEXT_MAX = 510,
    SSL_SOCKET_SEND_AREA = 131072,
    // Receive and send timeout of a connected socket: bounds the TLS
    // handshake and every read or write that the readiness wait lets through.
    SSL_SOCKET_IO_TIMEOUT_MS = 5000,
};

struct SslSocket {
    BIO *bio;
    SSL_CTX *context;
    SSL *session;
    uint16_t port;
    char host[SSL_SOCKET_HOST_MAX + 1];
    char header[SSL_SOCKET_HEADER_AREA];
    TcpSocket *tcp;
};

// The entry points resolved from the TLS library, in the order of resolution.
// Four names of older libraries are macros in the current one and resolve
// under their current names (see the name table in sslsocket.cpp).
struct OpenSslInterface {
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

enum : uint32_t { OPENSSL_INTERFACE_ENTRIES = sizeof(OpenSslInterface) / sizeof(void *) };

extern OpenSslInterface *pSsl;
extern void *pSslLib;

// The file names tried by LoadSSLLibrary, in order, null-terminated.
extern const char *const kSslLibraryNames[];
// The entry point names resolved, in the order of the OpenSslInterface fields.
extern const char *const kSslEntryNames[OPENSSL_INTERFACE_ENTRIES];

int LoadSSLLibrary(void);
// LoadSSLLibrary over another list of file names (null-terminated).
int LoadSSLLibraryFrom(const char *const *names);
int UnloadSSLLibrary(void);

TcpSocket *SocketConnect(const char *host, uint16_t port, uint32_t timeoutMs);
int SocketClose(TcpSocket *socket);

SslSocket *SSLSocketConnect(const char *host, uint16_t port, uint32_t timeoutMs);
int SSLSocketClose(SslSocket *socket);
int SSLSocketSetRequestInfo(SslSocket *socket, const char *method, const char *path, const char *version);
int SSLSocketAddRequestHeaders(SslSocket *socket, const char *header);
uint32_t SSLSocketWrite(SslSocket *socket, const void *body, uint32_t length);
uint32_t SSLSocketRead(SslSocket *socket, void *buffer, uint32_t length, uint32_t timeoutMs);
int SSLSocketReadHttpHeaders(SslSocket *socket, char *buffer, uint32_t size);

int ssl_socket_connect_callback(int verdict, X509_STORE_CTX *store);
const char *SSLCertErrorStr(void);
int sslCertificateError(int flag, int value);

#endif
