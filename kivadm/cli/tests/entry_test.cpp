// Runs of the delivered kivadm (no controller: the layer start fails) and of
// the test build of its entry, whose layers below are the entry double.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "run_program.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kTestBuild = std::string(KIV_TEST_DIR) + "/kivadm_testbuild";
const char kPidFile[] = "/var/run/local_kivadm.pid";
const char kMarker[] = "/var/tmp/kiv_standalone";

const std::string kEquals(79, '=');
const std::string kDashes(79, '-');
const std::string kVersionLine = "KIVADM version 9.1.0\n";

const std::string kNote =
    "NOTE: The specified subcommand is not supported in the interface that is \ncurrently being used.\n";

const std::string kNoLocalConfig =
    "ERROR: KIVADM is unable to process the requested subcommand because there is no\n"
    "local KIV configuration to communicate with.\n\n"
    "Local KIVADM subcommand execution requires the following:\n\n"
    " 1. A Remote Access Controller (KIV) must be present on the managed server\n"
    " 2. Appropriate managed node software must be installed and running on the\n"
    "    server\n\n";

const std::string kNotAdmin =
    "ERROR: Insufficient privilege level - You do not have\nthe required privileges to run this application locally\n";

const std::string kBanner = "\n" + kEquals + "\n" + kVersionLine + kEquals + "\n\n";

const std::string kLocalUsage =
    "KIVADM usage syntax:\n\n"
    " kivadm <subcommand> <options>\n\n"
    "Examples:\n\n"
    " kivadm getsysinfo\n"
    " kivadm getsysinfo -d\n"
    " kivadm getniccfg\n"
    " kivadm setniccfg -d\n"
    " kivadm setniccfg -s 192.168.0.120 255.255.255.0 192.168.0.1\n"
    " kivadm getconfig -g cfgLanNetworking\n"
    "\n"
    "Display a list of available subcommands for the KIV:\n"
    "\n"
    " kivadm help\n"
    "\n"
    "Display more detailed help for a specific subcommand:\n"
    "\n"
    " kivadm help <subcommand>\n";

const std::string kRemoteUsage =
    "Remote KIVADM usage syntax:\n\n"
    " kivadm -r <KIV IP address> -u <username> -p <password> <subcommand> <options>\n"
    " kivadm -r <KIV IP address> -i <subcommand> <options>\n\n"
    " The \"-i\" option allows the username and password to be entered interactively.\n"
    "\n"
    "Examples:\n\n"
    " kivadm -r 192.168.0.120 -u kivuser1 -p mopre7xk getsysinfo\n"
    " kivadm -r 192.168.0.120 -u kivuser2 -p tuvan4wz getkivtime\n"
    " kivadm -r 192.168.0.120 -u kivuser3 -p pelk9rno getconfig -g cfgSerial\n"
    " kivadm -r 192.168.0.120 -u kivuser5 -p wibotzem help getsysinfo\n"
    "\n"
    "Display a list of available subcommands for the remote KIV:\n"
    "\n"
    " kivadm -r <KIV IP address> -u <username> -p <password> help\n"
    "\n"
    "Display more detailed help for a specific subcommand:\n"
    "\n"
    " kivadm -r <KIV IP address> -u <username> -p <password> help <subcommand>\n";

const std::string kSection = "\n" + kDashes + "\n\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate pattern("kiv_entry_XXXXXX");
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    journal_ = dir_ + "/journal";
    env_["KIVADM_DOUBLE_JOURNAL"] = journal_;
    markerWasThere_ = access(kMarker, F_OK) == 0;
  }
  void TearDown() override {
    if (createdMarker_) unlink(kMarker);
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)system(cmd.c_str());
  }

  // Runs one program. Where the machine allows it, the run has a mount
  // namespace of its own (empty run-time folder and /var/tmp), holding the
  // standalone marker only when marker is set, so no other run's pid file
  // or marker meets it. Elsewhere the marker is made on the machine, and a
  // run that meets another local instance (another test suite on this
  // machine, for up to 30 s) is tried again shortly after.
  ProgramResult run(const std::string& program, std::vector<std::string> args, bool marker = false) {
    args.insert(args.begin(), program);
    if (LocalInstancesArePrivate()) {
      std::vector<std::string> argv = {
          "/bin/sh", "-c", std::string(marker ? "touch " + std::string(kMarker) + " && " : "") + "exec \"$0\" \"$@\""};
      argv.insert(argv.end(), args.begin(), args.end());
      unlink(journal_.c_str());
      return RunProgram(LocalInstanceCommand(argv), env_);
    }
    if (marker && !createdMarker_) {
      EXPECT_EQ(system((std::string("touch ") + kMarker).c_str()), 0);
      createdMarker_ = true;
    }
    ProgramResult r;
    for (int attempt = 0; attempt < 300; ++attempt) {
      unlink(journal_.c_str());
      r = RunProgram(args, env_);
      if (r.status != 18 || r.out.find("One Instance of Local KIVADM") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return r;
  }
  ProgramResult testBuild(std::vector<std::string> args, bool marker = false) {
    return run(kTestBuild, std::move(args), marker);
  }
  std::string journal() const { return readFile(journal_); }

  void withoutMarker() {
    if (markerWasThere_ && !LocalInstancesArePrivate())
      KIV_SKIP_UNLESS_REQUIRED(std::string(kMarker) +
                               " exists on this machine and runs cannot have a /var/tmp "
                               "of their own");
  }

  std::string dir_;
  std::string journal_;
  std::map<std::string, std::string> env_;
  bool markerWasThere_ = false;
  bool createdMarker_ = false;
};

// --- The delivered program, on a machine without a controller ---

TEST_F(EntryTest, VersionForAnyone) {
  ProgramResult r = run(kKivadm, {"version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kVersionLine);
  EXPECT_EQ(r.err, "");
}

// Without the host IPMI library on the library path the start of the
// controller interface prints its note (once) before anything else.
const std::string kNoBmcNote =
    "\n\nIMPORTANT NOTE!\nThe KIV is unable to communicate with the BMC. This condition may\n"
    "occur because of (1) no BMC is present, (2) missing or disfunctional\n"
    "IPMI-related software components. Many KIV features depend on BMC\n"
    "connectivity in order to work properly, and you may see failures\n"
    "as a result.\n";

TEST_F(EntryTest, LocalSubcommandWithoutController) {
  for (const char* sub : {"getsysinfo", "help"}) {
    ProgramResult r = run(kKivadm, {sub});
    EXPECT_EQ(r.status, 16) << sub;
    EXPECT_EQ(r.out, kNoBmcNote) << sub;
    EXPECT_EQ(r.err, kNoLocalConfig) << sub;
  }
  // -d, read by the remote entry, also turns the trace on for the local mode.
  ProgramResult r = run(kKivadm, {"-d"});
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.out.find(kNoBmcNote), std::string::npos);
  EXPECT_NE(r.out.find(" ERROR: "), std::string::npos);
  EXPECT_EQ(r.err, kNoLocalConfig);
}

TEST_F(EntryTest, BannerWithoutController) {
  ProgramResult r = run(kKivadm, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kNoBmcNote + kBanner + kRemoteUsage + kSection);
  EXPECT_EQ(r.err, "");
}

TEST_F(EntryTest, NonRootUser) {
  KIV_REQUIRE_ROOT("needs root to switch to an unprivileged user");
  // A copy of the program in a world-readable folder that nobody can run.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  std::string copy = dir_ + "/kivadm";
  ASSERT_EQ(system(("cp '" + kKivadm + "' '" + copy + "' && chmod 755 '" + copy + "'").c_str()), 0);
  auto asNobody = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", copy};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {});
  };
  ProgramResult r = asNobody({"getsysinfo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kNotAdmin);
  r = asNobody({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kNotAdmin);
  r = asNobody({"version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kVersionLine);
}

// --- The test build of the entry ---

TEST_F(EntryTest, BannerWithBothUsages) {
  ProgramResult r = testBuild({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kLocalUsage + kSection + kRemoteUsage + kSection);
  EXPECT_EQ(r.err, "");
  // No pid file, no session on this path; the layer is stopped again.
  EXPECT_EQ(journal(), "RemoteKivadmMain\nMapInit\nMapUninit sessions=0\n");

  env_["KIVADM_DOUBLE_MAPINIT"] = "20";
  r = testBuild({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kRemoteUsage + kSection);
  EXPECT_EQ(journal(), "RemoteKivadmMain\nMapInit\n");
}

TEST_F(EntryTest, RemoteStatusIsTheExitStatus) {
  // A remote or legacy run that ends with 20 ends the program with 20: the
  // local mode only runs on the remote entry's flag.
  struct {
    const char* remote;
    int exit;
  } cases[] = {{"20", 20}, {"0", 0}, {"1000", 232}, {"256", 1}, {"512", 1}, {"19", 19}};
  for (const auto& c : cases) {
    env_["KIVADM_DOUBLE_REMOTE_STATUS"] = c.remote;
    ProgramResult r = testBuild({"getsysinfo"});
    EXPECT_EQ(r.status, c.exit) << c.remote;
    EXPECT_EQ(journal(), "RemoteKivadmMain\n") << c.remote;
  }
}

TEST_F(EntryTest, LayerStartFailure) {
  env_["KIVADM_DOUBLE_MAPINIT"] = "12300";
  ProgramResult r = testBuild({"getconfig", "-g", "cfgLanNetworking"});
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.err, kNoLocalConfig);
  EXPECT_EQ(journal(), "RemoteKivadmMain\nMapInit\n");
}

TEST_F(EntryTest, HelpListsPerControllerKind) {
  struct Case {
    const char* kind;
    const char* middleware;
    size_t rows;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"0",
       "1",
       39,
       {"sslkeyupload", "usercertupload", "usercertview", "krbkeytabupload"},
       {"getled", "arp", "ifconfig", "netstat", "ping", "kivdump", "vmkey"}},
      {"1", "1", 36, {"localconredirdisable", "tapvolsd"}, {"sslkeyupload", "usercertupload", "usercertview"}},
      {"0",
       "0",
       45,
       {"getled", "getversion", "getwexversion", "setled", "sslencryptionstrength", "sslresetcfg"},
       {"arp", "vmkey"}},
      {"1",
       "0",
       40,
       {"getled", "getversion", "sslencryptionstrength", "sslresetcfg"},
       {"getwexversion", "setled", "sslkeyupload", "usercertview"}},
  };
  for (const Case& c : cases) {
    env_["KIVADM_DOUBLE_KIND"] = c.kind;
    env_["KIVADM_DOUBLE_MIDDLEWARE"] = c.middleware;
    ProgramResult r = testBuild({"help"});
    SCOPED_TRACE(std::string("kind ") + c.kind + " middleware " + c.middleware);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), c.rows + 2);
    EXPECT_EQ(out.front(), " ");
    EXPECT_EQ(out.back(), " ");
    EXPECT_EQ(out[1], " help [subcommand]      -- display usage summary for a subcommand");
    for (const auto& name : c.present) {
      EXPECT_NE(r.out.find(" " + name + " "), std::string::npos) << name;
    }
    for (const auto& name : c.absent) {
      EXPECT_EQ(r.out.find(" " + name + " "), std::string::npos) << name;
    }
    // The help shortcut needs no connectivity check.
    EXPECT_EQ(journal().find("GetProperty"), std::string::npos);
  }
}

TEST_F(EntryTest, HelpThroughItsRow) {
  withoutMarker();
  if (IsSkipped() || HasFatalFailure()) return;
  // Another case of the word runs the help row: two empty lines on each side, status 1.
  ProgramResult r = testBuild({"HELP"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 39u + 4);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[41], "");
  EXPECT_EQ(out[42], "");
  // help runs through a failing handler, so the connectivity check follows.
  EXPECT_NE(journal().find("SetSessionContext none\nGetProperty OEM_ORVO_System PowerStatus 32\n"), std::string::npos)
      << journal();

  r = testBuild({"help", "version"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "version -- display the version info of KIVADM\n\nUsage:\n\nkivadm version\n\n");

  r = testBuild({"help", "VERSION"});  // exact name for help
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Invalid subcommand specified.\n");

  r = testBuild({"help", "help"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "help -- display usage summary for a subcommand\n\nUsage:\n\nkivadm help <subcommand>\n\n");

  r = testBuild({"help", "arp"});  // listed nowhere, yet its help is shown with the NOTE
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "arp -- display the networking ARP table\n\nUsage:\n\nkivadm arp\n\n\n" + kNote + "\n");

  r = testBuild({"help", "getconfig", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Invalid syntax. Too many options specified.\n");

  r = testBuild({"help", "vmkey"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(journal().find("GetProperty"), std::string::npos);
  r = testBuild({"help", "vmkey", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Invalid syntax. Too many options specified.\n");

  env_["KIVADM_DOUBLE_KIND"] = "1";
  r = testBuild({"help", "sslkeyupload"});  // not on the modular kind
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Invalid subcommand specified.\n");
}

TEST_F(EntryTest, UnsupportedRowsPrintTheNote) {
  for (const char* kind : {"0", "1"}) {
    env_["KIVADM_DOUBLE_KIND"] = kind;
    ProgramResult r = testBuild({"arp"});
    EXPECT_EQ(r.status, 11) << kind;
    EXPECT_EQ(r.out, kNote + "\n") << kind;
    // The handler is not called, and there is no connectivity check.
    EXPECT_EQ(journal().find("GetProperty"), std::string::npos);
  }
  env_["KIVADM_DOUBLE_KIND"] = "0";
  ProgramResult r = testBuild({"usercertview"});
  EXPECT_EQ(r.status, 2);  // the row is supported: its handler runs (and wants options)
  EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
  env_["KIVADM_DOUBLE_KIND"] = "1";
  r = testBuild({"usercertview"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.out, kNote + "\n");  // refused by the support test on the modular kind
}

TEST_F(EntryTest, DispatchIgnoresCase) {
  withoutMarker();
  if (IsSkipped() || HasFatalFailure()) return;
  ProgramResult r = testBuild({"GETCONFIG", "-g", "cfgLanNetworking"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("cfgNicEnable=\n"), 0u) << r.out;
  const std::string syntax = "ERROR: The syntax of the command specified is not correct.\n";
  r = testBuild({"TAPVOLSD"});  // the handler runs: it wants one word
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(syntax), std::string::npos) << r.err;
  r = testBuild({"vmkey"});  // never listed, but runs
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(syntax), std::string::npos) << r.err;
  // On the modular kind a handler's 11 is followed by the NOTE once more.
  env_["KIVADM_DOUBLE_KIND"] = "1";
  r = testBuild({"GETCONFIG", "-g", "cfgIpmiSerial"});  // a group the modular kind does not have
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.out, kNote);
  r = testBuild({"CLRSEL"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ERROR: Unable to clear the SEL."), std::string::npos) << r.err;
}

TEST_F(EntryTest, UnknownSubcommand) {
  ProgramResult r = testBuild({"nosuchcommand"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Invalid subcommand specified.\n");
  r = testBuild({"-d"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ERROR: Invalid subcommand specified.\n");
  EXPECT_NE(journal().find("KivMwSetDebug"), std::string::npos);
}

TEST_F(EntryTest, VersionWords) {
  ProgramResult r = testBuild({"Version"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, " \n" + kVersionLine + " \n");
  r = testBuild({"version", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ERROR: The specified subcommand does not take any options\n");
  r = testBuild({"version"});  // the one-word shortcut: no layer start at all
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kVersionLine);
  EXPECT_EQ(journal(), "");
}

TEST_F(EntryTest, TraceWithDashD) {
  withoutMarker();
  if (IsSkipped() || HasFatalFailure()) return;
  ProgramResult r = testBuild({"-d", "help"});
  EXPECT_EQ(r.status, 1);
  const std::regex traceLine("[0-9]{8,} DEBUG: [a-z_]+\\.cpp \\[[0-9]+\\]: .*");
  int traces = 0;
  bool middlewareLine = false;
  for (const auto& line : lines(r.out)) {
    if (line.find("DEBUG: ") == std::string::npos) continue;
    ++traces;
    EXPECT_TRUE(std::regex_match(line, traceLine)) << line;
    if (line.find("kivadmmain.cpp") != std::string::npos &&
        line.find(":  Kiv Middleware not available in the FW, proceeding with legacy implementation") !=
            std::string::npos) {
      middlewareLine = true;
    }
  }
  EXPECT_GT(traces, 2);
  EXPECT_TRUE(middlewareLine) << r.out;
  EXPECT_NE(r.out.find(" help [subcommand]      -- display usage summary for a subcommand"), std::string::npos);
  EXPECT_NE(journal().find("KivMwSetDebug"), std::string::npos);

  // Without -d nothing is traced.
  r = testBuild({"HELP"});
  EXPECT_EQ(r.out.find("DEBUG: "), std::string::npos);
}

TEST_F(EntryTest, SessionAndCallerRecord) {
  withoutMarker();
  if (IsSkipped() || HasFatalFailure()) return;
  // clrsel fails against the double (it offers no methods), so the
  // connectivity check follows.
  ProgramResult r = testBuild({"clrsel"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      journal(),
      "RemoteKivadmMain\nMapInit\nObjMgrGetInterface\nOpenSession\nSetSessionContext FFFFFFFF 0 1\nKivMwCheckAvail\n"
      "SetSessionContext none\nGetProperty OEM_ORVO_System PowerStatus 32\nCloseSession ok\n"
      "MapUninit sessions=0\n");

  env_["KIVADM_DOUBLE_NO_SESSION"] = "1";
  r = testBuild({"clrsel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ERROR: Unable to perform operation.  Please make sure KIV controller and \nappropriate IPMI drivers are "
            "installed.\n");
  env_.erase("KIVADM_DOUBLE_NO_SESSION");

  env_["KIVADM_DOUBLE_NO_CLIENT"] = "1";
  r = testBuild({"clrsel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(EntryTest, ConnectivityCheckAfterAFailingHandler) {
  withoutMarker();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string importantNote =
      "===============================================================================\n"
      "IMPORTANT NOTE!\n"
      "The KIV is unable to communicate with the BMC. This condition may\n"
      "occur because of (1) no BMC is present, (2) missing or disfunctional\n"
      "IPMI-related software components. Many KIV features depend on BMC\n"
      "connectivity in order to work properly, and you may see failures\n"
      "as a result.\n"
      "===============================================================================\n";
  env_["KIVADM_DOUBLE_POWER_STATUS"] = "1";
  const std::string clearFailed =
      "ERROR: Unable to clear the SEL. \nPossible reason may be that Local Configuration using KIVADM is disabled.\n";
  ProgramResult r = testBuild({"clrsel"});
  EXPECT_EQ(r.status, 2);  // the handler's status, whatever the check says
  EXPECT_EQ(r.out, importantNote);
  EXPECT_EQ(r.err, clearFailed);

  env_["KIVADM_DOUBLE_POWER_STATUS"] = "2";
  r = testBuild({"clrsel"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, clearFailed + "ERROR: Insufficient user privileges to perform operation.\n");

  // With the standalone marker there is no check at all.
  env_["KIVADM_DOUBLE_POWER_STATUS"] = "1";
  r = testBuild({"clrsel"}, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(journal().find("GetProperty"), std::string::npos);
}

// The first instance has a mount namespace of its own (an empty run-time
// folder, as every local run of these tests has); the later runs join it, so
// no other run on this machine holds or meets their pid file.
TEST_F(EntryTest, SecondInstanceIsRefused) {
  KIV_REQUIRE_ROOT("the pid file lives in /var/run");
  if (!LocalInstancesArePrivate() || access("/usr/bin/nsenter", X_OK) != 0)
    KIV_SKIP_UNLESS_REQUIRED("needs mount namespaces of the test's own (unshare, nsenter)");
  const std::string hold = dir_ + "/hold";
  ASSERT_EQ(mkdir(hold.c_str(), 0755), 0);
  std::map<std::string, std::string> holdEnv = env_;
  holdEnv["KIVADM_DOUBLE_HOLD"] = hold;
  const std::string firstOut = dir_ + "/first.out";

  const pid_t first = StartProgram(LocalInstanceCommand({kTestBuild, "-d", "help"}), holdEnv, firstOut);
  ASSERT_GT(first, 0);
  while (access((hold + "/ready").c_str(), F_OK) != 0) {
    ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended before it held the lock\n"
                                                   << readFile(firstOut);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Its namespace, held open so that a run after the first has ended still
  // finds the pid file the first left.
  const int folders = open(("/proc/" + std::to_string(first) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(folders, 0);
  struct stat own, its;
  ASSERT_EQ(stat("/proc/self/ns/mnt", &own), 0);
  ASSERT_EQ(fstat(folders, &its), 0);
  ASSERT_NE(own.st_ino, its.st_ino) << "the first instance shares the machine's run-time folder";
  const std::string joined = "--mount=/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(folders);
  auto beside = [&](const std::vector<std::string>& argv) {
    std::vector<std::string> all = {"/usr/bin/nsenter", joined, "--"};
    all.insert(all.end(), argv.begin(), argv.end());
    return RunProgram(all, env_);
  };

  ProgramResult second = beside({kTestBuild, "clrsel"});
  EXPECT_EQ(second.status, 18);
  EXPECT_EQ(second.out, "\nOne Instance of Local KIVADM is already executing. Exiting the current session.\n\n");
  EXPECT_EQ(beside({"/bin/cat", kPidFile}).out, std::to_string(first));

  // The signals kivadm handles do not end it; with -d each one is traced.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
    ASSERT_EQ(kill(first, sig), 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "a signal ended the first instance";

  std::ofstream(hold + "/release").close();
  EXPECT_EQ(WaitProgram(first), 1);  // help through its row after -d
  std::string out = readFile(firstOut);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
    std::regex line("[0-9]{8,} DEBUG: kivadmos\\.cpp \\[[0-9]+\\]: KivadmControlHandler\\(" + std::to_string(sig) +
                    "\\) called\n");
    EXPECT_TRUE(std::regex_search(out, line)) << sig << "\n" << out;
  }

  // Once the first has ended, the next run finds its pid file, passes and
  // writes its own pid.
  EXPECT_EQ(beside({"/bin/cat", kPidFile}).out, std::to_string(first));
  ProgramResult third = beside({kTestBuild, "help"});
  EXPECT_EQ(third.status, 0) << third.out << third.err;
  const std::string after = beside({"/bin/cat", kPidFile}).out;
  EXPECT_TRUE(std::regex_match(after, std::regex("[1-9][0-9]*"))) << after;
  EXPECT_NE(after, std::to_string(first));
  close(folders);
}

}  // namespace
