// The real kivadm program against the simulated XML generation over HTTPS:
// card detection, login with state polling (sleeps recorded by the sleep
// recorder), pass-through commands, help and logout; certificate failures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "sim_peer.h"

using simpeer::field;
using simpeer::SimController;
using simpeer::TempFolder;

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kSleeprec = std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so";

// Without a line break, find gives npos and the whole string is returned.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Runs the built program as a child process against a simulator of its own. The tests judge it by
// exit status and output, by the requests in the simulator's journal and by the sleeps the
// preloaded recorder wrote down.
class XmlShell : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<SimController>("xml", "", std::vector<std::string>{"--tls-dir", tls_.path()});
    ASSERT_TRUE(sim_->ok());
    sim_->card("okiv4");
    // The simulator chooses the port of its HTTPS front, so it has to be asked before the program
    // can be started.
    port_ = firstLine(sim_->control("XMLPORT"));
  }
  // The ca argument picks which certificate file the program trusts; naming one that did not sign
  // the simulator's certificate makes the handshake fail.
  ProgramResult kivadm(const std::vector<std::string>& words, const std::string& ca = "ca.pem") {
    std::vector<std::string> argv = {kKivadm, "-r", sim_->addr() + ":" + port_, "-u", "admin", "-p", "pw"};
    argv.insert(argv.end(), words.begin(), words.end());
    // The preloaded recorder takes its path from KIV_SIM_STATE and writes to that name with
    // .journal added, where sleeps() looks for it.
    std::map<std::string, std::string> env = {{"SSL_CERT_FILE", tls_.path() + "/" + ca},
                                              {"SSL_CERT_DIR", tls_.path()},
                                              {"LD_PRELOAD", kSleeprec},
                                              {"KIV_SIM_STATE", state_.path() + "/state"}};
    return RunProgram(argv, env);
  }
  // The sleeps the program made, in order (microseconds).
  std::vector<std::string> sleeps() {
    std::ifstream f(state_.path() + "/state.journal");
    std::vector<std::string> out;
    // The prefix is nine characters long, which leaves just the number. If the program never slept
    // and no journal exists, the loop does not run and the list is empty.
    for (std::string line; std::getline(f, line);)
      if (line.rfind("sleep us=", 0) == 0) out.push_back(line.substr(9));
    return out;
  }
  std::vector<std::string> http(const std::string& path) {
    return sim_->journal({"\"event\": \"http\"", "\"path\": \"" + path + "\""});
  }

  TempFolder tls_, state_;
  std::unique_ptr<SimController> sim_;
  std::string port_;
};

const std::string kProgress = "User authentication in progress. Please wait...";
// Returns to the start of the line, overwrites it with blanks and returns again; 73 blanks are
// more than the 47 characters of the progress text.
const std::string kWipe = "\r" + std::string(73, ' ') + "\r";

TEST_F(XmlShell, PassThroughAndHelp) {
  ProgramResult r = kivadm({"getniccfg"});
  EXPECT_EQ(0, r.status) << r.out;
  // Output into a pipe: no login progress line and no clearing.
  EXPECT_EQ("NIC Enabled=1\nIP Address=192.168.0.120\nSubnet Mask=255.255.255.0\n", r.out);
  EXPECT_EQ(1u, http("/cgi/login_rkivadm").size());
  EXPECT_EQ(1u, http("/cgi/logout_rkivadm").size());
  // The card was detected over the transport before the command ran.
  auto cmds = sim_->journal({"\"event\": \"http\"", "\"command\": "});
  ASSERT_GE(cmds.size(), 2u);
  // String fields keep their quotes when taken from the journal, so the expected text has them
  // too; numbers and booleans come without.
  EXPECT_EQ("\"getoid -G1 -O2\"", field(cmds.front(), "command"));
  EXPECT_EQ("\"getniccfg \"", field(cmds.back(), "command"));  // as the shell passes it on
  // With no login state set in the simulator there is nothing to poll for, hence no waiting.
  EXPECT_TRUE(sleeps().empty());

  sim_->clear();
  r = kivadm({"help"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("\n getniccfg        -- display the current IP configuration\n")) << r.out;
  EXPECT_EQ(1u, http("/cgi/logout_rkivadm").size());
}

TEST_F(XmlShell, ConfigurationCommands) {
  ProgramResult r = kivadm({"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "19200"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Object value successfully modified\n")) << r.out;
  // The value is read from the simulator itself, which shows that the change arrived and was not
  // merely reported.
  EXPECT_EQ("19200", sim_->object(14, 2, 0));
  r = kivadm({"getconfig", "-g", "cfgSerial"});
  EXPECT_EQ(0, r.status) << r.out;
  // Position 0 means the listing begins with these two lines; more objects may follow.
  EXPECT_EQ(0u, r.out.find("cfgSerialBaudRate=19200\ncfgSerialConsoleEnable=FALSE\n")) << r.out;
}

TEST_F(XmlShell, LoginStatePolling) {
  // Makes the simulator answer two polls before the session becomes valid.
  sim_->control("XMLSTATE 2");
  ProgramResult r = kivadm({"getniccfg"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find(kProgress)) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find(kWipe)) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("IP Address=192.168.0.120\n"));
  EXPECT_EQ(2u, http("/cgi/postlogin_rr").size());
  // 10 s and 5 s before the first poll, 5 s and 5 s before the next.
  EXPECT_EQ((std::vector<std::string>{"10000000", "5000000", "5000000", "5000000"}), sleeps());
  // Polls have to carry the session id from the login reply, although the login is not complete
  // yet.
  for (const auto& p : http("/cgi/postlogin_rr")) EXPECT_EQ("true", field(p, "sid_ok"));
}

TEST_F(XmlShell, LoginPollsAreBounded) {
  // Asks for far more polls than the login is willing to make. It gives up after 24, with two
  // sleeps before each poll, hence 48.
  sim_->control("XMLSTATE 100");
  ProgramResult r = kivadm({"getniccfg"});
  // The last state is the login's status: the firmware's text for it.
  EXPECT_EQ(255, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Firmware: [0x00140008] Session has not yet been marked valid.\n")) << r.out;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(24u, http("/cgi/postlogin_rr").size());
  EXPECT_EQ(48u, sleeps().size());
  // No command was sent, not even the one that detects the card, because the login failed first.
  EXPECT_TRUE(http("/cgi/bin").empty());
}

// A poll may end in a state that is neither pending nor zero. Such a state ends the polling at
// once and fails the login, and no command follows.
TEST_F(XmlShell, FinalStateOtherThanZeroFailsTheLogin) {
  const std::pair<std::string, std::string> cases[] = {
      {"0xnothex", "Failed to login to KIV successfully\n"},  // malformed: never read as 0
      {"", "Failed to login to KIV successfully\n"},
      {"0x7", "USER NOT IN DATABASE\n"},  // the state is the status
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    sim_->clear();
    // The number is the count of polls and the word after it the final state. An empty state could
    // not be seen in the control line, so a dash stands for it.
    sim_->control("XMLSTATE 1" + (c.first.empty() ? std::string(" -") : " " + c.first));
    ProgramResult r = kivadm({"getniccfg"});
    EXPECT_EQ(255, r.status);
    EXPECT_NE(std::string::npos, r.out.find(c.second)) << r.out;
    EXPECT_EQ(1u, http("/cgi/postlogin_rr").size());
    EXPECT_TRUE(http("/cgi/bin").empty());
  }
}

TEST_F(XmlShell, CertificateThatDoesNotVerifyFailsTheConnect) {
  ProgramResult r = kivadm({"getniccfg"}, "other-ca.pem");
  EXPECT_EQ(255, r.status);
  EXPECT_NE(std::string::npos, r.out.find("A connection to the KIV controller could not be established\n")) << r.out;
  // The handshake fails before any request is written, so the user name and password never reach
  // the controller.
  EXPECT_TRUE(http("/cgi/login_rkivadm").empty());
  // The service records the refused handshake when it sees the close, which
  // may come a moment after kivadm has ended.
  EXPECT_FALSE(sim_->journalAtLeast(1, {"\"event\": \"tls\"", "\"ok\": false"}).empty());
}

// The CA file is the right one here, so the chain verifies and the address in the certificate,
// which is not the one dialled, is what fails the connect.
TEST(XmlShellHost, CertificateForAnotherHostFailsTheConnect) {
  TempFolder tls;
  SimController sim("xml", "", {"--tls-dir", tls.path(), "--cert-san", "IP:127.0.0.9"});
  ASSERT_TRUE(sim.ok());
  const std::string port = firstLine(sim.control("XMLPORT"));
  ProgramResult r = RunProgram({kKivadm, "-r", sim.addr() + ":" + port, "-u", "admin", "-p", "pw", "getniccfg"},
                               {{"SSL_CERT_FILE", tls.path() + "/ca.pem"}});
  EXPECT_EQ(255, r.status);
  EXPECT_NE(std::string::npos, r.out.find("A connection to the KIV controller could not be established\n")) << r.out;
  EXPECT_TRUE(sim.journal({"\"path\": \"/cgi/login_rkivadm\""}).empty());
}

}  // namespace
