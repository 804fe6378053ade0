/*
 * Binds libssl at run time and takes a connected socket through the TLS handshake. LoadInterface
 * has to fill the table first, because StartLibrary and StartSession reach libssl only through it.
 * StartSession stops at the first step that fails and leaves what it made so far in the caller's
 * Session. SetIoTimeouts stands apart: it needs no table and works on the bare descriptor.
 */
#include "kivcommon/tlslib.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

namespace kivtls {

const char* const kSslEntryNames[SSL_INTERFACE_ENTRIES] = {
    "OPENSSL_init_ssl",
    "SSL_CTX_new",
    "SSL_CTX_use_certificate_chain_file",
    "SSL_CTX_set_default_passwd_cb",
    "SSL_CTX_use_PrivateKey_file",
    "SSL_CTX_load_verify_locations",
    "SSL_CTX_free",
    "SSL_new",
    "SSL_connect",
    "SSL_read",
    "SSL_write",
    "SSL_free",
    "TLS_method",
    "TLS_client_method",
    "SSL_set_bio",
    "SSL_shutdown",
    "SSL_get_error",
    "ERR_get_error",
    "BIO_new_socket",
    "OPENSSL_init_ssl",
    "SSL_CTX_set_verify",
    "SSL_CTX_set_verify_depth",
    "X509_STORE_CTX_get_error",
    "X509_verify_cert_error_string",
    "X509_get_default_cert_file",
    "SSL_CTX_set_default_verify_paths",
    "SSL_get0_param",
    "X509_VERIFY_PARAM_set1_host",
    "X509_VERIFY_PARAM_set1_ip_asc",
    "SSL_pending",
};

namespace {
constexpr int kVerifyDepth = 10;
}  // namespace

LoadResult LoadInterface(const char* const* names, void** handle, SslInterface* table) {
  const char* opened = nullptr;
  if (!*handle) {
    for (const char* const* name = names; *name; ++name) {
      *handle = dlopen(*name, RTLD_NOW);
      if (*handle) {
        opened = *name;
        break;
      }
    }
    if (!*handle) return {LoadStep::NO_LIBRARY, nullptr};
  }
  std::memset(table, 0, sizeof *table);
  // The table is filled as a plain array, name i into slot i, so each field must stay one pointer
  // wide and a new field needs its name at the same position in kSslEntryNames.
  void** slots = reinterpret_cast<void**>(table);
  for (int i = 0; i < SSL_INTERFACE_ENTRIES; ++i) {
    slots[i] = dlsym(*handle, kSslEntryNames[i]);
    if (!slots[i]) {
      dlclose(*handle);
      *handle = nullptr;
      return {LoadStep::MISSING_ENTRY, kSslEntryNames[i]};
    }
  }
  return {LoadStep::LOADED, opened};
}

void StartLibrary(const SslInterface& ssl) {
  ssl.libraryInit(0, nullptr);
  ssl.loadErrorStrings(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
}

bool IsAddressText(const char* host) {
  unsigned char buffer[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, host, buffer) == 1 || inet_pton(AF_INET6, host, buffer) == 1;
}

void SetIoTimeouts(int fd, int timeoutMs) {
  struct timeval tv;
  tv.tv_sec = timeoutMs / 1000;
  // 2500 ms becomes 2 s and 500000 us; a time-out of 0 makes the socket wait without limit.
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

SessionStep StartSession(const SslInterface& ssl, SSL_CTX* ctx, int fd, const char* host, SSL_verify_cb callback,
                         Session* out) {
  // Set before sslNew, because a session takes over the verify settings of its context when it is
  // created.
  ssl.ctxSetVerify(ctx, SSL_VERIFY_PEER, callback);
  ssl.ctxSetVerifyDepth(ctx, kVerifyDepth);
  out->ssl = ssl.sslNew(ctx);
  if (!out->ssl) return SessionStep::NO_SESSION;
  X509_VERIFY_PARAM* param = ssl.get0Param(out->ssl);
  const int named =
      IsAddressText(host) ? ssl.verifyParamSet1IpAsc(param, host) : ssl.verifyParamSet1Host(param, host, 0);
  if (named != 1) return SessionStep::NO_HOST_CHECK;
  // With BIO_NOCLOSE, freeing the session leaves fd open, so closing it stays with the caller.
  out->bio = ssl.bioNewSocket(fd, BIO_NOCLOSE);
  if (!out->bio) return SessionStep::NO_BIO;
  ssl.setBio(out->ssl, out->bio, out->bio);
  out->rc = ssl.sslConnect(out->ssl);
  return out->rc <= 0 ? SessionStep::HANDSHAKE : SessionStep::CONNECTED;
}

}  // namespace kivtls
