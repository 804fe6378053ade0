// File transfer of the TCP message transport over FTP against the
// simulator's FTP server (port 21 of an address of its own: needs root),
// and the FTP client's readers over a socket pair.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/testing/require.h"
#include "legacy/libkiv.h"
#include "legacy/message/ftp.h"
#include "legacy/transports.h"
#include "sim_peer.h"
#include "transfer_util.h"

using namespace kivlegacy;
using simpeer::field;
using simpeer::SimController;
using simpeer::TempFolder;
using xfertest::pattern;
using xfertest::readFile;
using xfertest::writeFile;

namespace {

// Without a newline find returns npos, and substr then yields the whole string.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Runs the library's TCP transport against a simulated controller and its FTP server. The tests go
// through the interface table in lib_, then compare the files on both sides and read the
// simulator's journal to see what was sent.
class OverFtp : public ::testing::Test {
 protected:
  void SetUp() override {
    xfertest::stopLibrary();
    KIV_REQUIRE_ROOT("the simulated FTP server needs root for port 21");
    sim_ = std::make_unique<SimController>("spcmp", "", std::vector<std::string>{"--files", files_.path(), "--ftp"});
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    ftp_ = firstLine(sim_->control("FTPADDR"));
    // An error text must stop the setup here, because the lines below parse the reply as a dotted
    // address.
    ASSERT_NE(ftp_.rfind("ERR", 0), 0u) << "the simulated FTP server did not start: " << ftp_;
    // The in-band address is the FTP server's minus one in its last part.
    const size_t dot = ftp_.rfind('.');
    inband_ = ftp_.substr(0, dot + 1) + std::to_string(std::stoi(ftp_.substr(dot + 1)) - 1);
    // The client takes the server address and the login from these group 16 objects, not from the
    // session info below; the USER command later carries "ftpuser", not "admin".
    sim_->setObject(16, 2, 0, inband_);
    sim_->setObject(16, 6, 0, "ftpuser");
    sim_->setObject(16, 7, 0, "1");
    sim_->setObject(16, 8, 0, "ftp secret");
    OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
    info.qelType = 3;
    info.transportType = OKIV_TRANSPORT_TYPE_TCP;
    info.loginKind = 3;
    std::snprintf(info.hostName, sizeof info.hostName, "%s", sim_->addr().c_str());
    std::snprintf(info.userName, sizeof info.userName, "admin");
    std::snprintf(info.password, sizeof info.password, "pw");
    ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
    ASSERT_EQ(0, libkivInit());
    lib_ = libkivGetInterface(LIBKIV_SIGNATURE);
  }
  // gtest calls this even when SetUp failed or skipped, so it must not rely on sim_ or lib_ being
  // set. The transport goes back to the service kind so that the TCP choice does not carry over to
  // later tests.
  void TearDown() override {
    xfertest::stopLibrary();
    libkivSetTransport(LIBKIV_TRANSPORT_SERVICE);
  }
  // The filters are matched against the journal's text, so quotes and the space after the colon
  // must be just as the simulator writes them.
  std::vector<std::string> ftp(const std::string& cmd) {
    return sim_->journal({"\"event\": \"ftp\"", "\"cmd\": \"" + cmd + "\""});
  }
  std::string local(const std::string& n) const { return work_.path() + "/" + n; }

  // Members are destroyed in reverse order, so the simulator goes before the folder whose path it
  // was given.
  TempFolder files_, work_;
  std::unique_ptr<SimController> sim_;
  std::string ftp_, inband_;
  const LIBKIV_INTERFACE* lib_ = nullptr;
};

TEST_F(OverFtp, PutsAndGetsEverySize) {
  for (size_t size : {0u, 100u, 2048u, 2049u, 4096u}) {
    SCOPED_TRACE(size);
    // Empties the journal too, so after the loop it holds just the last size's put and get.
    sim_->clear();
    const auto data = pattern(size);
    writeFile(local("up.bin"), data);
    ASSERT_EQ(0, lib_->okivPutFile(3, local("up.bin").c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(files_.path() + "/fw.bin"));
    ASSERT_EQ(0, lib_->okivGetFile(3, local("down.bin").c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(local("down.bin")));
  }
  // The commands as the server read them: CR LF ended, in order.
  auto all = sim_->journal({"\"event\": \"ftp\""});
  std::vector<std::string> verbs;
  for (const auto& e : all) {
    const std::string cmd = field(e, "cmd");
    if (cmd == "\"stored\"") continue;
    // Each new connection starts the list afresh, so what remains is the last session, the get.
    // The CR LF check below still covers the commands of the earlier one.
    if (cmd == "\"connect\"") verbs.clear();
    verbs.push_back(cmd + " " + field(e, "arg"));
    if (cmd != "\"connect\"") {
      EXPECT_EQ("true", field(e, "crlf")) << e;
    }
  }
  // The connect entry counts as the first of the six. The command at index 3 is not compared here;
  // PORT is looked up separately below.
  ASSERT_EQ(6u, verbs.size());
  EXPECT_EQ("\"USER\" \"ftpuser\"", verbs[1]);
  EXPECT_EQ("\"PASS\" \"****\"", verbs[2]);
  EXPECT_EQ("\"RETR\" \"fw.bin\"", verbs[4]);
  EXPECT_EQ("\"QUIT\" \"\"", verbs[5]);
  // PORT carries the control connection's local address and the port.
  const std::string port = field(ftp("PORT").back(), "arg");
  EXPECT_EQ(0u, port.find("\"127,0,0,1,")) << port;
}

// The fault adds a data connection from another party. The client must close it and still finish
// the transfer over the server's own connection with the content intact.
TEST_F(OverFtp, ThirdPartyDataConnectionIsRefused) {
  writeFile(files_.path() + "/f.bin", pattern(3000));
  sim_->fault("ftp_thirdparty");
  ASSERT_EQ(0, lib_->okivGetFile(3, local("f.bin").c_str(), "f.bin"));
  EXPECT_EQ(pattern(3000), readFile(local("f.bin")));
  auto third = ftp("thirdparty");
  ASSERT_EQ(1u, third.size());
  EXPECT_EQ("true", field(third[0], "closed"));
}

// Failed gets report 553 and failed puts 554, whatever the cause. The steps share one simulator,
// so faults and changed objects have to be set in this order.
TEST_F(OverFtp, Failures) {
  writeFile(files_.path() + "/f.bin", pattern(10));
  writeFile(local("up.bin"), pattern(10));
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  writeFile(local("keep.bin"), old);
  // A missing file: the local file that was there stays.
  EXPECT_EQ(553, lib_->okivGetFile(3, local("keep.bin").c_str(), "missing.bin"));
  EXPECT_EQ(old, readFile(local("keep.bin")));
  // The exact listing also shows that the failed get left no partial or temporary file behind.
  EXPECT_EQ(std::vector<std::string>({"keep.bin", "up.bin"}), xfertest::listFolder(work_.path()));
  sim_->fault("ftp_stor550");
  EXPECT_EQ(554, lib_->okivPutFile(3, local("up.bin").c_str(), "x.bin"));
  // A multi-line greeting is one reply.
  sim_->fault("ftp_greet_multi");
  EXPECT_EQ(0, lib_->okivPutFile(3, local("up.bin").c_str(), "x.bin"));
  // Wrong credentials, a line break in the name, an unusable in-band address.
  sim_->fault("ftp_refuse_login");
  EXPECT_EQ(554, lib_->okivPutFile(3, local("up.bin").c_str(), "x.bin"));
  sim_->clear();
  // Sent as it stands, this name would end the STOR line and start a DELE command. With the
  // journal just cleared, the missing connect entry shows that the name is refused before any
  // connection is made.
  EXPECT_EQ(554, lib_->okivPutFile(3, local("up.bin").c_str(), "x.bin\r\nDELE f.bin"));
  EXPECT_TRUE(ftp("connect").empty());
  // Adding one would give 255 in the last part, which the client does not accept as a server
  // address.
  sim_->setObject(16, 2, 0, "10.1.2.254");
  EXPECT_EQ(553, lib_->okivGetFile(3, local("g.bin").c_str(), "f.bin"));
  EXPECT_TRUE(ftp("connect").empty());
  // A family word other than 3 fails before anything is read or sent.
  sim_->clear();
  EXPECT_EQ(553, okivOsTcpGetFile(2, "", "", "", local("g.bin").c_str(), "f.bin"));
  EXPECT_TRUE(sim_->journal({"\"event\": \"frame\""}).empty());
  // A controller object that cannot be read.
  sim_->fault("fwfail:16.7");
  EXPECT_EQ(553, lib_->okivGetFile(3, local("g.bin").c_str(), "f.bin"));
}

// ------------------------------------------------------------------ readers

struct Pair {
  Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
  ~Pair() {
    close(fd[0]);
    if (fd[1] >= 0) close(fd[1]);
  }
  // The bytes wait in the socket's buffer, so a test can write first and read afterwards in the
  // same thread.
  void send(const std::string& s) { (void)!write(fd[1], s.data(), s.size()); }
  // Gives the reader an end of stream after the bytes sent, so an incomplete reply ends instead of
  // waiting. The -1 keeps the destructor from closing the descriptor twice.
  void end() {
    close(fd[1]);
    fd[1] = -1;
  }
  int fd[2];
};

// A multi-line reply ends at a line with the opening code followed by a space, so "221 not yet"
// does not end one begun with 220. A stream that ends before the reply is complete gives 421, even
// if a code was already seen, while a full line without a number gives 500. The size limits the
// line even when no buffer is passed.
TEST(FtpReplies, Table) {
  struct Case {
    const char* name;
    std::string bytes;
    int size;
    int code;
  } cases[] = {
      {"single line", "220 ready\r\n", 0, 220},
      {"multi-line", "220-a\r\n220-b\r\n221 not yet\r\n220 done\r\n", 0, 220},
      {"not a number", "hello\r\n", 0, 500},
      {"no line", "", 0, 421},
      {"multi-line without end", "230-a\r\n230-b\r\n", 0, 421},
      {"line too long", std::string(100, '2') + "\r\n", 16, 421},
      {"no line end", "226 done", 0, 421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.send(c.bytes);
    p.end();
    EXPECT_EQ(c.code, sockGetReply(p.fd[0], nullptr, c.size));
  }
  Pair p;
  p.send("331 need password\r\nrest");
  char line[64];
  EXPECT_EQ(331, sockGetReply(p.fd[0], line, sizeof line));
  EXPECT_STREQ("331 need password\r", line);  // the carriage return stays
}

// The last part may be 1 to 253, so that adding one stays at or below 254. The row with 99 checks
// that the result may grow by a digit.
TEST(FtpAddresses, ServerAddressAndPortCommand) {
  struct Case {
    const char* inband;
    const char* server;  // null: refused
  } cases[] = {
      {"10.1.2.3", "10.1.2.4"}, {"10.1.2.253", "10.1.2.254"}, {"10.1.2.99", "10.1.2.100"},
      {"10.1.2.254", nullptr},  {"10.1.2.0", nullptr},        {"localhost", nullptr},
      {"10.1.2.x", nullptr},    {"10.1.2.", nullptr},         {"10.1.2.-1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inband);
    // Exactly enough for the longest dotted address, 15 characters and the terminator.
    char out[16];
    const int st = ftpServerAddress(c.inband, out);
    if (c.server) {
      ASSERT_EQ(0, st);
      EXPECT_STREQ(c.server, out);
    } else {
      EXPECT_EQ(-1, st);
    }
  }
  const uint8_t a[4] = {192, 168, 1, 20};
  char line[64];
  ASSERT_GT(ftpPortCommand(a, 40000, line, sizeof line), 0);
  // The port is sent as high and low byte: 40000 is 156 * 256 + 64. The line comes back without
  // its CR LF.
  EXPECT_STREQ("PORT 192,168,1,20,156,64", line);
  const uint8_t b[4] = {255, 0, 0, 1};
  ASSERT_GT(ftpPortCommand(b, 65535, line, sizeof line), 0);
  EXPECT_STREQ("PORT 255,0,0,1,255,255", line);
}

}  // namespace
