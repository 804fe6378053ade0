// The remote transport driven directly against the simulated web service:
// file uploads in chunks, putfile refusals, the exec envelope and the session
// rules of putfile and logout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../main/filewaits.h"
#include "remote/transport/xmlhttp.h"
#include "websim.h"

namespace {

class Transport : public testing::Test {
 protected:
  void open(const std::string& script = "") {
    ASSERT_TRUE(sim_.start(script));
    setenv("SSL_CERT_FILE", sim_.caFile().c_str(), 1);
    connection_ = xmlHttpInit();
    ASSERT_NE(connection_, nullptr);
    ASSERT_EQ(xmlHttpConnect(connection_, sim_.addr().c_str(), static_cast<uint16_t>(sim_.port()), 1000), 0u);
  }
  void login() { ASSERT_EQ(xmlHttpLogin(connection_, "admin", "kiv-test-pw"), 0u); }
  void TearDown() override {
    if (connection_ != nullptr) {
      xmlHttpLogout(connection_);
      xmlHttpUninit(connection_);
    }
    unsetenv("SSL_CERT_FILE");
  }
  std::string file(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    std::string path = sim_.dir() + "/local.bin";
    std::ofstream(path, std::ios::binary) << data;
    data_ = data;
    return path;
  }
  // "n/flag" of every putfile chunk the service got.
  std::vector<std::string> chunks() {
    std::vector<std::string> result;
    for (const auto& line : sim_.requests("putfile")) {
      result.push_back(JournalField(line, "n") + "/" + JournalField(line, "flag"));
      EXPECT_EQ(JournalField(line, "name"), "upload.bin");
      EXPECT_NE(line.find("\"Content-Type: application/octet-stream\""), std::string::npos);
    }
    return result;
  }
  WebSim sim_;
  XmlHttpConnection* connection_ = nullptr;
  std::string data_;
};

TEST_F(Transport, PutFileChunks) {
  open();
  login();
  const struct {
    size_t size;
    uint32_t result;
    std::vector<std::string> chunks;
  } cases[] = {
      {0, 1, {}},  // an empty file sends nothing
      {1, 0, {"1/0"}},
      {49152, 0, {"49152/0"}},
      {49153, 0, {"49152/1", "1/3"}},
      {98305, 0, {"49152/1", "49152/2", "1/3"}},
  };
  size_t before = 0;
  for (const auto& c : cases) {
    std::string path = file(c.size);
    EXPECT_EQ(xmlHttpPutFile(connection_, path.c_str(), "upload.bin"), c.result) << c.size;
    std::vector<std::string> got = chunks();
    EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()), c.chunks) << c.size;
    before = got.size();
    if (c.result == 0) {
      EXPECT_EQ(sim_.upload("upload.bin"), data_) << c.size;
    }
  }
}

TEST_F(Transport, PutFileRefusals) {
  open(R"({"putfile": [{"word": 1}, {"word": 2}, {"word": 0}, {"word": 1}]})");
  std::string path = file(49153);
  EXPECT_EQ(xmlHttpPutFile(connection_, path.c_str(), "upload.bin"), 11u);  // no session yet
  EXPECT_EQ(sim_.requests("putfile").size(), 0u);
  login();
  EXPECT_EQ(xmlHttpPutFile(connection_, path.c_str(), "upload.bin"), 9u);
  EXPECT_EQ(xmlHttpPutFile(connection_, path.c_str(), "upload.bin"), 14u);
  // The first chunk accepted, the second refused.
  EXPECT_EQ(xmlHttpPutFile(connection_, path.c_str(), "upload.bin"), 9u);
  EXPECT_EQ(chunks(), (std::vector<std::string>{"49152/1", "49152/1", "49152/1", "1/3"}));
  EXPECT_EQ(xmlHttpPutFile(connection_, (sim_.dir() + "/no-such-file").c_str(), "upload.bin"), 1u);
}

TEST_F(Transport, ExecEnvelopeAndLogout) {
  open(R"({"exec": [{"cmdoutput": "a < b & \"c\""}]})");
  login();
  char output[256];
  uint32_t status = 9;
  EXPECT_EQ(xmlHttpSendCommand(connection_, "kivadm x \"<&>'", output, sizeof output, &status), 0u);
  EXPECT_EQ(status, 0u);
  EXPECT_STREQ(output, "a < b & \"c\"");
  std::string body = JournalField(sim_.requests("exec").at(0), "body");
  EXPECT_EQ(body,
            "<?xml version='1.0'?><EXEC><REQ><CMDINPUT>kivadm x &quot;&lt;&amp;&gt;&apos;</CMDINPUT>"
            "<MAXOUTPUTLEN>0x0fff</MAXOUTPUTLEN></REQ></EXEC>");
  EXPECT_EQ(xmlHttpSendCommand(connection_, "", output, sizeof output, &status), 1u);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(xmlHttpSendCommand(connection_, std::string(2048, 'k').c_str(), output, sizeof output, &status), 1u);
  EXPECT_EQ(sim_.requests("exec").size(), 1u);

  EXPECT_EQ(xmlHttpLogout(connection_), 0u);
  EXPECT_STREQ(connection_->sessionId, "");
  EXPECT_EQ(xmlHttpLogout(connection_), 11u);  // nothing sent without a session
  EXPECT_EQ(sim_.requests("logout").size(), 1u);
}

// Replies that come as two TLS records, split after every byte of the
// headers and the body in turn, give the body of a reply sent whole, and the
// connection carries the next exchange (nothing of a reply is lost or left
// over for the next).
TEST_F(Transport, RepliesSplitAtEveryByte) {
  // The status line and the three header lines are under 120 bytes.
  const uint32_t splits = 300 + 120;
  std::string script = R"({"discover": [{})";
  for (uint32_t k = 1; k <= splits; ++k) script += R"(, {"split_at": )" + std::to_string(k) + "}";
  script += R"(, {}]})";
  open(script);
  std::vector<char> reply(XML_HTTP_REPLY_AREA);
  uint32_t length = static_cast<uint32_t>(reply.size());
  ASSERT_EQ(xmlHttpSendMessage(connection_, "GET", "/cgi-bin/discover", nullptr, nullptr, 0, reply.data(), &length),
            0u);
  const std::string whole(reply.data(), length);
  ASSERT_NE(whole.find("<ENDPOINTTYPE>"), std::string::npos) << whole;
  ASSERT_LT(whole.size(), 300u);
  for (uint32_t k = 1; k <= splits + 1; ++k) {
    length = static_cast<uint32_t>(reply.size());
    ASSERT_EQ(xmlHttpSendMessage(connection_, "GET", "/cgi-bin/discover", nullptr, nullptr, 0, reply.data(), &length),
              0u)
        << "split after byte " << k;
    EXPECT_EQ(std::string(reply.data(), length), whole) << "split after byte " << k;
  }
  std::vector<std::string> seen = sim_.requests("discover");
  ASSERT_EQ(seen.size(), splits + 2);
  EXPECT_EQ(JournalField(seen.front(), "conn"), JournalField(seen.back(), "conn"));
}

}  // namespace

// The delivered build waits as long as the protocol gives: the tests that
// wait use programs built with these shortened.
TEST(TransportWaits, TheDeliveredBuildKeepsTheRealBounds) {
  const struct {
    const char* what;
    uint32_t value, real;
  } waits[] = {
      {"socket I/O bound", SSL_SOCKET_IO_TIMEOUT_MS, 5000},
      {"idle wait of a reply", SSL_SOCKET_IDLE_WAIT_MS, 5000},
      {"first login state poll", XML_HTTP_FIRST_POLL_WAIT_MS, 10000},
      {"later login state polls", XML_HTTP_NEXT_POLL_WAIT_MS, 5000},
      {"one exchange", XML_HTTP_EXCHANGE_DEADLINE_MS, 60000},
      {"input of a file", static_cast<uint32_t>(kKivadmInputWaitMs), 60000},
      {"FIFO target without a reader", static_cast<uint32_t>(kKivadmFifoReaderWaitMs), 2000},
  };
  for (const auto& w : waits) EXPECT_EQ(w.value, w.real) << w.what;
}
