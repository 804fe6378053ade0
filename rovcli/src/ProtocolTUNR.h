// The TUNR handshake that opens the virtual-media connection: the client
// offers plain and/or TLS with 32 random bytes, the controller answers with the
// type to use, possibly a new port, and a session id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rovcli/src/ASocket.h"

namespace rov {

// The controller's session setup reply, as read from the stream.
struct TunrReply {
  uint32_t capabilities = 0;
  uint16_t newPort = 0;
  std::vector<uint8_t> sessionId;  // empty when the reply carries none
};

// Reads and checks one session setup reply. Throws the protocol-error texts.
TunrReply readSessionSetup(AInputStream& in);

class ProtocolTUNR {
 public:
  enum ConnectionType { kPlain = 1, kTls = 4 };
  static constexpr int kRequestSize = 53;
  static constexpr uint32_t kMaxReply = 4096;  // a reply never carries more than 255 id bytes

  ProtocolTUNR(const std::string& host, uint16_t port);
  virtual ~ProtocolTUNR();

  virtual void setConnectionTypes(int types) { connectionTypes_ = types; }
  // The whole handshake: the connected stream, or null when the controller
  // offers no usable connection type. Throws texts (connection, protocol, TLS).
  std::unique_ptr<ASocket> getSocket(int kind, int unused = 2000);
  virtual void sendSessionRequest(ASocket& socket, int kind, const uint8_t* bytes, int n);
  virtual std::unique_ptr<ASocket> receiveSessionSetup(std::unique_ptr<ASocket> socket);
  virtual void closeConnection();
  virtual void fillRandom(uint8_t* buffer, size_t n);

  void setQuiet(bool quiet) { quiet_ = quiet; }
  // -S: a certificate error on the media channel ends the program.
  void setStopOnCertError(bool stop) { stopOnCertError_ = stop; }
  int getSessionIdLength() const { return int(sessionId_.size()); }
  const uint8_t* getSessionId() const { return sessionId_.data(); }
  int getConnectionType() const { return connectionTypes_; }
  // The handshake connection when the controller sent the client to a new
  // port: it stays open, unused, for as long as the caller keeps it.
  std::unique_ptr<ASocket> takeHandshakeSocket() { return std::move(firstSocket_); }

 private:
  std::string magic_ = "TUNR";
  std::string host_;
  uint16_t port_;
  bool quiet_ = false;
  uint8_t request1_ = 0;
  uint8_t request2_ = 0;
  int connectionTypes_ = 5;
  std::vector<uint8_t> sessionId_;
  std::unique_ptr<ASocket> firstSocket_;
  bool stopOnCertError_ = false;
};

// Applies the certificate policy after a handshake that recorded a certificate
// error: prints the alert, then throws CertificateStop when stopping was asked,
// else prints the notice that execution goes on.
void applyCertificatePolicy(const std::string& errorText, bool stopOnCertError);

}  // namespace rov
