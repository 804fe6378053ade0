// The XML-over-HTTPS transport, its file transfer and the TLS socket
// against the simulated controller's HTTPS front (certificates made when it
// starts).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "legacy/transports.h"
#include "legacy/xml/sslsocket.h"
#include "legacy/xml/xmltcp.h"
#include "sim_peer.h"
#include "transfer_util.h"

using namespace kivlegacy;
using simpeer::digestOf;
using simpeer::field;
using simpeer::SimController;
using simpeer::TempFolder;
using xfertest::pattern;
using xfertest::readFile;
using xfertest::writeFile;

namespace {

// Control lines are text, so bytes such as CR, LF or zero can only be passed to the simulator as
// hex digits.
std::string hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a negative char would index in front of the digit table.
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// The reverse of hex(); a lone digit at the end is ignored.
std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// Takes off the quotes that string fields of the journal keep. Text too short to have two is
// returned as it is.
std::string unquote(const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; }

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Each test gets its own simulator and an already logged-in library. The library runs inside the
// test process, so its state, the trust variables and the chosen transport outlive a test unless
// TearDown puts them back.
class OverXml : public ::testing::Test {
 protected:
  void SetUp() override {
    xfertest::stopLibrary();
    libkivSetOutputEnable(0);
    sim_ = std::make_unique<SimController>(
        "xml", "", std::vector<std::string>{"--files", files_.path(), "--tls-dir", tls_.path()});
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    // An answer that is not a number becomes 0 and is caught by the next check.
    port_ = std::atoi(firstLine(sim_->control("XMLPORT")).c_str());
    ASSERT_GT(port_, 0);
    // The trust variables must be in place before start(), because starting the library already
    // connects and logs in.
    trust("ca.pem");
    ASSERT_EQ(0, start());
    lib_ = libkivGetInterface(LIBKIV_SIGNATURE);
  }
  // The library goes down first, while the trust store and the simulator it logs out from are
  // still there.
  void TearDown() override {
    xfertest::stopLibrary();
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
    libkivSetTransport(LIBKIV_TRANSPORT_SERVICE);
    libkivSetOutputEnable(1);
  }
  // Both variables are set, so that verification looks in the simulator's folder and not in the
  // system's certificate store.
  void trust(const std::string& file) {
    setenv("SSL_CERT_FILE", (tls_.path() + "/" + file).c_str(), 1);
    setenv("SSL_CERT_DIR", tls_.path().c_str(), 1);
  }
  // Logs in afresh with the given credentials. Stopping first makes the new session data take
  // effect, and the result is the first failure: that of setting the data, or else that of the
  // connect and login.
  int start(const char* user = "admin", const char* password = "pw") {
    xfertest::stopLibrary();
    OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
    info.qelType = 3;
    info.transportType = OKIV_TRANSPORT_TYPE_XML;
    info.loginKind = 3;
    info.port = port_;
    std::snprintf(info.hostName, sizeof info.hostName, "%s", sim_->addr().c_str());
    std::snprintf(info.userName, sizeof info.userName, "%s", user);
    std::snprintf(info.password, sizeof info.password, "%s", password);
    int st = okivSetTransportSessionInfo(&info);
    return st != 0 ? st : libkivInit();
  }
  std::vector<std::string> http(const std::string& path) {
    return sim_->journal({"\"event\": \"http\"", "\"path\": \"" + path + "\""});
  }
  // The simulator's record of the end of connection conn, once it is there.
  std::vector<std::string> closed(const std::string& conn) {
    // The comma belongs to the search text: without it connection 1 would also match 10 or 12.
    return sim_->journalAtLeast(1, {"\"event\": \"closed\", \"conn\": " + conn + ","});
  }
  // The journal keeps the request bytes as a quoted hex string; this gives them back as they went
  // over the wire.
  std::string raw(const std::string& line) { return unhex(unquote(field(line, "raw"))); }
  std::string hostLine() const { return "Host: " + sim_->addr() + ":" + std::to_string(port_) + "\r\n"; }
  // Two results come back apart from the text: st is the library's status, and fw the code the
  // controller gave, or -1 when no reply code could be read.
  std::string command(const char* text, int* fw, int* st) {
    char out[4096];
    *st = spcmpObjectName(3, text, out, sizeof out, fw);
    return out;
  }
  // The given bytes replace the simulator's answer for the next count requests, after which it
  // answers normally again.
  void rawReply(const std::string& bytes, int count = 1) {
    sim_->control("XMLRAW " + std::to_string(count) + " " + hex(bytes));
  }

  TempFolder files_, tls_, work_;
  std::unique_ptr<SimController> sim_;
  int port_ = 0;
  const LIBKIV_INTERFACE* lib_ = nullptr;
};

TEST_F(OverXml, LoginCommandAndLogoutOnTheWire) {
  auto logins = http("/cgi/login_rkivadm");
  // This login was made by SetUp.
  ASSERT_EQ(1u, logins.size());
  // The length counts the real body: 20 characters of form text and a terminating zero make 21.
  // The eight stars are the journal's mask, so the body shown here is longer than that.
  EXPECT_EQ("POST /cgi/login_rkivadm HTTP/1.1\r\nUser-Agent: libkiv\r\n" + hostLine() +
                "Content-Length: 21\r\nConnection: Keep-Alive\r\n\r\nuser=admin&passwd=********" + std::string(1, '\0'),
            raw(logins[0]));
  // The journal masks the password and keeps the digest of what was sent.
  EXPECT_EQ("\"" + digestOf("pw") + "\"", field(logins[0], "password_md5"));
  // Taken while the session lasts, since the logout clears it and the expected cookie lines need
  // it.
  const std::string sid = xmlTcpLocalSid();
  ASSERT_FALSE(sid.empty());
  int fw = 0, st = 0;
  std::string out = command("getniccfg", &fw, &st);
  EXPECT_EQ(0, st);
  EXPECT_EQ(0, fw);
  EXPECT_NE(std::string::npos, out.find("IP Address=192.168.0.120"));
  auto cmds = http("/cgi/bin");
  ASSERT_EQ(1u, cmds.size());
  const std::string envelope =
      "<?xml version='1.0'?><?RMCXML version='1.0'?><RMCSEQ><REQ CMD=\"xml2cli2\"><CMDINPUT>getniccfg</CMDINPUT>"
      "<MAXOUTPUTLEN>0x0fff</MAXOUTPUTLEN><PREPEND_RC>N</PREPEND_RC></REQ></RMCSEQ>";
  // The envelope has 179 characters and is sent with its terminating zero, hence 180.
  EXPECT_EQ("POST /cgi/bin HTTP/1.1\r\nUser-Agent: libkiv\r\n" + hostLine() + "Cookie: sid=" + sid +
                "; path=/cgi/\r\nContent-Length: 180\r\nConnection: Keep-Alive\r\n\r\n" + envelope +
                std::string(1, '\0'),
            raw(cmds[0]));
  // One connection carried both; the stop logs out with "Connection: close".
  EXPECT_EQ(field(logins[0], "conn"), field(cmds[0], "conn"));
  xfertest::stopLibrary();
  auto out2 = http("/cgi/logout_rkivadm");
  ASSERT_EQ(1u, out2.size());
  // The logout is a GET without a body, so it has neither a Content-Length nor the trailing zero
  // of the posts.
  EXPECT_EQ("GET /cgi/logout_rkivadm HTTP/1.1\r\nUser-Agent: libkiv\r\n" + hostLine() + "Cookie: sid=" + sid +
                "; path=/cgi/\r\nConnection: close\r\n\r\n",
            raw(out2[0]));
  EXPECT_FALSE(xmlTcpLoggedOn());
  EXPECT_FALSE(xmlTcpSidValid());
}

TEST_F(OverXml, EscapesAndObjects) {
  int fw = 0, st = 0;
  // Every special character goes out as an entity and comes back decoded.
  std::string out = command("echo a\"b&c'd<e>", &fw, &st);
  EXPECT_EQ(0, st);
  EXPECT_EQ("a\"b&c'd<e>", out);
  EXPECT_NE(std::string::npos, raw(http("/cgi/bin").back()).find("echo a&quot;b&amp;c&apos;d&lt;e&gt;"));
  // A long command of entities is sent whole (never cut), and one whose
  // envelope would pass its limit is refused before anything is sent.
  const std::string quotes(140, '"');
  out = command(("echo " + quotes).c_str(), &fw, &st);
  EXPECT_EQ(0, st);
  EXPECT_EQ(quotes, out);
  const size_t before = http("/cgi/bin").size();
  // 200 quotes grow to 1205 characters with the echo word, too many for the envelope.
  EXPECT_EQ(514, spcmpObjectName(3, ("echo " + std::string(200, '"')).c_str(), &out[0], 2, &fw));
  // This text would fit the envelope, 512 and 170 being 682, so it is the length of the command
  // itself that is refused.
  EXPECT_EQ(514, spcmpObjectName(3, std::string(512, 'x').c_str(), &out[0], 2, &fw));
  // An unchanged count shows that both were refused before anything was sent.
  EXPECT_EQ(before, http("/cgi/bin").size());

  char value[256];
  ASSERT_EQ(0, spcmpObjectIdSet(3, 16, 6, 0, "ftp user", &fw));
  EXPECT_EQ(0, fw);
  EXPECT_EQ("ftp user", sim_->object(16, 6, 0));
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 6, 0, value, sizeof value, &fw));
  EXPECT_STREQ("ftp user", value);
  ASSERT_EQ(0, spcmpObjectIdGet(3, 8, 3, 2, value, sizeof value, &fw));
  EXPECT_STREQ("operator", value);
  EXPECT_NE(std::string::npos, raw(http("/cgi/bin").back()).find("<CMDINPUT>getoid -G8 -O3 -i2</CMDINPUT>"));
  // Eight letters and a terminator do not fit in four bytes; the call fails with 526.
  EXPECT_EQ(526, spcmpObjectIdGet(3, 8, 3, 2, value, 4, &fw));
  EXPECT_EQ(255, spcmpObjectIdGet(3, 16, 99, 0, value, sizeof value, &fw));  // the firmware's status
  EXPECT_EQ(255, fw);
  sim_->setObject(16, 5, 0, "5900");
  rawReply("HTTP/1.1 200 OK\r\nContent-Length: 36\r\n\r\n<RC>0x0</RC><CMDOUTPUT>a b</CMDOUTPUT>", 3);
  EXPECT_EQ(525, spcmpObjectIdGet(3, 16, 5, 0, value, sizeof value, &fw));  // fewer than 7 spaces
}

TEST_F(OverXml, ReplyTable) {
  // The two results differ by design. Code 5 with output is a success with fw 5, while code 7
  // without output becomes the status too. Code 0x14000C is turned into 531. Where no code could
  // be read, fw is -1, even if the status is 0 as for an empty 500.
  struct Case {
    const char* name;
    std::string reply;
    int status;
    int fw;
  } cases[] = {
      {"200 without Content-Length", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n<RC>0x0</RC>", 562, -1},
      {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", 564, -1},
      {"407", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 5\r\n\r\nproxy", 564, -1},
      {"500 empty", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", 0, -1},
      {"500 with an unread body", "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\noops", 0, -1},
      {"oversized length", "HTTP/1.1 200 OK\r\nContent-Length: 8193\r\n\r\n<RC>0x0</RC>", 562, -1},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n<RC>0x0</RC>", 562, -1},
      {"length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 12ab\r\n\r\n<RC>0x0</RC>", 562, -1},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", 562, -1},
      {"status line", "XTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n<RC>0x0</RC>", 562, -1},
      {"non-hex RC", "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n<RC>0xZZ</RC>", 525, -1},
      {"empty RC", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<RC></RC>", 525, -1},
      {"no RC", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<X></X>", 0, -1},
      {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n<RC>0x0</RC>", 521, -1},
      {"RC and output", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n<RC>0x5</RC><CMDOUTPUT>x&lt;</CMDOUTPUT>", 0, 5},
      {"RC without output", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n<RC>0x7</RC>", 7, 7},
      {"RC of no rights", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n<RC>0x14000C</RC>", 531, 0x14000C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->clear();
    rawReply(c.reply);
    // Starting at 0 makes sure that an expected -1 was really written by the call.
    int fw = 0, st = 0;
    command("getniccfg", &fw, &st);
    EXPECT_EQ(c.status, st);
    EXPECT_EQ(c.fw, fw);
    // A text command that went out is never sent again.
    const auto sent = http("/cgi/bin");
    EXPECT_EQ(1u, sent.size());
    // The next request works, on a new connection where the old one was
    // left with an unread reply or closed by the controller (the close has
    // reached the client before the request).
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(1u, closed(field(sent[0], "conn")).size());
    // The prepared reply was good for one request, so this one gets the simulator's normal answer.
    std::string out = command("getniccfg", &fw, &st);
    EXPECT_EQ(0, st);
    EXPECT_NE(std::string::npos, out.find("IP Address="));
  }
  // GET requests are tried three times.
  sim_->clear();
  // One reply for each try; with fewer, a later try would get a normal answer and the 564 would
  // not appear.
  rawReply("HTTP/1.1 407 Proxy\r\nContent-Length: 0\r\n\r\n", 3);
  uint8_t reply[64];
  // Holds the room in the buffer on the way in, which is why it is passed by address.
  int size = sizeof reply;
  EXPECT_EQ(564, xmlTcpSendMessage(3, "GET", "/cgi/postlogin_rr", xmlTcpLocalSid(), nullptr, 0, reply, &size));
  EXPECT_EQ(3u, http("/cgi/postlogin_rr").size());
}

// A reply sent as two TLS records, split after each of its bytes in turn,
// reads as the reply sent whole.
TEST_F(OverXml, RepliesSplitAtEveryByte) {
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n<RC>0x5</RC><CMDOUTPUT>x&lt;</CMDOUTPUT>";
  sim_->clear();
  // The simulator moves the split on by one byte with each request. The loop below only has to
  // send as many requests as there are splits.
  sim_->control("XMLRAWSPLIT " + hex(reply));
  // The reply has 39 header bytes and 40 body bytes, so there are 78 places to split it. k serves
  // only to name the failing one.
  for (size_t k = 1; k < reply.size(); ++k) {
    SCOPED_TRACE("split after byte " + std::to_string(k));
    int fw = 0, st = 0;
    const std::string out = command("getniccfg", &fw, &st);
    EXPECT_EQ(0, st);
    EXPECT_EQ(5, fw);
    EXPECT_EQ("x<", out);
  }
  // The count shows that no split made the client send a command again.
  EXPECT_EQ(reply.size() - 1, http("/cgi/bin").size());
}

// A peer that paces its reply headers a byte at a time, each well within the
// socket's time-out, is bounded by the exchange's deadline (0.3 s here; the
// whole reply would take 8 s).
TEST_F(OverXml, TrickledHeaderMeetsTheExchangeDeadline) {
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n<RC>0x5</RC><CMDOUTPUT>x&lt;</CMDOUTPUT>";
  sim_->clear();
  sim_->control("XMLRAWTRICKLE 0.1 " + hex(reply));
  // The deadline is shared by the whole process, so it is reset right after the command, ahead of
  // the checks.
  xmlTcpSetExchangeDeadline(300);
  const auto start = std::chrono::steady_clock::now();
  int fw = 0, st = 0;
  command("getniccfg", &fw, &st);
  const auto took = std::chrono::steady_clock::now() - start;
  xmlTcpSetExchangeDeadline(0);
  EXPECT_EQ(LIBKIV_SEND_FAILED, st);
  // The lower bound allows 10 ms for timer rounding. The upper one is about half of what the full
  // reply would take, so reading to the end cannot pass.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::seconds(4));
  // A command that ran into the deadline is not sent again, since the controller may have carried
  // it out.
  EXPECT_EQ(1u, http("/cgi/bin").size());
}

TEST_F(OverXml, KeptAliveConnectionClosedByThePeer) {
  // The controller closes the connection after every reply. The test relies on the clear after it
  // emptying the journal but leaving this setting in force.
  sim_->control("XMLCLOSEAFTER 1");
  sim_->clear();
  for (int i = 0; i < 3; ++i) {
    usleep(50000);  // the controller's close has arrived before the next request
    int fw = 0, st = 0;
    std::string out = command("getniccfg", &fw, &st);
    EXPECT_EQ(0, st);
    EXPECT_NE(std::string::npos, out.find("IP Address="));
  }
  auto cmds = http("/cgi/bin");
  ASSERT_EQ(3u, cmds.size());
  // Different connection numbers show that the client noticed the close and opened a new
  // connection, and the count of three above that no command was sent twice.
  EXPECT_NE(field(cmds[0], "conn"), field(cmds[1], "conn"));
  EXPECT_NE(field(cmds[1], "conn"), field(cmds[2], "conn"));
}

TEST_F(OverXml, LoginTable) {
  // The control line, if there is one, changes how the simulator answers the login; status is what
  // start() must return.
  struct Case {
    const char* name;
    std::string control;
    const char* user;
    const char* password;
    int status;
  } cases[] = {
      {"wrong password", "", "admin", "nope", 527},
      {"wrong user RC", "XMLLOGINRC 0x140004", "admin", "pw", 527},
      {"no rights", "XMLLOGINRC 0x14000C", "admin", "pw", 531},
      {"other RC", "XMLLOGINRC 0x7", "admin", "pw", 7},
      {"non-hex RC", "XMLLOGINRC 0xZ1", "admin", "pw", 525},
      {"SID with ';'", "XMLSID " + hex("ab;c"), "admin", "pw", 558},
      {"SID with CR LF", "XMLSID " + hex("ab\r\nX: y"), "admin", "pw", 558},
      {"SID of 64", "XMLSID " + hex(std::string(64, 'a')), "admin", "pw", 549},
      {"'&' in the password", "", "admin", "p&w", 549},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stopping before the clear keeps the logout of the previous session out of the new journal.
    xfertest::stopLibrary();
    sim_->clear();
    if (!c.control.empty()) sim_->control(c.control);
    EXPECT_EQ(c.status, start(c.user, c.password));
    // The dash takes the forced reply code away, so it cannot decide the next row.
    sim_->control("XMLLOGINRC -");
    // A refused login is not tried again, so one request is expected. The ampersand separates the
    // fields of the form, so a password with one is refused by the client and nothing is sent.
    EXPECT_EQ(std::string(c.name) == "'&' in the password" ? 0u : 1u, http("/cgi/login_rkivadm").size());
  }
  // '%' is doubled in the form.
  xfertest::stopLibrary();
  sim_->clear();
  // The controller compares the text as it was sent. The user arrives as ad%%min, which it does
  // not know, hence 527; the digest below confirms that the password was doubled as well.
  EXPECT_EQ(527, start("ad%min", "p%w"));
  const std::string login = http("/cgi/login_rkivadm")[0];
  EXPECT_NE(std::string::npos, raw(login).find("user=ad%%min&passwd=********"));
  EXPECT_EQ("\"" + digestOf("p%%w") + "\"", field(login, "password_md5"));
}

// Drives the failing and the succeeding paths with secrets that are easy to find, captures what
// the trace prints, and looks for them there.
TEST_F(OverXml, SecretsAreNeverTraced) {
  // Kept now, because stopping the library below drops it.
  const std::string sid = xmlTcpLocalSid();
  libkivEnableTracelogDebugMessages(1);
  testing::internal::CaptureStdout();
  int fw = 0;
  // One bad reply makes the first set fail and the second succeed, so both ways through the trace
  // are taken with the same secret value.
  rawReply("HTTP/1.1 407 Proxy\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(564, spcmpObjectIdSet(3, 16, 8, 0, "Vv-secret-value", &fw));
  EXPECT_EQ(0, spcmpObjectIdSet(3, 16, 8, 0, "Vv-secret-value", &fw));
  xfertest::stopLibrary();
  EXPECT_EQ(527, start("admin", "Zq9-secret"));
  // The semicolon makes the client reject this session id, and the rejection must not print it. It
  // starts with the same letters as the wrong password above, so one search covers both.
  sim_->control("XMLSID " + hex("ab;Zq9-sid"));
  EXPECT_EQ(558, start());
  const std::string out = testing::internal::GetCapturedStdout();
  libkivEnableTracelogDebugMessages(0);
  EXPECT_NE(std::string::npos, out.find("/cgi/bin failed")) << out;  // tracing was on
  EXPECT_EQ(std::string::npos, out.find("Vv-secret")) << out;
  EXPECT_EQ(std::string::npos, out.find("Zq9")) << out;
  EXPECT_EQ(std::string::npos, out.find(sid)) << out;
}

TEST_F(OverXml, PutsAndGetsEverySize) {
  // The sizes lie around the block size. An empty file is one empty block, 2048 bytes are a full
  // block and an empty one, 2049 also make two, and 4096 make three.
  for (size_t size : {0u, 100u, 2048u, 2049u, 4096u}) {
    SCOPED_TRACE(size);
    sim_->clear();
    const auto data = pattern(size);
    const std::string up = work_.path() + "/up.bin", down = work_.path() + "/down.bin";
    writeFile(up, data);
    ASSERT_EQ(0, lib_->okivPutFile(3, up.c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(files_.path() + "/fw.bin"));
    auto blocks = sim_->journal({"\"event\": \"tftp\"", "\"op\": \"data\""});
    ASSERT_EQ(size / 2048 + 1, blocks.size());
    ASSERT_EQ(0, lib_->okivGetFile(3, down.c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(down));
  }
  // The read request for fw.bin: 16 bytes with its checksum.
  auto posts = http("/cgi/tftp_process");
  std::string last;
  for (const auto& p : posts) {
    std::string r = raw(p);
    // The length is given because the text holds a zero byte, where a plain literal would end.
    if (r.find(std::string("\x01\x00"
                           "fw.bin",
                           8)) != std::string::npos)
      last = r;
  }
  ASSERT_FALSE(last.empty());
  EXPECT_NE(std::string::npos, last.find("Content-Length: 16\r\nContent-Type: application/octet-stream\r\n"));
  // The body is the last thing in the request: 15 bytes of packet and one of checksum.
  const std::string body = last.substr(last.size() - 16);
  EXPECT_EQ(std::string("\x01\x00"
                        "fw.bin\0octet\0",
                        15),
            body.substr(0, 15));
  // The checksum byte brings the sum of the body to a multiple of 256. The packet bytes add up to
  // 1124, which leaves 100, so the last byte has to be 156 and the total is 1280.
  int sum = 0;
  for (unsigned char c : body) sum += c;
  EXPECT_EQ(0, sum & 0xFF);
}

TEST_F(OverXml, TransferScenarios) {
  writeFile(files_.path() + "/big.bin", pattern(5000));
  const std::string keep = work_.path() + "/keep.bin";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  // Three repeats in a row are tolerated in either direction and a fourth ends the transfer. A
  // failed download gives 533, a failed upload 532.
  struct Case {
    const char* fault;
    int count;
    int status;
  } downloads[] = {
      {"tftp_dup", 3, 0},
      {"tftp_dup", 4, 533},
      {"tftp_bad_checksum", 1, 533},
      {"tftp_error", 1, 533},
  };
  for (const Case& c : downloads) {
    SCOPED_TRACE(std::string("get ") + c.fault + " x" + std::to_string(c.count));
    sim_->clear();
    // Written anew for each row, since a download that succeeded has replaced it.
    writeFile(keep, old);
    sim_->fault(c.fault, c.count);
    EXPECT_EQ(c.status, lib_->okivGetFile(3, keep.c_str(), "big.bin"));
    EXPECT_EQ(c.status == 0 ? pattern(5000) : old, readFile(keep));
    // No partial or temporary file may stay beside the target, whether the download worked or not.
    EXPECT_EQ(std::vector<std::string>{"keep.bin"}, xfertest::listFolder(work_.path()));
  }
  // The file the downloads used now serves as the source of the uploads; 5000 bytes make three
  // blocks.
  const std::string up = work_.path() + "/keep.bin";
  writeFile(up, pattern(5000));
  Case uploads[] = {
      {"tftp_ack_prev", 3, 0},     // asked for again three times: sent again
      {"tftp_ack_prev", 4, 532},   // the fourth time gives up
      {"tftp_ack_other", 1, 532},  // an acknowledgement of another block
      {"tftp_error", 1, 532},
  };
  for (const Case& c : uploads) {
    SCOPED_TRACE(std::string("put ") + c.fault + " x" + std::to_string(c.count));
    sim_->clear();
    // Removes what an earlier row may have left on the controller, so that each upload creates the
    // file.
    std::remove((files_.path() + "/new.bin").c_str());
    sim_->fault(c.fault, c.count);
    EXPECT_EQ(c.status, lib_->okivPutFile(3, up.c_str(), "new.bin"));
    // The simulator records completion only for an upload that reached its last block, so a failed
    // one must leave no such record.
    EXPECT_EQ(c.status == 0, !sim_->journal({"\"op\": \"complete\""}).empty());
  }
}

TEST_F(OverXml, CertificateChecks) {
  xfertest::stopLibrary();
  // Drops the login made by SetUp from the journal, or the check for no login below could not
  // hold.
  sim_->clear();
  // A certificate that does not chain to the trust store.
  trust("other-ca.pem");
  EXPECT_EQ(520, start());
  // The controller journals its side of the refused handshake once it has
  // seen the client's alert, which may be just after the client has returned.
  EXPECT_FALSE(sim_->journalAtLeast(1, {"\"event\": \"tls\"", "\"ok\": false"}, 5000).empty());
  EXPECT_TRUE(http("/cgi/login_rkivadm").empty());
  // A CA file given to the socket decides the trust store.
  ASSERT_EQ(1, LoadSSLLibrary());
  CSSLSocket s;
  // The environment still names the wrong CA here, so a socket without a file of its own fails.
  EXPECT_EQ(SSL_STATUS_HANDSHAKE, s.Connect(sim_->addr().c_str(), static_cast<uint32_t>(port_), 3000));
  // SetRootCAFile returns 1 for success, whereas Connect returns 0.
  ASSERT_EQ(1, s.SetRootCAFile((tls_.path() + "/ca.pem").c_str()));
  EXPECT_EQ(0, s.Connect(sim_->addr().c_str(), static_cast<uint32_t>(port_), 3000));
  s.Close();
  trust("ca.pem");
  // The reverse of the case before: the environment is right and the file given to the socket is
  // wrong. The failure shows that the file replaces the environment's store and is not added to
  // it.
  ASSERT_EQ(1, s.SetRootCAFile((tls_.path() + "/other-ca.pem").c_str()));
  EXPECT_EQ(SSL_STATUS_HANDSHAKE, s.Connect(sim_->addr().c_str(), static_cast<uint32_t>(port_), 3000));
  s.Close();
  // A path of 256 characters is too long and is refused with 0.
  EXPECT_EQ(0, s.SetRootCAFile(std::string(256, 'a').c_str()));
}

TEST(XmlHostCheck, CertificateForAnotherAddressFailsTheConnect) {
  xfertest::stopLibrary();
  TempFolder tls;
  SimController sim("xml", "", {"--tls-dir", tls.path(), "--cert-san", "IP:127.0.0.9"});
  ASSERT_TRUE(sim.ok());
  // The right CA is trusted, so the chain is good and only the address in the certificate can fail
  // the handshake.
  setenv("SSL_CERT_FILE", (tls.path() + "/ca.pem").c_str(), 1);
  ASSERT_EQ(1, LoadSSLLibrary());
  CSSLSocket s;
  const uint32_t port = static_cast<uint32_t>(std::atoi(firstLine(sim.control("XMLPORT")).c_str()));
  EXPECT_EQ(SSL_STATUS_HANDSHAKE, s.Connect(sim.addr().c_str(), port, 3000));
  unsetenv("SSL_CERT_FILE");
}

// Works on the loader's process-wide state, the list of names and the loaded library, and so has
// to begin unloaded and put the default list back.
TEST(SslLoader, NamesAndFailures) {
  xfertest::stopLibrary();
  UnloadSSLLibrary();
  // The stand-in under the first name lacks one entry point: released.
  const std::string partial = std::string(KIV_SIM_DIR) + "/libssl4/libssl.so.4";
  ASSERT_EQ(0, access(partial.c_str(), R_OK)) << partial;
  const char* one[] = {partial.c_str(), nullptr};
  SetSSLLibraryNames(one);
  EXPECT_EQ(0, LoadSSLLibrary());
  // A load that fails halfway must leave both pointers null, so that later code does not take the
  // library for loaded.
  EXPECT_EQ(nullptr, pSSL);
  EXPECT_EQ(nullptr, pSSLLib);
  // None loads: the transport's start fails with 556.
  const char* none[] = {"libkiv-no-such-ssl.so.9", nullptr};
  SetSSLLibraryNames(none);
  OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
  info.transportType = OKIV_TRANSPORT_TYPE_XML;
  // The port is never dialled, because loading the library fails before the connect.
  info.port = 1;
  std::snprintf(info.hostName, sizeof info.hostName, "127.0.0.1");
  libkivSetOutputEnable(0);
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(556, libkivInit());
  // Null brings the built-in names back, which the successful load below confirms.
  SetSSLLibraryNames(nullptr);
  EXPECT_EQ(1, LoadSSLLibrary());
  EXPECT_NE(nullptr, pSSL);
  EXPECT_EQ(1, UnloadSSLLibrary());
  EXPECT_EQ(nullptr, pSSLLib);
  // Start checks before anything is loaded.
  info.transportType = OKIV_TRANSPORT_TYPE_TCP;
  // Set directly on the XML transport, so that its own start checks the type. The library is
  // unloaded at this point, and both refusals come without it.
  xmlTcpSetSessionInfo(&info);
  EXPECT_EQ(557, xmlTcpInit());
  info.transportType = OKIV_TRANSPORT_TYPE_XML;
  std::snprintf(info.hostName, sizeof info.hostName, "a.b.c");
  xmlTcpSetSessionInfo(&info);
  EXPECT_EQ(514, xmlTcpInit());
  libkivSetTransport(LIBKIV_TRANSPORT_SERVICE);
  libkivSetOutputEnable(1);
}

TEST(SslSocketHeaders, Limits) {
  CSSLSocket s;
  ASSERT_EQ(1, s.SetRequestInfo("GET", "/cgi/x", "HTTP/1.1"));
  // With no connection made the host is empty and the port is the default 443.
  EXPECT_STREQ("GET /cgi/x HTTP/1.1\r\nUser-Agent: libkiv\r\nHost: :443\r\n", s.HeaderArea());
  EXPECT_EQ(0, s.SetRequestInfo("GET", std::string(507, 'u').c_str(), "HTTP/1.1"));
  EXPECT_EQ(1, s.SetRequestInfo("", "", "V"));  // "  V\r\n..." is 10 + the fixed lines
  // Header text accumulates in a socket, so each limit is tried on a fresh one.
  CSSLSocket t;
  // A text of 499 characters fits beside 10; one of 500 does not.
  ASSERT_EQ(1, t.AddRequestHeaders("0123456789"));
  EXPECT_EQ(1, t.AddRequestHeaders(std::string(499, 'h').c_str()));
  CSSLSocket u;
  ASSERT_EQ(1, u.AddRequestHeaders("0123456789"));
  EXPECT_EQ(0, u.AddRequestHeaders(std::string(500, 'h').c_str()));
  EXPECT_EQ(0, u.AddRequestHeaders(nullptr));
  // 500 header bytes and 16000 body bytes pass the one-record limit.
  ASSERT_EQ(1, LoadSSLLibrary());
  CSSLSocket w;
  ASSERT_EQ(1, w.AddRequestHeaders(std::string(498, 'x').c_str()));
  std::string body(16000, 'b');
  // Together 16500 bytes, more than the 16384 a TLS record can hold. The write is refused whole,
  // and the count of sent bytes stays 0.
  EXPECT_EQ(0, w.Write(body.data(), static_cast<uint32_t>(body.size())));
  EXPECT_EQ(0u, w.LastWriteSent());
  UnloadSSLLibrary();
}

}  // namespace
