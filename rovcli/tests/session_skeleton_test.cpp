// A session skeleton over the real TUNR handshake against the simulated
// controller: plain and TLS connections, the certificate policy of the media
// channel, TUNR variants, login with the session id, heartbeats on a
// shortened clock, and a stop that does not wait for a silent controller.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include <openssl/crypto.h>

#include "rovcli/src/ProtocolTUNR.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/SessionThreads.h"
#include "rovcli/tests/PeerHarness.h"
#include "rovcli/tests/ScaledClock.h"

using namespace rov;
using rovtest::field;

namespace {

class Skeleton : public SessionLink, public PacketProcessor {
 public:
  ~Skeleton() override {
    stopSession();
    // When the receive thread began the stop (the peer closed), the call
    // above returns at once: wait for that thread, which still uses the
    // other threads and the stream, before the members go.
    receiver.join();
  }

  // Returns false when the handshake gave no stream. The heartbeat clock
  // runs `clockDivisor` times faster than the real one.
  bool connect(int port, bool stopOnCertError = false, unsigned clockDivisor = 10) {
    ProtocolTUNR tunr("127.0.0.1", uint16_t(port));
    tunr.setQuiet(true);
    tunr.setConnectionTypes(5);
    tunr.setStopOnCertError(stopOnCertError);
    initialId.assign(tunr.getSessionId(), tunr.getSessionId() + tunr.getSessionIdLength());
    stream = tunr.getSocket(2);
    if (!stream) return false;
    handshake = tunr.takeHandshakeSocket();
    sessionId.assign(tunr.getSessionId(), tunr.getSessionId() + tunr.getSessionIdLength());
    tls = tunr.getConnectionType() == ProtocolTUNR::kTls;
    heart.setSleep(rovtest::scaledClock(clockDivisor));
    receiver.start();
    sender.start();
    heart.start();
    return true;
  }
  void login() {
    auto m = std::make_unique<LoginMessage>();
    m->setUserName("tmpuser");
    uint8_t auth[32] = {0};
    std::memcpy(auth, sessionId.data(), std::min<size_t>(32, sessionId.size()));
    m->setAuthData(auth, 32);
    sender.send(std::move(m));
  }

  AOutputStream& getOutputStream() override { return *stream; }
  AInputStream& getInputStream() override {
    if (!stream) throw RovError("TOSKSession input stream not set.");
    return *stream;
  }
  PacketProcessor& getRequestProcessor() override { return *this; }
  void sendHeartbeat() override {
    if (!closing) sender.send(std::make_unique<Heartbeat>());
  }
  void process(TOSKPacket& p) override {
    if (p.getType() == kLoginResponse) loginStatus = static_cast<LoginResponse&>(p).getStatus();
  }
  void stopSession() override {
    if (stopping.exchange(true)) return;
    heart.stopThread();
    receiver.stopThread();
    sender.stopThread();
    if (stream) stream->interrupt();
    receiver.join();
    sender.join();
    heart.join();
    if (stream) stream->close();
    stopped = true;
  }

  std::unique_ptr<ASocket> stream, handshake;
  std::vector<uint8_t> initialId, sessionId;
  bool tls = false;
  std::atomic<int> loginStatus{-100};
  std::atomic<bool> closing{false}, stopping{false}, stopped{false};
  SendThread sender{*this};
  ReceiveThread receiver{*this};
  HeartBeatThread heart{*this};
};

bool waitUntil(const std::function<bool()>& f, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

const char kSteps[] =
    "\"steps\": [{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": 0},"
    " {\"wait_heartbeats\": 3, \"timeout\": 10}, {\"close\": true}]";

class Session : public testing::Test {
 protected:
  void SetUp() override { rovtest::trustTestCa(); }
  std::unique_ptr<rovtest::Peer> start(const std::string& tunr, const std::string& steps = kSteps) {
    return std::make_unique<rovtest::Peer>("{\"tunr\": {" + tunr + "}, " + steps + "}", dir_);
  }
  // One peer for a table of cases: the n-th connection gets the n-th handshake.
  std::unique_ptr<rovtest::Peer> startCases(const std::vector<std::string>& tunrs, const std::string& steps) {
    std::string list;
    for (const std::string& t : tunrs) list += std::string(list.empty() ? "" : ", ") + "{" + t + "}";
    return std::make_unique<rovtest::Peer>("{\"tunr_cases\": [" + list + "], " + steps + "}", dir_);
  }
  // Runs the whole skeleton: connect, login, heartbeats, the peer's close.
  void runSession(rovtest::Peer& peer, Skeleton& s, unsigned clockDivisor) {
    ASSERT_TRUE(s.connect(peer.vmPort(), false, clockDivisor));
    s.login();
    EXPECT_TRUE(waitUntil([&] { return s.loginStatus == 0; }, 10));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(waitUntil([&] { return s.stopped.load(); }, 15));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Socket Closed by peer.\n");
  }
  rovtest::TempDir dir_;
};

}  // namespace

TEST_F(Session, PlainSessionWithHeartbeats) {
  auto peer = start("\"capabilities\": 1, \"session_id_len\": 16");
  Skeleton s;
  runSession(*peer, s, 40);
  EXPECT_FALSE(s.tls);
  auto request = peer->lines("tunr-request");
  ASSERT_EQ(request.size(), 1u);
  std::string hexRequest = field(request[0], "hex");
  ASSERT_EQ(hexRequest.size(), 106u);  // 53 bytes
  EXPECT_EQ(hexRequest.substr(0, 16), "54554e5200000035");
  EXPECT_EQ(hexRequest.substr(16, 26), "01000000020000000000000520");
  // The login carries the controller's 16-byte session id, then zeros.
  auto login = peer->lines("recv");
  ASSERT_FALSE(login.empty());
  EXPECT_EQ(field(login[0], "type"), "0100");
  std::string body = field(login[0], "body");
  std::string sid = field(peer->lines("tunr-reply")[0], "session_id");
  EXPECT_EQ(body.substr(97 * 2, 32), sid);
  EXPECT_EQ(body.substr(113 * 2, 32), std::string(32, '0'));
  EXPECT_EQ(body.substr(0, 16), "00746d7075736572");
  // Heartbeats about 13 s, 23 s, 33 s after the threads started, clock / 40.
  std::vector<double> beats;
  for (auto& l : peer->lines("recv"))
    if (field(l, "type") == "0400") beats.push_back(rovtest::timeOf(l));
  ASSERT_GE(beats.size(), 3u);
  double t0 = rovtest::timeOf(peer->lines("tunr-reply")[0]);
  EXPECT_NEAR(beats[0] - t0, 0.325, 0.0875);
  EXPECT_NEAR(beats[1] - beats[0], 0.25, 0.075);
  EXPECT_NEAR(beats[2] - beats[1], 0.25, 0.075);
}

TEST_F(Session, TlsSessionTrustedCertificate) {
  auto peer = start("\"capabilities\": 4, \"session_id_len\": 16");
  Skeleton s;
  testing::internal::CaptureStdout();
  runSession(*peer, s, 100);  // its timing is the plain session's to check: here the beats come soon
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(s.tls);
  EXPECT_EQ(peer->lines("vm-tls").size(), 1u);
  EXPECT_GE(peer->lines("recv").size(), 4u);
}

TEST_F(Session, TlsCertificatePolicyOnTheMediaChannel) {
  const auto& c = rovtest::certs();
  std::string bad = "\"capabilities\": 4, \"cert\": \"" + c.selfCert + "\", \"key\": \"" + c.selfKey + "\"";
  {
    // Without -S: the alert, the notice, and the session goes on over TLS.
    auto peer = start(bad);
    Skeleton s;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = s.connect(peer->vmPort());
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    EXPECT_EQ(err, "Security Alert: Certificate is invalid - self-signed certificate\n");
    EXPECT_EQ(out, "Continuing execution. Use -S option for rovcli to stop execution on certificate-related errors.\n");
    s.login();
    EXPECT_TRUE(waitUntil([&] { return s.loginStatus == 0; }, 10));
  }
  {
    // With -S: the alert, the refusal, nothing sent on the channel.
    auto peer = start(bad);
    Skeleton s;
    testing::internal::CaptureStderr();
    EXPECT_THROW(s.connect(peer->vmPort(), true), CertificateStop);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Security Alert: Certificate is invalid - self-signed certificate\nRovcli not continuing execution.\n");
    // The peer's reader saw the channel close: it carried no message.
    EXPECT_NE(peer->firstLine("client-closed"), "") << peer->journal();
    EXPECT_EQ(peer->lines("recv").size(), 0u);
  }
  {
    // A certificate for another address is refused the same way.
    auto peer = start("\"capabilities\": 4, \"cert\": \"" + c.wrongIpCert + "\", \"key\": \"" + c.wrongIpKey + "\"");
    Skeleton s;
    testing::internal::CaptureStderr();
    EXPECT_THROW(s.connect(peer->vmPort(), true), CertificateStop);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("IP address mismatch"), std::string::npos);
  }
}

TEST_F(Session, TunrCapabilitiesTable) {
  struct Case {
    int caps;
    bool stream;
    bool tls;
  };
  const Case cases[] = {
      {5, true, true}, {4, true, true}, {1, true, false}, {2, false, false}, {0, false, false},
  };
  std::vector<std::string> tunrs;
  for (const Case& c : cases) tunrs.push_back("\"capabilities\": " + std::to_string(c.caps));
  auto peer = startCases(tunrs, "\"steps\": [{\"expect\": \"0100\", \"timeout\": 3}]");
  auto logins = [&] {
    size_t n = 0;
    for (const std::string& l : peer->lines("expect"))
      if (field(l, "got") == "0100") ++n;
    return n;
  };
  for (const Case& c : cases) {
    const size_t before = logins();
    Skeleton s;
    bool got = s.connect(peer->vmPort());
    EXPECT_EQ(got, c.stream) << c.caps;
    EXPECT_EQ(s.tls, c.tls) << c.caps;
    if (got) {
      s.login();
      EXPECT_TRUE(peer->waitFor([&] { return logins() == before + 1; }, 5)) << c.caps;
    }
  }
}

TEST_F(Session, TunrNewPortAndSessionIdLengths) {
  {
    auto peer = start("\"capabilities\": 1, \"new_port\": true, \"session_id_len\": 0");
    Skeleton s;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.connect(peer->vmPort()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "       connecting to 127.0.0.1\n  Connected\n");  // the second socket is not quiet
    ASSERT_NE(peer->firstLine("vm-reconnect", 5), "");                // journaled once the peer took the connection
    EXPECT_EQ(peer->lines("vm-reconnect").size(), 1u);
    EXPECT_TRUE(s.handshake && s.handshake->isConnected());  // the first connection stays open
    // No session id in the reply: the 32 initial random bytes, never sent.
    EXPECT_EQ(s.sessionId, s.initialId);
    ASSERT_EQ(s.sessionId.size(), 32u);
    std::string nonce = field(peer->firstLine("tunr-request"), "hex");
    ASSERT_EQ(nonce.size(), 106u);
    nonce = nonce.substr(42, 64);
    EXPECT_NE(nonce, rovtest::hex(s.sessionId.data(), 32));
    s.login();
    ASSERT_TRUE(peer->waitFor("name=login", 5));
    std::string body = field(peer->firstLine("recv"), "body");
    EXPECT_EQ(body.substr(97 * 2, 64), rovtest::hex(s.sessionId.data(), 32));
  }
  {
    auto peer = start("\"capabilities\": 1, \"session_id_len\": 16");
    Skeleton s;
    ASSERT_TRUE(s.connect(peer->vmPort()));
    EXPECT_EQ(s.sessionId.size(), 16u);
    // The peer journals its reply after sending it: the line may come a little after connect.
    EXPECT_EQ(rovtest::hex(s.sessionId.data(), 16), field(peer->firstLine("tunr-reply"), "session_id"));
    EXPECT_EQ(peer->lines("vm-reconnect").size(), 0u);
  }
}

TEST_F(Session, TunrReplyErrors) {
  struct Case {
    const char* reply;
    const char* text;
  };
  const Case cases[] = {
      {"5855 4e52 0000 0015 8100", "Protocol error, bad packet signature."},
      {"54554e52000000158200000000000000010000000000", "Protocol error, expecting packet of with type id 0x8100."},
      {"54554e52000000108100000000000000", "Protocol error, bad packet signature."},
      {"54554e5200000015810000000000000001000010", "Protocol error, bad packet signature."},
      {"54554e52ffffffff8100", "Protocol error, bad packet signature."},
      {"", "Protocol error, bad packet signature."},
  };
  std::vector<std::string> tunrs;
  for (const Case& c : cases) {
    std::string hexReply = c.reply;
    hexReply.erase(std::remove(hexReply.begin(), hexReply.end(), ' '), hexReply.end());
    tunrs.push_back("\"reply_hex\": \"" + hexReply + "\", \"close_after_reply\": true");
  }
  auto peer = startCases(tunrs, "\"steps\": []");
  for (const Case& c : cases) {
    Skeleton s;
    try {
      s.connect(peer->vmPort());
      ADD_FAILURE() << c.reply;
    } catch (const RovError& e) {
      EXPECT_STREQ(e.what(), c.text) << c.reply;
    }
  }
}

TEST_F(Session, StopDoesNotWaitForASilentController) {
  // The peer logs in and then says nothing more.
  auto peer = start("\"capabilities\": 4",
                    "\"steps\": [{\"expect\": \"0100\"}, {\"send\": \"login_response\"}, "
                    "{\"sleep\": 20}]");
  Skeleton s;
  ASSERT_TRUE(s.connect(peer->vmPort()));
  s.login();
  ASSERT_TRUE(waitUntil([&] { return s.loginStatus == 0; }, 10));
  auto t0 = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  s.stopSession();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the receive thread ends quietly
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
  EXPECT_TRUE(s.stopped);
  EXPECT_TRUE(peer->waitFor("client-closed", 5));
}
