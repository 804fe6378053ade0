/*
 * Opens the media connection with one fixed-size request and acts on the reply. getSocket
 * connects, sends the request with a fresh nonce and hands the socket to receiveSessionSetup,
 * which parses the reply through readSessionSetup, picks the connection type, moves to another
 * port if told to and starts TLS when that was picked. connectionTypes_ is the offer before the
 * reply and the chosen type after it, so a second getSocket offers just that type unless
 * setConnectionTypes is called first.
 */
#include "rovcli/src/ProtocolTUNR.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "rovcli/src/Console.h"
#include "rovcli/src/RovError.h"

namespace rov {

void applyCertificatePolicy(const std::string& errorText, bool stopOnCertError) {
  err("Security Alert: Certificate is invalid - %s\n", errorText.c_str());
  if (stopOnCertError) {
    err("Rovcli not continuing execution.\n");
    throw CertificateStop();
  }
  out("Continuing execution. Use -S option for rovcli to stop execution on certificate-related errors.\n");
}

ProtocolTUNR::ProtocolTUNR(const std::string& host, uint16_t port) : host_(host), port_(port) {
  sessionId_.assign(32, 0);
  // A virtual call in a constructor reaches this class's fillRandom, not an override. These 32
  // bytes stay the session id when the reply brings none.
  fillRandom(sessionId_.data(), sessionId_.size());
}

ProtocolTUNR::~ProtocolTUNR() { OPENSSL_cleanse(sessionId_.data(), sessionId_.size()); }

void ProtocolTUNR::fillRandom(uint8_t* buffer, size_t n) {
  // Nonces and the fallback session id come from the cryptographic generator.
  if (RAND_bytes(buffer, int(n)) != 1) throw RovError("Unable to get random bytes");
}

void ProtocolTUNR::closeConnection() { firstSocket_.reset(); }

std::unique_ptr<ASocket> ProtocolTUNR::getSocket(int kind, int) {
  uint8_t nonce[32];
  fillRandom(nonce, sizeof nonce);
  auto socket = std::make_unique<ASocket>(host_, port_, quiet_);
  sendSessionRequest(*socket, kind, nonce, int(sizeof nonce));
  return receiveSessionSetup(std::move(socket));
}

void ProtocolTUNR::sendSessionRequest(ASocket& s, int kind, const uint8_t* bytes, int n) {
  if (n < 0) n = 0;
  if (n > 32) n = 32;
  s.write(reinterpret_cast<const uint8_t*>(magic_.data()), 4);
  s.writeInt(kRequestSize);
  s.writeShort(0x0100);
  s.writeShort(0);
  s.writeByte(kind);
  s.writeByte(request1_);
  s.writeByte(request2_);
  s.writeByte(0);
  s.writeInt(connectionTypes_);
  s.writeByte(n);
  s.write(bytes, n);
  // Zero padding keeps the size fixed: 8 bytes of magic and size, 4 in two shorts, 4 single bytes,
  // 4 of types, 1 count and 32 here make 53, which is kRequestSize.
  for (int i = n; i < 32; ++i) s.writeByte(0);
}

TunrReply readSessionSetup(AInputStream& in) {
  const char* badSignature = "Protocol error, bad packet signature.";
  uint8_t magic[4] = {0};
  if (in.readFully(magic, 0, 4) == -1 || std::memcmp(magic, "TUNR", 4) != 0) throw RovError(badSignature);
  int32_t total = 0;
  int16_t type = 0;
  in.readInt(total);
  in.readShort(type);
  if (uint16_t(type) != 0x8100) throw RovError("Protocol error, expecting packet of with type id 0x8100.");
  // Body bytes 0-10 must be there; the length is bounded before allocating.
  if (total < 21 || uint32_t(total) > ProtocolTUNR::kMaxReply) throw RovError(badSignature);
  std::vector<uint8_t> body(size_t(total), 0);
  // The length counts the 10 header bytes already read, so the smallest total of 21 leaves 11 body
  // bytes and index 10 exists.
  int bodyLength = total - 10;
  if (in.readFully(body.data(), 0, bodyLength) == -1) throw RovError(badSignature);
  TunrReply r;
  r.capabilities = readU32BE(body.data(), 4);
  r.newPort = readU16BE(body.data(), 8);
  uint8_t m = body[10];
  // A total of 53 leaves a body of 43 bytes, so an id of up to 32 bytes fits; a larger count is
  // refused before the copy.
  if (11 + int(m) > bodyLength) throw RovError(badSignature);
  r.sessionId.assign(body.begin() + 11, body.begin() + 11 + m);
  OPENSSL_cleanse(body.data(), body.size());
  return r;
}

std::unique_ptr<ASocket> ProtocolTUNR::receiveSessionSetup(std::unique_ptr<ASocket> socket) {
  TunrReply reply = readSessionSetup(*socket);
  uint32_t capabilities = reply.capabilities;
  uint16_t newPort = reply.newPort;
  if (!reply.sessionId.empty()) {
    OPENSSL_cleanse(sessionId_.data(), sessionId_.size());
    sessionId_ = reply.sessionId;
    OPENSSL_cleanse(reply.sessionId.data(), reply.sessionId.size());
  }

  // The client offers both; when the controller allows both, TLS is taken.
  if (capabilities & 4u)
    connectionTypes_ = kTls;
  else if (capabilities & 1u)
    connectionTypes_ = kPlain;
  else {
    trace(0, "ProtocolTUNR::receiveSessionSetup Unsupported connection type requested. capabilities=%i\n",
          int(capabilities));
    return nullptr;
  }

  if (newPort != 0) {
    // Moved away first, because the assignment below would otherwise close the handshake
    // connection.
    firstSocket_ = std::move(socket);
    socket = std::make_unique<ASocket>(host_, newPort, false);
  }
  if (connectionTypes_ == kTls) {
    socket->startSsl(VerifyMode::Record, true);
    // The policy comes before the socket is marked active; if it throws, the socket is destroyed
    // with its owner and no stream reaches the caller.
    if (socket->hasCertificateError()) applyCertificatePolicy(socket->getCertificateError(), stopOnCertError_);
    socket->setSslActive(true);
  }
  return socket;
}

}  // namespace rov
