// Plain TCP and TLS client sockets for the media connections, and the small
// listening half of the module.
#pragma once

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>

// TCP. Sockets are descriptors; -1 means none.
int InitializeClient(const char* host, uint16_t port, int unused);
void ShutDownClient(int sock);
// Listening socket on the local addresses for the port (host null: every
// local address; tests pass a loopback address).
int InitializeServer(uint16_t port, const char* host = nullptr);
int WaitForClientConnection(int listenSock);
void ShutDownServer(int sock);

class CBasicSocket {
 public:
  virtual ~CBasicSocket() = default;
  virtual int Accept(CBasicSocket* other, const char* text, int number) = 0;
  virtual void Close() = 0;
};

class CSslSocket : public CBasicSocket {
 public:
  CSslSocket();
  ~CSslSocket() override;
  CSslSocket(const CSslSocket&) = delete;
  CSslSocket& operator=(const CSslSocket&) = delete;

  int Create(int, const char*, const char*, int, int);
  int Connect(const char* host, int port);
  int Send(const void* data, int length, int flags);
  int Receive(void* buffer, int length, int flags);
  // Wakes a thread blocked in Receive or Send by shutting the transport
  // down; the connection objects stay until the destructor.
  void Close() override;
  int Accept(CBasicSocket* other, const char* text, int number) override;
  int LoadSecurityLibrary(const char* trustStore = "cert.pem");

  SSL* Connection() const { return m_ssl; }
  bool Holds() const { return m_bio != nullptr || m_ctx != nullptr; }
  // Frees the connection and the context (a refused peer).
  void Release();
  int m_created = 0;

 private:
  BIO* m_bio = nullptr;
  SSL* m_ssl = nullptr;
  SSL_CTX* m_ctx = nullptr;
};

// The peer's verification result (0 verified) and certificate (the caller
// frees it); -1 without a connection.
int getPeerCert(SSL* ssl, X509** cert);
// 1 when the certificate's common name equals name ignoring case, 0 when
// not, -1 when either is missing.
int verifycert(X509* cert, const char* name);

// Connects a TLS media connection; with verifyName set the server must
// present a certificate that chains to caPath and carries that name.
// Returns 1 (the connection handle) or -1.
int SSL_InitializeClient(CSslSocket* socket, const char* host, int port, const char* caPath = nullptr,
                         const char* verifyName = nullptr);
void SSL_ShutDownClient(CSslSocket* socket, int handle);
