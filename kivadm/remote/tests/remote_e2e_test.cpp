// Runs of the built kivadm in the remote mode against the simulated
// controller web service: real TLS with a test CA, real sockets on loopback.
// The fast build (kivadm_remote_fast) is the same program with the login
// polling and reconnect waits shortened, for the cases that wait.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "common/testing/require.h"
#include "websim.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kFast = std::string(KIV_TEST_DIR) + "/kivadm_remote_fast";
// kFast with the socket's I/O bound a tenth of the real one.
const std::string kShortIo = std::string(KIV_TEST_DIR) + "/kivadm_remote_shortio";
const std::string kLegacyBuild = std::string(KIV_TEST_DIR) + "/kivadm_legacy_testbuild";
const std::string kUser = "admin";
const std::string kPassword = "kiv-test-pw";
const std::string kUnable = "ERROR: Unable to connect to KIV at specified IP address.\n";
const std::string kSerial = "cfgSerialBaudRate=115200\ncfgSerialConsoleEnable=1\n# cfgSerialHistorySize=8192\n";
// The store of the tests that check these fixed texts: a cfgSerial group of
// three objects and a short getsysinfo text.
const std::string kPinnedStore =
    R"("sysinfo": "KIV Information:\nFirmware Version = 9.10", "groups": [{"name": "cfgSerial", "records": )"
    R"([[["cfgSerialBaudRate", "115200", "rw"], ["cfgSerialConsoleEnable", "1", "rw"], )"
    R"(["cfgSerialHistorySize", "8192", "ro"]]]}])";
// A script with that store added.
std::string pinned(const std::string& script = "{}") {
  return "{" + kPinnedStore + (script == "{}" ? "}" : "," + script.substr(1));
}
// What the login leaves on its line of a terminal; output into a pipe holds
// the command's results alone.
const std::string kClear = "\r" + std::string(77, ' ') + "\r";

class RemoteRun : public testing::Test {
 protected:
  ProgramResult run(const std::vector<std::string>& words, const std::string& program = kKivadm,
                    std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), words.begin(), words.end());
    if (env.count("SSL_CERT_FILE") == 0) env["SSL_CERT_FILE"] = sim_.caFile();
    return RunProgram(argv, env, 60);
  }
  // A run with standard input read from text.
  ProgramResult runWithInput(const std::vector<std::string>& words, const std::string& input) {
    std::string path = sim_.dir() + "/stdin.txt";
    std::ofstream(path, std::ios::binary) << input;
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$KIV_TEST_INPUT\"", kKivadm};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv, {{"SSL_CERT_FILE", sim_.caFile()}, {"KIV_TEST_INPUT", path}}, 60);
  }
  std::vector<std::string> login(const std::vector<std::string>& command) {
    std::vector<std::string> words = {"-r", sim_.remote(), "-u", kUser, "-p", kPassword};
    words.insert(words.end(), command.begin(), command.end());
    return words;
  }
  std::vector<std::string> paths() {
    std::vector<std::string> result;
    for (const auto& line : sim_.journal()) {
      std::string path = JournalField(line, "path");
      if (!path.empty()) result.push_back(path.substr(path.rfind('/') + 1));
    }
    return result;
  }
  WebSim sim_;
};

TEST_F(RemoteRun, GetconfigPrintsTheReplyOverOneKeepAliveConnection) {
  ASSERT_TRUE(sim_.start(pinned()));
  ProgramResult r = run(login({"getconfig", "-g", "cfgSerial"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSerial);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(paths(), (std::vector<std::string>{"discover", "login", "exec", "logout"}));
  for (const auto& line : sim_.journal()) {
    EXPECT_EQ(JournalField(line, "conn"), "1") << line;
    EXPECT_NE(line.find("\"User-Agent: libkiv\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"Host: " + sim_.addr() + ":" + std::to_string(sim_.port()) + "\""), std::string::npos);
    EXPECT_EQ(JournalField(line, "version"), "HTTP/1.1");
  }
  std::string exec = sim_.requests("exec").at(0);
  EXPECT_EQ(JournalField(exec, "command"), "kivadm getconfig -g cfgSerial");
  EXPECT_EQ(JournalField(exec, "sid_valid"), "true");
  EXPECT_EQ(JournalField(exec, "nul_terminated"), "true");
  EXPECT_EQ(JournalField(sim_.requests("login").at(0), "nul_terminated"), "true");
  EXPECT_NE(sim_.requests("logout").at(0).find("\"Connection: close\""), std::string::npos);
  EXPECT_EQ(JournalField(sim_.requests("logout").at(0), "sid_valid"), "true");
}

TEST_F(RemoteRun, ExitStatusIsCmdrcElseRc) {
  ASSERT_TRUE(sim_.start(R"({"exec": [
        {"rc": "0x0", "cmdrc": "0x14", "cmdoutput": "twenty"},
        {"rc": "0x0", "cmdrc": "0x0", "cmdoutput": "x < y"},
        {"rc": "0x5", "cmdrc": "0x0", "cmdoutput": "rc five"},
        {"rc": "0x0", "cmdrc": "0x7", "cmdoutput": ""},
        {"rc": "0x0", "cmdrc": "0x5", "cmdoutput": null},
        {"rc": null, "cmdrc": "0x0", "cmdoutput": "lost"},
        {"rc": "0x0", "cmdrc": "0xZ", "cmdoutput": "bad"},
        {"rc": "zero", "cmdrc": "0x0", "cmdoutput": "bad"},
        {"rc": "0x14000C", "cmdrc": "0x3", "cmdoutput": "refused"},
        {"status": 200, "content_length": "0", "body": ""},
        {"body": "<?xml version='1.0'?><LOGIN><RESP><RC>0x0</RC><SID>abc</SID><STATE>0x0</STATE></RESP></LOGIN>"}
    ]})"));
  const std::string noWhole = "ERROR: The command did not complete: no whole reply to the command came back.\n";
  const std::string noRc = "ERROR: The command did not complete: the reply holds no status (RC).\n";
  const struct {
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {20, "twenty\n", ""},  // CMDRC 0x14 is an ordinary status: no local mode
      {0, "x < y\n", ""},
      {5, "rc five\n", ""},
      {7, "", ""},
      {1, "", noWhole},  // the call's result is not 0: status 1 and why
      {1, "", noRc},
      {1, "", noWhole},  // CMDRC not hexadecimal
      {1, "", noWhole},  // RC not hexadecimal
      {0x0C, "", ""},    // RC 0x14000C ends the reading: the status is the RC, cut to 8 bits by the system
      {1, "", noRc},     // an empty body: no RC
      // A login document holds an RC of 0 but no command ran.
      {1, "",
       "ERROR: The command did not complete: the KIV answered with a login reply instead of the command's "
       "result.\n"},
  };
  int i = 0;
  for (const auto& c : cases) {
    ProgramResult r = run(login({"getsysinfo"}));
    EXPECT_EQ(r.status, c.status) << i;
    EXPECT_EQ(r.out, c.out) << i;
    EXPECT_EQ(r.err, c.err) << i;
    ++i;
  }
  EXPECT_EQ(sim_.requests("exec").size(), 11u);
  // The logout goes out after every successful login.
  EXPECT_EQ(sim_.requests("logout").size(), 11u);
}

TEST_F(RemoteRun, LoginFailures) {
  ASSERT_TRUE(sim_.start(R"({"login": [
        {"rc": "0x140004"}, {"rc": "0x140005"}, {"rc": "0x14000C"}, {"rc": "0x00140004"}, {"rc": "0x777"},
        {"rc": "0xQ"}, {"rc": null}, {"rc": "0x0", "sid": "a;b"}, {"rc": "0x0", "sid": "abc\r\nX-Evil: 1"},
        {"rc": "0x0", "sid": "0123456789012345678901234567890123456789012345678901234567890123"},
        {"rc": "0x0", "sid": null}, {"rc": "0x0", "state": "0xWW"}, {"status": 500}, {"status": 407},
        {}
    ]})"));
  const std::string other = "ERROR: Unable to login to KIV using the specified address\n";
  const std::vector<std::string> messages = {
      "ERROR: Login failed - invalid username or password\n",
      "ERROR: Login failed - invalid password or password\n",
      "ERROR: Login failed.\n",
      other,
      other,
      other,
      other,
      other,
      other,
      other,
      other,
      other,
      other,
      other,
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    ProgramResult r = run(login({"getsysinfo"}));
    EXPECT_EQ(r.status, 1) << i;
    EXPECT_EQ(r.err, messages[i]) << i;
    EXPECT_EQ(r.out, "") << i;
  }
  EXPECT_EQ(sim_.requests("exec").size(), 0u);
  // The refused SIDs never reach a Cookie header; only the session whose
  // state was unreadable is logged out.
  auto logouts = sim_.requests("logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(JournalField(logouts[0], "sid_valid"), "true");
  // The service's own checks: a wrong password and an unknown user.
  ProgramResult r = run({"-r", sim_.remote(), "-u", kUser, "-p", "wrong", "getsysinfo"});
  EXPECT_EQ(r.err, "ERROR: Login failed - invalid password or password\n");
  r = run({"-r", sim_.remote(), "-u", "nobody", "-p", kPassword, "getsysinfo"});
  EXPECT_EQ(r.err, "ERROR: Login failed - invalid username or password\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(RemoteRun, InteractiveLoginThroughAPipe) {
  ASSERT_TRUE(sim_.start(pinned()));
  // The password prompt reads key by key: x, backspace and Enter end it.
  ProgramResult r =
      runWithInput({"-r", sim_.remote(), "-i", "getconfig", "-g", "cfgSerial"}, kUser + "\n" + kPassword + "x\b\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "UserName: Password: \n" + kSerial);
  EXPECT_EQ(sim_.requests("exec").size(), 1u);

  // End of input: no user name ends the run; for the password it is Enter.
  r = runWithInput({"-r", sim_.remote(), "-i", "getsysinfo"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: No username was entered\n");
  r = runWithInput({"-r", sim_.remote(), "-i", "getsysinfo"}, kUser + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Login failed - invalid password or password\n");
  r = runWithInput({"-r", sim_.remote(), "-i", "getsysinfo"}, kUser + "\n" + kPassword);
  EXPECT_EQ(r.status, 0) << r.err;

  r = runWithInput({"-r", sim_.remote(), "-i", "getsysinfo"}, std::string(255, 'u') + "\n");
  EXPECT_EQ(r.err, "ERROR: Specified username is too long\n");
  EXPECT_EQ(r.status, 1);
  r = runWithInput({"-r", sim_.remote(), "-i", "getsysinfo"}, kUser + "\n" + std::string(300, 'p') + "\n");
  EXPECT_EQ(r.err, "ERROR: Specified password is too long\n");
  EXPECT_EQ(r.status, 1);

  r = run({"-r", sim_.remote(), "-i", "-u", kUser, "getsysinfo"});
  EXPECT_EQ(r.err, "ERROR: -i may not be specified with -u or -p\n");
  EXPECT_EQ(r.status, 1);
  r = run({"-r", sim_.remote(), "-u", kUser, "getsysinfo"});
  EXPECT_EQ(r.out, "-r requires -u and -p or -i to be specified\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(sim_.requests("login").size(), 3u);
  EXPECT_EQ(sim_.requests("logout").size(), 2u);
}

TEST_F(RemoteRun, DirectoryUserNamesShowTheWaitLine) {
  ASSERT_TRUE(
      sim_.start(pinned(R"({"users": {"corp\\ann": "pw1", "ann@corp": "pw2", "corp/ann": "pw3", "ann": "pw4"}})")));
  const std::string wait = "User authentication in progress.  Please wait...";
  const struct {
    const char* user;
    const char* password;
    bool waitLine;
  } cases[] = {{"corp\\ann", "pw1", true}, {"ann@corp", "pw2", true}, {"corp/ann", "pw3", true}, {"ann", "pw4", false}};
  for (const auto& c : cases) {
    ProgramResult r = run({"-r", sim_.remote(), "-u", c.user, "-p", c.password, "getsysinfo"});
    EXPECT_EQ(r.status, 0) << c.user << r.err;
    EXPECT_EQ(r.out, "KIV Information:\nFirmware Version = 9.10\n") << c.user;
    // On a terminal the wait line shows and is cleared before the result.
    r = RunProgramOnTerminal({kKivadm, "-r", sim_.remote(), "-u", c.user, "-p", c.password, "getsysinfo"},
                             {{"SSL_CERT_FILE", sim_.caFile()}});
    EXPECT_EQ(r.status, 0) << c.user << r.out;
    EXPECT_EQ(r.out, (c.waitLine ? wait : "") + kClear + "KIV Information:\nFirmware Version = 9.10\n") << c.user;
  }
}

TEST_F(RemoteRun, CertificateFailuresEndTheRun) {
  const struct {
    const char* mode;
    bool trustTestCa;
    const char* reason;
  } cases[] = {
      {"wronghost", true, "IP address mismatch"},
      {"selfsigned", true, "self-signed certificate"},
      {"good", false, "unable to get local issuer certificate"},
  };
  WebSim sims[std::size(cases)];
  std::vector<std::function<bool()>> starts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    starts.push_back([&, i] { return sims[i].start("", {"--cert-mode", cases[i].mode}); });
  }
  ASSERT_TRUE(StartTogether(starts));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    WebSim& sim = sims[i];
    std::map<std::string, std::string> env;
    env["SSL_CERT_FILE"] = c.trustTestCa ? sim.caFile() : "/nonexistent/ca.pem";
    env["SSL_CERT_DIR"] = "/nonexistent";
    for (const auto& option : std::vector<std::vector<std::string>>{{"-S"}, {"-v", "1"}}) {
      auto start = std::chrono::steady_clock::now();
      std::vector<std::string> argv = {kKivadm};
      argv.insert(argv.end(), option.begin(), option.end());
      for (const auto& w : {std::string("-r"), sim.remote(), std::string("-u"), kUser, std::string("-p"), kPassword,
                            std::string("getsysinfo")}) {
        argv.push_back(w);
      }
      ProgramResult r = RunProgram(argv, env, 60);
      EXPECT_EQ(r.status, 1) << c.mode;
      EXPECT_EQ(r.out, std::string("Security Alert: Certificate is invalid - ") + c.reason +
                           "\nKivadm not continuing execution of the command.\n")
          << c.mode;
      EXPECT_EQ(r.err, kUnable) << c.mode;
      // No second attempt after a certificate failure.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900)) << c.mode;
    }
    EXPECT_EQ(sim.requests("discover").size(), 0u) << c.mode;
  }
}

// One service serves the table in order: each case's replies are the
// discover replies its run takes, one per request.
TEST_F(RemoteRun, ReplyFaultsOfTheDiscovery) {
  const std::string proxy =
      "ERROR: A proxy error occurred.  Please make sure your proxy is configured\ncorrectly and try again.\n";
  const std::string redirect = R"({"status": 302, "location": "https://x/", "body": ""})";
  const struct {
    std::string replies;
    int status;
    std::string err;
    size_t discovers;
  } cases[] = {
      {R"({"status": 403})", 1, proxy, 1},
      {R"({"status": 407, "body": "<html>proxy login</html>"})", 1, proxy, 1},
      {R"({"status": 500, "body": "oops"})", 1, kUnable, 1},
      {R"({"status": 404, "body": ""})", 1, kUnable, 1},
      {R"({"content_length": "missing"})", 1, kUnable, 1},
      {R"({"content_length": "negative"})", 1, kUnable, 1},
      {R"({"content_length": "nondigit"})", 1, kUnable, 1},
      {R"({"content_length": "70000"})", 1, kUnable, 1},
      {R"({"content_length": "0", "body": ""})", 1, kUnable, 1},  // RC missing
      {R"({"rc": "0xZZ"})", 1, kUnable, 1},
      {R"({"rc": "0x0", "protocolver": null})", 1, kUnable, 1},
      {R"({"rc": "0x1"})", 0, "", 1},  // traced only
      {R"({"drop": true})", 1, kUnable, 1},
      {R"({"pad_header": 70000})", 1, kUnable, 1},
      // A body cut short by a closed connection is not a reply.
      {R"({"content_length": "500", "close_after": true})", 1, kUnable, 1},
      // 302: a new connection to the same host and port, the request again.
      {R"({"status": 302, "location": "https://elsewhere/", "body": ""}, {})", 0, "", 2},
      {R"({"status": 302, "body": ""})", 1, kUnable, 1},
      // Redirections are bounded: three, then the exchange fails.
      {redirect + ", " + redirect + ", " + redirect + ", " + redirect, 1, kUnable, 4},
  };
  std::string script = R"({"discover": [)";
  for (const auto& c : cases) script += (&c == cases ? "" : ", ") + c.replies;
  ASSERT_TRUE(sim_.start(script + "]}"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replies);
    const size_t discovers = sim_.requests("discover").size();
    const size_t logouts = sim_.requests("logout").size();
    ProgramResult r = run(login({"getsysinfo"}));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(sim_.requests("discover").size() - discovers, c.discovers);
    EXPECT_EQ(sim_.requests("logout").size() - logouts, c.status == 0 ? 1u : 0u);
  }
}

TEST_F(RemoteRun, LogoutAfterAFailedCommand) {
  ASSERT_TRUE(sim_.start(R"({"exec": [{"status": 500, "body": "no"}, {"rc": "0x0", "cmdrc": "0xQ"}]})"));
  for (int i = 0; i < 2; ++i) {
    ProgramResult r = run(login({"getsysinfo"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: The command did not complete: no whole reply to the command came back.\n");
  }
  EXPECT_EQ(sim_.requests("logout").size(), 2u);
}

// A peer that reads the request and never answers is given up after the
// idle wait of a reply: the build whose wait is a tenth of the real 5 s
// waits it out and no longer, well before the exchange's deadline (1.2 s
// there). The trace's millisecond stamps give the wait from the request.
TEST_F(RemoteRun, SilentPeerIsBounded) {
  ASSERT_TRUE(sim_.start(R"({"discover": [{"silent": true, "silent_seconds": 30}]})"));
  auto start = std::chrono::steady_clock::now();
  ProgramResult r = run({"-d", "-r", sim_.remote(), "-u", kUser, "-p", kPassword, "getsysinfo"}, kShortIo);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kUnable);
  EXPECT_GE(elapsed, std::chrono::milliseconds(500));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  // The stamp of the trace line holding text (-1 when there is none).
  auto stamp = [&r](const std::string& text) {
    size_t at = r.out.find(text);
    if (at == std::string::npos) return -1L;
    size_t line = r.out.rfind('\n', at);
    return std::strtol(r.out.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 10);
  };
  const long sent = stamp("Request: GET /cgi-bin/discover");
  const long given = stamp("SSLSocketRead: timed out after 0 bytes");
  ASSERT_GT(sent, 0) << r.out;
  ASSERT_GT(given, 0) << r.out;
  EXPECT_GE(given - sent, 500) << r.out;
  EXPECT_LT(given - sent, 1100) << r.out;
}

// A peer that paces its reply a byte at a time, each within the idle wait,
// meets the exchange's overall deadline (1.2 s in the fast build; the whole
// reply would take about a minute). The command exchange too, after a
// prompt login. The two runs, each against a service of its own, wait at
// the same time.
TEST_F(RemoteRun, TrickledReplyMeetsTheExchangeDeadline) {
  const char* const scripts[] = {R"({"discover": [{"trickle": 0.2}]})", R"({"exec": [{"trickle": 0.2}]})"};
  WebSim sims[2];
  ProgramResult results[2];
  std::chrono::steady_clock::duration took[2];
  std::vector<std::thread> runs;
  ASSERT_TRUE(StartTogether({[&] { return sims[0].start(scripts[0]); }, [&] { return sims[1].start(scripts[1]); }}));
  for (int i = 0; i < 2; ++i) {
    runs.emplace_back([&, i] {
      const auto start = std::chrono::steady_clock::now();
      results[i] = RunProgram({kFast, "-r", sims[i].remote(), "-u", kUser, "-p", kPassword, "getsysinfo"},
                              {{"SSL_CERT_FILE", sims[i].caFile()}}, 30);
      took[i] = std::chrono::steady_clock::now() - start;
    });
  }
  for (auto& t : runs) t.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(scripts[i]);
    const ProgramResult& r = results[i];
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(took[i], std::chrono::seconds(10));
    const bool exec = i == 1;
    EXPECT_EQ(sims[i].requests(exec ? "exec" : "discover").size(), 1u);
    // After the login the run ends without a logout on the dead exchange,
    // and says so; before it there is no session to log out.
    EXPECT_EQ(sims[i].requests("logout").size(), 0u);
    const std::string skipped = "the session is not logged out";
    EXPECT_EQ(r.err.find(skipped) != std::string::npos, exec) << r.err;
  }
}

// The controller's output holds escape sequences (title, screen clear,
// colour) and other control characters: a terminal is shown them visibly, a
// pipe gets them byte for byte.
TEST_F(RemoteRun, ControllerOutputOnATerminalShowsControlCharacters) {
  const std::string sent = "\x1b]0;owned\x07\x1b[2J\x1b[31mred\tok\r\nbell\x07 caf\xc3\xa9\x7f\rend";
  std::string json;
  for (unsigned char c : sent) {
    char u[8];
    std::snprintf(u, sizeof u, "\\u%04x", c);
    json += c < 0x20 || c >= 0x7f || c == '"' || c == '\\' ? std::string(u) : std::string(1, char(c));
  }
  // Every byte from 7Fh up travels as the character of its code (latin-1 on the wire).
  ASSERT_TRUE(sim_.start(R"({"exec": [{"rc": "0x0", "cmdrc": "0x0", "cmdoutput": ")" + json + R"("}]})"));
  std::map<std::string, std::string> env = {{"SSL_CERT_FILE", sim_.caFile()}};
  std::vector<std::string> argv = {kKivadm};
  for (const auto& w : login({"getsysinfo"})) argv.push_back(w);
  ProgramResult piped = RunProgram(argv, env, 60);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, sent + "\n");  // no line clearing into a pipe either
  ProgramResult shown = RunProgramOnTerminal(argv, env, 60);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, kClear + "^[]0;owned^G^[[2J^[[31mred\tok\r\nbell^G caf\xc3\xa9^?^Mend\n");
}

TEST_F(RemoteRun, PeerThatNeverHandshakesIsBounded) {
  ASSERT_TRUE(sim_.start(R"({"tls": "silent"})"));
  auto start = std::chrono::steady_clock::now();
  ProgramResult r = run(login({"getsysinfo"}), kShortIo);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kUnable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(RemoteRun, NothingListening) {
  ASSERT_TRUE(sim_.start());
  std::string remote = sim_.remote();
  sim_.stop();
  ProgramResult r = RunProgram({kFast, "-r", remote, "-u", kUser, "-p", kPassword, "getsysinfo"}, {}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(kUnable), std::string::npos) << r.err;
}

// The service ends at its lifetime and on SIGTERM, also while a client holds
// a connection it never speaks on (its request thread waits in the handshake).
TEST(WebSimService, EndsAtItsLifetimeAndOnSigtermWithAConnectionHeld) {
  WebSim sims[2];  // the one that ends at its lifetime, the one that ends on SIGTERM
  ASSERT_TRUE(StartTogether({[&] {
                               return sims[0].start("", {"--lifetime", "1"});
                             },
                             [&] {
                               return sims[1].start("", {"--lifetime", "60"});
                             }}));
  for (bool byLifetime : {true, false}) {
    WebSim& sim = sims[byLifetime ? 0 : 1];
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(sim.port()));
    ASSERT_EQ(inet_pton(AF_INET, sim.addr().c_str(), &to.sin_addr), 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    if (byLifetime) {
      EXPECT_TRUE(sim.endsWithin(20)) << "alive 20 s past its lifetime of 1 s";
    } else {
      sim.stop();  // fails the test when the service outlives its SIGTERM by 10 s
    }
    close(fd);
  }
}

TEST_F(RemoteRun, HttpsRefreshMovesTheSessionToTheNamedHost) {
  ASSERT_TRUE(sim_.start(pinned(R"({"login": [{"refresh": true}, {}]})"), {"--alt"}));
  ProgramResult r = run(login({"getconfig", "-g", "cfgSerial"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSerial);
  std::vector<std::string> listeners;
  for (const auto& line : sim_.journal()) {
    listeners.push_back(JournalField(line, "listener") + " " + JournalField(line, "path"));
  }
  EXPECT_EQ(listeners, (std::vector<std::string>{"primary /cgi-bin/discover", "primary /cgi-bin/login",
                                                 "alt /cgi-bin/login", "alt /cgi-bin/exec", "alt /cgi-bin/logout"}));
  EXPECT_NE(sim_.requests("exec").at(0).find("\"Host: " + sim_.alt() + ":"), std::string::npos);
}

TEST_F(RemoteRun, HttpsRefreshesAreBounded) {
  ASSERT_TRUE(sim_.start(R"({"login": [{"refresh": true}]})", {"--alt"}));
  ProgramResult r = run(login({"getsysinfo"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Unable to login to KIV using the specified address\n");
  EXPECT_EQ(sim_.requests("login").size(), 4u);
}

// One service serves the table in order: each case runs twice (into a pipe,
// then on a terminal), each run taking the case's login reply and its state
// replies, one per poll.
TEST_F(RemoteRun, LoginStatePolling) {
  const std::string pending = R"({"state": "0x140008"})";
  std::string neverEnds = pending;
  for (int i = 1; i < 24; ++i) neverEnds += ", " + pending;
  const struct {
    std::string login;
    std::string states;
    int status;
    size_t polls;
    std::string dots;
  } cases[] = {
      {pending, pending + R"(, {"state": "0x0"})", 0, 2, ".."},
      {R"({"state": "0x5"})", R"({"state": "0x1"})", 0, 1, "."},
      {pending, R"({"state": "0x2"})", 1, 1, "."},
      {pending, R"({"state": null})", 1, 1, "."},
      {pending, R"({"state": "0xNO"})", 1, 1, "."},
      {pending, R"({"status": 500})", 1, 1, "."},
      // A validation that never ends: 24 polls, then the login fails.
      {pending, neverEnds, 1, 24, std::string(24, '.')},
  };
  std::string logins;
  std::string states;
  for (const auto& c : cases) {
    for (int run = 0; run < 2; ++run) {
      logins += (logins.empty() ? "" : ", ") + c.login;
      states += (states.empty() ? "" : ", ") + c.states;
    }
  }
  ASSERT_TRUE(sim_.start(pinned(R"({"login": [)" + logins + R"(], "ssn_stat": [)" + states + "]}")));
  const std::vector<std::string> argv = {kFast, "-r", sim_.remote(), "-u", kUser, "-p", kPassword, "getsysinfo"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login + " then " + c.states);
    const size_t polled = sim_.requests("ssn_stat").size();
    const size_t logouts = sim_.requests("logout").size();
    ProgramResult r = RunProgram(argv, {{"SSL_CERT_FILE", sim_.caFile()}}, 60);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.status == 0 ? "KIV Information:\nFirmware Version = 9.10\n" : "");
    EXPECT_EQ(r.err, c.status == 0 ? "" : "ERROR: Unable to login to KIV using the specified address\n");
    const std::vector<std::string> polls = sim_.requests("ssn_stat");
    EXPECT_EQ(polls.size() - polled, c.polls);
    for (size_t i = polled; i < polls.size(); ++i) EXPECT_EQ(JournalField(polls[i], "sid_valid"), "true");
    // A session was opened: the logout goes out also when the login failed.
    EXPECT_EQ(sim_.requests("logout").size() - logouts, 1u);
    // The dots of the wait show on a terminal only, cleared by the login's end.
    ProgramResult t = RunProgramOnTerminal(argv, {{"SSL_CERT_FILE", sim_.caFile()}}, 60);
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.out.substr(0, c.dots.size() + kClear.size()), c.dots + kClear);
    EXPECT_EQ(sim_.requests("ssn_stat").size() - polls.size(), c.polls);
  }
}

// Whether this machine has ::1 to bind to.
bool HasIpv6Loopback() {
  int fd = socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 a = {};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

TEST_F(RemoteRun, Ipv6Loopback) {
  if (!HasIpv6Loopback()) KIV_SKIP_UNLESS_REQUIRED("no IPv6 loopback on this machine");
  ASSERT_TRUE(sim_.start(pinned(), {"--addr", "::1"})) << "the simulator did not start on ::1";
  ProgramResult r = run(login({"getconfig", "-g", "cfgSerial"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSerial);
  r = run({"-r", "::1", "-P", std::to_string(sim_.port()), "-u", kUser, "-p", kPassword, "getsysinfo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(sim_.requests("exec").at(1).find("\"Host: ::1:" + std::to_string(sim_.port()) + "\""), std::string::npos);
}

TEST_F(RemoteRun, OptionTable) {
  ASSERT_TRUE(sim_.start(pinned(R"({"unknown": {"cmdrc": "0x0", "cmdoutput": ""}})")));
  const std::string remote = sim_.remote();
  const std::string port = std::to_string(sim_.port());
  const std::string longHost(255, 'h');
  const struct {
    std::vector<std::string> words;
    int status;
    std::string out;  // "" with err "*" means: not checked
    std::string err;
    std::string command;  // the text the controller got, "" when none
  } cases[] = {
      {{"-r", remote, "-u", kUser, "-p", kPassword, "getconfig", "-u", "x", "-v"},
       0,
       "",
       "",
       "kivadm getconfig -u x -v"},
      {{"-v", "3", "-l", "x", "-L", "y", "-S", "-r", remote, "-u", kUser, "-p", kPassword, "getsysinfo"},
       0,
       "KIV Information:\nFirmware Version = 9.10\n",
       "",
       "kivadm getsysinfo"},
      {{"-r", remote, "-u", kUser, "-p", kPassword, "help", "a b", "", "say\"x", " "},
       0,
       "",
       "",
       "kivadm help \"a b\" \"\" say\"x \" \""},
      {{"-r", remote, "-u" + kUser, "-p" + kPassword, "-dS", "getsysinfo"}, 0, "*", "*", "kivadm getsysinfo"},
      {{"-r", sim_.addr(), "-P", port, "-u", kUser, "-p", kPassword, "x"}, 0, "", "", "kivadm x"},
      {{"-r", sim_.addr(), "-P",
        "0x" +
            [&] {
              char hex[16];
              snprintf(hex, sizeof hex, "%x", sim_.port());
              return std::string(hex);
            }(),
        "-u", kUser, "-p", kPassword, "y"},
       0,
       "",
       "",
       "kivadm y"},
      {{"-r", "h"}, 0, "*", "", ""},
      {{"-r", "h", "version"}, 0, "\nKIVADM version 9.1.0\n\n", "", ""},
      {{"-r", "h:0", "x"}, 2, "", "ERROR: -r port number specified is invalid\n", ""},
      {{"-r", "h:", "x"}, 2, "", "ERROR: -r port number specified is invalid\n", ""},
      {{"-r", "[fe80::1]", "x"}, 2, "", "ERROR: -r port number specified is invalid\n", ""},
      {{"-r", "[fe80::1", "x"}, 2, "", "ERROR: Invalid IP address specified\n", ""},
      {{"-r", "h", "-P", "0", "x"}, 2, "", "ERROR: -P port number specified is invalid\n", ""},
      {{"-r", "h", "-P", "1234567890123456", "x"},
       2,
       "",
       "ERROR: Invalid Port Number\nERROR: -P port number specified is invalid\n",
       ""},
      {{"-t", "5", "-r", "h", "x"}, 2, "", "ERROR: Invalid option -t specified\n", ""},
      {{"-r", "h", "-x", "x"}, 2, "", "ERROR: Invalid option -x specified\n", ""},
      {{"-u", kUser, "-r"}, 2, "", "ERROR: Option -r requires a value\n", ""},
      {{"-r", remote, "-u", kUser, "-p", kPassword, std::string(40000, 'w')},
       1,
       "",
       "ERROR: Command line too long\n",
       ""},
      // Commands the exec request cannot carry whole are refused, not cut.
      {{"-r", remote, "-u", kUser, "-p", kPassword, "x", std::string(2041, 'w')},
       1,
       "",
       "ERROR: Command line too long\n",
       ""},
      {{"-r", remote, "-u", kUser, "-p", kPassword, "x", std::string(500, '&')},
       1,
       "",
       "ERROR: Command line too long\n",
       ""},
  };
  size_t execs = 0;
  for (const auto& c : cases) {
    ProgramResult r = run(c.words);
    std::string shown = c.words.size() > 6 ? c.words[6] : c.words.back();
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    if (c.out != "*") {
      EXPECT_EQ(r.out, c.out) << shown;
    }
    if (c.err != "*") {
      EXPECT_EQ(r.err, c.err) << shown;
    }
    auto execRequests = sim_.requests("exec");
    if (!c.command.empty()) {
      ASSERT_EQ(execRequests.size(), execs + 1) << shown;
      EXPECT_EQ(JournalField(execRequests.back(), "command"), c.command);
      ++execs;
    } else {
      EXPECT_EQ(execRequests.size(), execs) << shown;
    }
  }
  // An -r text of 255 characters is refused, but -r was given: no local mode.
  ProgramResult r = RunProgram({kFast, "-r", longHost, "-u", kUser, "-p", kPassword, "x"}, {}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Invalid IP Address\n" + kUnable);
}

TEST_F(RemoteRun, TraceNeverShowsSecrets) {
  ASSERT_TRUE(sim_.start());
  ProgramResult r = run({"-d", "-r", sim_.remote(), "-u", kUser, "-p", kPassword, "config", "-g", "cfgUserAdmin", "-o",
                         "cfgUserAdminPassword", "-i", "2", "NewSecret9"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string exec = sim_.requests("exec").at(0);
  size_t at = exec.find("sid=");
  ASSERT_NE(at, std::string::npos);
  std::string sid = exec.substr(at + 4, exec.find(';', at) - at - 4);
  ASSERT_GE(sid.size(), 16u);
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);
  EXPECT_EQ(r.out.find("NewSecret9"), std::string::npos);
  EXPECT_EQ(r.out.find(sid), std::string::npos);
  EXPECT_NE(r.out.find("<PASSWORD>********</PASSWORD>"), std::string::npos);
  EXPECT_NE(r.out.find("Cookie: sid=********; path=/cgi-bin/"), std::string::npos);
  EXPECT_NE(r.out.find("<SID>********</SID>"), std::string::npos);
  EXPECT_NE(r.out.find("-o cfgUserAdminPassword -i 2 ********"), std::string::npos);
  // The controller got the value itself (its store holds it); its journal
  // shows it masked, in the command and in the request body.
  std::ifstream in(sim_.dir() + "/store.json");
  std::stringstream store;
  store << in.rdbuf();
  EXPECT_NE(store.str().find("\"NewSecret9\""), std::string::npos);
  EXPECT_EQ(JournalField(exec, "command"), "kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 2 ********");
  for (const std::string& line : sim_.journal()) EXPECT_EQ(line.find("NewSecret9"), std::string::npos) << line;
}

// The service answers every command it takes from its one store, as the
// controller does, and refuses what the controller refuses; a command it does
// not know is an error, never an empty success.
TEST_F(RemoteRun, TheServiceAnswersFromItsStoreAndRefusesWhatTheControllerRefuses) {
  ASSERT_TRUE(sim_.start());
  const struct {
    std::vector<std::string> words;
    int status;
    std::string out;  // a part of the output
  } cases[] = {
      {{"getconfig", "-g", "cfgSerial"}, 0, "cfgSerialSshEnable=1\n"},
      {{"getconfig", "-g", "cfgSerial", "-o", "cfgSerialHistorySize"}, 0, "8192\n"},
      {{"getconfig", "-g", "cfgUserAdmin", "-i", "2", "-o", "cfgUserAdminUserName"}, 0, "root\n"},
      {{"getconfig", "-g", "cfgUserAdmin", "-i", "2"}, 0, "cfgUserAdminUserName=root\n"},
      {{"getconfig", "-g", "cfgUserAdmin", "-i", "99"}, 8, "ERROR: The specified object at index 99 does not exist."},
      {{"getconfig", "-g", "cfgSerial", "-i", "1"},
       2,
       "ERROR: The specified group is not indexed and does not support -i."},
      {{"getconfig", "-g", "cfgUserAdmin", "-o", "cfgUserAdminUserName"},
       2,
       "ERROR: The indexed group specified requires -i <index>."},
      {{"getconfig", "-g", "cfgNoSuchGroup"}, 2, "ERROR: Invalid group name specified."},
      {{"getconfig", "-g", "cfgSerial", "-o", "cfgNoSuchObject"}, 2, "ERROR: Invalid object name specified."},
      {{"getsysinfo"}, 0, "Firmware Version        = 2.10\nFirmware Build          = 15\n"},
      {{"getsysinfo"}, 0, "MAC Address             = 00:1e:c9:12:34:56\n"},
      {{"getsysinfo"}, 0, "Link Local IP Address   = fe80::21e:c9ff:fe12:3456/64\n"},
      {{"getniccfg"}, 0, "IP Address      = 192.168.0.120\n"},
      {{"getniccfg"}, 0, "Speed           = 10Mb/s\nDuplex Mode     = Full Duplex\n"},
      {{"getsel", "-i"}, 0, "Records: 6"},
      {{"getkivlog"}, 0, "Record:      6\nDate/Time:   Dec 27 08:03:54\nSource:      kivd[412]\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "12345"},
       2,
       "ERROR: The specified object value is not valid."},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialHistorySize", "8193"},
       2,
       "ERROR: The specified object value is not valid."},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialSshEnable", "yes"},
       2,
       "ERROR: The specified object value is not valid."},
      {{"config", "-g", "nokivInfo", "-o", "nokivType", "3"}, 12, "ERROR: Object nokivType is read-only"},
      {{"nosuchcommand"}, 2, "ERROR: Invalid subcommand specified."},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "57600"}, 0, "Object value modified successfully"},
      {{"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"}, 0, "57600\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    ProgramResult r = run(login(c.words));
    EXPECT_EQ(r.status, c.status) << shown << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << shown << r.out;
  }
  // The write went to the store, the refused ones did not.
  std::ifstream in(sim_.dir() + "/store.json");
  std::stringstream store;
  store << in.rdbuf();
  EXPECT_NE(store.str().find("\"57600\""), std::string::npos);
  EXPECT_EQ(store.str().find("\"12345\""), std::string::npos);
}

TEST_F(RemoteRun, TlsLibraryMissingAnEntryPoint) {
  ASSERT_TRUE(sim_.start());
  ProgramResult r = run(login({"getsysinfo"}), kKivadm, {{"LD_LIBRARY_PATH", std::string(KIV_SIM_DIR) + "/libssl4"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Failed to initialize transport\n");
  EXPECT_EQ(sim_.journal().size(), 0u);
}

TEST_F(RemoteRun, LegacyShellStatusIsTheExitStatus) {
  // The legacy test build's probe answers from the environment.
  const struct {
    const char* kind;
    const char* status;
    int exit;
  } cases[] = {{"0", "20", 20}, {"1", "3", 3}};
  for (const auto& c : cases) {
    ProgramResult r = RunProgram({kLegacyBuild, "-r", "h", "getsysinfo"},
                                 {{"KIVADM_LEGACY_KIND", c.kind}, {"KIVADM_LEGACY_STATUS", c.status}}, 60);
    EXPECT_EQ(r.status, c.exit) << c.kind;
    // Neither the local mode nor the remote mode ran.
    EXPECT_EQ(r.out, "") << c.kind;
    EXPECT_EQ(r.err, "") << c.kind;
  }
  ProgramResult r = RunProgram({kLegacyBuild, "-r", "h"}, {{"KIVADM_LEGACY_KIND", "2"}}, 60);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Remote KIVADM usage syntax:"), std::string::npos);
}

}  // namespace
