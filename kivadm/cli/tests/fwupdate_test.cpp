// fwupdate over the scripted object manager: the option matrix, the state
// texts, the TFTP update and its poll, the rollback and the client-side
// update with the stand-in flasher programs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"

namespace {

// Keys have the form "class|method" and select the scripted replies in g_cmd.
const char* const kStatus = "OEM_ORVO_KIV|GetFirmwareUpdateStatus";
const char* const kTftp = "OEM_ORVO_KIV|UpdateFirmwareFromTFTP";
// Carriage return, blanks, carriage return: the sequence that wipes a terminal line. The poll test
// checks that captured output does not contain it.
const char* const kClear = "\r                                                                             \r";

// Builds a status reply in the comma-separated form the command parses: state(4, 37) gives
// "Status=4,PercentComplete=37".
MethodAnswer state(unsigned s, unsigned percent = 0) {
  MethodAnswer a;
  a.output = "Status=" + std::to_string(s) + ",PercentComplete=" + std::to_string(percent);
  return a;
}

// Each test starts with an idle controller, state 7, which lets an update or rollback begin. Tests
// with several cases call SetUp() again between them, so that scripted replies and the journal do
// not carry over from one case to the next.
class Fwupdate : public testing::Test {
 protected:
  void SetUp() override {
    g_cmd.reset();
    g_cmd.answer(kStatus, state(7));
  }
  CmdRun run(std::vector<std::string> args) { return RunCmd(KivadmFwupdate, "fwupdate", args); }
  // Call this after SetUp(), whose reset would otherwise discard these settings. It enables TFTP,
  // stores an address and a path for runs that give no -a or -d, and scripts an accepted update
  // request.
  void tftpReady() {
    g_cmd.values["OEM_ORVO_KIV|TftpEnabled"] = "1";
    g_cmd.values["OEM_ORVO_KIV|TftpIpAddress"] = "10.0.0.9";
    g_cmd.values["OEM_ORVO_KIV|TftpPath"] = "/stored";
    g_cmd.answer(kTftp, MethodAnswer{});
  }
};

// Option errors must be found before the controller is contacted, so each case with status 2 also
// expects an empty journal. The two cases that pass the option check, plain -u and -p with a path
// of allowed length, do contact it.
TEST_F(Fwupdate, OptionMatrix) {
  struct Case {
    std::vector<std::string> args;
    uint32_t status;
    const char* err;  // expected in standard error, or "" for none
    bool touches;     // whether the controller is asked anything
  };
  // The two lengths mark the limit: 64 characters are accepted and the run goes on to look for the
  // image, while 65 are refused. The long path is paired with a misplaced -r, which shows that the
  // length error is reported first.
  const std::string path64(64, 'p');
  const std::string path65(65, 'p');
  const Case cases[] = {
      {{}, 2, "The syntax of the command specified is not correct.", false},
      {{"-x"}, 2, "The syntax of the command specified is not correct.", false},
      {{"-u", "surplus"}, 2, "The syntax of the command specified is not correct.", false},
      {{"-a"}, 2, "The syntax of the command specified is not correct.", false},
      {{"-u"}, 0, "", true},
      {{"-p", "-u", "-d", path65, "-r"}, 2, "Specified path is too long.", false},
      {{"-p", "-u", "-d", path64}, 1, "Unable to locate firmware image file in specified path.", true},
      {{"-s", "-r"}, 2, "The -s option is not valid with any other option.", false},
      {{"-s", "-u"}, 2, "The -s option is not valid with any other option.", false},
      {{"-p", "-u", "-r"}, 2, "The -r option is not valid with any other option.", false},
      {{"-r", "-u"}, 2, "The -r option is not valid with any other option.", false},
      {{"-p", "-u", "-g"}, 2, "The syntax of the command specified is not correct.", false},
      {{"-p", "-u", "-s"}, 2, "The syntax of the command specified is not correct.", false},
      {{"-p"}, 2, "The -p option requires -u to also be specifed.", false},
      {{"-g", "-a", "1.2.3.4"}, 2, "The -g option requires -u to also be specifed.", false},
      {{"-u", "-a", "1.2.3.4"}, 2, "The -a option requires -g and -u to also be specifed.", false},
      {{"-u", "-d", "/fw"}, 2, "The -d option requires -p or -g to also be specifed.", false},
  };
  for (const Case& c : cases) {
    SetUp();
    CmdRun r = run(c.args);
    std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << label << r.err;
    // An empty expectation means that standard error must be empty; otherwise the text must appear
    // after "ERROR: ", with anything allowed around it.
    if (c.err[0] == '\0') {
      EXPECT_EQ(r.err, "") << label;
    } else {
      EXPECT_NE(r.err.find(std::string("ERROR: ") + c.err), std::string::npos) << label << r.err;
    }
    EXPECT_EQ(!g_cmd.journal.empty(), c.touches) << label << g_cmd.calls();
  }
  SetUp();
  EXPECT_EQ(run({"-u"}).out, "");
}

// Every state is scripted with 37 percent, but only state 4 shows the number. The unlisted state
// 99 reads the same as the idle state 7.
TEST_F(Fwupdate, StateTexts) {
  struct Case {
    unsigned state;
    const char* text;
  };
  const Case cases[] = {
      {0, "Preparing for firmware update. Please wait..."},
      {4, "Firmware update in progress [37 percent complete]"},
      {5, "Firmware update completed successfully"},
      {6, "Firmware update operation failed."},
      {7, "Firmware update is not currently in progress"},
      {9, "Resetting the KIV. Please wait..."},
      {10, "Invalid firmware image"},
      {11, "Ready for firmware update"},
      {12, "TFTP IP address is not reachable."},
      {13, "The hardware configuration requires a current version of Nokiv6 firmware.\n Firmware update is aborted."},
      {99, "Firmware update is not currently in progress"},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    g_cmd.answer(kStatus, state(c.state, 37));
    CmdRun r = run({"-s"});
    EXPECT_EQ(r.status, 0u) << c.state;
    EXPECT_EQ(r.out, std::string(c.text) + "\n") << c.state;
  }
  // The status function is called directly here. A null context yields 2 with either buffer size,
  // even though a complete reply is scripted.
  uint32_t s = 0, percent = 0;
  char text[256];
  g_cmd.reset();
  g_cmd.answer(kStatus, state(4, 37));
  EXPECT_EQ(KivadmFwupdateGetStatus(nullptr, &s, &percent, text, sizeof text), 2u);
  EXPECT_EQ(KivadmFwupdateGetStatus(nullptr, &s, &percent, text, 63), 2u);
}

// A reply counts only if the call succeeds and holds both Status and PercentComplete. For the
// three bad replies, -s returns 2 and prints nothing, while an update returns 1 with a message.
TEST_F(Fwupdate, IncompleteOrRefusedStatusReplies) {
  struct Case {
    MethodAnswer answer;
    const char* name;
  };
  MethodAnswer noPercent;
  noPercent.output = "Status=4";
  MethodAnswer noStatus;
  noStatus.output = "PercentComplete=4";
  MethodAnswer failed;
  failed.status = 1;
  for (const MethodAnswer& a : {noPercent, noStatus, failed}) {
    g_cmd.reset();
    g_cmd.answer(kStatus, a);
    CmdRun r = run({"-s"});
    EXPECT_EQ(r.status, 2u) << a.output;
    EXPECT_EQ(r.out + r.err, "") << a.output;
    r = run({"-g", "-u"});
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.err, "ERROR: Unable to get firmware update status.\n");
  }
  // A call status of 2 stands for missing privileges and is reported as exit status 9 with its own
  // message, unlike the general failure above.
  MethodAnswer denied;
  denied.status = 2;
  g_cmd.reset();
  g_cmd.answer(kStatus, denied);
  CmdRun r = run({"-r"});
  EXPECT_EQ(r.status, 9u);
  EXPECT_EQ(r.err, "ERROR: Insufficient user privileges to perform operation.\n");
}

// States 0, 4, 9 and 11 all count as busy. The single journal entry is the status query itself, so
// a refused command reads no settings and starts nothing.
TEST_F(Fwupdate, RunningUpdateRefusesEveryUpdateAndTheRollback) {
  for (unsigned s : {0u, 4u, 9u, 11u}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-g", "-u"}, {"-p", "-u"}, {"-r"}, {"-u"}}) {
      g_cmd.reset();
      g_cmd.answer(kStatus, state(s));
      CmdRun r = run(args);
      EXPECT_EQ(r.status, 1u) << s;
      EXPECT_EQ(r.err, "ERROR: A firmware update operation is already in progress.\n");
      EXPECT_EQ(g_cmd.journal.size(), 1u) << g_cmd.calls();
    }
  }
}

TEST_F(Fwupdate, TftpSettingsAndArguments) {
  tftpReady();
  // The enabled flag is checked before the address is read, hence the expected count of zero reads
  // of TftpIpAddress below.
  g_cmd.values["OEM_ORVO_KIV|TftpEnabled"] = "0";
  CmdRun r = run({"-g", "-u"});
  EXPECT_EQ(r.status, 12u);
  EXPECT_EQ(r.err, "ERROR: TFTP firmware update is currently disabled.\n");
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(g_cmd.count("get OEM_ORVO_KIV|TftpIpAddress"), 0);

  for (const char* stored : {"0.0.0.0", ""}) {
    SetUp();
    tftpReady();
    g_cmd.values["OEM_ORVO_KIV|TftpIpAddress"] = stored;
    r = run({"-g", "-u"});
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: A TFTP IP address has not been specified but is required.\n");
  }

  SetUp();
  tftpReady();
  // An empty stored path is sent as "." rather than as an empty list value. The scripted state 5
  // lets the poll end with success.
  g_cmd.values["OEM_ORVO_KIV|TftpPath"] = "";
  g_cmd.answer(kStatus, state(5));
  r = run({"-g", "-u"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|UpdateFirmwareFromTFTP IpAddress=10.0.0.9,SourcePath=.,SID=0"), 1)
      << g_cmd.calls();

  SetUp();
  tftpReady();
  g_cmd.answer(kStatus, state(5));
  // With -a and -d both given, the stored address and path are not read at all, as the two zero
  // counts check.
  r = run({"-g", "-u", "-a", "127.0.0.1", "-d", "/fw"});
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|UpdateFirmwareFromTFTP IpAddress=127.0.0.1,SourcePath=/fw,SID=0"), 1)
      << g_cmd.calls();
  EXPECT_EQ(g_cmd.count("get OEM_ORVO_KIV|TftpIpAddress"), 0);
  EXPECT_EQ(g_cmd.count("get OEM_ORVO_KIV|TftpPath"), 0);

  // Values that would split or end a list value, and an address that cannot
  // fit the argument list, never reach the controller.
  const std::string longAddress(600, '1');
  const std::vector<std::vector<std::string>> refused = {
      {"-g", "-u", "-a", "1.2.3.4,SID=7"}, {"-g", "-u", "-a", "a=b"},       {"-g", "-u", "-d", "/fw,x"},
      {"-g", "-u", "-d", "/fw=x"},         {"-g", "-u", "-a", longAddress},
  };
  for (const auto& args : refused) {
    SetUp();
    tftpReady();
    r = run(args);
    EXPECT_EQ(r.status, 2u) << args[3];
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|UpdateFirmwareFromTFTP"), 0);
  }
}

// A request can fail at two levels: the call's own status, or the method's status after a call
// that went through. Call status 2 maps to exit 9; the other two failures share exit 2 and one
// message.
TEST_F(Fwupdate, TftpRequestFailures) {
  struct Case {
    unsigned status, methodStatus;
    uint32_t exit;
    const char* err;
  };
  const Case cases[] = {
      {2, 0, 9, "ERROR: Insufficient user privileges to perform operation.\n"},
      {1, 0, 2, "ERROR: Unable to perform requested operation."},
      {0, 3, 2, "ERROR: Unable to perform requested operation."},
  };
  for (const Case& c : cases) {
    SetUp();
    tftpReady();
    // Replaces the accepted reply that tftpReady() scripted, so the list must already hold an
    // entry when front() is used.
    g_cmd.methods[kTftp].front() = MethodAnswer{c.status, c.methodStatus, "", "", ""};
    CmdRun r = run({"-g", "-u"});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.err.find(c.err), 0u) << r.err;
    EXPECT_EQ(r.out, "\n");
  }
}

TEST_F(Fwupdate, TftpPollRedrawsOneLineToCompletion) {
  tftpReady();
  // The first reply, state 7, answers the check for a running update made before the request. The
  // other four feed the poll: preparing, 10 percent, 60 percent, completed.
  g_cmd.methods[kStatus] = {state(7), state(0), state(4, 10), state(4, 60), state(5)};
  CmdRun r = run({"-g", "-u"});
  EXPECT_EQ(r.status, 0u) << r.err;
  // Into a file or a pipe (as here) each new status text is one line, no line clearing.
  std::string expected =
      "Preparing for firmware update. Please wait...\n"
      "Firmware update in progress [10 percent complete]\n"
      "Firmware update in progress [60 percent complete]\n"
      "Firmware update completed successfully\n"
      "Firmware update completed successfully. The KIV is in the process of\nresetting. Your "
      "connection will be lost. Please wait up to a minute before starting a new session.\n";
  EXPECT_EQ(r.out.find(kClear), std::string::npos);
  EXPECT_EQ(r.out, expected);
  // One wait of 3000 goes with each of the four polls, and a final 15000 follows completion.
  EXPECT_EQ(g_cmd.sleeps, (std::vector<unsigned>{3000, 3000, 3000, 3000, 15000}));
}

// Only 5 (completed) and 9 (resetting) end a poll with success. State 7 lets an update start but
// counts as a failure once polling has begun, and so does the unknown state 42.
TEST_F(Fwupdate, TftpEndStates) {
  for (unsigned end : {5u, 9u, 6u, 10u, 12u, 13u, 7u, 42u}) {
    SetUp();
    tftpReady();
    g_cmd.methods[kStatus] = {state(7), state(4, 50), state(end)};
    CmdRun r = run({"-g", "-u"});
    EXPECT_EQ(r.status, end == 5 || end == 9 ? 0u : 1u) << end;
    EXPECT_EQ(r.out.back(), '\n');
  }
  // A failure state leaves its text on the line.
  SetUp();
  tftpReady();
  g_cmd.methods[kStatus] = {state(7), state(12)};
  CmdRun r = run({"-g", "-u"});
  EXPECT_EQ(r.out, "TFTP IP address is not reachable.\n");
}

TEST_F(Fwupdate, TftpPollIsBounded) {
  tftpReady();
  // The last scripted reply repeats once the list is used up, so the controller seems stuck at 1
  // percent for good.
  g_cmd.methods[kStatus] = {state(7), state(4, 1)};
  CmdRun r = run({"-g", "-u"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("ERROR: The firmware update did not finish in the expected time."), std::string::npos);
  // One query comes from the check before the request and 1200 from the poll, which then gives up.
  // Changing the poll limit means changing this number.
  EXPECT_EQ(g_cmd.count("invoke " + std::string(kStatus)), 1 + 1200);

  SetUp();
  tftpReady();
  MethodAnswer failed;
  failed.status = 1;
  // A status query that fails in the middle of the poll ends the command with status 1 instead of
  // being retried until the limit.
  g_cmd.methods[kStatus] = {state(7), state(4, 1), failed};
  r = run({"-g", "-u"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("ERROR: Unable to get firmware update status."), std::string::npos);
}

// The rollback needs two calls in order: the rollback request, then a reset that completes it. The
// idle state from SetUp() gets the command past the check for a running update.
TEST_F(Fwupdate, Rollback) {
  g_cmd.answer("OEM_ORVO_KIV|GetFirmwareUpdateRollback", MethodAnswer{});
  g_cmd.answer("OEM_ORVO_KIV|Reset", MethodAnswer{});
  CmdRun r = run({"-r"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out,
            "Firmware rollback initiated successfully. \nThe Nokiv will now reset to complete the firmware rollback "
            "operation.\nKIV reset operation initiated successfully. It may take up to a minute \nfor the KIV to "
            "come back online again.\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|Reset <none>"), 1);

  // A refused reset, by the call or by the controller, is reported.
  for (const MethodAnswer& refused : {MethodAnswer{1, 0, "", "", ""}, MethodAnswer{0, 1, "", "", ""}}) {
    SetUp();
    g_cmd.answer("OEM_ORVO_KIV|GetFirmwareUpdateRollback", MethodAnswer{});
    g_cmd.answer("OEM_ORVO_KIV|Reset", refused);
    r = run({"-r"});
    // The exit status stays 0 because the rollback itself was accepted; only the reset is left to
    // the user, as the error text says.
    EXPECT_EQ(r.status, 0u);
    EXPECT_NE(r.err.find("Nokiv reset failed. Please reset the Nokiv manually"), std::string::npos);
    EXPECT_EQ(r.out.find("KIV reset operation initiated successfully"), std::string::npos);
  }

  // When the rollback request fails, no reset may be sent. Call status 2 gives exit 9 and the
  // others give 1, all with the same message.
  for (unsigned failure : {1u, 2u, 7u}) {
    SetUp();
    g_cmd.answer("OEM_ORVO_KIV|GetFirmwareUpdateRollback", MethodAnswer{failure, 0, "", "", ""});
    r = run({"-r"});
    EXPECT_EQ(r.status, failure == 2 ? 9u : 1u);
    EXPECT_EQ(r.err, "ERROR: Firmware rollback failed\n");
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|Reset"), 0);
  }
}

// The client-side update with copies of the stand-in in a folder of the
// test's own, where the fake says kivadm's executable lives.
class FwupdateClient : public Fwupdate {
 protected:
  void SetUp() override {
    Fwupdate::SetUp();
    // Under /tmp itself, not TMPDIR: the folder names go into the flasher's
    // argument buffers, whose lengths the cases count on.
    char dir[] = "/tmp/kivadm_fwu_XXXXXX";
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    std::string stub = std::string(KIV_SIM_DIR) + "/bmcfwu/bmcfwu.so";
    std::string cp = "cp '" + stub + "' '" + dir_ + "/nokivfl32l' && cp '" + stub + "' '" + dir_ + "/bmcfwu.so'";
    ASSERT_EQ(std::system(cp.c_str()), 0);
    // The name holds spaces, both kinds of quote and a shell command. It reaches the flasher
    // unchanged only if the path is passed as a single argument without a shell reading it.
    images_ = dir_ + "/im ages \"quoted\" 'x';rm -rf";
    ASSERT_EQ(mkdir(images_.c_str(), 0700), 0);
    std::ofstream(images_ + "/firmimg.vyt") << "image";
    std::ofstream(images_ + "/firmimg.o6") << "image";
    g_cmd.ownFolder = dir_;
    setenv("KIV_FLASHER_RECORD", (dir_ + "/record").c_str(), 1);
    unsetenv("KIV_FLASHER_STATUS");
  }
  void TearDown() override {
    // The environment belongs to the whole process, so both variables are removed to keep them out
    // of later tests.
    unsetenv("KIV_FLASHER_RECORD");
    unsetenv("KIV_FLASHER_STATUS");
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  // Returns an empty string if the flasher did not run, since the file then does not exist.
  std::string record() {
    std::ifstream in(dir_ + "/record");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  std::string images_;
};

// Kind 1 starts nokivfl32l with -noxml, -f and firmimg.vyt; kind 5 starts bmcfwu.so with -f and
// firmimg.o6. The recorded argc includes argv[0], so three arguments are shown as 4.
TEST_F(FwupdateClient, ExactArgumentVectors) {
  // Opened without O_CLOEXEC, so a child would inherit the descriptor by default. The empty "fds="
  // in the record shows that it was closed before the flasher ran.
  int held = open((dir_ + "/held").c_str(), O_CREAT | O_WRONLY, 0600);  // must not pass to the flasher
  ASSERT_GE(held, 0);
  g_cmd.kind = 1;
  CmdRun r = run({"-p", "-u", "-d", images_});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(record(), "argc=4\nargv[0]=" + dir_ + "/nokivfl32l\nargv[1]=-noxml\nargv[2]=-f\nargv[3]=-i=" + images_ +
                          "/firmimg.vyt\nfds=\nend\n");
  // The flasher's own output reaches the same standard output.
  // The closing progress text shows on a terminal only.
  EXPECT_EQ(r.out, "stand-in firmware update: 3 argument(s)\n");
  // The folder must still exist, which it would not if the "rm -rf" in its name had been run.
  EXPECT_EQ(access(images_.c_str(), F_OK), 0);

  // Without this, the second check could read the record of the first run.
  unlink((dir_ + "/record").c_str());
  g_cmd.kind = 5;
  r = run({"-p", "-u", "-d", images_});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(record(),
            "argc=3\nargv[0]=" + dir_ + "/bmcfwu.so\nargv[1]=-f\nargv[2]=-i=" + images_ + "/firmimg.o6\nfds=\nend\n");
  close(held);
}

TEST_F(FwupdateClient, DefaultFolderAndFailures) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Without -d the image is looked for in the current directory, so the test moves there and
  // expects the relative path "./firmimg.vyt". The old directory is restored afterwards because it
  // is shared by the whole process.
  ASSERT_EQ(chdir(images_.c_str()), 0);
  g_cmd.kind = 1;
  CmdRun r = run({"-p", "-u"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(record().find("argv[3]=-i=./firmimg.vyt\n"), std::string::npos) << record();
  ASSERT_EQ(chdir(cwd), 0);

  // A flasher that fails, one that is missing, and a missing image.
  setenv("KIV_FLASHER_STATUS", "3", 1);
  r = run({"-p", "-u", "-d", images_});
  // The flasher's own status, 3 here, is not passed on; its failure becomes exit status 1.
  EXPECT_EQ(r.status, 1u);
  unsetenv("KIV_FLASHER_STATUS");
  // The image is still present, so the only thing wrong in the next run is the missing program.
  unlink((dir_ + "/nokivfl32l").c_str());
  r = run({"-p", "-u", "-d", images_});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("ERROR: Unable to start the firmware update program"), std::string::npos);
  // This folder has no image and the program is already gone, yet the message names the image: the
  // image is looked for before the program is started.
  r = run({"-p", "-u", "-d", dir_});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "ERROR: Unable to locate firmware image file in specified path.\n");
  EXPECT_EQ(r.out, "");
}

// The help text depends on the controller kind. Kind 0 lists the client-side update and its notes;
// kind 1 leaves out every "-p -u" and the notes, and shortens the description of -u.
TEST(FwupdateHelp, KindZeroShowsTheClientSideUpdate) {
  g_cmd.reset();
  g_cmd.kind = 0;
  CmdRun r = RunHelp(KivadmFwupdateHelp);
  EXPECT_NE(r.out.find("kivadm fwupdate -p -u [-d <path>]\n"), std::string::npos);
  EXPECT_NE(r.out.find("-u : perform firmware update operation (used with -p and -g)\n"), std::string::npos);
  EXPECT_NE(r.out.find("4. USB must be enabled.\n"), std::string::npos);
  g_cmd.kind = 1;
  r = RunHelp(KivadmFwupdateHelp);
  EXPECT_EQ(r.out.find("-p -u"), std::string::npos);
  EXPECT_NE(r.out.find("-u : perform firmware update operation (used with -g)\n"), std::string::npos);
  EXPECT_EQ(r.out.find("NOTE:"), std::string::npos);
  // Position 0 means the help must begin with exactly this heading, including the leading line
  // break.
  EXPECT_EQ(r.out.find("\nfwupdate -- update the KIV firmware\n\nUsage:\n\n"), 0u);
}

}  // namespace
