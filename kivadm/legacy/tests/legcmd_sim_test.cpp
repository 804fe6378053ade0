// The firmware update, controller control, log and certificate commands run
// whole (kivadmxtExecute) against the simulated older controller: over the
// TCP message transport (-r) and over the local controller service. The
// sleep recorder is preloaded: every wait returns at once and is journaled,
// and the simulator's state machines advance per request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "legacy/shell/kivadmxt.h"
#include "legacy/shell/spadm.h"
#include "legacy/transports.h"
#include "legcmd_testutil.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::field;
using simpeer::SimController;

namespace {

namespace fs = std::filesystem;

using legtest::Outcome;

// Runs shell commands inside the test process against one simulator shared by the suite. remote()
// and local() choose the road and both end in run(); a test then compares the exit status and
// output with what the simulator journaled and which waits were recorded. SetUp resets the shared
// state, so tests do not depend on their order.
class Road : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new simpeer::TempFolder();
    // The controller's files (what the transfers move) in a folder of its own.
    const std::string files = folder_->path() + "/files";
    // The folder must exist before the simulator is started with it as its file store.
    fs::create_directories(files);
    // The socket lies in the same folder that local() later hands to the pipe code; that is how
    // the local road finds this simulator.
    sim_ = new SimController("spcmp", folder_->socketPath(), {"--user", "root", "--password", "pw", "--files", files});
  }
  static void TearDownTestSuite() {
    // The simulator goes first because its socket and files live in the folder deleted next.
    delete sim_;
    delete folder_;
    sim_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    ASSERT_EQ(0u, geteuid()) << "the local shell needs root";
    sim_->clear();
    // Card type and revision are set again for each test, since some tests change them:
    // ControllerLogAndClearing ends up switching cards and CsrStatusAndGenerationLocally leaves
    // revision 1.2 behind.
    sim_->card("okiv3");
    sim_->prop("FIRMWARE_REVISION", "3.20");
    // The process id keeps test programs running side by side out of each other's folder.
    work_ = fs::temp_directory_path() / ("kl43_" + std::to_string(getpid()));
    fs::create_directories(work_);
    statePath_ = (work_ / "sleep.state").string();
    // The sleep recorder finds its state file through this variable; sleeps() and clearSleeps()
    // use the same path, so the two must agree.
    setenv("KIV_SIM_STATE", statePath_.c_str(), 1);
    clearSleeps();
    pLibkiv = nullptr;
  }
  void TearDown() override {
    legtest::resetShell();
    // Takes back the folder that local() may have set, which is process-wide.
    OSCommonPipeSetSocketFolder(nullptr);
    // With an error code, remove_all reports a failure here instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(work_, ec);
  }

  // Runs the shell on the words with `input` on standard input.
  Outcome run(std::vector<std::string> words, const std::string& input = "") {
    Outcome r = legtest::runWords(kivadmxtExecute, words, (work_ / "stdin").string(), input);
    // Checked after every run, so a command that returns early without closing its session fails
    // in whichever test takes that path, error cases included.
    EXPECT_EQ(0u, libkivInitializeCount()) << "session left open";
    return r;
  }
  Outcome remote(std::vector<std::string> rest, const std::string& input = "") {
    // The connection options stand before the command word; the words of the test follow
    // unchanged.
    std::vector<std::string> w = {"kivadm", "-r", sim_->addr(), "-u", "root", "-p", "pw"};
    w.insert(w.end(), rest.begin(), rest.end());
    return run(w, input);
  }
  Outcome local(std::vector<std::string> rest, const std::string& input = "") {
    OSCommonPipeSetSocketFolder(folder_->path().c_str());
    // Tests mix both roads, as LocalUpdateWaitsForTheReset does, so the transport is set anew here
    // and not inherited from an earlier remote run.
    libkivSetTransport(0);
    std::vector<std::string> w = {"kivadm"};
    w.insert(w.end(), rest.begin(), rest.end());
    return run(w, input);
  }

  // The text commands the simulator received, in order.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    // The journal keeps commands in escaped form. plainText undoes that, so expected strings are
    // written as the controller got them: two backslashes here appear as four in the raw journal.
    for (const auto& line : sim_->journal({"\"op\": \"command\""}))
      out.push_back(legtest::plainText(field(line, "command")));
    return out;
  }
  static size_t count(const std::vector<std::string>& v, const std::string& what) { return legtest::countOf(v, what); }
  // The waits of the shell, in whole seconds.
  std::vector<long> sleeps() { return legtest::recordedSleeps(statePath_); }
  void clearSleeps() { legtest::clearSleeps(statePath_); }
  static std::string read(const std::string& path) { return legtest::readText(path); }
  static std::string hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte above 127 as a negative char would index before the digit
    // table. 'L' is 0x4c and gives "4c".
    for (unsigned char c : bytes) {
      out += d[c >> 4];
      out += d[c & 15];
    }
    return out;
  }
  static bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  // Static because the suite-level setup, which has no fixture object, creates them; the tests
  // only borrow them.
  static SimController* sim_;
  static simpeer::TempFolder* folder_;
  fs::path work_;
  std::string statePath_;
};
SimController* Road::sim_ = nullptr;
simpeer::TempFolder* Road::folder_ = nullptr;

// ---------------------------------------------------------------- firmware update

TEST_F(Road, TftpUpdateOverTcp) {
  Outcome r = remote({"fwupdate", "-g", "-u", "-a", "10.0.0.9", "-d", "a\\b"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "Firmware update completed successfully\n")) << r.out;
  auto sent = commands();
  ASSERT_FALSE(sent.empty());
  // The path holds one backslash when typed and two when sent: the shell doubles it for the
  // controller's command line.
  EXPECT_NE(sent.end(),
            std::find(sent.begin(), sent.end(), "d_fwupdate  -g  -u  -a 10.0.0.9 -i kivadm_LINUX -d a\\\\b"));
  // Four status polls and four waits of 5 seconds: each poll has its own wait.
  EXPECT_EQ(4u, count(sent, "d_fwupdate -s"));
  EXPECT_EQ((std::vector<long>{5, 5, 5, 5}), sleeps());
  // A controller that keeps loading: the poll limit, then 255.
  sim_->clear();
  clearSleeps();
  // The simulator now answers every poll with code 2, so only the shell's own limit of 60 polls
  // can end the command. With 5 seconds each that would be five minutes without the recorder.
  sim_->control("FWPOLLS 2 loading file from TFTP server");
  r = remote({"fwupdate", "-g", "-d", "/img/"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ(60u, count(commands(), "d_fwupdate -s"));
  EXPECT_EQ(60u, sleeps().size());
  EXPECT_TRUE(endsWith(r.out, "2 loading file from TFTP server\n")) << r.out;
}

TEST_F(Road, PutRefusedOverTcpBeforeAnythingMoves) {
  const std::string image = (work_ / "firmimg.bin").string();
  std::ofstream(image) << "IMAGE";
  Outcome r = remote({"fwupdate", "-p", "-u", "-f", image});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: The -p option is not supported remotely with the target \nKIV configuration\n", r.out);
  // Other commands may be sent, for instance to learn about the card, but none that touches the
  // firmware update.
  for (const auto& c : commands()) EXPECT_EQ(std::string::npos, c.find("d_fwupdate")) << c;
  // GETFILE answers with the content in hex and then OK; an empty first line means that no image
  // arrived. PutImageLocally shows the filled form.
  EXPECT_EQ("\nOK\n", sim_->control("GETFILE firmimg.bin"));
}

TEST_F(Road, LocalUpdateWaitsForTheReset) {
  Outcome r = local({"fwupdate", "-u"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "Firmware was updated successfully\n")) << r.out;
  // The remote run below stops after its first 5 seconds. Locally the shell goes on: 90 seconds
  // for the reset, then another 5 for a further poll.
  EXPECT_EQ((std::vector<long>{5, 90, 5}), sleeps());
  // The "unix" mark proves that the command came through the local socket and not over TCP.
  EXPECT_FALSE(sim_->journal({"\"via\": \"unix\"", "\"command\": \"d_fwupdate  -u  -i kivadm_LINUX\""}).empty());
  // Remotely the code 4 ends the command with the reset notice.
  sim_->clear();
  clearSleeps();
  r = remote({"fwupdate", "-u", "-i", "ops"});
  EXPECT_EQ(0, r.status);
  EXPECT_TRUE(endsWith(r.out, "offline temporarily and will then be available for use.\n")) << r.out;
  EXPECT_EQ((std::vector<long>{5}), sleeps());
  // The user's -i text is appended to the fixed name with an underscore: "ops" becomes
  // kivadm_LINUX_ops.
  EXPECT_EQ(1u, count(commands(), "d_fwupdate  -u  -i kivadm_LINUX_ops"));
  // A poll whose reply is lost is counted and the polling goes on.
  sim_->clear();
  clearSleeps();
  // The poll answers are separated by bars and used in turn, "~" being the lost reply. Lost, 4 and
  // 0 make the three polls expected below.
  sim_->control("FWPOLLS ~|4 updating|0 done");
  r = local({"fwupdate", "-u"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(3u, count(commands(), "d_fwupdate -s"));
}

TEST_F(Road, PutImageLocally) {
  const std::string image = (work_ / "firmimg.bin").string();
  std::ofstream(image) << "LOCAL-IMAGE";
  Outcome r = local({"fwupdate", "-p", "-u", "-f", image});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(hex("LOCAL-IMAGE") + "\nOK\n", sim_->control("GETFILE firmimg.bin"));
  // The put is done by the shell itself, so -p and -f do not appear in the command that starts the
  // update.
  EXPECT_EQ(1u, count(commands(), "d_fwupdate  -u  -i kivadm_LINUX"));
}

// ---------------------------------------------------------------- control

TEST_F(Road, HardResetWithYes) {
  Outcome r = remote({"kivreset", "hard"}, "yes\n");
  EXPECT_EQ(0, r.status);
  EXPECT_TRUE(endsWith(r.out, "(Yes/No) = KIV reset initiated\n")) << r.out;
  EXPECT_EQ(1u, count(commands(), "oki3reset 0 "));
  // The reply is lost: the reset reached the controller once, never twice.
  sim_->clear();
  // The simulator takes the command but sends no answer. A shell that retried would reset the
  // controller a second time, so the failure must be reported after a single send.
  sim_->fault("lose_reset_reply");
  // The capitals show that the answer is taken without regard to case.
  r = remote({"kivreset", "hard"}, "YES\n");
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("kivadm kivreset: ERROR")) << r.out;
  EXPECT_EQ(1u, count(commands(), "oki3reset 0 "));
  // No: nothing is sent.
  sim_->clear();
  r = remote({"kivreset", "hard"}, "no\n");
  EXPECT_EQ(0, r.status);
  // Declining is not an error: the status stays 0, and the proof is that no reset was journaled.
  EXPECT_EQ(0u, count(commands(), "oki3reset 0 "));
  EXPECT_TRUE(endsWith(r.out, "\nHard Reset aborted.\n"));
}

TEST_F(Road, ControlCommandsOverBothRoads) {
  // Index 3 is prepared by hand with "1" and an address, while index 1 relies on the simulator's
  // own "TRUE"; both forms of the flag must let the test alert through.
  sim_->setObject(9, 4, 3, "1");
  sim_->setObject(9, 3, 3, "10.1.1.1");
  // localauthenable works with revision 3.10 but ends with 255 under the 3.20 of SetUp, as the end
  // of this test shows.
  sim_->prop("FIRMWARE_REVISION", "3.10");
  struct Case {
    bool local;
    std::vector<std::string> words;
    int status;
    std::string out;
    std::string sent;
  } cases[] = {
      {false, {"testtrap", "-i", "3"}, 0, "Test alert sent successfully\n", "testalert -t -i 3 "},
      // The fresh controller's own trap, enabled as "TRUE".
      {true, {"testtrap", "-i", "1"}, 0, "Test alert sent successfully\n", "testalert -t -i 1 "},
      {true, {"testemail", "-i", "2"}, 0, "Test alert sent successfully\n", "testalert -e -i 2 "},
      {false, {"getkivtime", "-d"}, 0, "Mon Dec 28 10:00:00 2026\n", "getgmt -d "},
      {false, {"getsensors"}, 0, "Sensor 1: +12V = 12.10 V\nSensor 2: Temp = 31 C\n", "geto3sensors "},
      {false, {"kivreset", "soft", "30"}, 0, "KIV reset initiated\n", "oki3reset 1 30"},
      {true, {"kivresetcfg"}, 0, "KIV configuration reset to defaults\n", "qelcresetcfg "},
      {false, {"clearasrscreen"}, 0, "Last ASR screen cleared\n", "clearasr  -i kivadm_LINUX"},
      {false, {"serveraction", "powercycle"}, 0, "Server power action initiated\n", "serveraction powercycle "},
      {true, {"setkivtime", "-u", "1000", "-o", "0"}, 0, "", "setgmt -u 1000 -o 0  -R"},
      {false, {"localauthenable"}, 0, "localauthenable setting is TRUE\n", ""},
  };
  for (auto& c : cases) {
    // The journal is emptied per case, so a count of 1 speaks of this case alone.
    sim_->clear();
    Outcome r = c.local ? local(c.words) : remote(c.words);
    EXPECT_EQ(c.status, r.status) << c.words[0];
    EXPECT_EQ(c.out, r.out) << c.words[0];
    // An empty text means that the sent command is not checked; the localauthenable case uses it,
    // being a read of a setting.
    if (!c.sent.empty()) {
      EXPECT_EQ(1u, count(commands(), c.sent)) << c.words[0];
    }
  }
  // The simulator keeps the last setgmt apart from the journal: it is still there after the
  // clear() of the following case.
  EXPECT_EQ("setgmt -u 1000 -o 0  -R", sim_->lastSetgmt());
  // The setting is written where the firmware keeps it.
  Outcome r = local({"localauthenable", "false"});
  EXPECT_EQ(0, r.status);
  // The word typed in lower case is stored in capitals.
  EXPECT_EQ("FALSE", sim_->object(18, 13, 0));
  sim_->prop("FIRMWARE_REVISION", "3.20");
  r = remote({"localauthenable"});
  EXPECT_EQ(255, r.status);
}

TEST_F(Road, SetKivCopiesHostFactsLocally) {
  Outcome r = local({"setkiv", "-h", "-o", "-T"});
  EXPECT_EQ(0, r.status) << r.out;
  // Position 0 means that the output begins with this text; the host name after it depends on the
  // machine.
  EXPECT_EQ(0u, r.out.find("\nHost parameters written to KIV:\nHost Name="));
  char host[256] = {0};
  // One byte less than the array is offered, so the zero from the initialiser remains as
  // terminator even if the name is cut.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(host, sim_->object(17, 2, 0));
  // This value differs between machines, so it only has to be there.
  EXPECT_NE("", sim_->object(17, 3, 0));
  // Time on its own goes as setgmt; remotely the command is refused.
  r = local({"setkiv", "-t"});
  EXPECT_EQ(0, r.status);
  // Only the beginning is compared because the time moves on between runs. It is sent in hex here,
  // unlike the decimal 1000 of setkivtime.
  EXPECT_EQ(0u, sim_->lastSetgmt().find("setgmt -u 0x"));
  sim_->clear();
  r = remote({"setkiv", "-d"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm:ERROR: The setkiv command is not available for remote KIV administration.\n", r.out);
}

// ---------------------------------------------------------------- logs

TEST_F(Road, EventAndTraceLogs) {
  sim_->control("SEL 30");
  // A screen of 24, a key, the last 6.
  Outcome r = remote({"getsel", "-m", "-v"}, "\n");
  EXPECT_EQ(0, r.status) << r.out;
  auto sent = commands();
  EXPECT_EQ(1u, count(sent, "getsel -s 0 -c 24 -v"));
  // The second request starts at 24 and asks for the 30 - 24 = 6 records left, not for another
  // full screen.
  EXPECT_EQ(1u, count(sent, "getsel -s 24 -c 6 -v"));
  // The card numbers its records from 1: the first screen ends with record 24.
  EXPECT_EQ(std::string::npos, r.out.find("Record: 0\r\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Record: 24\r\n"));
  EXPECT_NE(std::string::npos, r.out.find("[more]\rRecord: 25\r\n"));
  // The description counts from 0 and the record number from 1, so event 29 belongs to record 30,
  // the last one.
  EXPECT_TRUE(endsWith(r.out, "Description: event 29\r\n30 records returned.\r\n")) << r.out;
  // "q" ends it.
  sim_->clear();
  r = remote({"getsel", "-m", "-v"}, "q");
  // After "q" the carriage return and the blanks overwrite the prompt, and the total names only
  // the 24 records shown.
  EXPECT_TRUE(endsWith(r.out, "[more]\r       24 records returned.\r\n")) << r.out;
  // An empty log.
  sim_->control("SEL 0");
  r = local({"getsel"});
  EXPECT_EQ("No SEL records to display\n", r.out);
  // The firmware stops giving records: 255 after what was shown.
  sim_->control("SEL 30");
  sim_->fault("sel_none");
  r = remote({"getsel"});
  EXPECT_EQ(255, r.status);

  // The trace log in whole lines, in 4000-byte pieces.
  sim_->clear();
  sim_->control("TRACELOG 300");
  r = remote({"gettracelog", "-i"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("\r\nTotal Records: 300\r\n", r.out);
  r = local({"gettracelog"});
  std::istringstream lines(r.out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    char expect[16];
    // Lines are numbered from 0, so the third must start with "trace 00002:". A line lost, doubled
    // or broken where two pieces join would show up here.
    std::snprintf(expect, sizeof expect, "trace %05d:", n);
    // An assertion, because after one wrong line all later numbers would be off as well and bury
    // the first message.
    ASSERT_EQ(0u, line.find(expect)) << n << ": " << line;
    ++n;
  }
  EXPECT_EQ(300, n);
  // The journal was last cleared before the -i run, so this count covers both runs.
  EXPECT_GE(count(commands(), "readsyslog -R 0x0 4000"), 2u);
}

TEST_F(Road, ControllerLogAndClearing) {
  sim_->control("KIVLOG 150");
  Outcome r = remote({"getkivlog", "-v"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "NEXTRECORD=0x00000000\r\n150 records returned.\r\n"))
      << r.out.substr(r.out.size() - 100);
  // Records count from 0, so number 0149 is the last of 150.
  EXPECT_NE(std::string::npos, r.out.find("0149 Dec 28"));
  // The first and the last occurrence coincide, so exactly one trailer is left, the final one.
  EXPECT_EQ(r.out.find("NEXTRECORD="), r.out.rfind("NEXTRECORD="));  // the trailers are cut off
  EXPECT_EQ(1u, count(commands(), "getokivlog  -R -s 0x0 -c 0 -v"));
  // Paging on a type 4 card.
  sim_->clear();
  sim_->card("yeb");
  sim_->control("KIVLOG 30");
  r = remote({"getkivlog", "-c", "30", "-m"}, "q");
  // The screen size wins over the requested 30: with -m only 24 records are asked for at first. On
  // this card the command also goes without the -R seen above.
  EXPECT_EQ(1u, count(commands(), "getokivlog -s 0x0 -c 24 -v"));
  EXPECT_TRUE(endsWith(r.out, "[more]\r       "));
  // A firmware that does not move on, a short trailer.
  sim_->clear();
  sim_->card("okiv3");
  sim_->control("KIVLOG 150");
  // The reply repeats the position already reached. Following it blindly would loop for ever, so
  // the shell has to notice and stop.
  sim_->fault("kivlog_stuck", 2);
  r = remote({"getkivlog"});
  EXPECT_EQ(255, r.status);
  EXPECT_NE(std::string::npos, r.out.find("kivadm getkivlog: ERROR: the KIV log did not advance past 0x")) << r.out;
  // The whole journal holds two commands, which shows that the shell gave up at once.
  EXPECT_EQ(2u, commands().size());
  sim_->clear();
  sim_->fault("kivlog_short");
  r = remote({"getkivlog"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm getkivlog: ERROR: malformed reply from the KIV\n", r.out);
  // Clearing.
  sim_->clear();
  r = local({"clrkivlog"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("KIV log cleared\n", r.out);
  EXPECT_EQ(1u, count(commands(), "clearokivlog  -R "));
  r = remote({"getkivlog", "-v"});
  // An emptied log is no error: the trailer and a total of 0 are still printed.
  EXPECT_EQ("NEXTRECORD=0x00000000\r\n0 records returned.\r\n", r.out);
}

TEST_F(Road, CoreDumpAndDebugDump) {
  sim_->control("COREDUMP 5000");
  Outcome r = remote({"coredump"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(5000u, r.out.size());
  EXPECT_EQ(0u, r.out.find("00000000: 00 01 02"));
  // The steps are 1500 characters, the 0x5dc in the error text below, so 5000 take four requests:
  // three full ones and one of 500. The help query is not part of the dump and is subtracted.
  EXPECT_EQ(4u, commands().size() - count(commands(), "o3debug gethelp"));
  sim_->clear();
  sim_->fault("coredump_stuck", 5);
  r = remote({"coredump"});
  EXPECT_EQ(255, r.status);
  EXPECT_TRUE(endsWith(r.out, "kivadm coredump: ERROR: the core dump did not advance past 0x5dc\n")) << r.out;

  // kivdump -f: the file is made anew, one part per command.
  const std::string out = (work_ / "out").string();
  // The old content is made longer than a dump is expected to be; if the file were overwritten
  // without being cut, a tail of "zzz" would remain.
  std::ofstream(out) << std::string(20000, 'z');
  sim_->clear();
  r = remote({"kivdump", "-f", out});
  EXPECT_EQ(0, r.status) << r.out;
  // With -f everything goes to the file and nothing to the screen.
  EXPECT_EQ("", r.out);
  const std::string dump = read(out);
  EXPECT_EQ(std::string::npos, dump.find("zzz"));
  const std::string bar = "\n/*******************************************************************\n*   ";
  size_t banners = 0;
  // Each search starts one character after the last hit, so every banner is counted once and the
  // loop comes to an end.
  for (size_t at = dump.find(bar); at != std::string::npos; at = dump.find(bar, at + 1)) ++banners;
  EXPECT_EQ(7u, banners);  // the title and six parts on an OKIV III
  EXPECT_NE(std::string::npos, dump.find(bar + "geto3sensors\n"));
  EXPECT_NE(std::string::npos, dump.find("Sessions: 1 active (root)\n"));
  sim_->card("yebmc");
  r = local({"kivdump", "-f", out});
  EXPECT_EQ(0, r.status);
  banners = 0;
  const std::string dump2 = read(out);
  for (size_t at = dump2.find(bar); at != std::string::npos; at = dump2.find(bar, at + 1)) ++banners;
  // One less than before: this card's dump has no geto3sensors part, as the next check confirms.
  EXPECT_EQ(6u, banners);
  EXPECT_EQ(std::string::npos, dump2.find("geto3sensors"));
}

// ---------------------------------------------------------------- certificates

TEST_F(Road, CertificateCommandsRefusedRemotely) {
  const std::string cert = (work_ / "cert").string();
  // The file exists, so the refusal cannot come from a missing local file.
  std::ofstream(cert) << "PEM";
  for (const char* cmd : {"sslcertupload", "sslcertdownload", "sslcsrgen"}) {
    sim_->clear();
    Outcome r = remote({cmd, "-f", cert});
    EXPECT_EQ(255, r.status) << cmd;
    EXPECT_EQ("ERROR: Specified command is not supported remotely with target \nKIV configuration\n", r.out) << cmd;
    // The refusal must come before any certificate command goes out; commands that merely look at
    // the card are allowed.
    for (const auto& c : commands()) EXPECT_EQ(std::string::npos, c.find("ssl")) << c;
  }
}

TEST_F(Road, CertificateCommandsLocally) {
  const std::string cert = (work_ / "cert").string();
  std::ofstream(cert) << "-----BEGIN CERTIFICATE-----\nlocal\n-----END CERTIFICATE-----\n";
  Outcome r = local({"sslcertupload", "-t", "1", "-f", cert});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("SSL certificate successfully uploaded to KIV\n", r.out);
  EXPECT_EQ(hex(read(cert)) + "\nOK\n", sim_->control("CERT 1"));
  // The names run opposite ways: the user's upload is a download from the controller's point of
  // view, so sslcertupload sends sslcertdownload.
  EXPECT_EQ(1u, count(commands(), "sslcertdownload  -t 1"));

  // The CSR: generated, polled and fetched into "sslcsr".
  const fs::path here = fs::current_path();
  // Without -f the request is written to "sslcsr" in the current folder, so the run happens inside
  // the work folder. The old folder is restored before any check, because TearDown removes this
  // one.
  fs::current_path(work_);
  sim_->clear();
  clearSleeps();
  r = local({"sslcsrgen"});
  fs::current_path(here);
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "SSL CSR successfully generated and downloaded from KIV\n")) << r.out;
  EXPECT_EQ(0u, read((work_ / "sslcsr").string()).find("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ(3u, count(commands(), "sslcsrgen -s"));
  // The 20-second waits lie between the polls: three polls, two waits, none after the last.
  EXPECT_EQ((std::vector<long>{20, 20}), sleeps());

  // An existing local "sslcert" survives five failed gets.
  const std::string kept = (work_ / "sslcert").string();
  std::ofstream(kept) << "KEEP";
  // A certificate of three blocks, so that a failed block fails the get.
  sim_->clear();
  std::string big = "-----BEGIN CERTIFICATE-----\n";
  // Eighty lines of 63 letters and a line feed make 5120 bytes, and the changing letter makes
  // misplaced blocks visible in the comparison at the end.
  for (int i = 0; i < 80; ++i) big += std::string(63, static_cast<char>('A' + i % 26)) + "\n";
  big += "-----END CERTIFICATE-----\n";
  std::ofstream(cert, std::ios::trunc) << big;
  ASSERT_EQ(0, local({"sslcertupload", "-t", "1", "-f", cert}).status);
  clearSleeps();
  // The -1 keeps the fault on for every try until it is set to 0 below; a positive number would
  // let a later try succeed.
  sim_->fault("tftp_error", -1);
  r = local({"sslcertdownload", "-t", "1", "-f", kept});
  EXPECT_NE(0, r.status);
  // A failed transfer must leave the user's file alone, so it may not be opened for writing or cut
  // beforehand.
  EXPECT_EQ("KEEP", read(kept));
  EXPECT_EQ(5u, sim_->journal({"\"op\": \"rrq\"", "\"name\": \"sslcert\""}).size());
  // Each of the five tries has its own wait of 3 seconds.
  EXPECT_EQ((std::vector<long>{3, 3, 3, 3, 3}), sleeps());
  sim_->fault("tftp_error", 0);
  // Without the fault the certificate the firmware staged arrives.
  r = local({"sslcertdownload", "-t", "1", "-f", kept});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("SSL certificate successfully downloaded from the KIV\n", r.out);
  EXPECT_EQ(read(cert), read(kept));
}

TEST_F(Road, CsrStatusAndGenerationLocally) {
  // Generation and its status polls need no transfer; the download does.
  sim_->control("CSRPOLLS 20");
  Outcome r = local({"sslcsrgen", "-g"});
  EXPECT_EQ(255, r.status);
  EXPECT_TRUE(endsWith(r.out, "kivadm sslcsrgen: ERROR: SSL CSR generation failed, status = 40040006\n")) << r.out;
  EXPECT_EQ(12u, count(commands(), "sslcsrgen -s"));
  // Round brackets on purpose: eleven elements of 20, one wait between each pair of the 12 polls.
  // Curly ones would make a list of the two numbers 11 and 20.
  EXPECT_EQ(std::vector<long>(11, 20), sleeps());
  sim_->clear();
  clearSleeps();
  r = local({"sslcsrgen", "-g"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "SSL CSR successfully generated\n"));
  EXPECT_EQ(3u, count(commands(), "sslcsrgen -s"));
  sim_->clear();
  // Nothing follows the blank, so the status reply is empty; it must be reported as malformed and
  // not be read as a status of 0.
  sim_->control("CSRREPLY ");
  r = local({"sslcsrgen", "-g"});
  EXPECT_EQ(255, r.status);
  EXPECT_TRUE(endsWith(r.out, "kivadm sslcsrgen: ERROR: malformed CSR status \"\"\n")) << r.out;
  sim_->control("CSRREPLY 0x40040006\\n");
  // The same pending status is an error for -u, which needs a finished request, but plain output
  // with exit status 0 for -s below.
  r = local({"sslcsrgen", "-u"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm sslcsrgen: ERROR: ssl CSR generation in progress, rc = 40040006\n", r.out);
  r = local({"sslcsrgen", "-s"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("0x40040006\n", r.out);
  // The firmware revision gate on message-protocol cards.
  sim_->control("CSRREPLY");
  // Revision 1.2 lies below the required 2.0, whereas the 3.20 from SetUp let the earlier runs
  // pass.
  sim_->prop("FIRMWARE_REVISION", "1.2");
  r = local({"sslcsrgen", "-s"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: This command is only supported on KIV firmware version 2.0 or later.\n", r.out);
}

}  // namespace
