// getsysinfo's sections and rules, getsystag, getkivtime, getssninfo and
// closessn over the scripted object manager.
#include <gtest/gtest.h>

#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"
#include "kivcommon/kivadmprint.h"

namespace {

// g_cmd is global and shared by the tests, so it is reset before each one; tests that loop over
// cases call SetUp again for the same reason. run takes the options alone, while the tests outside
// this fixture put the command name first themselves.
class Sysinfo : public testing::Test {
 protected:
  void SetUp() override { g_cmd.reset(); }
  CmdRun run(std::vector<std::string> args) { return RunCmd(KivadmGetsysinfo, "getsysinfo", args); }
  void set(const std::string& cls, const std::string& prop, const std::string& value) {
    g_cmd.values[cls + "|" + prop] = value;
  }
  // The classes read, in order of first read.
  std::string sectionsRead() {
    std::string classes;
    for (const std::string& line : g_cmd.journal) {
      std::string cls = line.substr(4, line.find('|') - 4);
      if (classes.find(cls) == std::string::npos) classes += cls + " ";
    }
    return classes;
  }
};

// No option and -A alone give all seven titles, -d and -r the same single one, and -s two, since
// the MAC addresses belong to the system information.
TEST_F(Sysinfo, OptionsSelectSections) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> titles;
  };
  const std::vector<std::string> all = {
      "KIV Information",      "Common settings",           "IPv4 settings", "IPv6 settings", "System Information",
      "Watchdog Information", "Embedded NIC MAC Addresses"};
  const Case cases[] = {
      {{}, all},
      {{"-A"}, all},
      {{"-d"}, {"KIV Information"}},
      {{"-r"}, {"KIV Information"}},
      {{"-c"}, {"Common settings"}},
      {{"-4"}, {"IPv4 settings"}},
      {{"-6"}, {"IPv6 settings"}},
      {{"-s"}, {"System Information", "Embedded NIC MAC Addresses"}},
      {{"-w"}, {"Watchdog Information"}},
      {{"-w", "-d"}, {"KIV Information", "Watchdog Information"}},
  };
  for (const Case& c : cases) {
    SetUp();
    CmdRun r = run(c.args);
    EXPECT_EQ(r.status, 1u) << testing::PrintToString(c.args);  // nothing set: every read fails
    std::string titles;
    size_t at = 0;
    // Walking all in its fixed order gives one comparable string, which catches a section too many
    // as well as one missing. The order of printing is not tested: -w -d is expected as "KIV
    // Information;Watchdog Information;" because all lists them so.
    for (const std::string& t : all) {
      bool labelled = r.out.find("\n" + t + ":\n") != std::string::npos;
      bool bare = r.out.find("\"" + t + ":\" ") != std::string::npos;
      if (labelled || bare) titles += t + ";";
      (void)at;
    }
    std::string expected;
    for (const std::string& t : c.titles) expected += t + ";";
    EXPECT_EQ(titles, expected) << testing::PrintToString(c.args);
  }
  SetUp();
  CmdRun r = run({"-x"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
}

TEST_F(Sysinfo, LabelledAndUnlabelledKivSection) {
  set("OEM_ORVO_KIV", "KivTime", "Mon Jan  5 10:00:00 2026");
  set("OEM_ORVO_KIV", "FirmwareVersion", "2.10");
  set("OEM_ORVO_KIV", "BuildVersion", "07");
  set("OEM_ORVO_KIV", "FirmwareUpdated", "Sun Jan  4 09:00:00 2026");
  set("OEM_ORVO_KIV", "HardwareVersion", "A01");
  set("OEM_ORVO_NIC", "MacAddress", "00:11:22:33:44:55");
  // The section draws on two classes: the MAC address comes from OEM_ORVO_NIC, the other lines
  // from OEM_ORVO_KIV. Labels are padded to 24 characters and a blank line ends the section.
  CmdRun r = run({"-d"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out,
            "\nKIV Information:\n"
            "KIV Date/Time           = Mon Jan  5 10:00:00 2026\n"
            "Firmware Version        = 2.10\n"
            "Firmware Build          = 07\n"
            "Last Firmware Update    = Sun Jan  4 09:00:00 2026\n"
            "Hardware Version        = A01\n"
            "MAC Address             = 00:11:22:33:44:55\n\n");
  // -A keeps the order of the values but puts title and values in quotes on one row, with a blank
  // after each, the last included.
  r = run({"-A", "-d"});
  EXPECT_EQ(r.out,
            "\"KIV Information:\" \"Mon Jan  5 10:00:00 2026\" \"2.10\" \"07\" \"Sun Jan  4 09:00:00 2026\" "
            "\"A01\" \"00:11:22:33:44:55\" \n");
  // A property that cannot be read keeps its line, shown as <UNKNOWN>, and turns the exit status
  // to 1.
  g_cmd.values.erase("OEM_ORVO_KIV|BuildVersion");
  r = run({"-d"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.out.find("Firmware Build          = <UNKNOWN>\n"), std::string::npos);
}

TEST_F(Sysinfo, PrefixPairing) {
  const std::string v6 = "OEM_ORVO_IPv6LanNetworking";
  set(v6, "Gateway", "fe80::1");
  set(v6, "PrefixLen", "64");
  set(v6, "LinkLocalAddress", "fe80::2");
  set(v6, "LinkLocalPrefixLength", "10");
  set(v6, "ExtendedAddress2", "2001::2");
  set(v6, "ExtAddr2PrefixLength", "48");
  set(v6, "ExtendedAddress15", "::");
  set(v6, "ExtAddr15PrefixLength", "0");
  // A prefix joins its address after a slash instead of taking a line of its own: fe80::1 and 64
  // give fe80::1/64. The address :: is printed bare. Address 3 has neither value set, so both
  // halves read <UNKNOWN>.
  CmdRun r = run({"-6"});
  EXPECT_NE(r.out.find("Current IP Gateway      = fe80::1/64\nAutoconfig"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Prefix Length"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Link Local IP Address   = fe80::2/10\n"), std::string::npos);
  EXPECT_NE(r.out.find("Current IP Address 2    = 2001::2/48\n"), std::string::npos);
  EXPECT_NE(r.out.find("Current IP Address 15   = ::\n"), std::string::npos);
  EXPECT_NE(r.out.find("Current IP Address 3    = <UNKNOWN>/<UNKNOWN>\n"), std::string::npos);
  set(v6, "Gateway", "::");
  // PrefixLen is still 64 here, so it is the address :: that drops the prefix, not a prefix of 0
  // as address 15 might suggest.
  r = run({"-6"});
  EXPECT_NE(r.out.find("Current IP Gateway      = ::\nAutoconfig"), std::string::npos) << r.out;
}

TEST_F(Sysinfo, CountdownsBmcVersionAndRefusedRights) {
  set("OEM_ORVO_Watchdog", "PresentCountdown", "30");
  CmdRun r = run({"-w"});
  EXPECT_NE(r.out.find("Present countdown value = 30 seconds\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Initial countdown value = <UNKNOWN> seconds\n"), std::string::npos) << r.out;
  for (int kind : {0, 1, 2, 3, 4, 5}) {
    SetUp();
    g_cmd.specificKind = kind;
    r = run({"-s"});
    // For kinds 1, 2 and 4 the BMC version is neither printed nor read. For 0, 3 and 5 it is read
    // once, and its line appears although no value is set.
    bool hidden = kind == 1 || kind == 2 || kind == 4;
    EXPECT_EQ(r.out.find("BMC Firmware Version") == std::string::npos, hidden) << kind;
    EXPECT_EQ(g_cmd.count("get OEM_ORVO_BMC|FirmwareVersion"), hidden ? 0 : 1);
  }
  // A refused right ends only its section.
  SetUp();
  // A read status of 2 is a refused right, 1 a plain failure. The refusal ends the system section,
  // but the NIC addresses after it are still read; seven of them are set, which leaves iSCSI1 as
  // the one that fails.
  g_cmd.getStatus["OEM_ORVO_System|SystemRevision"] = 2;
  for (const char* mac : {"Eth1Mac", "Eth2Mac", "Eth3Mac", "Eth4Mac", "iSCSI2", "iSCSI3", "iSCSI4"}) {
    set("OEM_ORVO_System", mac, "aa");
  }
  g_cmd.getStatus["OEM_ORVO_System|iSCSI1"] = 1;
  r = run({"-s"});
  EXPECT_EQ(r.status, 1u);  // the last failure was not the refusal
  set("OEM_ORVO_System", "iSCSI1", "bb");
  g_cmd.getStatus.erase("OEM_ORVO_System|iSCSI1");
  g_cmd.journal.clear();
  // With iSCSI1 readable the refusal is now the last failure, so the same command ends with 9 and
  // prints the message about privileges.
  r = run({"-s"});
  EXPECT_EQ(r.status, 9u);
  EXPECT_EQ(r.err, "ERROR: Insufficient user privileges to perform operation.\n");
  EXPECT_EQ(g_cmd.count("get OEM_ORVO_System|BiosVersion"), 0);
  EXPECT_NE(r.out.find("NIC1 Ethernet           = aa\n        iSCSI           = bb\n"), std::string::npos) << r.out;
}

TEST_F(Sysinfo, ReportStaysWithinItsSize) {
  // Five values of 1000 characters come to 5000, more than the 4096 the report may hold. The host
  // name is then left out with its label, while the title of the later watchdog section still
  // appears.
  const std::string big(1000, 'v');
  set("OEM_ORVO_System", "Description", big);
  set("OEM_ORVO_System", "SystemRevision", big);
  set("OEM_ORVO_System", "BiosVersion", big);
  set("OEM_ORVO_System", "SystemTag", big);
  set("OEM_ORVO_System", "HostName", big);
  CmdRun r = run({"-s", "-w"});
  EXPECT_LT(r.out.size(), 4096u + 1);
  EXPECT_EQ(r.out.find("Host Name"), std::string::npos);
  EXPECT_NE(r.out.find("Watchdog Information:"), std::string::npos);
}

TEST(Getsystag, Forms) {
  g_cmd.reset();
  g_cmd.values["OEM_ORVO_System|SystemTag"] = "TAG123";
  EXPECT_EQ(RunCmd(KivadmGetsystag, {"getsystag"}).out, "TAG123\n");
  // A tag that is read but empty is no failure and gets a text of its own; the failed read below
  // ends with 1 and prints nothing.
  g_cmd.values["OEM_ORVO_System|SystemTag"] = "";
  EXPECT_EQ(RunCmd(KivadmGetsystag, {"getsystag"}).out, "The system tag is not currently populated.\n");
  g_cmd.getStatus["OEM_ORVO_System|SystemTag"] = 1;
  CmdRun r = RunCmd(KivadmGetsystag, {"getsystag"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out + r.err, "");
  r = RunCmd(KivadmGetsystag, {"getsystag", "x"});
  EXPECT_EQ(r.status, 2u);
}

TEST(Getkivtime, Forms) {
  g_cmd.reset();
  MethodAnswer a;
  a.output = "20260105100000.000000";
  g_cmd.answer("OEM_ORVO_KIV|GetKivTime", a);
  CmdRun r = RunCmd(KivadmGetkivtime, {"getkivtime", "-d"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "20260105100000.000000\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|GetKivTime Format=YYYYMMDDHHMMSS"), 1);
  RunCmd(KivadmGetkivtime, {"getkivtime"});
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|GetKivTime <none>"), 1);
  r = RunCmd(KivadmGetkivtime, {"getkivtime", "-d", "-u"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: The -u option is not supported on the current KIV configuration.\n");
  // The first number of an answer is the status of the call, the second that of the method itself;
  // a 1 in either gives the same exit 2 and text. A call status of 2, further down, is the refused
  // right and gives 9.
  for (const MethodAnswer& fail : {MethodAnswer{1, 0, "", "", ""}, MethodAnswer{0, 1, "", "", ""}}) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_KIV|GetKivTime", fail);
    r = RunCmd(KivadmGetkivtime, {"getkivtime"});
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n");
  }
  g_cmd.reset();
  g_cmd.answer("OEM_ORVO_KIV|GetKivTime", MethodAnswer{2, 0, "", "", ""});
  EXPECT_EQ(RunCmd(KivadmGetkivtime, {"getkivtime"}).status, 9u);
}

std::string session(const std::string& id, const std::string& user, const std::string& type) {
  // Six fields of width 41 make a record of 246, the size that Getssninfo's test multiplies by 32.
  // The record starts with user and type and ends with the id, while the command prints the id
  // first and the type before the user.
  return Fields({user, type, "10.0.0.5", "01/05/2026 10:00:00", "None", id}, 41);
}

TEST(Getssninfo, RowsAndReplies) {
  struct Case {
    std::string reply;
    unsigned methodStatus;
    uint32_t exit;
    std::string err;
  };
  const std::string failed = "ERROR: Unable to get session info from the KIV.\n";
  std::string rows;
  for (int n = 1; n <= 32; ++n) rows += session(std::to_string(n), "root", "SSH");
  // The count in the reply must be present and lie within 0 to 32: 33 fails though the method
  // succeeded, and a method status of 11 fails though a count of 2 is fine.
  const Case cases[] = {
      {"NumSessions=32", 0, 0, ""}, {"NumSessions=33", 0, 1, failed}, {"NumSessions=0", 0, 0, ""},
      {"", 0, 1, failed},           {"NumSessions=2", 11, 1, failed},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    MethodAnswer a;
    a.reply = c.reply;
    a.methodStatus = c.methodStatus;
    a.data = rows;
    g_cmd.answer("OEM_ORVO_KIV|GetSessionInfo", a);
    CmdRun r = RunCmd(KivadmGetssninfo, {"getssninfo"});
    EXPECT_EQ(r.status, c.exit) << c.reply;
    EXPECT_EQ(r.err, c.err) << c.reply;
    EXPECT_EQ(g_cmd.journal.back(), "invoke OEM_ORVO_KIV|GetSessionInfo NumSessions=32");
    // Room for 32 records of 246 bytes, 7872 in all, is offered whatever count the reply then
    // gives.
    EXPECT_EQ(g_cmd.lastDataSize, 32u * 246u);
    if (c.reply == "NumSessions=32") {
      EXPECT_NE(r.out.find("\n32    SSH               root             10.0.0.5         01/05/2026 10:00:00\n"),
                std::string::npos)
          << r.out;
    }
    // The data still holds 32 rows here, so it is the count of 0 that decides.
    if (c.reply == "NumSessions=0") {
      EXPECT_EQ(r.out, "No active sessions currently exist.\n");
    }
  }
  g_cmd.reset();
  MethodAnswer two;
  two.reply = "NumSessions=2";
  two.data = session("7", "admin", "GUI") + session("9", "admin", "KIVADM");
  g_cmd.answer("OEM_ORVO_KIV|GetSessionInfo", two);
  CmdRun r = RunCmd(KivadmGetssninfo, {"getssninfo", "-u", "admin"});
  EXPECT_EQ(r.out, "SSNID Type              User             IP Address       Login Date/Time    \n" +
                       std::string(75, '-') +
                       "\n7     GUI               admin            10.0.0.5         01/05/2026 10:00:00\n"
                       "9     KIVADM            admin            10.0.0.5         01/05/2026 10:00:00\n");
  EXPECT_EQ(g_cmd.journal.back(), "invoke OEM_ORVO_KIV|GetSessionInfo NumSessions=32,UserName=admin");
  r = RunCmd(KivadmGetssninfo, {"getssninfo", "-A"});
  EXPECT_EQ(r.out,
            "\"7\" \"GUI\" \"admin\" \"10.0.0.5\" \"01/05/2026 10:00:00\"\n"
            "\"9\" \"KIVADM\" \"admin\" \"10.0.0.5\" \"01/05/2026 10:00:00\"\n");
  g_cmd.methods["OEM_ORVO_KIV|GetSessionInfo"].front().reply = "NumSessions=0";
  EXPECT_EQ(RunCmd(KivadmGetssninfo, {"getssninfo", "-u", "nobody"}).out,
            "No active sessions currently exist for the specified user.\n");

  struct Bad {
    std::vector<std::string> args;
    std::string err;
  };
  // Arguments travel as name=value pairs parted by commas, so a user name with either sign is
  // refused: "a,NumSessions=99" would read as a second count. The journal must stay empty, as the
  // refusal comes before any call.
  const Bad bad[] = {
      {{"getssninfo", "-u", std::string(256, 'u')}, "ERROR: Specified user name is too long.\n"},
      {{"getssninfo", "-u", "a,NumSessions=99"}, "ERROR: The syntax of the command specified is not correct.\n"},
      {{"getssninfo", "-u", "a=b"}, "ERROR: The syntax of the command specified is not correct.\n"},
      {{"getssninfo", "-x"}, "ERROR: The syntax of the command specified is not correct.\n"},
  };
  for (const Bad& b : bad) {
    g_cmd.journal.clear();
    r = RunCmd(KivadmGetssninfo, b.args);
    EXPECT_EQ(r.status, 1u) << b.args[2];
    EXPECT_EQ(r.err, b.err);
    EXPECT_TRUE(g_cmd.journal.empty());
  }
  g_cmd.reset();
  g_cmd.answer("OEM_ORVO_KIV|GetSessionInfo", MethodAnswer{2, 0, "", "", ""});
  EXPECT_EQ(RunCmd(KivadmGetssninfo, {"getssninfo"}).status, 9u);
}

TEST(CloseSsn, OptionsAndIdBounds) {
  struct Case {
    std::vector<std::string> args;
    uint32_t exit;
    std::string sent;  // the arguments sent, or "" for no call
    std::string text;  // expected in standard output or error
  };
  const std::string invalid = "ERROR: Invalid Session ID.\n";
  const std::string syntax = "ERROR: The syntax of the command specified is not correct.\n";
  // Ids run from 1 to 65534 in bare digits, without sign or trailing text. 65541 is 65536 + 5 and
  // would turn into 5 if cut to 16 bits; the long row of nines does not fit 64 bits either. A user
  // name may have 26 characters but not 27, and no comma or equals sign.
  const Case cases[] = {
      {{"-i", "5"}, 0, "SessionID=5", "Session 5 closed successfully\n"},
      {{"-i", "1"}, 0, "SessionID=1", "Session 1 closed successfully\n"},
      {{"-i", "65534"}, 0, "SessionID=65534", "Session 65534 closed successfully\n"},
      {{"-i", "0"}, 1, "", invalid},
      {{"-i", "65535"}, 1, "", invalid},
      {{"-i", "65541"}, 1, "", invalid},
      {{"-i", "-1"}, 1, "", invalid},
      {{"-i", "abc"}, 1, "", invalid},
      {{"-i", "5x"}, 1, "", invalid},
      {{"-i", "+5"}, 1, "", invalid},
      {{"-i", ""}, 1, "", invalid},
      {{"-i", "99999999999999999999"}, 1, "", invalid},
      {{"-u", "root"}, 0, "User=root", "Session(s) of user \"root\" closed successfully\n"},
      {{"-u", std::string(26, 'r')}, 0, "User=" + std::string(26, 'r'), "closed successfully"},
      {{"-u", std::string(27, 'r')}, 1, "", syntax},
      {{"-u", "a,All=1"}, 1, "", syntax},
      {{"-u", "SessionID=3"}, 1, "", syntax},
      {{"-a"}, 0, "All=1", "All sessions closed successfully\n"},
      {{"-i", "5", "-a"}, 1, "", "ERROR: More than one option is not allowed with this command.\n"},
      {{"-u", "x", "-a"}, 1, "", "ERROR: More than one option is not allowed with this command.\n"},
      {{"-q"}, 1, "", syntax},
      {{}, 1, "", ""},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_KIV|CloseSsn", MethodAnswer{});
    // The row without options does reach the provider, so its answer is made to fail with status
    // 4. Its message and journal line are checked after the loop.
    if (c.args.empty()) g_cmd.methods["OEM_ORVO_KIV|CloseSsn"].front().status = 4;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "closessn");
    CmdRun r = RunCmd(KivadmClosessn, args);
    std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.exit) << label;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << label << r.out << r.err;
    // A refused row must not have called the provider at all; an accepted one must have sent its
    // arguments exactly once.
    if (c.sent.empty() && !c.args.empty()) {
      EXPECT_EQ(g_cmd.count("invoke"), 0) << label;
    } else if (!c.args.empty()) {
      EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|CloseSsn " + c.sent), 1) << label << g_cmd.calls();
    }
  }
  // No option sends empty arguments; the provider refuses them.
  g_cmd.reset();
  g_cmd.answer("OEM_ORVO_KIV|CloseSsn", MethodAnswer{4, 0, "", "", ""});
  CmdRun r = RunCmd(KivadmClosessn, {"closessn"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n");
  EXPECT_EQ(g_cmd.journal.back(), "invoke OEM_ORVO_KIV|CloseSsn ");
  g_cmd.reset();
  g_cmd.answer("OEM_ORVO_KIV|CloseSsn", MethodAnswer{0, 11, "", "", ""});
  r = RunCmd(KivadmClosessn, {"closessn", "-u", "x"});
  EXPECT_EQ(r.status, 1u);
  // The call went through, but the method answered 11. Closing by user involves no session id, so
  // the text shows 0, and it goes to standard output.
  EXPECT_EQ(r.out, "ERROR: Session 0 close failed\n");
  g_cmd.reset();
  g_cmd.answer("OEM_ORVO_KIV|CloseSsn", MethodAnswer{2, 0, "", "", ""});
  EXPECT_EQ(RunCmd(KivadmClosessn, {"closessn", "-a"}).status, 9u);
}

TEST(InformationHelp, Texts) {
  // The ping and arp texts are compared whole. Of the other three one line each is looked for, so
  // a change elsewhere in them goes unnoticed here.
  EXPECT_EQ(RunHelp(KivadmPingHelp).out,
            "ping -- send ICMP echo packets on the network\n\nUsage:\n\nkivadm ping "
            "<ipaddress>\n\nipaddress : the IP address of the remote endpoint to ping\n\n");
  EXPECT_EQ(RunHelp(KivadmArpHelp).out, "arp -- display the networking ARP table\n\nUsage:\n\nkivadm arp\n\n");
  EXPECT_NE(RunHelp(KivadmClosessnHelp).out.find("\n    kivadm closessn -a\n"), std::string::npos);
  EXPECT_NE(RunHelp(KivadmGetkivtimeHelp).out.find(" -d : display time in YYYYMMDDHHMMSS format\n"), std::string::npos);
  EXPECT_NE(RunHelp(KivadmGetsysinfoHelp).out.find("-A : do not show headers or labels\n\n"), std::string::npos);
}

}  // namespace
