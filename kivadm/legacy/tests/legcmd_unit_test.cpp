// The firmware update, controller control, log and certificate commands of
// the legacy shell over a scripted stand-in of the library's table: the
// exact command texts, the polling state machines, the pager, the log
// loops and the retry counts. Sleeps go to the sleep recorder (preloaded),
// which returns at once and journals each wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_handlers.h"
#include "legcmd_fake.h"
#include "legcmd_testutil.h"

using namespace kivlegacy;
using legfake::Answer;
using legfake::say;

namespace {

namespace fs = std::filesystem;

using legtest::Outcome;

// Fixture that puts the scripted library table, the shell's globals and a scratch directory into a
// known state. GoogleTest builds a fresh one per test, but several tests loop over cases inside
// one body. There SetUp has run just once, so each pass calls legfake::reset() itself and sets
// again whatever globals or journal its row depends on.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's stdin file, journal and images.
    dir_ = fs::temp_directory_path() / ("legcmd_unit_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    statePath_ = (dir_ / "sleep.state").string();
    // The journal that sleeps() reads is this same path with ".journal" added, so the variable and
    // statePath_ have to agree. The variable must be set before a handler waits, or the waits
    // would not be found there.
    setenv("KIV_SIM_STATE", statePath_.c_str(), 1);
    legtest::clearSleeps(statePath_);
    legfake::reset();
    // Handlers reach the library through this pointer, so whatever a test scripts in legfake,
    // including single table entries it replaces, is what they meet. TearDown sets it back to
    // null.
    pLibkiv = &legfake::table();
    // The shell keeps its options in globals that a handler may change, so a test that left them
    // alone would depend on the one before it. A test that needs another card or a remote target
    // overrides card_type or g_bRemote after this point.
    g_verbo = 3;
    g_log = 0;
    g_bRemote = 0;
    card_type = CARD_OKIV3;
    g_spadmTransportType = 0;
    // A low starting value on purpose: the TFTP update test expects at least 20 afterwards, which
    // proves that the update raised it.
    g_tp_tout = 10;
  }
  void TearDown() override {
    // runWords left standard input open on a file inside dir_, so it is moved to /dev/null before
    // the directory is removed.
    std::freopen("/dev/null", "r", stdin);
    pLibkiv = nullptr;
    g_bRemote = 0;
    card_type = 0;
    // With an error_code argument remove_all reports a failure there instead of throwing, so a
    // leftover file cannot turn a passed test into a failed one.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs a handler as the dispatch does, with `input` on standard input.
  Outcome call(SpadmHandler handler, std::vector<std::string> words, const std::string& input = "") {
    // Error texts start with this header, which the handler does not build itself. With the words
    // {"kivreset", "Hard"} it becomes "kivadm kivreset:", the start of the message expected for
    // that row. A handler run without call() needs g_hdr filled in first.
    std::snprintf(g_hdr, sizeof g_hdr, "kivadm %s:", words[0].c_str());
    // runWords takes its own copy of the words and points argv into it, so a handler may write to
    // its arguments without touching the case table. A status of -1000 in a result means that
    // standard input could not be opened and the handler never ran.
    return legtest::runWords(handler, words, (dir_ / "stdin").string(), input);
  }

  // The waits the handler asked for, in seconds.
  std::vector<long> sleeps() { return legtest::recordedSleeps(statePath_); }

  // Writes a file below dir_ and returns its full path. The name may contain a directory, as in
  // "img/firmimg.bm1", which is created first; a file of that name already there is replaced
  // whole.
  std::string file(const std::string& name, const std::string& content) {
    std::string p = (dir_ / name).string();
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    return p;
  }
  static std::string read(const std::string& path) { return legtest::readText(path); }
  static size_t count(const std::vector<std::string>& v, const std::string& what) { return legtest::countOf(v, what); }
  // The bytes that wipe a progress text: back to the line's start, n blanks over the old text, and
  // back again so that the next text starts in the first column. clearLine(75) is thus 77 bytes
  // long.
  static std::string clearLine(int n) { return "\r" + std::string(static_cast<size_t>(n), ' ') + "\r"; }

  // Removed with its whole content in TearDown, so nothing a test wants to keep may lie here.
  fs::path dir_;
  std::string statePath_;
};

// ---------------------------------------------------------------- command texts

TEST_F(Commands, CommandTextOfEveryHandler) {
  // At 300 characters the word cannot fit a command text, whose limit is 255. What "!?" replaces
  // differs by handler: testalert keeps its prefix and loses just the words, while getgmt and
  // clearokivlog lose the prefix too. For the latter, "clearokivlog  -R " is 17 characters, so 17
  // + 240 + 1 = 258 is too long.
  const std::string longWord(300, 'w');
  // One row is one run of a handler. The first word is the name the user types and need not
  // resemble the handler's own: "kivreset" goes to spadm_cmd_qelcreset, which sends "oki3reset".
  // Blanks in the expected texts count, doubled and trailing ones included, because the comparison
  // is exact.
  struct Case {
    SpadmHandler handler;
    std::vector<std::string> words;
    const char* kivType;  // idKivType: "0x3" or "0x4"
    std::string input;
    // The commands in the order sent, queries included. The serveraction row therefore lists the
    // version query before the action, and the empty list of "fwupdate -t 1f" says that nothing is
    // sent at all.
    std::vector<std::string> sent;
  } cases[] = {
      {spadm_cmd_testemail, {"testemail", "-i", "2"}, "0x3", "", {"testalert -e -i 2 "}},
      {spadm_cmd_testalphapage, {"testalphapage", "-u", "bob"}, "0x3", "", {"testalert -a -u bob "}},
      {spadm_cmd_testnumpage, {"testnumpage", "-i", "3"}, "0x3", "", {"testalert -n -i 3 "}},
      {spadm_cmd_testemail, {"testemail", longWord}, "0x3", "", {"testalert -e !?"}},
      {spadm_cmd_getsensors, {"getsensors", "-A", "-s", "2"}, "0x3", "", {"geto3sensors -A -s 2 "}},
      {spadm_cmd_getkivtime, {"getkivtime", "-u"}, "0x3", "", {"getgmt -u "}},
      // The prefix counts against the budget: 7 + 248 + 1 passes 255.
      {spadm_cmd_getkivtime, {"getkivtime", std::string(248, 'd')}, "0x3", "", {"!?"}},
      {spadm_cmd_getkivtime,
       {"getkivtime", std::string(247, 'd')},
       "0x3",
       "",
       {"getgmt " + std::string(247, 'd') + " "}},
      {spadm_cmd_qelcresetcfg, {"kivresetcfg"}, "0x3", "", {"qelcresetcfg "}},
      {spadm_cmd_qelcreset, {"kivreset"}, "0x3", "", {"oki3reset "}},
      {spadm_cmd_qelcreset, {"kivreset", "soft", "30"}, "0x3", "", {"oki3reset 1 30"}},
      {spadm_cmd_qelcreset, {"kivreset", "graceful"}, "0x3", "", {"oki3reset 2 "}},
      {spadm_cmd_qelcreset, {"kivreset", "hard"}, "0x3", "YeS\n", {"oki3reset 0 "}},
      {spadm_cmd_qelcreset, {"kivreset", "hard", "5"}, "0x3", "yes", {"oki3reset 0 5"}},
      {spadm_cmd_setkivtime, {"setkivtime", "-u", "123", "-o", "60"}, "0x3", "", {"setgmt -u 123 -o 60  -R"}},
      {spadm_cmd_setkivtime, {"setkivtime", "-u", "5"}, "0x4", "", {"setgmt -u 5 "}},
      {spadm_cmd_setkivtime,
       {"setkivtime", "-d", "20261228100000.000000-060"},
       "0x4",
       "",
       {"setgmt -d 20261228100000.000000-060 "}},
      {spadm_cmd_setkivtime, {"setkivtime", "-s"}, "0x3", "", {"setgmt -R -u 305419896 -o -60"}},
      {spadm_cmd_setkivtime, {"setkivtime", "-s"}, "0x4", "", {"setgmt -u 305419896 -o -60"}},
      {spadm_cmd_clearasrscreen, {"clearasrscreen"}, "0x3", "", {"clearasr  -i kivadm_LINUX"}},
      {spadm_cmd_clearasrscreen,
       {"clearasrscreen", "-i", "abcdefghijklmn"},
       "0x3",
       "",
       {"clearasr  -i kivadm_LINUX_abcdefghi"}},
      {spadm_cmd_serveraction,
       {"serveraction", "-d", "5", "powerup"},
       "0x3",
       "",
       {"o3debug propget FIRMWARE_REVISION", "serveraction -d 5 powerup "}},
      {spadm_cmd_clrkivlog, {"clrkivlog"}, "0x3", "", {"clearokivlog  -R "}},
      {spadm_cmd_clrkivlog, {"clrkivlog"}, "0x4", "", {"clearokivlog "}},
      {spadm_cmd_clrkivlog, {"clrkivlog", std::string(240, 'x')}, "0x3", "", {"!?"}},
      {spadm_cmd_fwupdate, {"fwupdate", "-c"}, "0x3", "", {"d_fwupdate  -c "}},
      // -w takes no argument: the delay after it ends the options.
      {spadm_cmd_fwupdate, {"fwupdate", "-D", "-w", "30"}, "0x3", "", {"d_fwupdate  -D  -w "}},
      {spadm_cmd_fwupdate, {"fwupdate", "-s"}, "0x3", "", {"d_fwupdate -s"}},
      {spadm_cmd_fwupdate, {"fwupdate", "-t", "1f"}, "0x3", "", {}},
      {spadm_cmd_getkivlog, {"getkivlog", "-i"}, "0x3", "", {"getokivlog  -R  -i "}},
      {spadm_cmd_getkivlog, {"getkivlog", "-i"}, "0x4", "", {"getokivlog  -i "}},
      {spadm_cmd_getsel, {"getsel", "-i"}, "0x3", "", {"getsel  -i "}},
  };
  for (auto& c : cases) {
    legfake::reset();
    // The type string decides whether a text carries -R. With "0x3" the log is cleared by
    // "clearokivlog  -R ", with "0x4" by "clearokivlog ". It must be scripted after reset(), which
    // drops the previous row's objects.
    legfake::state().objects[{1, 2}] = Answer{0, 0, c.kivType};
    Outcome r = call(c.handler, c.words, c.input);
    // Just the texts are compared here. Most rows script no reply, so status and output say little
    // and are left to the other tests. The second word goes into the message because one handler
    // has many rows.
    EXPECT_EQ(c.sent, legfake::commands()) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
  }
}

// Follows the order of the reads before the alert, then tries which enable values and destinations
// let the alert go out, and last a read that fails in the library.
TEST_F(Commands, TestTrapReadsTheTrapFirst) {
  // An Answer holds the library's status, the firmware's status and the reply text, in that order.
  // Objects are keyed by their first two numbers alone: the handler asks for 9.4.7 and gets the
  // answer stored under {9, 4}, so one entry serves whichever trap index is used.
  legfake::state().objects[{9, 4}] = Answer{0, 0, "1"};
  legfake::state().objects[{9, 3}] = Answer{0, 0, "10.0.0.1"};
  Outcome r = call(spadm_cmd_testtrap, {"testtrap", "-i", "7"});
  // The calls list keeps object reads and commands in one sequence, with "get " or "cmd " in
  // front, and so can prove the order. commands() gives the command texts without the prefix and
  // leaves the reads out.
  EXPECT_EQ((std::vector<std::string>{"get 9.4.7", "get 9.3.7", "cmd testalert -t -i 7 "}), legfake::state().calls);
  EXPECT_EQ(0, r.status);
  // The enable value as config accepts it, and the destination.
  const struct {
    // The whole value is compared and case matters: "TRUE", "true" and "1" enable the trap, while
    // "True" and "10" do not. "10" guards against a test of the first character alone.
    const char* enable;
    const char* destination;
    bool sent;
  } cases[] = {
      {"TRUE", "10.0.0.1", true},   {"true", "10.0.0.1", true},  {"1", "10.0.0.1", true},
      {"FALSE", "10.0.0.1", false}, {"0", "10.0.0.1", false},    {"", "10.0.0.1", false},
      {"10", "10.0.0.1", false},    {"True", "10.0.0.1", false}, {"TRUE", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.enable) + " / " + c.destination);
    legfake::reset();
    legfake::state().objects[{9, 4}] = Answer{0, 0, c.enable};
    legfake::state().objects[{9, 3}] = Answer{0, 0, c.destination};
    r = call(spadm_cmd_testtrap, {"testtrap", "-i", "2"});
    if (c.sent) {
      EXPECT_EQ(0, r.status);
      EXPECT_EQ(std::vector<std::string>{"testalert -t -i 2 "}, legfake::commands());
    } else {
      // 255 is the shell's own refusal. Statuses from the library, such as the 530 below, are
      // passed through unchanged, so the two can be told apart.
      EXPECT_EQ(255, r.status);
      EXPECT_EQ(
          "ERROR: trap with index 2 is not configured properly.\nPlease make sure the specified trap is "
          "configured and enabled\n",
          r.out);
      EXPECT_TRUE(legfake::commands().empty());
    }
  }
  // A library failure of the read is reported and returned.
  legfake::reset();
  // Just the enable value is scripted, as a failure in the library. The handler has to end with
  // that status instead of taking the empty text for a disabled trap, which would give 255.
  legfake::state().objects[{9, 4}] = Answer{530, 0, ""};
  r = call(spadm_cmd_testtrap, {"testtrap", "-i", "2"});
  EXPECT_EQ(530, r.status);
  EXPECT_TRUE(legfake::commands().empty());
}

// Each row breaks one rule of a command line, a card type or a remote target. The loop checks the
// status, the message and that nothing which changes the KIV was sent.
TEST_F(Commands, RefusalsBeforeAnythingIsSent) {
  // The length rows work on the text as it would be sent. Backslashes in -d are doubled, so 120 of
  // them become 240, and with the 39 characters of "d_fwupdate  -g  -u  -i kivadm_LINUX -d " the
  // text has 279. Undoubled it would be 159 and fit, so the check has to come after the doubling.
  // In the -a row, 19 characters of prefix and 240 of address make 259.
  struct Case {
    SpadmHandler handler;
    std::vector<std::string> words;
    uint32_t card;
    uint32_t remote;
    std::string input;
    int status;
    // An empty string means that the text is not compared, just the status; the localauthenable
    // row with "maybe" uses this.
    std::string out;
  } cases[] = {
      {spadm_cmd_fwupdate,
       {"fwupdate"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: invalid command line, no options/arguments entered.\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-g", "-p"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: only one of the three is allowed, -g | -M | -p\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-f", "x", "-d", "y"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: only one of the two is allowed, -f | -d\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-a", "10.0.0.1", "-p"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: cannot specify \"-a <IP>\" along with the -p option.\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-p", "-u", "-f", "firmimg.bin"},
       CARD_OKIV3,
       1,
       "",
       255,
       "ERROR: The -p option is not supported remotely with the target \nKIV configuration\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-g", "-f", "x"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: please replace the \"-f <filename>\" with the \"-d /path/from/tftp/root/\" option.\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-M"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: -M option not supported for this OS.\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-S"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate:  fwupdStatusPoll is not implimited for this OS\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-t", "zz"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: -t opt argument.\n"},
      {spadm_cmd_fwupdate, {"fwupdate", "-x"}, CARD_OKIV3, 0, "", 255, "fwupdate: illegal option -- x\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-f", std::string(236, 'f')},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: filename too long\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-d", std::string(236, 'd')},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: dirname too long\n"},
      // A text past 255 characters is refused whole, never cut.
      {spadm_cmd_fwupdate,
       {"fwupdate", "-g", "-u", "-d", std::string(120, '\\')},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: the update command would be longer than 255 characters\n"},
      {spadm_cmd_fwupdate,
       {"fwupdate", "-g", "-a", std::string(240, '1')},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm fwupdate: ERROR: the update command would be longer than 255 characters\n"},
      {spadm_cmd_qelcreset,
       {"kivreset", "Hard"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm kivreset: ERROR: invalid reset type, \"Hard\".\n"},
      {spadm_cmd_testtrap,
       {"testtrap", "-i", "17"},
       CARD_OKIV3,
       0,
       "",
       255,
       "ERROR: invalid index specified. Index must be 1-16\n"},
      {spadm_cmd_testtrap,
       {"testtrap"},
       CARD_OKIV3,
       0,
       "",
       255,
       "ERROR: testrap requires an index parameter: testtrap -i <1-16>\n"},
      {spadm_cmd_localauthenable, {"localauthenable", "maybe"}, CARD_OKIV3, 0, "", 255, ""},
      {spadm_cmd_setkiv,
       {"setkiv"},
       CARD_OKIV3,
       1,
       "",
       255,
       "kivadm:ERROR: The setkiv command is not available for remote KIV administration.\n"},
      {spadm_cmd_setkiv,
       {"setkiv", "-t"},
       CARD_OKIV4,
       0,
       "",
       255,
       "kivadm setkiv: ERROR: -t is not a valid option for the target KIV\n"},
      {spadm_cmd_setkivtime,
       {"setkivtime", "-s", "-u", "5"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm setkivtime: ERROR: only one option allowed to set -s | -u | -d\n"},
      {spadm_cmd_setkivtime,
       {"setkivtime"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm setkivtime: ERROR: only one option allowed to set -s | -u | -d\n"},
      {spadm_cmd_serveraction,
       {"serveraction", "gracepowerdown"},
       CARD_OKIV4,
       0,
       "",
       255,
       "ERROR: 'gracepowerdown' is not valid on the target KIV configuration.\n"},
      {spadm_cmd_sslcertupload,
       {"sslcertupload", "-t", "3"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm sslcertupload: ERROR: invalid certificate type\n"},
      {spadm_cmd_sslcertupload,
       {"sslcertupload", "-t", "1"},
       CARD_OKIV3,
       1,
       "",
       255,
       "ERROR: Specified command is not supported remotely with target \nKIV configuration\n"},
      {spadm_cmd_sslcertdownload,
       {"sslcertdownload", "-f", std::string(160, 'n')},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm sslcertdownload: ERROR: filename too long\n"},
      {spadm_cmd_sslcsrgen,
       {"sslcsrgen", "-g", "-f", "x"},
       CARD_OKIV3,
       0,
       "",
       255,
       "sslcsrgen ERROR: -f opts without -u opts\n"},
      {spadm_cmd_getkivlog,
       {"getkivlog", "-c", "0"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm getkivlog: ERROR: Invalid record count [-c], must be >= 1\n"},
      {spadm_cmd_getkivlog,
       {"getkivlog", "-i", "-A"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm getkivlog: ERROR: INVALID ARGUMENT\n"},
      {spadm_cmd_getsel,
       {"getsel", "-c", "0"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm getsel: ERROR: Invalid record count [-c], must be >= 1\n"},
      {spadm_cmd_getsel, {"getsel", "-A", "-i"}, CARD_OKIV3, 0, "", 255, "kivadm getsel: ERROR: INVALID ARGUMENT\n"},
      {spadm_cmd_gettracelog,
       {"gettracelog", "-i", "-m"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm gettracelog: ERROR: INVALID ARGUMENT\n"},
      {spadm_cmd_en_dis_rem,
       {"allowEnDisRem", "TRUE"},
       CARD_OKIV3,
       0,
       "",
       255,
       "kivadm allowEnDisRem: ERROR: allowEnDisRem is NOT supported on this OS."},
  };
  for (auto& c : cases) {
    legfake::reset();
    // Card and remote flag are shell globals and not part of the fake's state, so each row sets
    // both, after call-independent reset and before the handler reads them.
    card_type = c.card;
    g_bRemote = c.remote;
    Outcome r = call(c.handler, c.words, c.input);
    EXPECT_EQ(c.status, r.status) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    if (!c.out.empty()) {
      EXPECT_EQ(c.out, r.out) << c.words[0];
    }
    // Some handlers must know the firmware version before they can refuse, so that query is
    // allowed; it reads and changes nothing. Any other command text fails the row.
    for (const auto& sent : legfake::commands()) EXPECT_EQ("o3debug propget FIRMWARE_REVISION", sent) << c.words[0];
    // rfind with position 0 can match at the start alone, which makes it a "starts with" test.
    // File transfers are recorded in calls as "put " entries and do not appear in commands(),
    // hence the second loop.
    for (const auto& call : legfake::state().calls) EXPECT_NE(0u, call.rfind("put ", 0)) << c.words[0];
  }
}

// The prompt must be answered with the full word before "oki3reset 0 " is sent. Declining is a
// normal end with status 0, not an error.
TEST_F(Commands, HardResetAsksFirst) {
  const std::string warning =
      "\nWarning: Hard reset will destroy the PCI configuration space in the KIV.\n         A server reboot will be "
      "required in order to reconfigure this space\n         to allow normal activity.\n         Are you sure you "
      "want to proceed?  (Yes/No) = ";
  // The answers that abort: a plain no, the end of input, a line that merely begins with "yes",
  // and the short form "y". The end of input matters for scripts, which must not reset the
  // controller by running out of input.
  for (const char* answer : {"no\n", "", "yes please\n", "y\n"}) {
    legfake::reset();
    Outcome r = call(spadm_cmd_qelcreset, {"kivreset", "hard"}, answer);
    EXPECT_EQ(0, r.status) << answer;
    EXPECT_EQ(warning + "\nHard Reset aborted.\n", r.out) << answer;
    EXPECT_TRUE(legfake::commands().empty()) << answer;
  }
  // Only the first ten characters count.
  legfake::reset();
  // The reply is expected straight after the prompt, with no line break added by the handler. The
  // answer "YES" in capitals passes, as "YeS" does in the command text test, so case is ignored.
  say("oki3reset 0 ", {{0, 0, "KIV reset initiated\n"}});
  Outcome r = call(spadm_cmd_qelcreset, {"kivreset", "hard"}, "YES\n");
  EXPECT_EQ(warning + "KIV reset initiated\n", r.out);
}

// Covers the version limit, the value forms when reading, writing and its failure, and a version
// that cannot be read.
TEST_F(Commands, LocalAuthenableRevisionGateIsNumeric) {
  struct Case {
    // Major and minor are compared as numbers. As text "3.9" would sort after "3.20" and be
    // refused, and "3.100" would sort before it and be allowed; as numbers 9 is below 20 and 100
    // above it. "3.2" is minor version 2, not 20, and is allowed.
    std::string revision;
    bool allowed;
  } cases[] = {{"3.20", false}, {"3.21", false}, {"4.0", false},  {"3.10", true},
               {"3.9", true},   {"3.2", true},   {"3.100", false}};
  for (const auto& c : cases) {
    legfake::reset();
    say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=" + c.revision + "\n"}});
    // The setting is scripted for refused revisions as well, so a refusal can come from the
    // version alone and not from an unreadable object.
    legfake::state().objects[{18, 13}] = Answer{0, 0, "1"};
    Outcome r = call(spadm_cmd_localauthenable, {"localauthenable"});
    if (c.allowed) {
      EXPECT_EQ(0, r.status) << c.revision;
      EXPECT_EQ("localauthenable setting is TRUE\n", r.out) << c.revision;
    } else {
      EXPECT_EQ(255, r.status) << c.revision;
      EXPECT_EQ("ERROR: This command is not supported in KIV firmware 3.20 and later\n", r.out) << c.revision;
    }
  }
  // The value forms, and writing.
  for (auto v : std::vector<std::pair<std::string, std::string>>{
           {"TRUE", "TRUE"}, {"true", "TRUE"}, {"1", "TRUE"}, {"True", "FALSE"}, {"11", "FALSE"}, {"", "FALSE"}}) {
    // The same exact forms as for the trap's enable value count as true. Anything else reads as
    // FALSE, "True", "11" and the empty value included, without an error.
    legfake::reset();
    say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=3.10\n"}});
    legfake::state().objects[{18, 13}] = Answer{0, 0, v.first};
    EXPECT_EQ("localauthenable setting is " + v.second + "\n",
              call(spadm_cmd_localauthenable, {"localauthenable"}).out);
  }
  legfake::reset();
  say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=3.10\n"}});
  EXPECT_EQ(0, call(spadm_cmd_localauthenable, {"localauthenable", "false"}).status);
  // The word is normalised before it is written: "false" on the command line arrives as "FALSE".
  // The last call is looked at because the version query comes before the write.
  EXPECT_EQ("set 18.13.0 FALSE", legfake::state().calls.back());
  // No reset() here, so the version scripted above still answers: the last answer of a script
  // repeats once the list is used up. The firmware's 49 is not returned; a failed write gives 255
  // and a fixed message.
  legfake::state().setFw = 49;
  Outcome r = call(spadm_cmd_localauthenable, {"localauthenable", "TRUE"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm localauthenable: FIRMWARE: Failure writing localauthenable setting.\n", r.out);
  // No version: the firmware's status after the replaced text.
  legfake::reset();
  // The query reaches the firmware, which fails with 4 and no text. The handler supplies its own
  // message, without a line break at its end, and returns the firmware's 4 instead of 255.
  say("o3debug propget FIRMWARE_REVISION", {{0, 4, ""}});
  r = call(spadm_cmd_localauthenable, {"localauthenable"});
  EXPECT_EQ(4, r.status);
  EXPECT_EQ("kivadm localauthenable: Firmware: ERROR: Could not determine target firmware version", r.out);
}

// Host facts are read through the library table and written to the KIV in a fixed order. The test
// checks the display mode, the selection by option and by card, and how an error ends the
// sequence.
TEST_F(Commands, SetKivCopiesHostFacts) {
  Outcome r = call(spadm_cmd_setkiv, {"setkiv", "-d"});
  EXPECT_EQ(0, r.status);
  // The time and offset are printed as unsigned 32-bit hexadecimal. 0x12345678 is the 305419896
  // written below, and 0xFFFFFFC4 is how -60 looks in two's complement.
  EXPECT_EQ(
      "\nReading Host parameters only:\nOS utc time=0x12345678 offset=0xFFFFFFC4\nHost Name=host1\nOS "
      "Name=Linux test\nOS Type=0x3\n",
      r.out);
  // With -d the facts are just shown. An empty call list proves that no set operation ran.
  EXPECT_TRUE(legfake::state().calls.empty());
  // The XML generation leaves the time out.
  card_type = CARD_OKIV4;
  r = call(spadm_cmd_setkiv, {"setkiv"});
  EXPECT_EQ("\nHost parameters written to KIV:\nHost Name=host1\nOS Name=Linux test\nOS Type=0x3\n", r.out);
  EXPECT_EQ((std::vector<std::string>{"sethost host1", "setosname Linux test", "setostype 3"}), legfake::state().calls);
  card_type = CARD_OKIV3;
  legfake::reset();
  // The options come as -h -t, yet the time is written before the host name. They select facts and
  // do not order them.
  r = call(spadm_cmd_setkiv, {"setkiv", "-h", "-t"});
  EXPECT_EQ((std::vector<std::string>{"settime 305419896 -60", "sethost host1"}), legfake::state().calls);
  // A missing operation ends the command; facts already written stay.
  legfake::reset();
  // A table entry may be null, and the handler has to test for that before it calls. The time
  // comes earlier in the order and is already written when the command stops, so the list below
  // still holds it; nothing is rolled back.
  legfake::table().okivSetHostnameOnKiv = nullptr;
  r = call(spadm_cmd_setkiv, {"setkiv"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm setkiv: ERROR: SetHostnameOnOkiv function invalid for current OS\n", r.out);
  EXPECT_EQ((std::vector<std::string>{"settime 305419896 -60"}), legfake::state().calls);
  legfake::reset();
  // A lambda without captures converts to the plain function pointer that the table holds. The 7
  // returned by it appears in the message as RC=7.
  legfake::table().okivGetOsTime = [](uint32_t*, int*) { return 7; };
  r = call(spadm_cmd_setkiv, {"setkiv", "-t"});
  EXPECT_EQ("kivadm setkiv: ERROR: getting time from OS RC=7\n", r.out);
  legfake::reset();
  // reset() has put the table's own entries back: were the failing okivGetOsTime still there, the
  // message would be about getting the time and not about setting it.
  legfake::table().okivSetTimeOnKiv = [](int, uint32_t, int) { return 520; };
  r = call(spadm_cmd_setkiv, {"setkiv", "-t"});
  EXPECT_EQ("kivadm setkiv: ERROR: setting time to KIV RC=520\n", r.out);
}

// The version check and the handler each print a message, so two errors appear for 1.5. For card
// types that skip the check, the version query must not be sent either, which the exact command
// list shows.
TEST_F(Commands, ServerActionNeedsVersionTwo) {
  say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=1.5\n"}});
  Outcome r = call(spadm_cmd_serveraction, {"serveraction", "powerup"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ(
      "ERROR: This command is only supported on KIV firmware version 2.0 or later.\nkivadm serveraction: ERROR: "
      "This command requires firmware version >= 2.0\n",
      r.out);
  // A YEB/MC card (type 4) and the XML generation skip the version check.
  for (uint32_t card : {CARD_YEB_MC, CARD_OKIV4}) {
    legfake::reset();
    card_type = card;
    call(spadm_cmd_serveraction, {"serveraction", "powercycle"});
    EXPECT_EQ((std::vector<std::string>{"serveraction powercycle "}), legfake::commands());
  }
}

// ---------------------------------------------------------------- firmware update polling

TEST_F(Commands, TftpUpdateSendsItsPiecesAndPolls) {
  // The number at the start of each reply drives the polling: 2 while the file loads, 3 once it
  // has arrived, 4 while the firmware is written, 0 at the end. The answers are used up in order,
  // one per poll.
  say("d_fwupdate -s", {{0, 0, "2 loading"}, {0, 0, "3 received"}, {0, 0, "4 updating"}, {0, 0, "0 completed"}});
  // In C++ source each backslash is written twice, so the directory is really a\b\\c with three
  // backslashes. The handler doubles each one, and the text sent has six: a\\b\\\\c.
  Outcome r = call(spadm_cmd_fwupdate, {"fwupdate", "-g", "-u", "-a", "10.0.0.5", "-d", "a\\b\\\\c"});
  EXPECT_EQ(0, r.status);
  auto sent = legfake::commands();
  // An assertion that ends the test, since the next line indexes the list. Five texts are the
  // update command and one status query for each of the four answers.
  ASSERT_EQ(5u, sent.size());
  EXPECT_EQ("d_fwupdate  -g  -u  -a 10.0.0.5 -i kivadm_LINUX -d a\\\\b\\\\\\\\c", sent[0]);
  EXPECT_EQ(4u, count(sent, "d_fwupdate -s"));
  EXPECT_EQ("Loading file from TFTP server. Please wait..." + clearLine(75) + "Updating firmware, please wait..." +
                clearLine(75) + "Firmware update completed successfully\n",
            r.out);
  // One wait of 5 seconds belongs to each poll, the last one included. The first code 3 does not
  // end the run here because -u asks for the update after the transfer.
  EXPECT_EQ((std::vector<long>{5, 5, 5, 5}), sleeps());
  EXPECT_GE(g_tp_tout, 20u);
  // Without -d: an empty quoted path; -i extends the identity.
  legfake::reset();
  // The single answer repeats, so the second poll sees 3 again while the update is awaited, and
  // that ends the loop. Just the first command text matters here.
  say("d_fwupdate -s", {{0, 0, "3 received"}});
  r = call(spadm_cmd_fwupdate, {"fwupdate", "-g", "-i", "ops", "-u"});
  EXPECT_EQ("d_fwupdate  -g  -u  -i kivadm_LINUX_ops -d \"\"", legfake::commands()[0]);
}

// Runs the two polling loops, for a TFTP transfer (-g) and for a local update (-u alone), through
// their normal ends, unexpected replies, lost polls and the limit. Each row fixes the result, the
// end of the output, the number of polls and the exact waits.
TEST_F(Commands, PollingStateMachines) {
  // A poll that fails in the library before any firmware status arrives. It does not end the loop,
  // but it uses up one of the 60 polls, and if the limit is reached its 530 becomes the result.
  const Answer lost{530, 0, ""};
  struct Case {
    const char* name;
    std::vector<std::string> words;
    uint32_t remote;
    // The last answer repeats, so a single entry can stand for a KIV that never moves on. A
    // firmware status of -1 is read by phase: after code 4 the update counts as done, before it -1
    // is returned as a failure.
    std::vector<Answer> polls;
    int status;
    std::string outEnd;
    size_t pollCount;
    // In the local loop a code 4 adds a wait of 90 seconds, the time of 18 polls of 5 seconds, and
    // is counted that way. A poll with code 4 therefore costs 19: 19, 38, 57 and then 76, which
    // passes the limit of 60 after four real polls. The remote update leaves at the first code 4
    // and never waits the 90 seconds.
    std::vector<long> waits;
  } cases[] = {
      {"tftp only",
       {"fwupdate", "-g"},
       0,
       {{0, 0, "2 a"}, {0, 0, "2 a"}, {0, 0, "3 b"}},
       0,
       "File transferred successfully\n",
       3,
       {5, 5, 5}},
      {"tftp unknown code", {"fwupdate", "-g", "-u"}, 0, {{0, 0, "2 a"}, {0, 0, "5 odd"}}, 255, "5 odd", 2, {5, 5}},
      {"tftp word not hex", {"fwupdate", "-g", "-u"}, 0, {{0, 0, "ERROR: failed"}}, 255, "ERROR: failed", 1, {5}},
      {"tftp known code out of phase", {"fwupdate", "-g"}, 0, {{0, 0, "0 done"}}, 0, "0 done", 1, {5}},
      {"tftp updating then 3",
       {"fwupdate", "-g", "-u"},
       0,
       {{0, 0, "3 a"}, {0, 0, "3 again"}},
       0,
       "3 again",
       2,
       {5, 5}},
      {"tftp status -1 after 4",
       {"fwupdate", "-g", "-u"},
       0,
       {{0, 0, "4 a"}, {0, -1, ""}},
       0,
       "Firmware was updated successfully\n",
       2,
       {5, 5}},
      {"tftp status -1 before 4", {"fwupdate", "-g", "-u"}, 0, {{0, 0, "2 a"}, {0, -1, "gone"}}, -1, "gone", 2, {5, 5}},
      {"tftp firmware status", {"fwupdate", "-g"}, 0, {{0, 53, "busy"}}, 53, "kivadm fwupdate: Firmware: busy", 1, {5}},
      {"tftp replies without blank are counted",
       {"fwupdate", "-g"},
       0,
       {{0, 0, "x"}},
       255,
       "x",
       60,
       std::vector<long>(60, 5)},
      {"tftp lost polls",
       {"fwupdate", "-g"},
       0,
       {lost, lost, {0, 0, "3 b"}},
       0,
       "File transferred successfully\n",
       3,
       {5, 5, 5}},
      {"tftp poll limit keeps a library status",
       {"fwupdate", "-g"},
       0,
       {lost},
       530,
       "kivadm fwupdate: ERROR - Timeout occurred\n",
       60,
       std::vector<long>(60, 5)},
      {"tftp poll limit after loading",
       {"fwupdate", "-g"},
       0,
       {{0, 0, "2 loading"}},
       255,
       "2 loading",
       60,
       std::vector<long>(60, 5)},
      {"local",
       {"fwupdate", "-u"},
       0,
       {{0, 0, "4 updating"}, {0, 0, "0 completed"}},
       0,
       "Firmware was updated successfully\n",
       2,
       {5, 90, 5}},
      {"local status -1 after 4",
       {"fwupdate", "-u"},
       0,
       {{0, 0, "4 updating"}, {0, -1, ""}},
       0,
       "Firmware was updated successfully\n",
       2,
       {5, 90, 5}},
      {"local remote reset",
       {"fwupdate", "-u"},
       1,
       {{0, 0, "4 updating"}},
       0,
       "offline temporarily and will then be available for use.\n",
       1,
       {5}},
      {"local reply without blank", {"fwupdate", "-u"}, 0, {{0, 0, "done"}}, 255, "done", 1, {5}},
      {"local unknown code", {"fwupdate", "-u"}, 0, {{0, 0, "7 what"}}, 255, "7 what", 1, {5}},
      {"local known code out of phase", {"fwupdate", "-u"}, 0, {{0, 0, "3 received"}}, 0, "3 received", 1, {5}},
      // Each code 4 counts as 18 more polls: the fourth passes 60.
      {"local poll limit",
       {"fwupdate", "-u"},
       0,
       {{0, 0, "4 updating"}},
       255,
       "4 updating",
       4,
       {5, 90, 5, 90, 5, 90, 5, 90}},
      {"local lost polls",
       {"fwupdate", "-u"},
       0,
       {lost, lost, {0, 0, "0 done"}},
       0,
       "Firmware was updated successfully\n",
       3,
       {5, 5, 5}},
  };
  for (auto& c : cases) {
    legfake::reset();
    // The journal is a file that legfake::reset() does not touch. Without this each row would also
    // see the waits of the rows before it.
    legtest::clearSleeps(statePath_);
    g_bRemote = c.remote;
    card_type = c.remote ? CARD_OKIV4 : CARD_OKIV3;
    // Just the status query is scripted. The update command sent before it gets the fake's default
    // answer, which lets the handler go on to polling.
    say("d_fwupdate -s", c.polls);
    Outcome r = call(spadm_cmd_fwupdate, c.words);
    EXPECT_EQ(c.status, r.status) << c.name;
    // An "ends with" test, because progress texts come first and are checked elsewhere. The size
    // is compared first: if the output were shorter, the unsigned subtraction would wrap to a huge
    // position and compare would throw.
    EXPECT_TRUE(r.out.size() >= c.outEnd.size() &&
                r.out.compare(r.out.size() - c.outEnd.size(), c.outEnd.size(), c.outEnd) == 0)
        << c.name << ": " << r.out;
    EXPECT_EQ(c.pollCount, count(legfake::commands(), "d_fwupdate -s")) << c.name;
    EXPECT_EQ(c.waits, sleeps()) << c.name;
  }
}

// If the update command itself fails, in the library or in the firmware, the status is returned at
// once and polling must not start.
TEST_F(Commands, UpdateCommandFailures) {
  // Scripts are found by the exact text, so the doubled blanks matter. Were the text built
  // differently, the default answer would be used and the 522 would never arrive.
  say("d_fwupdate  -u  -i kivadm_LINUX", {{522, 0, ""}});
  Outcome r = call(spadm_cmd_fwupdate, {"fwupdate", "-u"});
  EXPECT_EQ(522, r.status);
  EXPECT_EQ(0u, count(legfake::commands(), "d_fwupdate -s"));
  legfake::reset();
  say("d_fwupdate  -g  -d \"\"", {{0, 12, "bad path\n"}});
  r = call(spadm_cmd_fwupdate, {"fwupdate", "-g"});
  EXPECT_EQ(12, r.status);
  // The progress text is wiped before the error is printed, so on a terminal the error does not
  // run into it.
  EXPECT_EQ("Loading file from TFTP server. Please wait..." + clearLine(75) + "kivadm fwupdate: Firmware: bad path\n",
            r.out);
}

// With -p and a directory, the handler picks the image's name from the platform type, sends the
// file to the KIV and then, with -u, starts a local update.
TEST_F(Commands, PutImageThenUpdate) {
  const std::string bm1 = file("img/firmimg.bm1", "IMAGE-BM1");
  // Platform type 3 selects firmimg.bm1. Other tests show 1 for firmimg.bin and 2 for firmimg.rm1,
  // and 4 selects firmimg.cm1 below.
  legfake::state().objects[{17, 7}] = Answer{0, 0, "3"};
  say("d_fwupdate -s", {{0, 0, "0 completed"}});
  Outcome r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-u", "-d", (dir_ / "img").string()});
  EXPECT_EQ(0, r.status) << r.out;
  // Whatever its local name, the image arrives on the KIV as firmimg.bin. operator[] makes an
  // empty entry if the file is absent, so a missing transfer shows as a failed comparison.
  EXPECT_EQ("IMAGE-BM1", legfake::state().kivFiles["firmimg.bin"]);
  auto sent = legfake::commands();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ("d_fwupdate  -u  -i kivadm_LINUX", sent[0]);
  // find() returning 0 means that the output begins with this text. What the polling prints
  // afterwards is left open.
  EXPECT_EQ(0u, r.out.find("Transferring file \"" + bm1 + "\" to the KIV, please wait..." + clearLine(75) +
                           "Firmware image file transferred successfully" + clearLine(75) +
                           "Updating firmware, please wait..."));
  // A platform type in hexadecimal, a directory that ends in "/".
  legfake::reset();
  file("img/firmimg.cm1", "CM1");
  legfake::state().objects[{17, 7}] = Answer{0, 0, "0x4"};
  r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-d", (dir_ / "img").string() + "/"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("CM1", legfake::state().kivFiles["firmimg.bin"]);
  EXPECT_TRUE(legfake::commands().empty());  // no option piece: nothing to send
  // The message is 45 characters long with its line break, so this demands that it stands at the
  // very end. Without -u the transfer is the last step and the text ends in a line break; before
  // an update it is wiped instead.
  EXPECT_EQ(r.out.size() - 45, r.out.rfind("Firmware image file transferred successfully\n"));
  legfake::reset();
  legfake::state().objects[{17, 7}] = Answer{0, 0, "9"};
  r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-d", (dir_ / "img").string()});
  EXPECT_EQ("kivadm fwupdate: ERROR: can't find this platform image filename\n", r.out);
  legfake::reset();
  // With a directory there is no name to check, so an unreadable platform type is final. With -f
  // the handler can still fall back on the card's type string, as the next test shows.
  legfake::state().objects[{17, 7}] = Answer{0, 53, ""};
  r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-d", (dir_ / "img").string()});
  EXPECT_EQ("kivadm fwupdate: ERROR: objectIdGet failure RC = 53\n", r.out);
}

// With -f the user names the file, and its name has to fit the platform before anything is
// transferred.
TEST_F(Commands, ImageFileNameCheck) {
  const std::string other = file("other.bin", "x");
  const std::string good = file("firmimg.bin", "GOOD");
  struct Case {
    // Read first. If it can be read it decides alone, which is why the rows with a platform type
    // leave idType at its defaults.
    Answer platform;
    // Used when the platform object fails in the firmware (53) or in the library (520). The text
    // must be exactly "3": "0x3" is refused with RC = 0, since the read itself succeeded, while a
    // failed read reports its own status, 12.
    Answer idType;
    std::string path;
    int status;
    std::string out;
  } cases[] = {
      {{0, 0, "1"}, {}, other, 255, "kivadm fwupdate: ERROR: This platform requires \"firmimg.bin\" filename.\n"},
      {{0, 0, "2"}, {}, good, 255, "kivadm fwupdate: ERROR: This platform requires \"firmimg.rm1\" filename.\n"},
      {{0, 0, "7"}, {}, good, 255, "kivadm fwupdate: ERROR: can't find this platform image filename\n"},
      // The platform object cannot be read: the card's type string decides.
      {{0, 53, ""}, {0, 0, "3"}, good, 0, ""},
      {{0, 53, ""}, {0, 0, "0x3"}, good, 255, "kivadm fwupdate: ERROR: idstring platform type check. RC = 0\n"},
      {{520, 0, ""}, {0, 12, ""}, good, 255, "kivadm fwupdate: ERROR: objectIdGet platform type check. RC = 12\n"},
      {{0, 0, "1"},
       {},
       (dir_ / "missing" / "firmimg.bin").string(),
       255,
       "kivadm fwupdate: ERROR: cannot open FW update image file \"" + (dir_ / "missing" / "firmimg.bin").string() +
           "\"\n"},
  };
  for (auto& c : cases) {
    legfake::reset();
    legfake::state().objects[{17, 7}] = c.platform;
    legfake::state().objects[{1, 2}] = c.idType;
    Outcome r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-f", c.path});
    EXPECT_EQ(c.status, r.status) << c.path;
    if (c.status != 0) {
      EXPECT_EQ(c.out, r.out) << c.path;
      // A refusal must come before the transfer. The map is empty at the start of each row because
      // reset() clears what the earlier successful row stored.
      EXPECT_TRUE(legfake::state().kivFiles.empty());
    } else {
      EXPECT_EQ("GOOD", legfake::state().kivFiles["firmimg.bin"]);
    }
  }
  // A failed transfer returns its status after the library's text.
  legfake::reset();
  // The list gives the status of successive put calls. With -u on the command line as well, the
  // failed transfer must keep the update command from being sent, since the new image is not on
  // the KIV.
  legfake::state().putStatus = {521};
  Outcome r = call(spadm_cmd_fwupdate, {"fwupdate", "-p", "-u", "-f", good});
  EXPECT_EQ(521, r.status);
  EXPECT_TRUE(legfake::commands().empty());
}

// ---------------------------------------------------------------- logs

// The controller log's trailer, as the firmware lays it out.
std::string trailer(unsigned next, const std::string& countText) {
  // The head is 25 characters, 11 for the name and "=", 10 for the number and 4 blanks, so 32
  // bytes hold it with its terminator.
  char head[32];
  std::snprintf(head, sizeof head, "NEXTRECORD=0x%08x    ", next);
  std::string c = countText;
  // The count is padded to 28 characters, which fixes the trailer at 25 + 28 + 2 = 55 bytes. The
  // handler finds it by its length from the end, so a reply of 54 bytes is too short to have one.
  // A longer count text would be cut here.
  c.resize(28, ' ');
  return head + c + "\r\n";
}

// The log comes in pieces, each ending in a trailer that names the next record and the number of
// records sent. The trailer is removed from what is shown, and with -v the totals are printed once
// at the end.
TEST_F(Commands, ControllerLogPiecesAndTotals) {
  say("getokivlog  -R -s 0x0 -c 0 -v", {{0, 0, "rec0\r\nrec1\r\n" + trailer(2, "2")}});
  // The next start is taken from the previous trailer (2, sent as 0x2). A next record of 0 ends
  // the listing. The count is in hexadecimal here and decimal in the first piece, and both add up:
  // 2 + 1 = 3.
  say("getokivlog  -R -s 0x2 -c 0 -v", {{0, 0, "rec2\r\n" + trailer(0, "0x1")}});
  Outcome r = call(spadm_cmd_getkivlog, {"getkivlog", "-v"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("rec0\r\nrec1\r\nrec2\r\nNEXTRECORD=0x00000000\r\n3 records returned.\r\n", r.out);
  // A count in octal; -A, -Z and -V; the count ends the listing.
  legfake::reset();
  // "02" reads as octal and gives 2, which meets the -c 2 of the command line. The listing ends
  // there although the trailer offers record 7, so one command is sent.
  say("getokivlog  -R  -A  -Z x -s 0x5 -c 2 -v", {{0, 0, "r5\r\nr6\r\n" + trailer(7, "02")}});
  r = call(spadm_cmd_getkivlog, {"getkivlog", "-A", "-Z", "x", "-s", "5", "-c", "2", "-V"});
  EXPECT_EQ(
      "nRecs=0, startrec=5, noHeaders=1, bufSz=4096 \r\nr5\r\nr6\r\nNEXTRECORD=0x00000007\r\n2 records returned.\r\n",
      r.out);
  EXPECT_EQ(1u, legfake::commands().size());
}

TEST_F(Commands, ControllerLogPagingAndBrokenReplies) {
  // A count of 30 with -m asks for 24 first; "q" ends, the totals still come.
  say("getokivlog  -R -s 0x0 -c 24 -v", {{0, 0, "page1\r\n" + trailer(24, "24")}});
  Outcome r = call(spadm_cmd_getkivlog, {"getkivlog", "-c", "30", "-m", "-v"}, "q");
  EXPECT_EQ(0, r.status);
  // After "q" the prompt is overwritten with blanks so that the totals start on a clean line. 0x18
  // is 24, the record at which a later call could go on.
  EXPECT_EQ("page1\r\n[more]\r       NEXTRECORD=0x00000018\r\n24 records returned.\r\n", r.out);
  // The end of input goes on like any other key; 6 remain of the count.
  legfake::reset();
  say("getokivlog  -R -s 0x0 -c 24 -v", {{0, 0, "page1\r\n" + trailer(24, "24")}});
  say("getokivlog  -R -s 0x18 -c 6 -v", {{0, 0, "page2\r\n" + trailer(30, "6")}});
  // Without -v no totals follow. When paging goes on, the prompt gets just a carriage return and
  // the next page writes over it.
  r = call(spadm_cmd_getkivlog, {"getkivlog", "-c", "30", "-m"}, "");
  EXPECT_EQ("page1\r\n[more]\rpage2\r\n", r.out);
  struct Case {
    const char* name;
    // The number of records cannot exceed the bytes of a reply buffer of 4096, so 4096 passes and
    // 4097 is malformed. The same bound stops 0x7fffffffffffffff before it is added to the running
    // total, where it could overflow.
    std::string reply;
    int status;
    // A malformed reply shows none of its records: the "x" does not appear, because the trailer is
    // checked before the text is printed. A well-formed piece that fails to advance is shown first
    // and reported afterwards.
    std::string out;
  } cases[] = {
      {"not advancing", "x\r\n" + trailer(0, "1"), 255,
       "x\r\nkivadm getkivlog: ERROR: the KIV log did not advance past 0x0\n"},
      {"shorter than the trailer", std::string(54, 'n'), 255,
       "kivadm getkivlog: ERROR: malformed reply from the KIV\n"},
      {"count not a number", "x\r\n" + trailer(0, "many"), 255,
       "kivadm getkivlog: ERROR: malformed reply from the KIV\n"},
      {"start not a number", "x\r\nNEXTRECORD=0xZZZZZZZZ    1                           \r\n", 255,
       "kivadm getkivlog: ERROR: malformed reply from the KIV\n"},
      {"more records than a reply holds", "x\r\n" + trailer(0, "4097"), 255,
       "kivadm getkivlog: ERROR: malformed reply from the KIV\n"},
      {"count near the largest number", "x\r\n" + trailer(5, "0x7fffffffffffffff"), 255,
       "kivadm getkivlog: ERROR: malformed reply from the KIV\n"},
      {"as many records as bytes", "x\r\n" + trailer(0, "4096"), 0, "x\r\n"},
      {"no records", trailer(9, "0"), 0, ""},
      {"firmware status", "", 0, ""},
  };
  for (auto& c : cases) {
    legfake::reset();
    // "not advancing" asks from 0 and is told to go on at 0... after a
    // first piece that moved on to 3.
    if (std::string(c.name) == "not advancing") {
      // Next record 0 means the end, so a log that stands still can just be shown from a later
      // start. The first piece moves on to 3 and the second, asked from 3, names 3 again. Without
      // this check the handler would ask for the same piece for ever.
      say("getokivlog  -R -s 0x0 -c 0 -v", {{0, 0, "a\r\n" + trailer(3, "1")}});
      say("getokivlog  -R -s 0x3 -c 0 -v", {{0, 0, "x\r\n" + trailer(3, "1")}});
      r = call(spadm_cmd_getkivlog, {"getkivlog"});
      EXPECT_EQ(255, r.status);
      EXPECT_EQ("a\r\nx\r\nkivadm getkivlog: ERROR: the KIV log did not advance past 0x3\n", r.out);
      continue;
    }
    if (std::string(c.name) == "firmware status") {
      // The firmware refuses with a text of its own. That text is shown after the header and its
      // status 9 is returned, not 255.
      say("getokivlog  -R -s 0x0 -c 0 -v", {{0, 9, "refused\n"}});
      r = call(spadm_cmd_getkivlog, {"getkivlog"});
      EXPECT_EQ(9, r.status);
      EXPECT_EQ("kivadm getkivlog: Firmware: refused\n", r.out);
      continue;
    }
    say("getokivlog  -R -s 0x0 -c 0 -v", {{0, 0, c.reply}});
    r = call(spadm_cmd_getkivlog, {"getkivlog"});
    EXPECT_EQ(c.status, r.status) << c.name;
    EXPECT_EQ(c.out, r.out) << c.name;
  }
}

// Firmware texts on a terminal show their control characters visibly; on a
// pipe they stay as sent.
TEST_F(Commands, FirmwareTextsOnATerminal) {
  // An escape sequence that would set a terminal's title and one that would clear its screen,
  // followed by a normal record. On a terminal the escape byte becomes ^[ and the bell ^G, while
  // the CR LF that ends the line stays.
  const std::string listing = "\x1b]0;owned\x07\x1b[2Jrec0\r\n";
  // The refusal adds the delete byte, shown as ^?, and a carriage return inside the line, shown as
  // ^M. Such a return would let the text after it overwrite what comes before.
  const std::string refusal = "no\x1b[31m\x7f\rx\n";
  const struct {
    const char* name;
    int fw;
    // "piped" is expected byte for byte as the firmware sent it, so that a log saved to a file or
    // passed on to another program is not altered.
    std::string reply, piped, shown;
  } cases[] = {
      {"listing", 0, listing + trailer(0, "1"), listing, "^[]0;owned^G^[[2Jrec0\r\n"},
      {"firmware status", 9, refusal, "kivadm getkivlog: Firmware: " + refusal,
       "kivadm getkivlog: Firmware: no^[[31m^?^Mx\n"},
  };
  for (const auto& c : cases) {
    for (bool terminal : {false, true}) {
      legfake::reset();
      say("getokivlog  -R -s 0x0 -c 0 -v", {{0, c.fw, c.reply}});
      // runWordsOnTerminal calls the handler directly and not through call(), so the header has to
      // be set here for the terminal runs.
      std::snprintf(g_hdr, sizeof g_hdr, "kivadm %s:", "getkivlog");
      Outcome r = terminal
                      ? legtest::runWordsOnTerminal(spadm_cmd_getkivlog, {"getkivlog"}, (dir_ / "stdin").string(), "")
                      : call(spadm_cmd_getkivlog, {"getkivlog"});
      EXPECT_EQ(r.status, c.fw) << c.name;
      EXPECT_EQ(r.out, terminal ? c.shown : c.piped) << c.name << (terminal ? " on a terminal" : " piped");
    }
  }
}

// The handler first asks for the total with "getsel -i", then reads piece by piece by the number
// of records to skip. Each reply ends in the number of records it holds.
TEST_F(Commands, SystemEventLog) {
  say("getsel -i", {{0, 0, "Total SEL entries: 0\n"}});
  Outcome r = call(spadm_cmd_getsel, {"getsel"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("No SEL records to display\n", r.out);

  legfake::reset();
  say("getsel -i", {{0, 0, "Total SEL entries: 5\n"}});
  // Skipping 5 of 5 records would leave none, so the skip has to be below the total. An empty log
  // is no error: it gives a message and status 0.
  r = call(spadm_cmd_getsel, {"getsel", "-s", "5"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm getsel: ERROR: number of records specified to skip invalid\n", r.out);

  // -m with -E: 12 records per screen; records move the skip on.
  legfake::reset();
  say("getsel -i", {{0, 0, "Total SEL entries: 30\n"}});
  // The number on the last line is how far the skip moves on: 0 + 12 = 12 in the next request. It
  // is removed from the output, with or without a line break after it, as the two replies show.
  say("getsel  -E -s 0 -c 12 -v", {{0, 0, "A1\r\n12"}});
  say("getsel  -E -s 12 -c 12 -v", {{0, 0, "A2\r\n12\n"}});
  // Two keys for two prompts: "x" goes on, "q" ends. The total of 24 counts what was shown,
  // although the log has 30 records.
  r = call(spadm_cmd_getsel, {"getsel", "-E", "-m", "-v", "-d", "1"}, "xq");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("NOTE: -d option is no longer valid\nA1\r\n[more]\rA2\r\n[more]\r       24 records returned.\r\n", r.out);

  // -c limits the records; -V shows the parameters.
  legfake::reset();
  say("getsel -i", {{0, 0, "Total SEL entries: 30\n"}});
  // Here -c asks for fewer records than the 28 left after the skip, and the listing ends once
  // these 3 have come.
  say("getsel  -A -s 2 -c 3 -v", {{0, 0, "B\r\n3"}});
  r = call(spadm_cmd_getsel, {"getsel", "-A", "-s", "2", "-c", "3", "-V"});
  EXPECT_EQ("nRecs=3, nSkip=2, noHeaders=1, bufSz=4095 \r\nB\r\n3 records returned.\r\n", r.out);

  // No records while some remain: 255 after what was shown.
  legfake::reset();
  say("getsel -i", {{0, 0, "Total SEL entries: 30\n"}});
  say("getsel -s 0 -c 30 -v", {{0, 0, "C\r\n10"}});
  // The first piece brought 10 of 30 records, so 20 are asked for from 10. A count of 0 while
  // records remain would repeat this request without end, so it is an error. The text before the
  // number is still shown, and 0xa is the skip of 10.
  say("getsel -s 10 -c 20 -v", {{0, 0, "none 0"}});
  r = call(spadm_cmd_getsel, {"getsel"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("C\r\nnone kivadm getsel: ERROR: the system event log did not advance past 0xa\n", r.out);

  // Replies without a number.
  legfake::reset();
  say("getsel -i", {{0, 0, "no number\n"}});
  r = call(spadm_cmd_getsel, {"getsel"});
  EXPECT_EQ("kivadm getsel: ERROR: can't get number of log entry.\n", r.out);
  legfake::reset();
  say("getsel -i", {{0, 0, "4"}});
  // The total was readable but the piece has no count, so the next skip cannot be worked out. The
  // piece is not shown, and the message is the same as for a missing total.
  say("getsel -s 0 -c 4 -v", {{0, 0, "records"}});
  r = call(spadm_cmd_getsel, {"getsel"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm getsel: ERROR: can't get number of log entry.\n", r.out);
}

// Trace pieces are cut by bytes and not by lines. The handler shows complete lines and asks again
// from the start of a broken one, so the next offset may lie before the one the firmware names.
TEST_F(Commands, TraceLogWholeLines) {
  // The first piece ends inside a line: it is read again from its start.
  say("readsyslog -R 0x0 4000", {{0, 0,
                                  "l1\nl2\npar"
                                  "NEXTRECORD=0x9\n"}});
  // "l1\nl2\n" is 6 bytes and "par" the start of a line. The firmware names 0x9, the end of the
  // piece, but the handler asks from 0x6, and "partial" comes out once and whole.
  say("readsyslog -R 0x6 4000", {{0, 0,
                                  "partial\nl4\n"
                                  "NEXTRECORD=0x0\n"}});
  Outcome r = call(spadm_cmd_gettracelog, {"gettracelog"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("l1\nl2\npartial\nl4\n", r.out);
  // -i shows only the total.
  legfake::reset();
  // The type string "0x4" drops the -R from the command, as with the other log commands.
  legfake::state().objects[{1, 2}] = Answer{0, 0, "0x4"};
  say("readsyslog 0x0 4000", {{0, 0,
                               "a\nb\nc\n"
                               "NEXTRECORD=0x0\n"}});
  r = call(spadm_cmd_gettracelog, {"gettracelog", "-i"});
  EXPECT_EQ("\r\nTotal Records: 3\r\n", r.out);
  // Paging cuts after 24 lines and goes on where the cut lies.
  legfake::reset();
  std::string lines;
  // 30 lines of 6 bytes make 180 bytes, the 0xb4 named in the trailer. A screen is 24 lines or 144
  // bytes, so after the prompt the handler asks from 0x90 and the remaining 6 lines are fetched
  // again.
  for (int i = 0; i < 30; ++i) lines += "line" + std::to_string(i % 10) + "\n";  // 6 bytes each
  say("readsyslog -R 0x0 4000", {{0, 0, lines + "NEXTRECORD=0xb4\n"}});
  say("readsyslog -R 0x90 4000", {{0, 0, lines.substr(144) + "NEXTRECORD=0x0\n"}});
  r = call(spadm_cmd_gettracelog, {"gettracelog", "-m"}, "\n");
  EXPECT_EQ(lines.substr(0, 144) + "[more]\r" + lines.substr(144), r.out);
  // A reply without the marker, a library failure: the listing ends with 0.
  legfake::reset();
  // Without the marker the handler cannot tell text from trailer. It shows nothing and ends with
  // status 0, unlike the core dump, which prints such a reply as it is.
  say("readsyslog -R 0x0 4000", {{0, 0, "odd"}});
  r = call(spadm_cmd_gettracelog, {"gettracelog"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  legfake::reset();
  say("readsyslog -R 0x0 4000", {{521, 0, ""}});
  r = call(spadm_cmd_gettracelog, {"gettracelog", "-i"});
  EXPECT_EQ(0, r.status);
  // The total is searched for and not compared with the whole output. It is printed even though
  // the first read failed, and the library's 521 is not returned.
  EXPECT_NE(std::string::npos, r.out.find("\r\nTotal Records: 0\r\n"));
}

// Offsets count bytes: "AAAA" is 4 long, so the next request is for 0x4, and a next value of 0
// ends the dump.
TEST_F(Commands, CoreDumpPieces) {
  say("coredump  0x0 ", {{0, 0,
                          "AAAA"
                          "NEXTRECORD=0x4\n"}});
  say("coredump  0x4 ", {{0, 0,
                          "BB"
                          "NEXTRECORD=0x0\n"}});
  Outcome r = call(spadm_cmd_coredump, {"coredump"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("AAAABB", r.out);
  legfake::reset();
  say("coredump  0x0 ", {{0, 0,
                          "AAAA"
                          "NEXTRECORD=0x4\n"}});
  // The piece asked for at 0x4 names 0x4 as the next one. It is written out before the error,
  // since its bytes were received in order, and the error keeps the loop from going on for ever.
  say("coredump  0x4 ", {{0, 0,
                          "again"
                          "NEXTRECORD=0x4\n"}});
  r = call(spadm_cmd_coredump, {"coredump"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("AAAAagainkivadm coredump: ERROR: the core dump did not advance past 0x4\n", r.out);
  legfake::reset();
  // A reply without the marker is a message from the firmware, shown unchanged.
  say("coredump  0x0 ", {{0, 0, "No coredump available\n"}});
  EXPECT_EQ("No coredump available\n", call(spadm_cmd_coredump, {"coredump"}).out);
}

// The dump runs several commands and puts a banner before each reply. The test checks the parts
// per card, where failure texts go, and which status counts.
TEST_F(Commands, DebugDumpPartsPerCard) {
  const std::string banner = "\n/*******************************************************************\n*   ";
  const std::string bannerEnd = "\n********************************************************************/\n";
  for (uint32_t card : {CARD_OKIV3, CARD_YEB, CARD_OKIV3_XT, CARD_OKIV4}) {
    legfake::reset();
    card_type = card;
    for (const char* c : {"getsysinfo", "coredump", "memmap", "netstat", "getssninfo", "geto3sensors"})
      say(c, {{0, 0, std::string("<") + c + ">\n"}});
    Outcome r = call(spadm_cmd_qelcdump, {"kivdump"});
    EXPECT_EQ(0, r.status);
    std::vector<std::string> parts = {"getsysinfo", "coredump", "memmap", "netstat", "getssninfo"};
    // Just CARD_OKIV3 itself adds the sensors, as the last part; CARD_OKIV3_XT does not.
    if (card == CARD_OKIV3) parts.push_back("geto3sensors");
    EXPECT_EQ(parts, legfake::commands()) << card;
    std::string expected = banner + "\n*   kivdump command\n*" + bannerEnd;
    for (const auto& p : parts) expected += banner + p + bannerEnd + "<" + p + ">\n";
    EXPECT_EQ(expected, r.out) << card;
  }
  // -f: the file is made anew; a library failure still writes the reply
  // buffer (empty) and its text is shown.
  legfake::reset();
  // The file starts out with 10000 bytes of "o", more than the dump writes. If it were opened
  // without being emptied, a tail of them would remain, and the search for "oooo" below would find
  // it.
  const std::string out = file("dump.txt", std::string(10000, 'o'));
  // Two kinds of failure: the library's text for memmap goes to standard output and leaves that
  // part empty in the file, while the firmware's text for netstat is part of the dump and is
  // written to the file.
  say("memmap", {{520, 0, ""}});
  say("netstat", {{0, 12, "netstat failed\n"}});
  Outcome r = call(spadm_cmd_qelcdump, {"kivdump", "-f", out});
  // Neither failure shows in the status, because a later part overwrites it.
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("A connection to the KIV controller could not be established\n", r.out);
  const std::string dump = read(out);
  EXPECT_EQ(0u, dump.find(banner + "\n*   kivdump command\n*" + bannerEnd));
  EXPECT_NE(std::string::npos, dump.find(banner + "memmap" + bannerEnd + banner + "netstat" + bannerEnd +
                                         "netstat failed\n" + banner + "getssninfo"));
  EXPECT_EQ(std::string::npos, dump.find('o' + std::string(3, 'o')));
  // The last part's library status is the result.
  legfake::reset();
  // card_type is still CARD_OKIV4 from the loop's last pass, so getssninfo is the last part. With
  // CARD_OKIV3 the sensors would follow and replace its 521.
  say("getssninfo", {{521, 0, ""}});
  EXPECT_EQ(521, call(spadm_cmd_qelcdump, {"kivdump", "-f", out}).status);
  r = call(spadm_cmd_qelcdump, {"kivdump", "-f", (dir_ / "no" / "such" / "dir").string()});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivdump: illegal option -- x\n", call(spadm_cmd_qelcdump, {"kivdump", "-x"}).out);
}

// ---------------------------------------------------------------- certificates

TEST_F(Commands, CertificateUploadRetries) {
  const std::string cert = file("server.pem", "PEM");
  // One status per put. When the list is used up, puts succeed, so the sixth and last attempt goes
  // through.
  legfake::state().putStatus = {521, 521, 521, 521, 521};
  say("sslcertdownload  -t 0x1", {{0, 5, ""}, {0, 0, ""}});
  Outcome r = call(spadm_cmd_sslcertupload, {"sslcertupload", "-t", "0x1", "-f", cert});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("PEM", legfake::state().kivFiles["sslcert"]);
  size_t puts = 0;
  for (const auto& c : legfake::state().calls) puts += c.rfind("put ", 0) == 0;
  EXPECT_EQ(6u, puts);
  EXPECT_EQ(2u, count(legfake::commands(), "sslcertdownload  -t 0x1"));
  // Five waits follow the five failed puts, and one follows the first refusal of the install
  // command: six waits of 3 seconds. A success is not followed by a wait.
  EXPECT_EQ((std::vector<long>{3, 3, 3, 3, 3, 3}), sleeps());
  EXPECT_EQ(r.out.size() - std::strlen("SSL certificate successfully uploaded to KIV\n"),
            r.out.rfind("SSL certificate successfully uploaded to KIV\n"));

  // Six failed puts: the last status once more, returned.
  legfake::reset();
  legtest::clearSleeps(statePath_);
  // Now the sixth attempt fails too, with a different status, which shows that the last one is
  // returned and not the first. There are 5 waits for 6 attempts, as none follows the last.
  legfake::state().putStatus = {521, 521, 521, 521, 521, 530};
  r = call(spadm_cmd_sslcertupload, {"sslcertupload", "-f", cert});
  EXPECT_EQ(530, r.status);
  EXPECT_EQ(5u, sleeps().size());
  // The install command must not be sent when the certificate never arrived.
  EXPECT_TRUE(legfake::commands().size() == 1);  // the version check only

  // Six refusals of the install: the replaced empty reply.
  legfake::reset();
  // Without -t the command text ends after the blank. The one answer repeats, so the install is
  // refused six times. The firmware's 5 is returned, and since its reply is empty the handler
  // supplies a text with the number in hexadecimal.
  say("sslcertdownload ", {{0, 5, ""}});
  r = call(spadm_cmd_sslcertupload, {"sslcertupload", "-f", cert});
  EXPECT_EQ(5, r.status);
  EXPECT_EQ(6u, count(legfake::commands(), "sslcertdownload "));
  EXPECT_EQ("kivadm sslcertupload: Firmware: ERROR sending upload request to firmware, rc = 00000005\n", r.out);

  legfake::reset();
  r = call(spadm_cmd_sslcertupload, {"sslcertupload", "-f", (dir_ / "nope").string()});
  EXPECT_EQ("kivadm sslcertupload: ERROR: cannot open ssl certificate file \"" + (dir_ / "nope").string() + "\"\n",
            r.out);
  // Older firmware.
  legfake::reset();
  say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=1.9\n"}});
  r = call(spadm_cmd_sslcertupload, {"sslcertupload", "-f", cert});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: This command is only supported on KIV firmware version 2.0 or later.\n", r.out);
}

// The firmware is first told to provide the certificate, then the file is fetched with retries,
// and the local file must survive if they fail.
TEST_F(Commands, CertificateDownloadRetries) {
  legfake::state().kivFiles["sslcert"] = "NEWCERT";
  const std::string local = file("sslcert", "OLDCERT");
  // Five gets are tried, one fewer than the puts of an upload, and the last status, 530, is
  // returned. The waits differ as well: five for five gets, where the upload has five for six
  // puts.
  legfake::state().getStatus = {521, 521, 521, 521, 530};
  say("sslcertget  -t 2", {{0, 0, ""}});
  Outcome r = call(spadm_cmd_sslcertdownload, {"sslcertdownload", "-t", "2", "-f", local});
  EXPECT_EQ(530, r.status);
  EXPECT_EQ("OLDCERT", read(local));  // five failed gets leave it as it was
  size_t gets = 0;
  for (const auto& c : legfake::state().calls) gets += c.rfind("fetch ", 0) == 0;
  EXPECT_EQ(5u, gets);
  EXPECT_EQ((std::vector<long>{3, 3, 3, 3, 3}), sleeps());

  legfake::reset();
  legfake::state().kivFiles["sslcert"] = "NEWCERT";
  // Two failures, then the list is used up and the third get succeeds and replaces the old local
  // file.
  legfake::state().getStatus = {521, 521};
  r = call(spadm_cmd_sslcertdownload, {"sslcertdownload", "-f", local});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("NEWCERT", read(local));
  // Fetches are recorded in calls as "fetch " entries and not as commands, so the last command is
  // still the request that came before them.
  EXPECT_EQ("sslcertget ", legfake::commands().back());

  legfake::reset();
  // Firmware status 1 is taken to mean that the KIV does not know the command. It gives a message
  // and status 0, where a library failure such as 520 is returned.
  say("sslcertget ", {{0, 1, ""}});
  r = call(spadm_cmd_sslcertdownload, {"sslcertdownload"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("ERROR: SSL certificate download is not supported on the target KIV\n", r.out);
  legfake::reset();
  say("sslcertget ", {{520, 0, ""}});
  EXPECT_EQ(520, call(spadm_cmd_sslcertdownload, {"sslcertdownload"}).status);
}

// Without an option that selects one step, the request is generated, polled until it is finished
// and then downloaded. The rows show that success is reported for a status of 0 alone and not for
// polls that went unanswered.
TEST_F(Commands, CsrPollsAndStatusReplies) {
  // The code for "still working". It is also the status assumed until a poll brings another one,
  // which is why a firmware that refuses each poll ends with 40040006 in the message.
  const std::string inProgress = "0x40040006\n";
  struct Case {
    const char* name;
    std::vector<Answer> polls;
    int status;
    std::string outEnd;
    // At most 12 polls are made. A malformed reply ends the loop at once, while a different but
    // readable code, like 0x40040009, is polled to the limit and then reported.
    size_t pollCount;
  } cases[] = {
      {"done after two",
       {{0, 0, inProgress}, {0, 0, inProgress}, {0, 0, "0\n"}},
       0,
       "SSL CSR successfully generated and downloaded from KIV\n",
       3},
      {"still running",
       {{0, 0, inProgress}},
       255,
       "kivadm sslcsrgen: ERROR: SSL CSR generation failed, status = 40040006\n",
       12},
      {"empty reply", {{0, 0, ""}}, 255, "kivadm sslcsrgen: ERROR: malformed CSR status \"\"\n", 1},
      {"not a number",
       {{0, 0, inProgress}, {0, 0, "busy\n"}},
       255,
       "kivadm sslcsrgen: ERROR: malformed CSR status \"busy\n\"\n",
       2},
      // Polls that never reach the firmware: never "generated".
      {"firmware refuses every poll",
       {{0, 9, ""}},
       255,
       "kivadm sslcsrgen: ERROR: SSL CSR generation failed, status = 40040006\n",
       12},
      {"last poll lost", {{530, 0, ""}}, 530, "kivadm sslcsrgen: ERROR - Timeout occurred\n", 12},
      {"other status",
       {{0, 0, "0x40040009\n"}},
       255,
       "kivadm sslcsrgen: ERROR: SSL CSR generation failed, status = 40040009\n",
       12},
  };
  for (auto& c : cases) {
    legfake::reset();
    legtest::clearSleeps(statePath_);
    legfake::state().kivFiles["sslcsr"] = "CSR";
    say("sslcsrgen -s", c.polls);
    Outcome r = call(spadm_cmd_sslcsrgen, {"sslcsrgen", "-f", (dir_ / "my.csr").string()});
    EXPECT_EQ(c.status, r.status) << c.name;
    EXPECT_TRUE(r.out.size() >= c.outEnd.size() &&
                r.out.compare(r.out.size() - c.outEnd.size(), c.outEnd.size(), c.outEnd) == 0)
        << c.name << ": " << r.out;
    EXPECT_EQ(c.pollCount, count(legfake::commands(), "sslcsrgen -s")) << c.name;
    // The waits of 20 seconds lie between the polls, none before the first or after the last: 3
    // polls give 2 waits, 12 polls give 11, or 220 seconds.
    EXPECT_EQ(std::vector<long>(c.pollCount == 12 ? 11 : c.pollCount - 1, 20), sleeps()) << c.name;
    if (c.status == 0) {
      EXPECT_EQ("CSR", read((dir_ / "my.csr").string()));
    }
  }
  // Generation refused.
  legfake::reset();
  // Unlike most refusals by the firmware, this one returns 255; its 7 appears in the text alone.
  // Polling must not start for a request that was never accepted.
  say("sslcsrgen -g", {{0, 7, ""}});
  Outcome r = call(spadm_cmd_sslcsrgen, {"sslcsrgen", "-g"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ(0u, r.out.find("Generating CSR, please wait..." + clearLine(40) + "Firmware: [0x00000007]"));
  EXPECT_EQ(0u, count(legfake::commands(), "sslcsrgen -s"));
}

// With -u the status is asked for and the request downloaded if it is 0; with -s the status is
// merely shown. Neither may start a new generation, which would replace the request the user
// wants.
TEST_F(Commands, CsrDownloadAndStatus) {
  struct Case {
    Answer status;
    int result;
    // Compared whole, since there is one query and no polling output. "In progress" has its own
    // message, other codes share one, and an empty line is malformed instead of being read as 0.
    std::string out;
  } cases[] = {
      {{0, 0, "0\n"},
       0,
       "Downloading CSR from KIV, please wait..." + std::string("\r") + std::string(49, ' ') +
           "\rSSL CSR successfully downloaded from KIV\n"},
      {{0, 0, "0x40040006\n"}, 255, "kivadm sslcsrgen: ERROR: ssl CSR generation in progress, rc = 40040006\n"},
      {{0, 0, "0x40040001\n"}, 255, "kivadm sslcsrgen: ERROR: ssl CSR download failed, rc = 40040001\n"},
      {{0, 4, ""}, 4, "kivadm sslcsrgen: Firmware: ERROR"},
      {{0, 0, "\n"}, 255, "kivadm sslcsrgen: ERROR: malformed CSR status \"\n\"\n"},
  };
  for (auto& c : cases) {
    legfake::reset();
    legfake::state().kivFiles["sslcsr"] = "CSR";
    say("sslcsrgen -s", {c.status});
    Outcome r = call(spadm_cmd_sslcsrgen, {"sslcsrgen", "-u"});
    EXPECT_EQ(c.result, r.status) << c.out;
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(0u, count(legfake::commands(), "sslcsrgen -g"));
  }
  // -s shows the status as it comes ("ERROR" for an empty failure).
  legfake::reset();
  say("sslcsrgen -s", {{0, 0, "0x40040006\n"}});
  Outcome r = call(spadm_cmd_sslcsrgen, {"sslcsrgen", "-s"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("0x40040006\n", r.out);
  legfake::reset();
  // The empty failure text is replaced by "ERROR", without a line break, and the firmware's status
  // is returned, the same as -u does for a failed query.
  say("sslcsrgen -s", {{0, 3, ""}});
  r = call(spadm_cmd_sslcsrgen, {"sslcsrgen", "-s"});
  EXPECT_EQ(3, r.status);
  EXPECT_EQ("kivadm sslcsrgen: Firmware: ERROR", r.out);
}

}  // namespace
