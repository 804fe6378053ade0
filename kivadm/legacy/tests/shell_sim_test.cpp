// The legacy shell run whole (kivadmxtExecute) against the simulated older
// controller: global options and logins, the probe, card identities,
// dispatch, help per card, message masks and logs, the dictionary lists on
// both generations, and the local service transport.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "legacy/libkiv.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/shell/kivadmxt.h"
#include "legacy/shell/spadm.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::field;
using simpeer::SimController;

namespace {

// The status is what kivadmxtExecute returned inside this process, not a process exit code, and
// out holds standard output only, so text on standard error does not reach a test's comparison.
struct Result {
  int status;
  std::string out;
};

// The shell runs inside the test process, so its globals (card type, transport type, library
// session count) outlive a run just as the simulator's objects do. SetUp puts the simulator back
// to a known card and TearDown puts the globals back; without both, one test's card or session
// would decide the next test's result.
class ShellSim : public ::testing::Test {
 protected:
  // One simulator serves a whole suite. ShellSimLists inherits these two functions, so it starts a
  // simulator of its own after this suite's has been deleted.
  static void SetUpTestSuite() { sim_ = new SimController("spcmp", "", {"--user", "root", "--password", "pw"}); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  // The check comes first because the calls after it need a running simulator. clear empties the
  // journal that commands() reads; the card and the firmware revision are then set again, since a
  // test may have changed them.
  void SetUp() override {
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    sim_->clear();
    sim_->card("okiv3");
    sim_->prop("FIRMWARE_REVISION", "3.20");
    pLibkiv = nullptr;
  }
  // The library counts its initializations, so a test that failed halfway can leave more than one
  // open. The loop drains them before the transport and the card globals are reset.
  void TearDown() override {
    while (libkivInitializeCount() > 0) libkivUninit();
    libkivSetTransport(0);
    card_type = 0;
    g_spadmTransportType = 0;
  }
  // Runs the shell on the words; "@" stands for the simulator's address.
  static Result run(std::vector<std::string> words) {
    // Only a word that is exactly "@" is replaced; "@:8443" would stay as it is, which is why the
    // tests with a port put the address together themselves. The words came by value, so the
    // caller's table is untouched.
    for (auto& w : words)
      if (w == "@") w = sim_->addr();
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, which gives the shell a writable argv as
    // main would get. No word may be added or changed in length after this point, or a pointer
    // would dangle.
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // Capture spans just the shell call, so an exact comparison of the text sees nothing that the
    // test itself prints.
    testing::internal::CaptureStdout();
    int st = kivadmxtExecute(static_cast<int>(words.size()), argv.data());
    Result r{st, testing::internal::GetCapturedStdout()};
    // Checked after each run, the refused ones included: every way out of the shell has to give
    // back the library session it opened.
    EXPECT_EQ(0u, libkivInitializeCount()) << "session left open";
    return r;
  }
  // The "@" stays in the list until run replaces it. For example {"getniccfg"} becomes kivadm -r @
  // -u root -p pw getniccfg, eight words with the command last.
  static std::vector<std::string> remote(std::vector<std::string> rest) {
    std::vector<std::string> w = {"kivadm", "-r", "@", "-u", "root", "-p", "pw"};
    w.insert(w.end(), rest.begin(), rest.end());
    return w;
  }
  // Gives the text commands in journal order. field leaves the quotes on a value, so expected
  // strings are written with them, as in "\"getniccfg \""; the list is empty when no command
  // reached the simulator.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    for (const auto& line : sim_->journal({"\"op\": \"command\""})) out.push_back(field(line, "command"));
    return out;
  }
  static SimController* sim_;
};
SimController* ShellSim::sim_ = nullptr;

// ---------------------------------------------------------------- options and logins

TEST_F(ShellSim, GlobalOptionsAndLogins) {
  const std::string u256(256, 'u'), h22 = "127.0.39.1000000000000";
  struct {
    std::vector<std::string> words;
    int status;
    std::string out;  // exact, or the start of it when it ends in "..."
  } cases[] = {
      {{"kivadm", "-r", "@", "-u", "root"}, 255, "ERROR: -r option requires -u and either -p or -i to be specified\n"},
      {{"kivadm", "-r", "@", "-p", "pw", "getniccfg"},
       255,
       "ERROR: -r option requires -u and either -p or -i to be specified\n"},
      {{"kivadm", "-r", "@", "-u", "root", "-i"}, 255, "ERROR: -u requires either -p or -i to be specified\n"},
      {{"kivadm", "-r", "@", "-p", "pw", "-i"}, 255, "ERROR: only one of the two is allowed, -p | -i\n"},
      {{"kivadm", "-v", "8", "-r", "@"}, 255, "kivadm:ERROR: -v opt argument.\n"},
      {{"kivadm", "-l", "x", "-r", "@"}, 255, "kivadm:ERROR: Invalid argument.Valid logging levels are from 1 to 7 \n"},
      {{"kivadm", "-r", "@", "-L", "log"}, 255, "kivadm:ERROR: missing filename\n"},
      {{"kivadm", "-t", "1g", "-r", "@"}, 255, "kivadm:ERROR: -t opt argument.\n"},
      {{"kivadm", "-r", "@", "-u", u256, "-p", "pw"}, 255, "kivadm:ERROR: -u argument too long\n"},
      {{"kivadm", "-r", "@", "-u", "root", "-p", u256}, 255, "kivadm:ERROR: -p argument too long\n"},
      {{"kivadm", "-r", h22, "-u", "root", "-p", "pw"}, 255, "kivadm:ERROR: -r argument too long\n"},
      {{"kivadm", "-r", "10.0.0.1:", "-u", "root", "-p", "pw"}, 255, "kivadm:ERROR: -r port number invalid\n"},
      {{"kivadm", "-r", "10.0.0.1:65536", "-u", "root", "-p", "pw"}, 255, "kivadm:ERROR: -r port number invalid\n"},
      {{"kivadm", "-r", "10.0.0.1:44x", "-u", "root", "-p", "pw"}, 255, "kivadm:ERROR: -r port number invalid\n"},
      {{"kivadm", "-b", "-r", "@"}, 255, ""},
      {{"kivadm", "-q", "-r", "@"}, 255, "kivadm: illegal option -- q\n"},
      {{"kivadm", "-r", "@", "-u"}, 255, "kivadm: option requires an argument -- u\n"},
      {{"kivadm", "-u", "root", "getniccfg"}, 255, "ERROR: -u, -p, -i opts without -r opts\n"},
      {{"kivadm", "-i", "getniccfg"}, 255, "ERROR: -u, -p, -i opts without -r opts\n"},
      // The message-protocol cards know two user names only.
      {{"kivadm", "-r", "@", "-u", "admin", "-p", "pw", "getniccfg"}, 255, "ERROR: User authentication failed\n"},
      // -S is a flag, also as the last word; no command: the full list.
      {{"kivadm", "-r", "@", "-u", "root", "-p", "pw", "-S"}, 0, "\nKIVADM version 7.1.0 \n..."},
      {{"kivadm", "-d", "-t", "1f", "-r", "@", "-u", "root", "-p", "pw", "-S", "version"},
       0,
       "\nKIVADM version 7.1.0 \n..."},
      // version first: nothing else is read.
      {{"kivadm", "VERSION", "-q"}, 0, "\nKIVADM version 7.1.0 \n..."},
  };
  // Each case starts with an empty journal, so the check for sent commands at the end of the loop
  // speaks of this case alone. The label cuts words at 24 characters to keep the 256-character
  // ones readable in a failure message.
  for (const auto& c : cases) {
    sim_->clear();
    Result r = run(c.words);
    std::string label;
    for (const auto& w : c.words) label += w.substr(0, 24) + " ";
    EXPECT_EQ(c.status, r.status) << label;
    // The size test also protects the subtraction, which would wrap around for an expected text
    // shorter than three characters. An empty expectation therefore takes the exact branch: the -b
    // case must print nothing at all.
    if (c.out.size() > 3 && c.out.compare(c.out.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(0u, r.out.find(c.out.substr(0, c.out.size() - 3))) << label << r.out;
    } else {
      EXPECT_EQ(c.out, r.out) << label;
    }
    // A refused command line must not have sent any text command, whether an option check or the
    // login refused it. Successful cases are left out because they may well send some.
    if (c.status != 0) {
      EXPECT_TRUE(commands().empty()) << label;
    }
  }
}

// The shell has to split "address:8443" into the two fields of the session record. The record is
// read after run has returned, so it must outlast the closed session. The command succeeds as
// well, so a port in -r does not disturb the message protocol.
TEST_F(ShellSim, HostAndPortGoToTheSessionRecord) {
  Result r = run({"kivadm", "-r", sim_->addr() + ":8443", "-u", "root", "-p", "pw", "getniccfg"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(sim_->addr(), spcmpTcpSessionInfo().hostName);
  EXPECT_EQ(8443, spcmpTcpSessionInfo().port);
  EXPECT_EQ(3u, spcmpTcpSessionInfo().loginKind);
  EXPECT_STREQ("root", spcmpTcpSessionInfo().userName);
}

// ---------------------------------------------------------------- the probe

TEST_F(ShellSim, Probe) {
  // A second simulator with the XML front, at its own address, gives the probe a target for kind 1
  // while the shared one answers as kind 0.
  SimController xml("xml");
  ASSERT_TRUE(xml.ok());
  const std::string a = sim_->addr(), x = xml.addr();
  struct {
    std::vector<std::string> words;
    // The result and the kind are separate answers. A result of 2 comes with kind 2 when the words
    // give no usable host, so nothing is probed; a result of 0 with kind 2 means there was a host
    // but no older controller was found there.
    int rc;
    uint32_t kind;
  } cases[] = {
      {{"kivadm", "-r", a, "getniccfg"}, 0, 0},
      {{"kivadm", "-r", x, "-u", "u", "-p", "p", "getniccfg"}, 0, 1},
      {{"kivadm", "-r", a + ":443", "x"}, 0, 0},
      {{"kivadm", "-xr", a, "x"}, 0, 0},  // r inside another option word
      {{"kivadm", "-r" + a, "x"}, 0, 0},
      {{"kivadm", "-r", "bad", "-r", a, "x"}, 0, 0},   // the last -r counts
      {{"kivadm", "-u", "root", "-r", a, "x"}, 2, 2},  // the scan ends at "root"
      {{"kivadm", "getniccfg"}, 2, 2},
      {{"kivadm", "-r", "127.0.39.1000000000000", "x"}, 2, 2},
      {{"kivadm", "-r", "127.0.39.1000000000000", "-r", a, "x"}, 2, 2},
      {{"kivadm", "-r", "127.1"}, 0, 2},      // the probe refuses it: not a legacy target
      {{"kivadm", "-r", "127.0.0.1"}, 0, 2},  // nothing listens
  };
  for (auto& c : cases) {
    std::vector<char*> argv;
    for (auto& w : c.words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // 99 is no kind the probe reports, so a call that returns without setting the output fails the
    // comparison instead of passing on a leftover value.
    uint32_t kind = 99;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.rc, kivadmxtGetTransportType(static_cast<int>(c.words.size()), argv.data(), &kind)) << c.words[1];
    EXPECT_EQ("", testing::internal::GetCapturedStdout());  // silent
    EXPECT_EQ(c.kind, kind) << c.words[1] << " " << c.words[2];
  }
  // A challenge whose header comes apart from its body is still an older controller.
  for (const char* fault : {"chap_body_later", "chap_split"}) {
    sim_->fault(fault);
    std::vector<std::string> words = {"kivadm", "-r", a, "getniccfg"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    uint32_t kind = 99;
    EXPECT_EQ(0, kivadmxtGetTransportType(static_cast<int>(words.size()), argv.data(), &kind)) << fault;
    EXPECT_EQ(0u, kind) << fault;
  }
  // With no words at all the kind is still written, here from 0 to 2. The last call passes a null
  // output pointer as well, and the probe has to answer 2 without touching it.
  uint32_t kind = 0;
  EXPECT_EQ(2, kivadmxtGetTransportType(0, nullptr, &kind));
  EXPECT_EQ(2u, kind);
  EXPECT_EQ(2, kivadmxtGetTransportType(1, nullptr, nullptr));

  // The interface the front end reads.
  const KIVADMXT_INTERFACE* t = kivadmxtGetInterface(KIVADMXT_SIGNATURE);
  // Fatal on null because the lines below read through the pointer. A signature that is off by one
  // gets null, the case in which a caller must not go on to use the interface.
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(4u, t->version);
  EXPECT_EQ(0u, t->reserved);
  EXPECT_EQ(20u, t->size);
  EXPECT_EQ(nullptr, kivadmxtGetInterface(KIVADMXT_SIGNATURE + 1));

  // The XML generation without an HTTPS front: the library's text.
  Result r = run({"kivadm", "-r", x, "-u", "anyone", "-p", "p", "getniccfg"});
  EXPECT_EQ(255, r.status);
  // Output into a pipe: no login progress line.
  EXPECT_EQ("A connection to the KIV controller could not be established\n", r.out);
}

// ---------------------------------------------------------------- dispatch

TEST_F(ShellSim, DispatchOnEveryCard) {
  // Six identities, one expected text: the card decides which commands are allowed, but the output
  // of a command they share must not differ between them.
  for (const char* card : {"okiv3", "okiv3xt", "yebo", "yeb", "yebmc", "okiv4"}) {
    sim_->card(card);
    Result r = run(remote({"getniccfg"}));
    EXPECT_EQ(0, r.status) << card;
    EXPECT_EQ("NIC Enabled=1\nIP Address=192.168.0.120\nSubnet Mask=255.255.255.0\n", r.out) << card;
    r = run(remote({"nosuchcmd"}));
    EXPECT_EQ(255, r.status) << card;
    EXPECT_EQ("ERROR: the command that was entered is not valid\n", r.out) << card;
    r = run(remote({"version"}));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.find("\nKIVADM version 7.1.0 \n")) << card;
  }
}

TEST_F(ShellSim, DispatchRules) {
  struct {
    const char* card;
    std::vector<std::string> words;
    int status;
    std::string out;
    // Compared as a whole, so an extra, missing or reordered command fails. The text is the name
    // and each word followed by a space: getsysinfo with -d goes out as "getsysinfo -d ". The
    // fwupdate and gethelp texts have no such trailing space, and a refusal by the shell itself
    // leaves the list empty.
    std::vector<std::string> sent;  // the text commands after the firmware's help
  } cases[] = {
      // The table's letter case replaces the word typed.
      {"okiv3",
       {"GetNicCfg"},
       0,
       "NIC Enabled=1\nIP Address=192.168.0.120\nSubnet Mask=255.255.255.0\n",
       {"\"getniccfg \""}},
      {"okiv3",
       {"getsysinfo", "-d"},
       0,
       "KIV Information:\nFirmware Version = 3.20\nHost Name = \n",
       {"\"getsysinfo -d \""}},
      // Listed for other cards only: refused, even though the firmware knows it.
      {"okiv3", {"getled", "-m", "1"}, 255, "ERROR: command is not supported on the target KIV\n", {}},
      {"okiv4", {"allowEnDisRem", "TRUE"}, 255, "ERROR: command is not supported on the target KIV\n", {}},
      // Only the firmware knows it: passed through as it was typed.
      {"okiv3", {"getpowerstate", "-A"}, 0, "Power state = ON\n", {"\"o3debug gethelp\"", "\"getpowerstate -A \""}},
      {"okiv3",
       {"getniccfg", "-x"},
       255,
       "kivadm getniccfg: ERROR: The specified subcommand does not accept options\n",
       {}},
      {"okiv3", {"fwupdate", "-s"}, 0, "0 no firmware update in progress\n", {"\"d_fwupdate -s\""}},
      {"okiv3", {"kivreset"}, 0, "KIV reset initiated\n", {"\"oki3reset \""}},
      // A firmware status is the exit status, after the firmware's text.
      {"okiv3", {"setniccfg", "-d"}, 1, "kivadm setniccfg: Firmware: ", {"\"setniccfg -d \""}},
      {"yebmc", {"setled", "-m", "1", "-l", "2"}, 1, "kivadm setled: Firmware: ", {"\"setled -m 1 -l 2 \""}},
      // Words past the budget: the refused two-character text, never a cut line.
      {"okiv3", {"getsysinfo", std::string(250, 'w')}, 1, "kivadm getsysinfo: Firmware: ", {"\"!?\""}},
  };
  for (const auto& c : cases) {
    // Without this the commands of the case before would still be in the journal, and the exact
    // comparison of the sent list would fail.
    sim_->clear();
    sim_->card(c.card);
    Result r = run(remote(c.words));
    EXPECT_EQ(c.status, r.status) << c.words[0];
    EXPECT_EQ(c.out, r.out) << c.words[0];
    EXPECT_EQ(c.sent, commands()) << c.words[0];
  }
}

TEST_F(ShellSim, CardDetectionFailures) {
  // The type object cannot be read: the controller is unreachable.
  sim_->fault("drop_after_request", 3);
  Result r = run(remote({"getniccfg"}));
  EXPECT_EQ(255, r.status);
  EXPECT_EQ(
      "ERROR: Unable to communicate with KIV controller. Please make sure that a KIV\ncontroller is present in "
      "the server and appropriate software is installed.\n",
      r.out);
  // A type 4 card whose name cannot be read is a YEB/MC.
  sim_->clear();
  // The simulator is a plain yeb here, yet the expected text is the firmware's answer to getled, a
  // YEB/MC command. The shell would have refused the command itself had it not taken the card for
  // a YEB/MC.
  sim_->card("yeb");
  sim_->fault("fwfail:1.6", 1);
  r = run(remote({"getled", "-m", "1"}));
  // card_type is the shell's global and keeps the value the run detected, so it can be read here
  // until TearDown resets it.
  EXPECT_EQ(card_type, 4u);
  EXPECT_EQ("kivadm getled: Firmware: ", r.out);
  // Neither type nor name decide, the platform is unknown.
  sim_->setObject(1, 2, 0, "0x7");
  // The platform is looked at only once type and name have failed to decide. The type 0x7 set
  // above stays in force for both runs below, so the change from 12 to 0x2 alone turns the refusal
  // into a detected card.
  sim_->setObject(17, 7, 0, "12");
  r = run(remote({"getniccfg"}));
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: Unknown KIV platform: 12\n", r.out);
  sim_->setObject(17, 7, 0, "0x2");
  r = run(remote({"getniccfg"}));
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(CARD_YEB_O, card_type);
}

// ---------------------------------------------------------------- help per card

TEST_F(ShellSim, HelpPerCard) {
  // A row starts with a newline and one space, and a space follows the name. Matching all three
  // keeps "config" from being found inside "getconfig", or a name from being found in the running
  // text.
  auto listed = [](const std::string& out, const std::string& name) {
    return out.find("\n " + name + " ") != std::string::npos;
  };
  sim_->card("yebmc");
  Result r = run(remote({"help"}));
  EXPECT_EQ(0, r.status);
  EXPECT_TRUE(listed(r.out, "getled"));
  EXPECT_TRUE(listed(r.out, "getmodinfo"));
  EXPECT_FALSE(listed(r.out, "getsensors"));
  // A hidden command: it is missing from the list, yet asking for help on it by name, further
  // down, still gives its usage text.
  EXPECT_FALSE(listed(r.out, "o3debug"));
  EXPECT_FALSE(listed(r.out, "setsystag"));
  EXPECT_NE(std::string::npos, r.out.find("\n getled           -- display the LED settings on a module\n"
                                          "                     (YEB/MC only)\n"));
  // The firmware's own extra command, and the closing lines.
  EXPECT_NE(std::string::npos, r.out.find("\n getpowerstate    -- display the power state of the managed server\n"));
  EXPECT_NE(std::string::npos,
            r.out.find("\n With the \"-i\" option, the username and password are entered interactively.\n\n"));

  sim_->card("okiv3");
  r = run(remote({"help"}));
  EXPECT_TRUE(listed(r.out, "getsensors"));
  EXPECT_FALSE(listed(r.out, "getled"));
  EXPECT_FALSE(listed(r.out, "vmdisconnect"));
  EXPECT_NE(std::string::npos, r.out.find(" allowEnDisRem    -- enable/disable the remote console\n"
                                          "                     (not valid on OKIV 4)\n"));
  // Checks the two card-bound rows the other way round from okiv3 just above, so a filter that
  // showed or hid everything would fail on one of the two cards.
  sim_->card("okiv4");
  r = run(remote({"help"}));
  EXPECT_TRUE(listed(r.out, "vmdisconnect"));
  EXPECT_FALSE(listed(r.out, "allowEnDisRem"));

  // Another card's command: the note, then the firmware decides.
  sim_->card("okiv3");
  // Both setled and getled belong to the YEB/MC, but the note does not settle the status. The
  // firmware rejects setled, which gives 255, and has a usage text for getled, which gives 0. Help
  // is thus more lenient than dispatch, which refuses getled on this card outright.
  r = run(remote({"help", "setled"}));
  EXPECT_EQ(255, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("\nSpecified subcommand \"setled\" is not supported on the \ntarget OKIV configuration\n"
                       "(YEB/MC only)\n\nkivadm help: ERROR: invalid subcommand \"setled\"\n"));
  r = run(remote({"help", "getled"}));
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("getled -- display the LED settings on a module\n\nUsage:\n\n getled -m <module>\n"));
  // help about help on every card; a hidden row from the firmware's help.
  for (const char* card : {"okiv3", "yebmc", "okiv4"}) {
    // The command word is typed in capitals to show that help, too, is found whatever the letter
    // case.
    sim_->card(card);
    r = run(remote({"HELP", "help"}));
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("help -- display usage statement for a specified subcommand\n\nUsage:\n\n"
                                            "kivadm help <subcmd>\n\n <subcmd> : subcommand to display help for\n"));
  }
  r = run(remote({"help", "o3debug"}));
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("o3debug -- execute a debug subcommand\n\nUsage:\n\n o3debug <subcommand>\n"));
  r = run(remote({"help", "config"}));
  EXPECT_NE(std::string::npos, r.out.find("kivadm config [-f<filename>] [-g<group>] [-o<object>] [-i<index>] \n"
                                          "              [-p] [-c] \n\n"));
}

// ---------------------------------------------------------------- masks and logs

TEST_F(ShellSim, MessageMasksAndLogs) {
  kivtest::TempTemplate tmpl("kl40simXXXXXX");
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  // mkdtemp writes the final name into the template in place, so the string may be taken only
  // after that call; before it, the path would still end in the X characters.
  const std::string dir = tmpl.str(), log = dir + "/run.log";
  // The screen mask and the log mask work apart: -v 0 keeps standard output empty while -l 3 lets
  // the command's output into the file. Under -v 2, further down, that same output is held back
  // and only an error gets through.
  Result r = run({"kivadm", "-v", "0", "-l", "3", "-L", log, "-r", "@", "-u", "root", "-p", "pw", "getniccfg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  // Read after the run has returned, since the closing line is there only once the shell has shut
  // its log on the way out.
  std::ifstream f(log);
  std::stringstream s;
  s << f.rdbuf();
  const std::string text = s.str();
  EXPECT_EQ(0u,
            text.find("\n\n*******************************************************\n* kivadm log file opened at  "));
  EXPECT_NE(std::string::npos, text.find("*\nNIC Enabled=1\nIP Address=192.168.0.120\n"));
  EXPECT_NE(std::string::npos, text.find("* kivadm log file closed at  "));
  // Errors only: a success shows nothing, a failure its error.
  r = run({"kivadm", "-v", "2", "-r", "@", "-u", "root", "-p", "pw", "getniccfg"});
  EXPECT_EQ("", r.out);
  r = run({"kivadm", "-v", "2", "-r", "@", "-u", "root", "-p", "pw", "nosuchcmd"});
  EXPECT_EQ("ERROR: the command that was entered is not valid\n", r.out);
  // A log that cannot be opened ends the run before the command.
  sim_->clear();
  // The folder "none" was never made, so opening the log fails. The empty command list then shows
  // that the shell opens its log before it sends anything, not at the first message.
  r = run({"kivadm", "-l", "1", "-L", dir + "/none/x.log", "-r", "@", "-u", "root", "-p", "pw", "getniccfg"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("spadm: cannot open log file \"" + dir + "/none/x.log\"\n", r.out);
  EXPECT_TRUE(commands().empty());
  (void)!system(("rm -rf " + dir).c_str());
}

// ---------------------------------------------------------------- dictionary lists

class ShellSimLists : public ShellSim {
 protected:
  // Opens the transport directly instead of through a command line, so the tests can call the
  // dictionary functions themselves. The base part runs first because the session needs the
  // simulator's address. The record starts from the library's defaults, and the fields set here
  // replace just what this login needs.
  void SetUp() override {
    ShellSim::SetUp();
    OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
    info.qelType = 3;
    info.transportType = 3;
    info.loginKind = 3;
    std::snprintf(info.hostName, sizeof info.hostName, "%s", sim_->addr().c_str());
    std::snprintf(info.userName, sizeof info.userName, "root");
    std::snprintf(info.password, sizeof info.password, "pw");
    ASSERT_EQ(0, setTransport(&info));
  }
  // The transport is closed while the library is still initialized; the base part then drains
  // whatever count is left. In the other order the close would work on a library already shut
  // down.
  void TearDown() override {
    spadm_tp_close();
    ShellSim::TearDown();
  }
};

TEST_F(ShellSimLists, BothGenerations) {
  // Sets the name of user 2 once, before the loop, so both passes have to find the same value by
  // their different ways.
  sim_->setObject(8, 3, 2, "ops");
  for (uint32_t card : {CARD_OKIV3, CARD_OKIV4}) {
    // The test sets the card by hand, and this alone picks the generation's way of building the
    // lists. The simulator and the open session stay those of an okiv3 in both passes.
    card_type = card;
    const bool xml = card == CARD_OKIV4;
    const SpcmpGroupEntry* groups = nullptr;
    // n goes in as 64 and has to come back as 18, the number of groups. The entries checked next
    // are at fixed positions, so a change in the order of groups shows up here too.
    int n = 64;
    ASSERT_EQ(0, getconfigGetGroupList(&groups, &n));
    EXPECT_EQ(18, n);
    EXPECT_STREQ("cfgOobSnmp", groups[14].name);
    EXPECT_EQ(16, groups[8].indexCount);
    // Must come before the next list call, because n is reused there and the free needs the count
    // that belongs to this list.
    getconfigGetGroupListFree(groups, n);

    // 9 is none of the expected results (0, 1 or 16), so a lookup that reports success without
    // writing its output is caught.
    uint32_t max = 9;
    ASSERT_EQ(0, getconfigGetGroupIndexMax("cfgSerial", &max));
    EXPECT_EQ(xml ? 0u : 1u, max);
    ASSERT_EQ(0, getconfigGetGroupIndexMax("cfgDialinUsers", &max));
    EXPECT_EQ(16u, max);
    EXPECT_EQ(40, getconfigGetGroupIndexMax("cfgNope", &max));

    SpcmpObjectEntry* list = nullptr;
    ASSERT_EQ(0, getconfigGetGroupObjects("cfgUserAdmin", 2, &list, 64, &n));
    // The static list has every object; the XML generation's only the named
    // ones, capability objects dropped.
    EXPECT_EQ(xml ? 27 : 31, n);
    int user = -1;
    for (int i = 0; i < n; ++i)
      if (std::string(list[i].name) == "cfgUserAdminUserName") user = i;
    // Fatal because -1 means the name was not in the list, and the next lines would then index
    // before its start.
    ASSERT_GE(user, 0);
    EXPECT_STREQ("ops", list[user].value);
    EXPECT_EQ(0x71, list[user].attributes);
    // The xml condition sits in the loop header, so the message-protocol pass skips the loop: its
    // list does hold the capability objects.
    for (int i = 0; i < n && xml; ++i) EXPECT_STRNE("cfgUserAdminCapabilities", list[i].name);
    getconfigGetGroupObjectsFree(list, n);

    testing::internal::CaptureStdout();
    // An unknown group fails with a different code in each generation, unlike the index lookup
    // above, which gives 40 in both. The capture keeps any message the failing call prints out of
    // the test's own output. Nothing is freed after it, as the earlier list has already been
    // released.
    EXPECT_EQ(xml ? 254 : 11, getconfigGetGroupObjects("cfgNope", 0, &list, 64, &n));
    testing::internal::GetCapturedStdout();
  }
  auto sent = commands();
  // The journal covers both passes, so only the presence of these commands is checked, not their
  // order or number.
  EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "\"getoid -g cfgUserAdmin -i 2\""));
  EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "\"getoid -t\""));
}

// ---------------------------------------------------------------- local service

TEST(ShellLocal, ServiceSocketTransport) {
  ASSERT_EQ(0u, geteuid()) << "the local shell needs root";
  simpeer::TempFolder folder;
  SimController sim("spcmp", folder.socketPath());
  ASSERT_TRUE(sim.ok());
  // The socket folder is a process-wide setting, so it is put back to null as soon as the run is
  // over, ahead of the comparisons. With no -r on the command line, the shell looks for the local
  // service in this folder.
  OSCommonPipeSetSocketFolder(folder.path().c_str());
  libkivSetTransport(0);
  std::string w0 = "kivadm", w1 = "getniccfg";
  char* argv[] = {&w0[0], &w1[0], nullptr};
  testing::internal::CaptureStdout();
  int st = kivadmxtExecute(2, argv);
  std::string out = testing::internal::GetCapturedStdout();
  OSCommonPipeSetSocketFolder(nullptr);
  EXPECT_EQ(0, st);
  EXPECT_EQ("NIC Enabled=1\nIP Address=192.168.0.120\nSubnet Mask=255.255.255.0\n", out);
  // The same output could come over the network, so the journal has to prove the path: the command
  // arrived through the Unix socket, and no login challenge took place.
  EXPECT_FALSE(sim.journal({"\"via\": \"unix\"", "\"command\": \"getniccfg \""}).empty());
  EXPECT_TRUE(sim.journal({"\"event\": \"chap\""}).empty());
  EXPECT_EQ(0u, libkivInitializeCount());
  // No service: the library's failure, and help alone still answers.
  OSCommonPipeSetSocketFolder("/tmp/kl40-no-such-folder");
  std::string h = "help";
  char* helpArgv[] = {&w0[0], &h[0], nullptr};
  testing::internal::CaptureStdout();
  // help needs no controller to succeed, while getniccfg with the same missing folder ends in 255.
  // The argv from the first run is used again for it, which works because w0 and w1 are still
  // alive.
  EXPECT_EQ(0, kivadmxtExecute(2, helpArgv));
  EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("\nKIVADM version 7.1.0 \n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(255, kivadmxtExecute(2, argv));
  EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("ERROR: Unable to communicate with KIV controller."));
  OSCommonPipeSetSocketFolder(nullptr);
}

}  // namespace
