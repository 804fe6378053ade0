// The client socket: connect messages, big-endian stream operations, state
// after an early close, and TLS in its three verify modes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <map>
#include <memory>

#include "rovcli/src/ASocket.h"
#include "rovcli/src/RovError.h"
#include "rovcli/tests/LoopbackServer.h"
#include "rovcli/tests/PeerHarness.h"

using namespace rov;
using rovtest::LoopbackServer;

// The third constructor argument silences the two progress lines on stdout; without it they are
// expected exactly. It does not silence the failure report, which still goes to stderr as the
// constructor throws.
TEST(Socket, ConnectMessagesAndErrors) {
  LoopbackServer quietServer([](int) {});
  testing::internal::CaptureStdout();
  {
    ASocket s("127.0.0.1", quietServer.port(), true);
    EXPECT_EQ(s.getState(), ASocket::Connected);
    s.close();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  LoopbackServer loudServer([](int) {});
  testing::internal::CaptureStdout();
  {
    ASocket s("127.0.0.1", loudServer.port());
    s.close();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "       connecting to 127.0.0.1\n  Connected\n");

  testing::internal::CaptureStderr();
  try {
    ASocket s("127.0.0.1", rovtest::closedPort(), true);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Unable to connect");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Unable to connect\n");
  // The .invalid domain is reserved and never resolves, so this fails in the name lookup, before
  // any connection attempt, and gives a different message from the closed port above.
  try {
    ASocket s("no-such-host.invalid", 443, true);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Cannot resolve address");
  }
}

// Checks both directions on one connection: the server first takes the eight bytes written here,
// then answers with seven that are read back as a short, an int and a byte.
TEST(Socket, BigEndianNumbers) {
  std::promise<std::vector<uint8_t>> got;
  LoopbackServer server([&](int fd) {
    got.set_value(LoopbackServer::readN(fd, 8));
    LoopbackServer::sendAll(fd, {0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x7F});
  });
  ASocket s("127.0.0.1", server.port(), true);
  s.writeInt(53);
  s.writeShort(0x0100);
  // Only the low eight bits go out, so 0x1FF arrives as ff. The null string after it adds nothing,
  // and "Z" adds the single byte 5a with no length or terminator: 4 + 2 + 1 + 0 + 1 = 8 bytes.
  s.writeByte(0x1FF);
  s.writeString(nullptr);
  s.writeString("Z");
  // The get() blocks until the server thread has all eight bytes, and the vector it returns lives
  // to the end of this statement, so data() stays valid for hex.
  EXPECT_EQ(rovtest::hex(got.get_future().get().data(), 8), "000000350100ff5a");
  int16_t sh = 0;
  EXPECT_EQ(s.readShort(sh), 2);
  // The sign bit is kept: FF FE is -2 as a 16-bit value, not 65534.
  EXPECT_EQ(sh, -2);
  int32_t i = 0;
  EXPECT_EQ(s.readInt(i), 4);
  EXPECT_EQ(i, int32_t(0x80000001));
  uint8_t b = 0;
  EXPECT_EQ(s.readByte(b), 1);
  EXPECT_EQ(b, 0x7F);
  // A request for zero bytes returns 0 at once, although the server's seven bytes are used up by
  // now.
  EXPECT_EQ(s.readFully(&b, 0, 0), 0);
  s.close();
  EXPECT_FALSE(s.isConnected());
}

// The peer sends 5 of the 12 bytes asked for and closes. A partial fill counts as failure, so
// readFully gives -1 rather than 5, and the socket remembers who ended the connection.
TEST(Socket, EarlyCloseLeavesStateClosedByPeer) {
  LoopbackServer server([](int fd) { LoopbackServer::sendAll(fd, {1, 2, 3, 4, 5}); });
  ASocket s("127.0.0.1", server.port(), true);
  uint8_t buf[12];
  EXPECT_EQ(s.readFully(buf, 0, 12), -1);
  EXPECT_EQ(s.getState(), ASocket::PeerClosed);
  // In any state but connected: writes do nothing, read gives 0, readFully -1.
  testing::internal::CaptureStderr();
  s.writeInt(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s.read(buf, 0, 4), 0);
  EXPECT_EQ(s.readFully(buf, 0, 1), -1);
  // The 77 is a marker: a failed readShort must leave the caller's variable as it was.
  int16_t v = 77;
  EXPECT_EQ(s.readShort(v), -1);
  EXPECT_EQ(v, 77);
  s.close();
}

TEST(Socket, InterruptReleasesBlockedReader) {
  // The server waits for a byte that the client does not send, so the connection stays open and
  // silent and the reader below is released by the interrupt, not by a close.
  LoopbackServer server([](int fd) { LoopbackServer::readN(fd, 1); });
  ASocket s("127.0.0.1", server.port(), true);
  auto reader = std::async(std::launch::async, [&] {
    uint8_t b[4];
    return s.readFully(b, 0, 4);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s.interrupt();
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(reader.get(), -1);
  s.close();
}

// A read that comes while a plain write is blocked (the peer not reading)
// gets the peer's bytes before the write ends, or ends at an interrupt; the
// write then completes whole once the peer reads.
TEST(Socket, ReadDuringABlockedWriteGetsDataOrEndsAtInterrupt) {
  const size_t kBig = size_t(32) << 20;  // far beyond the loopback's buffers
  for (bool interrupt : {false, true}) {
    // Two gates order the server's steps: answer lets it send its four bytes, drain lets it start
    // reading. Until drain is set nothing empties the buffers, which keeps the writer blocked.
    std::promise<void> answer;
    std::promise<void> drain;
    std::shared_future<void> answered = answer.get_future().share(), drainNow = drain.get_future().share();
    size_t drained = 0;
    {
      LoopbackServer server([&](int fd) {
        answered.wait();
        if (!interrupt) LoopbackServer::sendAll(fd, {1, 2, 3, 4});
        drainNow.wait();  // the read must not wait for the write to move
        uint8_t buf[65536];
        // Counts bytes until the client closes or the receive fails. The total is compared only
        // after the server's scope has ended.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) drained += size_t(n);
      });
      ASocket s("127.0.0.1", server.port(), true);
      std::vector<uint8_t> big(kBig, 0x5A);
      auto writer = std::async(std::launch::async, [&] { s.write(big.data(), int(big.size())); });
      // Every wait below is bounded; on a failure the interrupt ends the
      // blocked calls, so the test fails rather than hangs.
      EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "write not blocked";
      auto reader = std::async(std::launch::async, [&] {
        std::vector<uint8_t> b(4);
        return s.readFully(b.data(), 0, 4) == 4 ? b : std::vector<uint8_t>{};
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits
      if (interrupt)
        s.interrupt();
      else
        answer.set_value();
      bool read = reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
      EXPECT_TRUE(read) << "the read waited for the write";
      if (!read) s.interrupt();
      std::vector<uint8_t> got = reader.get();
      if (interrupt) {
        EXPECT_TRUE(got.empty());
        // The server waits on this gate in both passes. Without setting it here the server would
        // never reach the drain, and the blocked write could not finish.
        answer.set_value();
      } else {
        EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4}));
        // A zero wait only polls: the writer must still be blocked although the reader already has
        // its four bytes.
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "write ended first";
      }
      drain.set_value();
      bool written = writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      EXPECT_TRUE(written);
      if (!written) s.interrupt();
      writer.get();
      if (!interrupt) {
        EXPECT_EQ(s.getState(), ASocket::Connected);
      }
      s.close();
    }
    if (!interrupt) {
      EXPECT_EQ(drained, kBig);
    }
  }
}

// The argument makes no difference: both choices must give the same list, so a weaker one cannot
// come back through either.
TEST(Socket, CipherListIsModernForBothChoices) {
  EXPECT_STREQ(ASocket::cipherList(false), "HIGH:!aNULL:!MD5:!RC4:!DES:!3DES");
  EXPECT_STREQ(ASocket::cipherList(true), "HIGH:!aNULL:!MD5:!RC4:!DES:!3DES");
}

// ---- TLS against the simulated controller's web server ----

class TlsSocket : public testing::Test {
 protected:
  // The change of directory comes last, after the starting directory is saved for TearDown.
  void SetUp() override {
    rovtest::trustTestCa();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);  // sslError.log goes here
  }
  // Leaves the temporary directory before dir_ is destroyed, and keeps later tests from running
  // inside it.
  void TearDown() override { ASSERT_EQ(chdir(home_.c_str()), 0); }
  std::string home_;
  // Builds the peer's JSON by plain concatenation, so the two paths must hold no quotes or
  // backslashes.
  std::string scenario(const std::string& cert, const std::string& key) {
    return "{\"credentials\": {\"cert\": \"" + cert + "\", \"key\": \"" + key + "\", \"replies\": []}}";
  }
  rovtest::TempDir dir_;
};

// Each bad certificate goes through all three modes: On refuses it with 0 and keeps the error
// text, Record keeps the text but returns 1, and Off returns 1 with no text. A good certificate
// leaves the text empty.
TEST_F(TlsSocket, VerifyModesTable) {
  const auto& c = rovtest::certs();
  struct Case {
    const char* what;
    std::string cert, key;
    VerifyMode mode;
    int result;
    const char* error;  // text of the recorded error, "" for none
  };
  const Case cases[] = {
      {"trusted, on", c.goodCert, c.goodKey, VerifyMode::On, 1, ""},
      {"trusted, record", c.goodCert, c.goodKey, VerifyMode::Record, 1, ""},
      {"self-signed, off", c.selfCert, c.selfKey, VerifyMode::Off, 1, ""},
      {"self-signed, on", c.selfCert, c.selfKey, VerifyMode::On, 0, "self-signed certificate"},
      {"self-signed, record", c.selfCert, c.selfKey, VerifyMode::Record, 1, "self-signed certificate"},
      {"other address, on", c.wrongIpCert, c.wrongIpKey, VerifyMode::On, 0, "IP address mismatch"},
      {"other address, record", c.wrongIpCert, c.wrongIpKey, VerifyMode::Record, 1, "IP address mismatch"},
      {"other address, off", c.wrongIpCert, c.wrongIpKey, VerifyMode::Off, 1, ""},
  };
  // One peer per certificate takes the handshakes of its cases in turn; the
  // three start together.
  std::map<std::string, std::unique_ptr<rovtest::Peer>> peers;
  for (const Case& k : cases) {
    std::unique_ptr<rovtest::Peer>& peer = peers[k.cert];
    if (!peer) peer = std::make_unique<rovtest::Peer>(scenario(k.cert, k.key), dir_, rovtest::Peer::StartOnly{});
  }
  for (const Case& k : cases) {
    const std::unique_ptr<rovtest::Peer>& peer = peers[k.cert];
    // Cases with the same certificate share a peer, whose journal keeps earlier requests. Counting
    // first ties the check to this case: the second trusted case starts at 1 and waits for 2.
    const size_t requests = peer->lines("https-request").size();
    ASocket s("127.0.0.1", peer->httpsPort(), true);
    EXPECT_EQ(s.startSsl(k.mode, false), k.result) << k.what;
    EXPECT_EQ(s.getCertificateError(), k.error) << k.what;
    if (k.result == 1) {
      // The handshake alone is not the end of the check: with TLS switched on for the stream, a
      // request must reach the web server readable. The journal shows its spaces as underscores.
      s.setSslActive(true);
      s.writeString("GET /x HTTP/1.0\r\n\r\n");
      EXPECT_TRUE(peer->waitFor([&] {
        auto got = peer->lines("https-request");
        return got.size() == requests + 1 && got.back().find("line=GET_/x_HTTP/1.0") != std::string::npos;
      })) << k.what;
    }
    s.close();
  }
}

// Connects by name instead of by address, so the match is made against the certificate's DNS
// entry; full verification must accept that too.
TEST_F(TlsSocket, HostNameIsCheckedLikeTheChain) {
  const auto& c = rovtest::certs();
  rovtest::Peer peer(scenario(c.goodCert, c.goodKey), dir_);
  ASocket s("localhost", peer.httpsPort(), true);  // DNS:localhost is in the certificate
  EXPECT_EQ(s.startSsl(VerifyMode::On, false), 1);
  s.close();
}

// The self-signed certificate is refused with 0, yet the completed line is still printed, because
// the refusal is not a failed handshake. The capture starts before the constructor, so the connect
// lines are in it too and the text is searched, not compared whole.
TEST_F(TlsSocket, ProgressLinesUnlessQuiet) {
  const auto& c = rovtest::certs();
  rovtest::Peer peer(scenario(c.selfCert, c.selfKey), dir_);
  testing::internal::CaptureStdout();
  ASocket s("127.0.0.1", peer.httpsPort());
  EXPECT_EQ(s.startSsl(VerifyMode::On, false), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("SSL Initialized\nSSL Start handshake\nSSL Handshake Completed\n"), std::string::npos) << out;
  s.close();
}

// A certificate problem makes startSsl return 0, but a peer that does not speak TLS makes it throw
// and write sslError.log.
TEST_F(TlsSocket, OtherHandshakeFailureThrowsAndLogs) {
  // A server that answers the hello with plain text.
  LoopbackServer server([](int fd) {
    LoopbackServer::readN(fd, 5);
    LoopbackServer::sendAll(fd, std::vector<uint8_t>(64, 'x'));
  });
  const auto& c = rovtest::certs();
  // First a handshake that records a certificate error, then the other failure.
  {
    rovtest::Peer peer(scenario(c.selfCert, c.selfKey), dir_);
    ASocket s("127.0.0.1", peer.httpsPort(), true);
    EXPECT_EQ(s.startSsl(VerifyMode::On, false), 0);
    s.close();
  }
  ASocket s("127.0.0.1", server.port(), true);
  testing::internal::CaptureStderr();
  try {
    s.startSsl(VerifyMode::On, false);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "SSL Connection error");
  }
  std::string errText = testing::internal::GetCapturedStderr();
  // Only the start is compared, since more detail may follow the message.
  EXPECT_EQ(errText.rfind("SSL Connection error", 0), 0u) << errText;
  s.close();
  struct stat st;
  // lstat looks at the name itself, so a symbolic link here would fail the regular-file check
  // instead of being followed. The mode check then allows access to the owner alone.
  ASSERT_EQ(lstat("sslError.log", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(rovtest::readFile("sslError.log").empty());
}

// With a link, and then a directory, in the log's place, the message must still reach stderr while
// nothing is written through the name.
TEST_F(TlsSocket, ErrorLogNeverFollowsALink) {
  rovtest::writeFile(dir_.file("target"), "");
  ASSERT_EQ(symlink(dir_.file("target").c_str(), "sslError.log"), 0);
  testing::internal::CaptureStderr();
  reportSslError("SSL Connection error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SSL Connection error\n");
  EXPECT_EQ(rovtest::readFile(dir_.file("target")), "");
  // This removes the link, not its target, and frees the name for the directory.
  unlink("sslError.log");
  ASSERT_EQ(mkdir("sslError.log", 0700), 0);  // not a regular file: nothing written, no crash
  testing::internal::CaptureStderr();
  reportSslError("Can't get SSL context");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't get SSL context\n");
}
