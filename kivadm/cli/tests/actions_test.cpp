// kivreset, kivresetcfg, serveraction, testemail, testtrap, clearasrscreen and
// localconredirdisable over the scripted object manager.
#include <gtest/gtest.h>

#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"
#include "kivcommon/kivadmprint.h"

namespace {

// Keys have the form "class|method". The same string picks the scripted answer and, after "invoke
// ", is searched for in the journal, so a key must match both uses.
const char* const kStatus = "OEM_ORVO_KIV|GetFirmwareUpdateStatus";
const char* const kPartitions = "OEM_ORVO_TapvolPartition|TapvolPartitionStatusAll";
// The form the generic failure takes on the error stream. A failed serveraction request prints the
// same text on standard output without the "ERROR: " prefix, so that test doesn't use this
// constant.
const std::string kGeneric = "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n";

// The percentage is fixed at 0, so the status number is the one thing that varies between firmware
// cases.
MethodAnswer fwState(unsigned s) {
  MethodAnswer a;
  a.output = "Status=" + std::to_string(s) + ",PercentComplete=0";
  return a;
}

// The first two columns are held constant; only the operation and the state can change how a case
// turns out.
std::string partitionRow(const std::string& operation, const std::string& state) {
  return Fields({"1", "10 %", operation, state}, 64);
}

// The count travels in the reply and the rows in the data, so a case can make the two disagree on
// purpose.
MethodAnswer partitions(int count, const std::string& rows) {
  MethodAnswer a;
  a.reply = "NumPartitions=" + std::to_string(count);
  a.data = rows;
  return a;
}

// Scripts a controller on which nothing stands in the way of a reset: firmware state 7 doesn't
// block, no partitions are listed, and both reset methods succeed. A test then overrides just the
// answer it is about.
class Kivreset : public testing::Test {
 protected:
  void SetUp() override {
    g_cmd.reset();
    g_cmd.answer(kStatus, fwState(7));
    g_cmd.answer(kPartitions, partitions(0, ""));
    g_cmd.answer("OEM_ORVO_KIV|Reset", MethodAnswer{});
    g_cmd.answer("OEM_ORVO_KIV|ResetConfiguration", MethodAnswer{});
  }
  // This form of RunCmd takes the command name apart from its arguments. The calls without that
  // middle parameter, further down, need the name as the first element of the list.
  CmdRun reset(std::vector<std::string> args) { return RunCmd(KivadmKivreset, "kivreset", args); }
  CmdRun resetcfg(std::vector<std::string> args) { return RunCmd(KivadmKivresetcfg, "kivresetcfg", args); }
};

TEST_F(Kivreset, TypesAndSyntax) {
  // The type may be left out, and -f may stand before or after it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"soft"}, {"hard"}, {"soft", "-f"}, {"-f", "hard"}}) {
    // Starts every round with an empty journal; without it the count of exactly one call below
    // would add up over the rounds.
    SetUp();
    CmdRun r = reset(args);
    EXPECT_EQ(r.status, 0u) << testing::PrintToString(args) << r.err;
    // All five forms expect the same call without arguments: the words soft and hard are checked
    // by the command but don't reach the controller.
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|Reset <none>"), 1);
    EXPECT_EQ(r.out,
              "KIV reset operation initiated successfully. It may take up to a minute \nfor the KIV to come "
              "back online again.\n");
  }
  // Covers an unknown type, wrong letter case, a surplus word, an unknown flag and two types at
  // once.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"warm"}, {"Soft"}, {"soft", "-f", "x"}, {"-x"}, {"soft", "hard"}}) {
    SetUp();
    CmdRun r = reset(args);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(args);
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
    // The space after Reset keeps the pattern from also matching ResetConfiguration.
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|Reset "), 0);
  }
}

TEST_F(Kivreset, BlockingFirmwareStates) {
  // States 0, 4 and 9 must stop the reset; 5, 6, 7 and 11 must let it through.
  for (unsigned s : {0u, 4u, 9u, 5u, 6u, 7u, 11u}) {
    SetUp();
    g_cmd.methods[kStatus] = {fwState(s)};
    CmdRun r = reset({"hard"});
    bool blocked = s == 0 || s == 4 || s == 9;
    EXPECT_EQ(r.status, blocked ? 1u : 0u) << s;
    EXPECT_EQ(r.err, blocked ? "ERROR: A firmware update is currently in progress. Unable to reset the\nKIV at "
                               "this time.\n"
                             : "")
        << s;
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|Reset"), blocked ? 0 : 1);
    // Fixes the order of the checks: the firmware state comes first, and a blocked run ends before
    // the partitions are queried.
    EXPECT_EQ(g_cmd.count("invoke " + std::string(kPartitions)), blocked ? 0 : 1);
  }
  // A failed state read is no obstacle.
  SetUp();
  // The first number is the status of the call itself, the second the status the method returned.
  // Here the call fails with 1, and the reset still has to go ahead.
  g_cmd.methods[kStatus] = {MethodAnswer{1, 0, "", "", ""}};
  EXPECT_EQ(reset({}).status, 0u);
}

TEST_F(Kivreset, PartitionCheck) {
  // The two commands get separate expectations because they match the state text differently.
  // kivreset blocks on exactly "In Progress", while kivresetcfg also blocks when those words are
  // part of a longer text such as "Operation In Progress" or "In Progress.".
  struct Case {
    int count;
    std::string rows;
    bool resetBusy, resetcfgBusy;
  };
  std::string quiet;
  // Sixteen finished rows, fewer than the counts of 17 and 1000 they are paired with below, so a
  // scan that trusted the count would run past the data.
  for (int n = 0; n < 16; ++n) quiet += partitionRow("Create", "Completed");
  // Create and Format block while in progress, Delete does not. The count also limits the scan
  // from above: with a count of 2 a busy second row blocks, but with a count of 1 the busy second
  // row is not looked at and both commands go ahead.
  const Case cases[] = {
      {1, partitionRow("Create", "In Progress"), true, true},
      {1, partitionRow("Format", "In Progress"), true, true},
      {1, partitionRow("Delete", "In Progress"), false, false},
      {1, partitionRow("Create", "Operation In Progress"), false, true},
      {1, partitionRow("Create", "In Progress."), false, true},
      {1, partitionRow("Create", "Completed"), false, false},
      {2, partitionRow("Create", "Completed") + partitionRow("Format", "In Progress"), true, true},
      // Only the rows of the output are scanned, whatever the count says.
      {1, partitionRow("Create", "Completed") + partitionRow("Create", "In Progress"), false, false},
      {17, quiet, false, false},
      {1000, quiet, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    g_cmd.methods[kPartitions] = {partitions(c.count, c.rows)};
    CmdRun r = reset({});
    // A busy partition gives exit status 2, whereas a firmware update in progress gives 1.
    EXPECT_EQ(r.status, c.resetBusy ? 2u : 0u) << c.count;
    if (c.resetBusy) {
      EXPECT_EQ(r.err,
                "ERROR: A Tapvol SD card partition operation is in progress.  Resetting the Nokiv may "
                "corrupt the Tapvol SD card. Use -f flag to force kivreset.\n");
    }
    // Checked before kivresetcfg runs, so the recorded size can only come from the kivreset run.
    EXPECT_EQ(g_cmd.lastDataSize, 4096u);
    r = resetcfg({});
    EXPECT_EQ(r.status, c.resetcfgBusy ? 2u : 0u) << c.count;
    if (c.resetcfgBusy) {
      EXPECT_NE(r.err.find("Use -f flag to force kivresetcfg.\n"), std::string::npos);
    }
    // -f skips the check.
    g_cmd.journal.clear();
    // The journal was emptied just before, so the zero count below speaks for these two forced
    // runs and not for the unforced ones above, which did query the partitions.
    EXPECT_EQ(reset({"-f"}).status, 0u);
    EXPECT_EQ(resetcfg({"-f"}).status, 0u);
    EXPECT_EQ(g_cmd.count("invoke " + std::string(kPartitions)), 0);
  }
  // A failed check is skipped.
  for (const MethodAnswer& fail : {MethodAnswer{1, 0, "", "", ""}, MethodAnswer{0, 3, "", "", ""}}) {
    SetUp();
    // The check can fail in two ways: the call itself returns 1, or the call succeeds and the
    // method returns 3. Neither may hold up the reset.
    g_cmd.methods[kPartitions] = {fail};
    EXPECT_EQ(reset({}).status, 0u);
  }
}

TEST_F(Kivreset, RequestStatuses) {
  struct Case {
    unsigned status, methodStatus;
    uint32_t exit;
    std::string err;
  };
  // A call status of 2 means missing privileges and becomes exit status 9. A failed call and a
  // failed method are not told apart: both end in 1 with the generic text.
  const Case cases[] = {
      {2, 0, 9, "ERROR: Insufficient user privileges to perform operation.\n"},
      {1, 0, 1, kGeneric},
      {0, 1, 1, kGeneric},
  };
  for (const Case& c : cases) {
    SetUp();
    // Each command invokes its own method, so both are given the same answer and one round can
    // test the two commands against one expectation.
    g_cmd.methods["OEM_ORVO_KIV|Reset"] = {MethodAnswer{c.status, c.methodStatus, "", "", ""}};
    g_cmd.methods["OEM_ORVO_KIV|ResetConfiguration"] = {MethodAnswer{c.status, c.methodStatus, "", "", ""}};
    CmdRun r = reset({});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.err, c.err);
    r = resetcfg({});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.err, c.err);
  }
  SetUp();
  CmdRun r = resetcfg({});
  EXPECT_EQ(r.out,
            "The KIV configuration has initiated restoration to factory defaults. \nPlease wait up to a minute "
            "for this process to complete before accessing \nthe KIV again.\n");
  // Unlike kivreset, kivresetcfg does not ask for the firmware state. This holds only because
  // nothing but kivresetcfg has run since SetUp; a kivreset run in between would leave a status
  // call in the journal.
  EXPECT_EQ(g_cmd.count("invoke " + std::string(kStatus)), 0);
  r = resetcfg({"-f", "x"});
  EXPECT_EQ(r.status, 2u);
  // A surplus word after -f is answered with the no-options text, an unknown flag with the syntax
  // text.
  EXPECT_EQ(r.err, "ERROR: " KIVADM_NO_OPTIONS_TEXT "\n");
  r = resetcfg({"-x"});
  EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
}

// The three power methods succeed unless a test replaces their answer. The power state is a
// property, not a method, and is supplied with each run.
class Serveraction : public testing::Test {
 protected:
  void SetUp() override {
    g_cmd.reset();
    for (const char* m : {"Reset", "Start", "Stop"}) g_cmd.answer(std::string("OEM_ORVO_System|") + m, {});
  }
  // Writes the power state just before the command runs, so it survives the SetUp calls inside the
  // loops. A read failure is scripted separately through getStatus and stays in force across runs
  // until the next reset.
  CmdRun run(const std::string& power, std::vector<std::string> args) {
    g_cmd.values["OEM_ORVO_System|PowerStatus"] = power;
    return RunCmd(KivadmServeraction, "serveraction", args);
  }
};

TEST_F(Serveraction, PowerStateLogic) {
  struct Case {
    const char* power;
    const char* action;
    const char* request;  // the method call sent, or "" for none
    const char* out;
  };
  // On a server that is off, powercycle and hardreset both turn into a plain Start. On a running
  // one both use Reset, and only powercycle passes an argument. Asking for the state the server is
  // already in sends nothing and still exits with 0.
  const Case cases[] = {
      {"ON", "powerstatus", "", "Server power status: ON\n"},
      {"OFF", "powerstatus", "", "Server power status: OFF\n"},
      {"ON", "powerup", "", "Server is already powered ON.\n"},
      {"OFF", "powerup", "Start <none>", "Server power operation successful\n"},
      {"ON", "powerdown", "Stop <none>", "Server power operation successful\n"},
      {"OFF", "powerdown", "", "Server is already powered OFF.\n"},
      {"ON", "powercycle", "Reset PowerCycle", "Server power operation successful\n"},
      {"OFF", "powercycle", "Start <none>", "Server power operation successful\n"},
      {"ON", "hardreset", "Reset <none>", "Server power operation successful\n"},
      {"OFF", "hardreset", "Start <none>", "Server power operation successful\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    CmdRun r = run(c.power, {c.action});
    EXPECT_EQ(r.status, 0u) << c.power << " " << c.action;
    EXPECT_EQ(r.out, c.out) << c.power << " " << c.action;
    // The total is checked as well as the particular call below, so an additional, unexpected
    // request also fails the case. Property reads are not journaled as "invoke ", which is why
    // powerstatus expects zero.
    EXPECT_EQ(g_cmd.count("invoke "), c.request[0] != '\0' ? 1 : 0);
    if (c.request[0] != '\0') {
      EXPECT_EQ(g_cmd.count(std::string("invoke OEM_ORVO_System|") + c.request), 1) << g_cmd.calls();
    }
  }
}

TEST_F(Serveraction, ErrorsAndStatuses) {
  CmdRun r = RunCmd(KivadmServeraction, {"serveraction"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: A server action command must be specified.\n");
  // Actions are case-sensitive and take no further words.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"PowerUp"}, {"reboot"}, {"powerup", "now"}}) {
    SetUp();
    r = run("ON", args);
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
  }
  SetUp();
  // A failed state read maps 2 to exit status 9 and 1 to exit status 2; the message for the latter
  // goes to standard output.
  g_cmd.getStatus["OEM_ORVO_System|PowerStatus"] = 2;
  r = run("ON", {"powerstatus"});
  EXPECT_EQ(r.status, 9u);
  g_cmd.getStatus["OEM_ORVO_System|PowerStatus"] = 1;
  r = run("ON", {"powerstatus"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.out, "Unable to get the current server power status.\n");
  SetUp();
  g_cmd.methods["OEM_ORVO_System|Stop"] = {MethodAnswer{2, 0, "", "", ""}};
  EXPECT_EQ(run("ON", {"powerdown"}).status, 9u);
  // Replaces the privilege failure without a new SetUp. A call status of 1 gives exit status 1
  // here, not the 2 that a failed state read gives.
  g_cmd.methods["OEM_ORVO_System|Stop"] = {MethodAnswer{1, 0, "", "", ""}};
  r = run("ON", {"powerdown"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out, KIVADM_UNABLE_TO_PERFORM_TEXT "\n");
  g_cmd.methods["OEM_ORVO_System|Stop"] = {MethodAnswer{0, 9, "", "", ""}};  // the word is not consulted
  EXPECT_EQ(run("ON", {"powerdown"}).status, 0u);
}

TEST(Testalerts, IndexChecksAndStatuses) {
  g_cmd.reset();
  // Carries the handler along with its arguments, so one loop serves both commands.
  struct Syntax {
    KivadmHandler handler;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string syntax = "ERROR: The syntax of the command specified is not correct.\n";
  const std::string range = "ERROR: Invalid index value. Only index values 1 - 4 are permitted.\n";
  // A wrong flag in place of -i gets a message of its own from testemail, but the ordinary syntax
  // text from testtrap. An index that is not a number is reported as out of range, just like 0, 5
  // or 9.
  const Syntax bad[] = {
      {KivadmTestemail, {"testemail"}, syntax},
      {KivadmTestemail, {"testemail", "-i"}, syntax},
      {KivadmTestemail,
       {"testemail", "-x", "1"},
       "ERROR: Invalid syntax. The requestsed subcommand requires -i <index> to\nbe specified.\n"},
      {KivadmTestemail, {"testemail", "-i", "5"}, range},
      {KivadmTestemail, {"testemail", "-i", "0"}, range},
      {KivadmTestemail, {"testemail", "-i", "x"}, range},
      {KivadmTesttrap, {"testtrap", "-x", "1"}, syntax},
      {KivadmTesttrap, {"testtrap", "-i", "1", "2"}, syntax},
      {KivadmTesttrap, {"testtrap", "-i", "9"}, range},
  };
  for (const Syntax& b : bad) {
    g_cmd.journal.clear();
    CmdRun r = RunCmd(b.handler, b.args);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(b.args);
    EXPECT_EQ(r.err, b.err) << testing::PrintToString(b.args);
    // Bad arguments have to be turned down before the object manager is used at all.
    EXPECT_TRUE(g_cmd.journal.empty());
  }
  struct Case {
    unsigned status, methodStatus;
    uint32_t exit;
    const char* out;
    bool generic;
  };
  // When the call works but the method reports 1, the advice appears on standard output with exit
  // status 1. A failed call gives 9 for status 2, and 2 with the generic text for status 1.
  const Case email[] = {
      {0, 0, 0, "Test email sent successfully\n", false},
      {0, 1, 1,
       "Unable to send test email. Please make sure that your email alerts\nhave been configured correctly and "
       "connectivity to \nthe SMTP server exists.\n",
       false},
      {2, 0, 9, "", false},
      {1, 0, 2, "", true},
  };
  for (const Case& c : email) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_KIV|TestEmail", MethodAnswer{c.status, c.methodStatus, "", "", ""});
    CmdRun r = RunCmd(KivadmTestemail, {"testemail", "-i", "3"});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.out, c.out);
    // Compares two truth values: the generic text must appear where expected and nowhere else.
    // What the other cases print on the error stream is not pinned down here.
    EXPECT_EQ(r.err == kGeneric, c.generic);
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|TestEmail Index=3"), 1);
  }
}

TEST(Testtrap, PreconditionOrder) {
  // The event index in the instance path is the number given with -i below, so the two have to be
  // changed together.
  const std::string path = "OEM_ORVO_PET.EventIndex=2";
  // The last field is the number of TestTrap calls expected: 0 where a precondition fails, 1 once
  // the trap is really requested.
  struct Case {
    const char* enabled;
    const char* destination;
    unsigned enabledStatus, destinationStatus;
    MethodAnswer test;
    uint32_t exit;
    std::string err;
    const char* out;
    int tests;
  };
  // The fifth row fixes the order: the trap is disabled and reading its address would fail too,
  // yet the answer is that it is not enabled. With the trap enabled, as in the fourth row, the
  // same read failure gives the generic error.
  const Case cases[] = {
      {"0", "10.0.0.1", 0, 0, {}, 1, "ERROR: Trap at specified index is not currently enabled.\n", "", 0},
      {"1", "0.0.0.0", 0, 0, {}, 1, "ERROR: Trap destination address must be configured.\n", "", 0},
      {"1", "", 1, 0, {}, 1, kGeneric, "", 0},
      {"1", "", 0, 1, {}, 1, kGeneric, "", 0},
      {"0", "0.0.0.0", 0, 1, {}, 1, "ERROR: Trap at specified index is not currently enabled.\n", "", 0},
      {"1", "10.0.0.1", 0, 0, {}, 0, "", "Test trap sent successfully\n", 1},
      {"1", "10.0.0.1", 0, 0, MethodAnswer{0, 1, "", "", ""}, 1,
       "ERROR: Unable to send test trap. Please make sure that your trap\nhas been configured correctly and "
       "connectivity to \nthe destination endpoint exists.\n",
       "", 1},
      {"1", "10.0.0.1", 0, 0, MethodAnswer{2, 0, "", "", ""}, 9,
       "ERROR: Insufficient user privileges to perform operation.\n", "", 1},
      {"1", "10.0.0.1", 0, 0, MethodAnswer{1, 0, "", "", ""}, 2, kGeneric, "", 1},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    g_cmd.values[path + "|Enabled"] = c.enabled;
    g_cmd.values[path + "|DestinationAddress"] = c.destination;
    if (c.enabledStatus) g_cmd.getStatus[path + "|Enabled"] = c.enabledStatus;
    if (c.destinationStatus) g_cmd.getStatus[path + "|DestinationAddress"] = c.destinationStatus;
    // Answered in every case, also where no trap may be sent; the call count at the end tells the
    // two apart.
    g_cmd.answer("OEM_ORVO_KIV|TestTrap", c.test);
    CmdRun r = RunCmd(KivadmTesttrap, {"testtrap", "-i", "2"});
    EXPECT_EQ(r.status, c.exit) << c.enabled << c.destination;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|TestTrap Index=2"), c.tests);
  }
}

TEST(Clearasrscreen, Statuses) {
  // A method status of 5 counts as success just like 0, while 1 is a failure. Failed calls map 2
  // to exit status 9 and 1 to exit status 2.
  const std::vector<std::pair<MethodAnswer, uint32_t>> cases = {
      {MethodAnswer{0, 0, "", "", ""}, 0}, {MethodAnswer{0, 5, "", "", ""}, 0}, {MethodAnswer{0, 1, "", "", ""}, 1},
      {MethodAnswer{2, 0, "", "", ""}, 9}, {MethodAnswer{1, 0, "", "", ""}, 2},
  };
  for (const auto& c : cases) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_KIV|ClearAsrScreen", c.first);
    CmdRun r = RunCmd(KivadmClearasrscreen, {"clearasrscreen"});
    EXPECT_EQ(r.status, c.second);
    EXPECT_EQ(r.out, c.second == 0 ? "ASR request completed successfully\n" : "");
  }
  EXPECT_EQ(RunCmd(KivadmClearasrscreen, {"clearasrscreen", "x"}).status, 2u);
}

TEST(LocalConRedirDisable, Values) {
  // Each entry holds the arguments after the command name, the exit status and the printed text.
  // The value is a disable flag, so 1 reports redirection as disabled and 0 as enabled.
  const std::vector<std::tuple<std::vector<std::string>, uint32_t, std::string>> cases = {
      {{"1"}, 0, "Remote console redirection is disabled\n\n"},
      {{"0"}, 0, "Remote console redirection is enabled\n\n"},
      {{"2"}, 2, "ERROR: The specified object value is not valid.\n"},
      {{"-1"}, 2, "ERROR: The specified object value is not valid.\n"},
      {{"on"}, 2, "ERROR: The specified object value is not valid.\n"},
      {{}, 2, "ERROR: The syntax of the command specified is not correct.\n"},
      {{"1", "0"}, 2, "ERROR: The syntax of the command specified is not correct.\n"},
  };
  for (const auto& c : cases) {
    g_cmd.reset();
    std::vector<std::string> args = std::get<0>(c);
    args.insert(args.begin(), "localconredirdisable");
    CmdRun r = RunCmd(KivadmLocalconredirdisable, args);
    EXPECT_EQ(r.status, std::get<1>(c));
    // Joining both streams lets one column hold success and error texts; which stream was used is
    // not checked.
    EXPECT_EQ(r.out + r.err, std::get<2>(c));
    if (r.status == 0) {
      // Takes the value from the table entry because args now starts with the command name. The
      // entry without arguments is expected to fail, so its missing first element is not read.
      EXPECT_EQ(g_cmd.count("set OEM_ORVO_ConsoleRedirection|Local_disable=" + std::get<0>(c)[0]), 1);
    }
  }
  g_cmd.reset();
  // A refused write gives exit status 9 for status 2, and 1 for status 1.
  g_cmd.setStatus["OEM_ORVO_ConsoleRedirection|Local_disable"] = 2;
  EXPECT_EQ(RunCmd(KivadmLocalconredirdisable, {"localconredirdisable", "1"}).status, 9u);
  g_cmd.setStatus["OEM_ORVO_ConsoleRedirection|Local_disable"] = 1;
  EXPECT_EQ(RunCmd(KivadmLocalconredirdisable, {"localconredirdisable", "1"}).status, 1u);
}

// Looks for characteristic passages rather than whole texts. The serveraction help must also begin
// with its passage, hence the comparison with position 0.
TEST(ActionHelp, Texts) {
  EXPECT_NE(
      RunHelp(KivadmKivresetHelp)
          .out.find("kivadm kivreset hard -f\n\n" + std::string(79, '-') + "\nValid Options:\n\n-f : force kivrest\n"),
      std::string::npos);
  EXPECT_EQ(RunHelp(KivadmServeractionHelp).out.find("serveraction -- perform system power management operations\n"),
            0u);
  EXPECT_NE(RunHelp(KivadmLocalconredirdisableHelp).out.find("kivadm localConRedirDisable  0/1\n\n0 : Enable\n"),
            std::string::npos);
  EXPECT_NE(RunHelp(KivadmTesttrapHelp).out.find("-i : index of the trap to test\n"), std::string::npos);
}

}  // namespace
