// The client's only network connection: a TCP client socket with an optional
// TLS layer, offering byte streams with big-endian number operations.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "rovcli/src/ATrace.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace rov {

class AOutputStream {
 public:
  virtual ~AOutputStream() = default;
  virtual void write(const uint8_t* bytes, int count) = 0;
  // The pieces in order, as one write where the stream can (each in turn
  // otherwise).
  virtual void writeGather(const iovec* pieces, int count) {
    for (int i = 0; i < count; ++i) write(static_cast<const uint8_t*>(pieces[i].iov_base), int(pieces[i].iov_len));
  }
  virtual void writeInt(int value) = 0;
  virtual void writeString(const char* text) = 0;
  virtual int flush() = 0;
  virtual void close() = 0;
};

class AInputStream {
 public:
  virtual ~AInputStream() = default;
  virtual int read(uint8_t* buffer, int offset, int count) = 0;
  virtual int readInt(int32_t& value) = 0;
  virtual int readShort(int16_t& value) = 0;
  virtual int readByte(uint8_t& value) = 0;
  // Exactly count bytes: a positive count (or 0 for count 0) on success, -1 on failure.
  virtual int readFully(uint8_t* buffer, int offset, int count) = 0;
};

enum class VerifyMode { Off = 0, On = 1, Record = 2 };

class ASocket : public AOutputStream, public AInputStream {
 public:
  enum State { Created = 0, Connected = 1, PeerClosed = 3, Connecting = 4, Failed = 5 };

  // Both connect at once and throw "Cannot resolve address" or "Unable to connect".
  ASocket(const std::string& host, int port, bool quiet);
  ASocket(const std::string& host, int port);
  ~ASocket() override;
  ASocket(const ASocket&) = delete;
  ASocket& operator=(const ASocket&) = delete;

  // AOutputStream
  void write(const uint8_t* bytes, int count) override;
  void writeGather(const iovec* pieces, int count) override;
  void writeInt(int value) override;
  void writeString(const char* text) override;
  int flush() override;
  void close() override;
  virtual void writeByte(int value);
  virtual void writeShort(int value);

  // AInputStream
  int read(uint8_t* buffer, int offset, int count) override;
  int readInt(int32_t& value) override;
  int readShort(int16_t& value) override;
  int readByte(uint8_t& value) override;
  int readFully(uint8_t* buffer, int offset, int count) override;

  // 1: handshake done; 0: failed on a certificate error that was recorded (or
  // no descriptor). Throws "Can't get SSL context" or "SSL Connection error".
  int startSsl(VerifyMode mode, bool legacyCiphers);
  void setSslActive(bool active);
  bool isSslActive() const { return sslActive_; }
  // Text of the certificate error recorded by the last handshake ("" if none).
  std::string getCertificateError() const;
  bool hasCertificateError() const { return certError_ != 0; }
  bool isConnected() const { return fd_.load() != -1; }
  int getState() const { return state_.load(); }

  // Ends both directions of the connection with the system call, so that a
  // thread blocked in a read of this socket returns. Safe from any thread; the
  // descriptor stays open until close().
  void interrupt();

  // The cipher list that startSsl puts into its context.
  static const char* cipherList(bool legacyCiphers);

 private:
  void connectTo(const std::string& host, int port);
  void writeAll(const uint8_t* bytes, int count);
  int recvSome(uint8_t* buffer, int count, bool waitAll);
  // One TLS read or write that takes effect: the byte count, 0 at the end of
  // the stream, -1 on an error.
  int tlsIo(bool reading, uint8_t* buffer, int count);
  static int verifyCallback(int preverify, X509_STORE_CTX* ctx);

  AComponentLog log_{"ASocket"};
  bool bigEndian_ = true;
  std::atomic<int> fd_{-1};
  std::atomic<int> state_{Created};
  bool quiet_ = false;
  std::string host_;
  SSL* ssl_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  bool handshakeDone_ = false;
  bool sslActive_ = false;
  std::atomic<bool> interrupted_{false};
  // Plain writes in progress: a read meanwhile waits for data in poll, not
  // for the socket's lock, which the kernel holds for the whole write.
  std::atomic<int> writes_{0};
  // The reading and the writing thread share one TLS connection, which the
  // library does not allow at the same time: every call on it holds this lock,
  // and waits for the descriptor happen outside it (non-blocking descriptor).
  std::mutex sslMutex_;
  // Decrypted or undecrypted bytes left in the TLS connection after the last
  // read (set by the reading thread under the lock).
  std::atomic<bool> readPending_{false};
  VerifyMode mode_ = VerifyMode::Off;
  long certError_ = 0;
};

// Blocks SIGPIPE on the calling thread for the rest of its life, so that the
// TLS calls made on it need no mask of their own around each call. A signal
// raised meanwhile stays pending on this thread, never delivered, and goes
// with it. The session's send and receive threads call it first.
void keepSigpipeBlocked();

// Appends the TLS error queue to "sslError.log" in the current folder (append
// only, created 0600, never through a symbolic link, regular files only) and
// prints `what` with the first queued error's text. Empties the queue.
void reportSslError(const char* what);

}  // namespace rov
