// A virtual-media session from its connect to its stop against a controller
// on the loopback: TOSKSession::connect sends the TUNR session request and
// reads the peer's setup reply; when the reply offers TLS the peer takes the
// handshake (an OpenSSL server with a certificate made at start, which the
// session records as untrusted and goes on); the session sends its login and
// asks for the disk list, its threads read what the peer sends until it
// closes, and the session stops.
//
// Input: [the TUNR setup reply, as long as its length field says][the TOSK
// messages the peer sends once the session is set up, in TLS records when the
// reply's capabilities offer TLS, else plain]. A reply that moves the session
// to another port gets this listener's port in its place, and the peer
// carries on over the second connection.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/byteorder.h"
#include "common/testing/fuzzkit.h"
#include "common/testing/tls_peer.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKSession.h"

namespace {

constexpr int kWaitMs = 2000;
constexpr size_t kRequestBytes = 53;  // the client's fixed session request

// The controller's side of one session.
void controller(std::vector<uint8_t> input) {
  const int first = tlspeer::listener().acceptOne(kWaitMs);
  if (first < 0) return;
  uint8_t request[kRequestBytes];
  if (!loopback::readExactly(first, request, sizeof request)) {
    ::close(first);
    return;
  }
  // The setup reply: "TUNR", its whole length, type, then the body
  // (capabilities at byte 14, the new port at 18). One the input holds only
  // in part is sent as far as it goes, and the connection ends there.
  const size_t declared = input.size() >= 8 ? wire::getBe32(&input[4]) : input.size() + 1;
  if (declared < 10 || declared > input.size()) {
    loopback::sendAll(first, input.data(), input.size());
    ::shutdown(first, SHUT_WR);
    loopback::drainUntilClosed(first, kWaitMs);
    ::close(first);
    return;
  }
  const size_t replyLength = declared;
  const uint32_t capabilities = replyLength >= 18 ? wire::getBe32(&input[14]) : 0;
  const bool moves = replyLength >= 20 && wire::getBe16(&input[18]) != 0;
  if (moves) wire::putBe16(&input[18], tlspeer::listener().port);
  loopback::sendAll(first, input.data(), replyLength);
  int session = first;
  if (moves) session = tlspeer::listener().acceptOne(kWaitMs, first);
  const uint8_t* rest = input.data() + replyLength;
  const size_t restSize = input.size() - replyLength;
  if (session >= 0 && (capabilities & 4u)) {
    tlspeer::Server tls(session);
    if (tls.accept()) tls.sendAndClose(rest, restSize);
  } else if (session >= 0 && (capabilities & 1u)) {
    loopback::sendAll(session, rest, restSize);
  }
  if (session >= 0) {
    ::shutdown(session, SHUT_WR);
    loopback::drainUntilClosed(session, kWaitMs);
    if (session != first) ::close(session);
  }
  loopback::drainUntilClosed(first, kWaitMs);
  ::close(first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::quietStdout();
  // The client's trust store is empty (not the system's hundreds of
  // authorities, read again for every handshake): the peer's certificate is
  // recorded as untrusted and the session goes on, as a user's is told.
  const std::string none = fuzzkit::privateFolder() + "/no-authorities.pem";
  fuzzkit::writeFile(none, {});
  setenv("SSL_CERT_FILE", none.c_str(), 1);
  setenv("SSL_CERT_DIR", (fuzzkit::privateFolder() + "/no-authorities").c_str(), 1);
  (void)tlspeer::identity();
  (void)tlspeer::listener();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32768) return 0;  // all of it fits the connection's buffers
  std::thread peer(controller, std::vector<uint8_t>(data, data + size));
  {
    rov::TOSKSession session;
    try {
      session.connect("127.0.0.1", tlspeer::listener().port);
      // As the client does next: the login with the session id, then the
      // disk list (which the client asks for once the login is answered).
      session.sendLogin("root");
      session.requestVDiskInfo();
      // The receive thread stops the session when the peer's stream ends.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (!session.isStopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      session.stopSession();
    } catch (const rov::RovError&) {
    }
  }
  peer.join();
  return 0;
}
