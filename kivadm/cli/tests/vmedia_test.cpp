// vmdisconnect, remoteimage and vmkey over the scripted object manager.
#include <gtest/gtest.h>

#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"
#include "kivcommon/kivadmprint.h"

namespace {

// Drives the three commands through RunCmd and checks their output, exit status and the calls they
// leave in g_cmd. Refused command lines must leave the journal empty, and accepted ones are
// checked for which properties they read and write or which methods they invoke. g_cmd is shared
// by the tests, so it is reset before a run whose calls are counted. The remoteimage tests also
// rely on it keeping written values, since a later read in the same run has to return them.
const char* const kImage = "OEM_ORVO_RemoteImage";

// The call status comes first and the method status second. The reply is last because just the
// card check cases need one.
MethodAnswer answer(unsigned status, unsigned methodStatus = 0, const std::string& reply = "") {
  MethodAnswer a;
  a.status = status;
  a.methodStatus = methodStatus;
  a.reply = reply;
  return a;
}

TEST(Vmdisconnect, StatusesAndSyntax) {
  struct Case {
    unsigned status, methodStatus;
    uint32_t exit;
    const char* out;
    const char* err;
  };
  // A failed call is judged by its own status, 2 having exit 9 and others such as 507 exit 1. The
  // method status counts once the call has succeeded, as with 11. The text macros are joined to
  // the neighbouring literals, so they have to remain string literals.
  const Case cases[] = {
      {0, 0, 0, "Virtual Media disconnect operation successful\n", ""},
      {0, 11, 1, "", "ERROR: Unable to disconnect Virtual Media devices.\n"},
      {2, 0, 9, "", "ERROR: Insufficient user privileges to perform operation.\n"},
      {507, 0, 1, "", "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n"},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_VirtualMedia|DisconnectDevices", answer(c.status, c.methodStatus));
    CmdRun r = RunCmd(KivadmVmdisconnect, {"vmdisconnect"});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // One call is expected in the failing cases too, so a failure is not retried.
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_VirtualMedia|DisconnectDevices <none>"), 1);
  }
  // Clears the calls of the loop, without which the empty journal below could not be shown.
  g_cmd.reset();
  CmdRun r = RunCmd(KivadmVmdisconnect, {"vmdisconnect", "now"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: " KIVADM_NO_OPTIONS_TEXT "\n");
  EXPECT_TRUE(g_cmd.journal.empty());
}

class RemoteImage : public testing::Test {
 protected:
  void SetUp() override {
    g_cmd.reset();
    // Keys are class and property joined by a bar. The old values differ from those the tests
    // write, so stale output would be noticed. A password is present too, so a command that read
    // it would get a value.
    g_cmd.values[std::string(kImage) + "|Enabled"] = "0";
    g_cmd.values[std::string(kImage) + "|UserName"] = "old";
    g_cmd.values[std::string(kImage) + "|ShareName"] = "//old/x.iso";
    g_cmd.values[std::string(kImage) + "|Password"] = "secret";
  }
  CmdRun run(std::vector<std::string> args) { return RunCmd(KivadmRemoteimage, "remoteimage", args); }
};

TEST_F(RemoteImage, OptionMatrix) {
  // Several cases break more than one rule and fix which is reported. "-u x" alone is a plain
  // syntax error, not a complaint about -c. With -c and -d together, a conflict with -p, -u or -l
  // is named before the one between -c and -d.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "The syntax of the command specified is not correct."},
      {{"-u", "x"}, "The syntax of the command specified is not correct."},
      {{"-c", "-z"}, "The syntax of the command specified is not correct."},
      {{"-s", "-l", "//s/x.iso"}, "The -l option requires -c to also be specifed."},
      {{"-s", "-u", "u"}, "The -u option requires -c to also be specifed."},
      {{"-d", "-p", "pw"}, "The -p option requires -c to also be specifed."},
      {{"-c", "-d", "-p", "pw"}, "Invalid syntax. The -d option is not valid with -p."},
      {{"-c", "-d", "-u", "u", "-l", "x"}, "Invalid syntax. The -d option is not valid with -u."},
      {{"-c", "-d", "-l", "x"}, "Invalid syntax. The -d option is not valid with -l."},
      {{"-c", "-d"}, "Invalid syntax. The -d option is not valid with -c."},
      {{"-c", "-u", "u", "-p", "pw"}, "The -c option requires -l to also be specifed."},
      {{"-c", "-l", "x", "-p", "pw"}, "The -c option requires -u to also be specifed."},
      {{"-c", "-l", "x", "-u", "u"}, "The -c option requires -p to also be specifed."},
  };
  for (const auto& c : cases) {
    SetUp();
    CmdRun r = run(c.first);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(c.first);
    EXPECT_EQ(r.err, "ERROR: " + c.second + "\n") << testing::PrintToString(c.first);
    // A rejected option set must not change or read a property.
    EXPECT_TRUE(g_cmd.journal.empty());
  }
}

TEST_F(RemoteImage, ConnectThenStatusNeverShowsThePassword) {
  CmdRun r = run({"-c", "-u", "u", "-p", "pw", "-l", "//s/x.iso", "-s"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out,
            "Remote Image is now Configured\nRemote File Share is Enabled\nUserName u\nPassword ********\n"
            "ShareName //s/x.iso\n");
  // The complete call order is compared. The credentials and share are stored before "Enabled" is
  // switched on, -s then reads "Enabled" afresh, and there is no read of the password at all.
  EXPECT_EQ(g_cmd.calls(),
            "set OEM_ORVO_RemoteImage|UserName=u\nset OEM_ORVO_RemoteImage|Password=pw\n"
            "set OEM_ORVO_RemoteImage|ShareName=//s/x.iso\nget OEM_ORVO_RemoteImage|Enabled\n"
            "set OEM_ORVO_RemoteImage|Enabled=1\nget OEM_ORVO_RemoteImage|Enabled\n"
            "get OEM_ORVO_RemoteImage|UserName\nget OEM_ORVO_RemoteImage|ShareName\n");

  // Already enabled: "Enabled" is left alone.
  SetUp();
  g_cmd.values[std::string(kImage) + "|Enabled"] = "1";
  r = run({"-c", "-u", "u", "-p", "pw", "-l", "//s/x.iso"});
  EXPECT_EQ(r.status, 0u);
  // count looks for calls beginning with this text, so a write of either value would be found.
  EXPECT_EQ(g_cmd.count("set OEM_ORVO_RemoteImage|Enabled"), 0);
}

TEST_F(RemoteImage, DisconnectAndFailures) {
  // The fixture starts with the share off, so -d reads the state, writes nothing and still prints
  // its message.
  CmdRun r = run({"-d"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(g_cmd.count("set "), 0);
  EXPECT_NE(r.out.find("Disable Remote File Started."), std::string::npos);
  SetUp();
  g_cmd.values[std::string(kImage) + "|Enabled"] = "1";
  // Combined with -s, the display has to show the state after the write, hence Disabled although
  // the run began with 1.
  r = run({"-d", "-s"});
  EXPECT_EQ(g_cmd.count("set OEM_ORVO_RemoteImage|Enabled=0"), 1);
  EXPECT_NE(r.out.find("Remote File Share is Disabled\n"), std::string::npos);

  // write selects whether the scripted status is attached to setting or to getting the property.
  struct Case {
    const char* key;
    bool write;
    unsigned status;
    uint32_t exit;
    const char* err;
  };
  // Status 2 exits with 9 for reads and writes alike. With status 1 the text depends on the
  // direction: a failed write gives the general line, a failed read says the state is unknown.
  const Case cases[] = {
      {"UserName", true, 2, 9, "ERROR: Insufficient user privileges to perform operation.\n"},
      {"ShareName", true, 1, 1, "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n"},
      {"Enabled", false, 1, 1, "ERROR: Unable to determine current Remote Image state.\n"},
      {"Enabled", false, 2, 9, "ERROR: Insufficient user privileges to perform operation.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    (c.write ? g_cmd.setStatus : g_cmd.getStatus)[std::string(kImage) + "|" + c.key] = c.status;
    // -s is included so that the empty output also proves that a failed connect never goes on to
    // the display.
    r = run({"-c", "-u", "u", "-p", "pw", "-l", "//s/x.iso", "-s"});
    EXPECT_EQ(r.status, c.exit) << c.key;
    EXPECT_EQ(r.err, c.err) << c.key;
    EXPECT_EQ(r.out, "");
  }
}

class Vmkey : public testing::Test {
 protected:
  // No check answer is preset here, because the cases below script their own.
  void SetUp() override { g_cmd.reset(); }
  CmdRun run(std::vector<std::string> args) { return RunCmd(KivadmVmkey, "vmkey", args); }
};

TEST_F(Vmkey, WordsCheckAndReset) {
  // The word must be "reset" exactly and alone. A capital letter or a second word is refused
  // before any call.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"Reset"}, {"reset", "now"}, {"-x"}}) {
    SetUp();
    CmdRun r = run(args);
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
    EXPECT_TRUE(g_cmd.journal.empty());
  }
  // resets is the expected number of ResetKey calls, which tells a refusal by the check from a
  // failure of the reset itself.
  struct Case {
    MethodAnswer check;
    MethodAnswer reset;
    uint32_t exit;
    const char* out;
    const char* err;
    int resets;
  };
  // "Present=0" still succeeds because "Enabled" alone decides. A failed check call exits with 2,
  // like an unreadable reply, while a failed reset call exits with 1. A check status of 7u << 16
  // is reported without a reset, and in the last case the reset's own status 3 picks the message.
  const Case cases[] = {
      {answer(0, 0, "Present=0,Enabled=1"), answer(0), 0, "Tapvol operation successful\n", "", 1},
      {answer(0, 0, "Present=1,Enabled=0"), answer(0), 2, "", "ERROR: Tapvol not enabled.\n", 0},
      {answer(0, 0, "Present=1"), answer(0), 2, "", "ERROR: Failed to perform Tapvol SD operation.\n", 0},
      {answer(1), answer(0), 2, "", "ERROR: Failed to perform Tapvol SD operation.\n", 0},
      {answer(0, 7u << 16), answer(0), 2, "", "ERROR: SD card not initialized.\n", 0},
      {answer(0, 0, "Present=1,Enabled=1"), answer(2), 9, "",
       "ERROR: Insufficient user privileges to perform operation.\n", 1},
      {answer(0, 0, "Present=1,Enabled=1"), answer(1), 1, "", "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n", 1},
      {answer(0, 0, "Present=1,Enabled=1"), answer(0, 3), 2, "", "ERROR: Tapvol - invalid handle\n", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    g_cmd.answer("OEM_ORVO_TapvolSD|check", c.check);
    g_cmd.answer("OEM_ORVO_VirtualMedia|ResetKey", c.reset);
    CmdRun r = run({"reset"});
    EXPECT_EQ(r.status, c.exit) << c.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_VirtualMedia|ResetKey"), c.resets);
  }
}

TEST(VmediaHelp, Texts) {
  // The whole text is compared here, including the blank line at the end, while the longer help
  // texts are sampled.
  EXPECT_EQ(RunHelp(KivadmVmdisconnectHelp).out,
            "vmdisconnect -- disconnect Virtual Media connections\n\nUsage:\n\nkivadm vmdisconnect\n\n");
  CmdRun r = RunHelp(KivadmVmkeyHelp);
  EXPECT_EQ(r.out.find("ATTENTION: vmkey is a deprecated command!\n"), 0u);
  r = RunHelp(KivadmRemoteimageHelp);
  EXPECT_NE(r.out.find("-s                  : display current Remote Image status\n"), std::string::npos);
}

}  // namespace
