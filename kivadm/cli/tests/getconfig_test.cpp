// getconfig over the in-memory object manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/testing/temp_dir.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/tests/fake_objmgr.h"

namespace {

class Getconfig : public testing::Test {
 protected:
  void SetUp() override {
    g_fake.reset();
    // EscapeKey holds a caret and two backslashes once the C++ escapes are resolved, and the
    // display must print them unchanged. LoginCommand is seeded with no text, so its row must
    // still appear with nothing after the equals sign.
    const char* serial[][2] = {{"BaudRate", "115200"},  {"Enabled", "1"},        {"EscapeKey", "^\\\\"},
                               {"IdleTimeout", "300"},  {"AuthDisabled", "0"},   {"LoginCommand", ""},
                               {"HistBufSize", "8192"}, {"RedirectEnabled", "1"}};
    for (auto& kv : serial) g_fake.values[std::string("OEM_ORVO_Serial|") + kv[0]] = kv[1];
    g_fake.values["OEM_ORVO_Telnet|Enabled"] = "0";
    g_fake.values["OEM_ORVO_SSH|Enabled"] = "1";
    // All sixteen users get the same rights, and only 1 and 2 get a name. The name is therefore
    // the one thing that tells a used entry from an unused one, which the -f tests rely on.
    for (int i = 1; i <= 16; ++i) {
      std::string path = "OEM_ORVO_User.UserID=" + std::to_string(i) + "|";
      g_fake.values[path + "UserID"] = std::to_string(i);
      g_fake.values[path + "UserName"] = i == 1 ? "root" : i == 2 ? "admin" : "";
      for (const char* p : {"Enabled", "KivPrivilege", "LanPrivilege", "SerialPrivilege", "SOLEnabled"}) {
        g_fake.values[path + p] = "1";
      }
    }
    // UserID is marked Read without Write and Password is marked Write without Read. These two
    // marks lead to the commented index row and the masked password row in the user group display.
    g_fake.qualifiers["OEM_ORVO_User|UserID|Read"] = "";
    g_fake.qualifiers["OEM_ORVO_User|Password|Write"] = "";
  }
  // Puts the command name in front, as argv[0] would be, so tests list only the options.
  HandlerRun run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"getconfig"};
    all.insert(all.end(), args.begin(), args.end());
    return RunHandler(KivadmGetconfig, all);
  }
};

TEST_F(Getconfig, SerialGroupInTableOrderOnEitherKind) {
  // The lower-case group name must still match, while the rows come out in the table's own
  // spelling and order.
  HandlerRun r = run({"-g", "cfgserial"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out,
            "cfgSerialBaudRate=115200\ncfgSerialConsoleEnable=1\ncfgSerialConsoleQuitKey=^\\\\\n"
            "cfgSerialConsoleIdleTimeout=300\ncfgSerialConsoleNoAuth=0\ncfgSerialConsoleCommand=\n"
            "cfgSerialHistorySize=8192\ncfgSerialCom2RedirEnable=1\ncfgSerialTelnetEnable=0\n"
            "cfgSerialSshEnable=1\n");
  // With modular set the eight rows backed by OEM_ORVO_Serial vanish, though their values are
  // still seeded, and the status stays 0. Asking for one such object with -o is an error instead:
  // the status table expects 11.
  g_fake.modular = 1;
  r = run({"-g", "cfgSerial"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "cfgSerialTelnetEnable=0\ncfgSerialSshEnable=1\n");
}

TEST_F(Getconfig, UserGroupCommentsReadOnlyAndMasksWriteOnlyWithoutReading) {
  HandlerRun r = run({"-g", "cfgUserAdmin", "-i", "2"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("# cfgUserAdminIndex=2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cfgUserAdminUserName=admin\n"), std::string::npos);
  EXPECT_NE(r.out.find("# cfgUserAdminPassword=******** (Write-Only)\n"), std::string::npos);
  // The mask has to come from the qualifiers. Reading the password and then hiding it would print
  // the same line but fail here.
  EXPECT_EQ(g_fake.count("get OEM_ORVO_User.UserID=2|Password"), 0);
}

// Neighbouring rows show which check decides. An index on cfgSerial gives 2 by itself but 6 once
// -o is added. A bad object name gives 5 with its message on standard output, whereas a bad group
// name gives 4 with the message on standard error.
TEST_F(Getconfig, StatusAndMessageTable) {
  struct Case {
    std::vector<std::string> args;
    int modular;
    uint32_t status;
    const char* err;  // part of standard error, or null for none
    const char* out;  // whole standard output
  } cases[] = {
      {{}, 0, 2, "The syntax of the command specified is not correct.", ""},
      {{"-x"}, 0, 2, "The syntax of the command specified is not correct.", ""},
      {{"-g", "cfgUserAdmin"}, 0, 2, "The indexed group specified requires -i <index>.", ""},
      {{"-g", "cfgUserAdmin", "-i", "0"}, 0, 2, "Only index values 1 - 16 are permitted.", ""},
      {{"-g", "cfgUserAdmin", "-i", "70000"}, 0, 2, "Only index values 1 - 16 are permitted.", ""},
      {{"-g", "cfgUserAdmin", "-i", "-3"}, 0, 2, "Only index values 1 - 16 are permitted.", ""},
      {{"-g", "cfgSerial", "-i", "1"}, 0, 2, "The specified group is not indexed and does not support -i.", ""},
      {{"-g", "cfgSerial", "-i", "1", "-o", "cfgSerialBaudRate"}, 0, 6, "is not indexed", ""},
      {{"-g", "cfgSerial", "-o", "CFGSERIALBAUDRATE"}, 0, 0, nullptr, "115200\n"},
      {{"-g", "cfgSerial", "-o", "cfgSerialBaudRate", "-v"}, 0, 0, nullptr, "115200\n"},
      {{"-g", "cfgSerial", "-o", "nosuch"}, 0, 5, nullptr, "Invalid object name specified.\n"},
      {{"-g", "cfgSerial", "-o", "cfgSerialBaudRate"},
       1,
       11,
       "The specified option is not supported with the interface being used.",
       ""},
      {{"-g", "nosuch"}, 0, 4, "Invalid group name specified.", ""},
      {{"-g", "cfgLogging"}, 0, 4, "Invalid group name specified.", ""},
      {{"-g", "cfgIpmiSerial"}, 1, 11, nullptr, ""},
      {{"-h", "-v"}, 0, 2, "The -h option is not valid with any other options.", ""},
      {{"-u", "admin", "-v"}, 0, 2, "The -u option is not valid with any other options.", ""},
      {{"-v"}, 0, 0, nullptr, ""},
      {{"-i", "3"}, 0, 0, nullptr, ""},
      {{"-o", "cfgSerialBaudRate"}, 0, 2, "The -o option requires that -g also be specified.", ""},
      {{"-f", "/nonexistent/x", "-i", "2"}, 0, 2, "The -f is not valid with the option specified.", ""},
      {{"-u", "nobody"}, 0, 8, "The specified user does not exist.", ""},
  };
  for (const Case& c : cases) {
    // This must come before modular is assigned, since the reset inside SetUp would otherwise undo
    // the assignment.
    SetUp();
    g_fake.modular = c.modular;
    HandlerRun r = run(c.args);
    std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << label << r.err;
    // A null err is a strict expectation here: standard error must be empty, not merely unchecked.
    if (c.err == nullptr) {
      EXPECT_EQ(r.err, "") << label;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << label << ": " << r.err;
    }
    EXPECT_EQ(r.out, c.out) << label;
  }
}

// EscapeKey is the third of ten rows, so the line count tells stopping from skipping. A read
// status that ends the display leaves the 2 rows before it, and one that only drops the row leaves
// 10 - 1 = 9.
TEST_F(Getconfig, ReadFailuresOfTheGroupDisplay) {
  struct Case {
    unsigned readStatus;
    uint32_t status;
    const char* err;
    size_t lines;
  } cases[] = {
      {6, 8, "The specified object is not recognized by Nokiv.", 2},
      {1, 1, "Failed to get object value.", 2},
      {1000, 1000, nullptr, 2},
      {2, 0, nullptr, 9},  // no read right: the row is left out
      {7, 0, nullptr, 9},
  };
  for (const Case& c : cases) {
    SetUp();
    g_fake.getStatus["OEM_ORVO_Serial|EscapeKey"] = c.readStatus;
    HandlerRun r = run({"-g", "cfgSerial"});
    EXPECT_EQ(r.status, c.status) << c.readStatus;
    // Unlike in the status table, a null err leaves standard error unchecked. For read status 1000
    // the row only pins that the number is passed through as the exit status.
    if (c.err != nullptr) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), c.lines) << c.readStatus;
  }
  SetUp();
  // The same read status 6 in an indexed group gives the same exit status 8, but the message must
  // name the index that was asked for.
  g_fake.getStatus["OEM_ORVO_User.UserID=3|Enabled"] = 6;
  HandlerRun r = run({"-g", "cfgUserAdmin", "-i", "3"});
  EXPECT_EQ(r.status, 8u);
  EXPECT_NE(r.err.find("The specified object at index 3 does not exist."), std::string::npos);
}

TEST_F(Getconfig, IPv6AddressesCarryTheirPrefix) {
  // Reads of properties that are not seeded now succeed with the default, so the whole group can
  // be displayed while the test sets only the addresses it looks at.
  g_fake.missingReadsDefault = true;
  g_fake.defaultValue = "0";
  const std::string c = "OEM_ORVO_IPv6LanNetworking|";
  g_fake.values[c + "LinkLocalAddress"] = "fe80::1";
  g_fake.values[c + "LinkLocalPrefixLength"] = "64";
  // An unspecified address with prefix 0 must be printed bare, as "::" and not "::/0". Address 3
  // below has prefix 48 and must become "2001:db8::3/48".
  g_fake.values[c + "ExtendedAddress2"] = "::";
  g_fake.values[c + "ExtAddr2PrefixLength"] = "0";
  g_fake.values[c + "ExtendedAddress3"] = "2001:db8::3";
  g_fake.values[c + "ExtAddr3PrefixLength"] = "48";
  HandlerRun r = run({"-g", "cfgIPv6LanNetworking"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("cfgIPv6LinkLocalAddress=fe80::1/64\n"), std::string::npos) << r.out;
  // Once a prefix is joined to its address, its own row must be gone, or the same value would be
  // shown twice.
  EXPECT_EQ(r.out.find("cfgIPv6LinkLocationPrefixLength"), std::string::npos);
  EXPECT_NE(r.out.find("cfgIPv6Address2=::\n"), std::string::npos);
  EXPECT_NE(r.out.find("cfgIPv6Address3=2001:db8::3/48\n"), std::string::npos);
  EXPECT_EQ(r.out.find("cfgIPv6PrefixLength3"), std::string::npos);
  EXPECT_NE(r.out.find("cfgIPv6PrefixLength=0\n"), std::string::npos);  // the first address's prefix has its line
}

TEST_F(Getconfig, VerboseDescriptions) {
  // The type selects how a value is described: with type 10 a 1 reads TRUE and a 0 reads FALSE,
  // while type 3 goes through the ValueMap and Values qualifiers.
  g_fake.types["OEM_ORVO_Serial|Enabled"] = 10;
  g_fake.types["OEM_ORVO_Serial|BaudRate"] = 3;
  // The two lists are matched by position. 115200 is the fourth entry of ValueMap, so its
  // description is the fourth entry of Values, "fastest".
  g_fake.qualifiers["OEM_ORVO_Serial|BaudRate|ValueMap"] = "9600,19200,57600,115200";
  g_fake.qualifiers["OEM_ORVO_Serial|BaudRate|Values"] = "slow,medium,fast,fastest";
  g_fake.types["OEM_ORVO_Serial|HistBufSize"] = 3;
  // 8192 is not in this map, so the row must be printed without any description in parentheses.
  g_fake.qualifiers["OEM_ORVO_Serial|HistBufSize|ValueMap"] = "1,2";
  g_fake.qualifiers["OEM_ORVO_Serial|HistBufSize|Values"] = "one,two";
  HandlerRun r = run({"-g", "cfgSerial", "-v"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.out.find("cfgSerialBaudRate=115200 (fastest)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cfgSerialConsoleEnable=1 (TRUE)\n"), std::string::npos);
  EXPECT_NE(r.out.find("cfgSerialHistorySize=8192\n"), std::string::npos);
  char buffer[64];
  // The size is held to a fixed minimum and not to the text's length: "FALSE" needs only 6 bytes,
  // yet 63 is refused with 2 and 64 is accepted.
  EXPECT_EQ(KivadmGetConfigGetPropertyDescriptor(FakeContext(), "OEM_ORVO_Serial", "Enabled", "0", buffer, 63), 2u);
  EXPECT_EQ(KivadmGetConfigGetPropertyDescriptor(FakeContext(), "OEM_ORVO_Serial", "Enabled", "0", buffer, 64), 0u);
  EXPECT_STREQ(buffer, "FALSE");
  EXPECT_EQ(KivadmGetConfigGetPropertyDescriptor(FakeContext(), "OEM_ORVO_Serial", "Nope", "0", buffer, 64), 1u);
}

TEST_F(Getconfig, HiddenObjectsOnlyOneAtATime) {
  // With a default for every unseeded read, the hidden object could be read without trouble, so
  // its absence from the group display cannot come from a failed read.
  g_fake.missingReadsDefault = true;
  g_fake.defaultValue = "1";
  HandlerRun r = run({"-g", "cfgKivVirtual"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out.find("cfgVirMediaKeyEnable"), std::string::npos);
  r = run({"-g", "cfgKivVirtual", "-o", "cfgVirMediaKeyEnable"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "1\n");
}

// A refused SD probe (its error line printed by the provider) ends the
// display with "no such object", never with success.
TEST_F(Getconfig, RefusedSdProbesEndTheDisplayWithNoSuchObject) {
  // A failed row read with status 1000 passes that number through, but a failed probe must turn it
  // into 8. The empty output shows that the probe comes before any row is printed.
  g_fake.getStatus["OEM_ORVO_TapvolSD|TapvolSDAvailableSize"] = 1000;
  HandlerRun r = run({"-g", "cfgTapvolSD"});
  EXPECT_EQ(r.status, 8u);
  EXPECT_EQ(r.out, "");
  g_fake.getStatus["OEM_ORVO_TapvolPartition.TapvolPartitionIndex=4|TapvolPartitionSize"] = 1000;
  r = run({"-g", "cfgTapvolPartition", "-i", "4"});
  EXPECT_EQ(r.status, 8u);
  EXPECT_EQ(r.out, "");
}

TEST_F(Getconfig, UserDisplayAndGroupList) {
  HandlerRun r = run({"-u", "root"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.out.find("# cfgUserAdminIndex=1\n"), std::string::npos);
  // The -u lookup has to read user names to find its index. A refused read must end in 9, not in
  // the 8 that means no such user.
  g_fake.getStatus["OEM_ORVO_User.UserID=1|UserName"] = 2;
  r = run({"-u", "root"});
  EXPECT_EQ(r.status, 9u);

  r = run({"-h"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 33);  // every group but cfgLogging
  EXPECT_EQ(r.out.find("cfgLogging"), std::string::npos);
  // Position 0 pins that the list starts directly with the first group, without a heading.
  EXPECT_EQ(r.out.find("cfgActiveDirectory\ncfgEmailAlert\n"), 0u);
  // These two settings together bring cfgLogging into the list and take cfgIpmiSerial out of it.
  g_fake.middleware = 0;
  g_fake.modular = 1;
  r = run({"-h"});
  EXPECT_NE(r.out.find("cfgLdapRoleGroup\ncfgLogging\n"), std::string::npos);
  EXPECT_EQ(r.out.find("cfgIpmiSerial"), std::string::npos);
}

TEST_F(Getconfig, PefRangeEndsAt15OnTheSpecificKind) {
  g_fake.missingReadsDefault = true;
  // The upper index bound depends on this setting: 16 is refused when it is 1, while 22 is
  // accepted when it is 0.
  g_fake.specificKind = 1;
  HandlerRun r = run({"-g", "cfgIpmiPef", "-i", "16"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("1 - 15"), std::string::npos);
  g_fake.specificKind = 0;
  EXPECT_EQ(run({"-g", "cfgIpmiPef", "-i", "22"}).status, 0u);
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes when there is no file.
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Fixture for the -f option. Each SetUp makes a fresh directory, and path names a file in it that
// does not exist yet, so the command has to create it.
class GetconfigFile : public Getconfig {
 protected:
  void SetUp() override {
    // The base runs first because it resets g_fake, which would wipe the defaults set below.
    Getconfig::SetUp();
    g_fake.missingReadsDefault = true;
    g_fake.defaultValue = "";
    kivtest::removeTree(dir);  // a case that starts over calls SetUp again
    dir = kivtest::makeTempDir("kivadm_getconfig_");
    // If this fails when the framework calls SetUp, the test body is skipped. When a test calls
    // SetUp itself, it only leaves SetUp early.
    ASSERT_FALSE(dir.empty());
    path = dir + "/config.txt";
  }
  void TearDown() override {
    kivtest::removeTree(dir);
    Getconfig::TearDown();
  }
  std::string dir;
  std::string path;
};

TEST_F(GetconfigFile, WritesUsedEntriesWithPrivateMode) {
  HandlerRun r = run({"-f", path});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("KIV configuration saved to file successfully"), std::string::npos);
  std::string text = slurp(path);
  EXPECT_NE(text.find("[cfgUserAdmin]\n# cfgUserAdminIndex=1\n"), std::string::npos);
  EXPECT_NE(text.find("[cfgUserAdmin]\n# cfgUserAdminIndex=2\n"), std::string::npos);
  // User 3 is enabled but has no name, so it counts as unused and gets no section.
  EXPECT_EQ(text.find("# cfgUserAdminIndex=3\n"), std::string::npos);
  EXPECT_EQ(text.find("[cfgEmailAlert]"), std::string::npos);  // unused alerts
  EXPECT_NE(text.find("[cfgSerial]\ncfgSerialBaudRate=115200\n"), std::string::npos);
  EXPECT_EQ(text.find("[cfgLogging]"), std::string::npos);
  // Equal first and last positions mean that the section occurs once; the check above has already
  // shown that it is present.
  EXPECT_EQ(text.find("[cfgSerial]"), text.rfind("[cfgSerial]"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A newly created file must be open to its owner only, since it holds the controller's account
  // settings.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The flag is global and must be back at 0 after the run, or it would carry over into the next
  // command in the same process.
  EXPECT_EQ(file_flag_getconfig, 0);

  // An existing file keeps its mode; -g writes one group.
  chmod(path.c_str(), 0640);
  // The header at position 0 and the missing user sections show that the old content was replaced,
  // not appended to.
  r = run({"-f", path, "-g", "cfgSerial"});
  EXPECT_EQ(r.status, 0u);
  text = slurp(path);
  EXPECT_EQ(text.find("[cfgSerial]\n"), 0u);
  EXPECT_EQ(text.find("[cfgUserAdmin]"), std::string::npos);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(GetconfigFile, FailedProbeIsNoUnusedEntry) {
  // User 5 has no name and would normally be skipped as unused. A failed read must not be taken
  // for that, so the command has to name the index and withhold its success message.
  g_fake.getStatus["OEM_ORVO_User.UserID=5|UserName"] = 1;
  HandlerRun r = run({"-f", path});
  EXPECT_NE(r.status, 0u);
  EXPECT_NE(r.err.find("index 5 of group cfgUserAdmin"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("saved to file successfully"), std::string::npos);

  // Starting over clears the failure at user 5, so the second run can only stop at the alert.
  SetUp();
  g_fake.getStatus["OEM_ORVO_Alert.AlertID=2|AlertID"] = 1;
  r = run({"-f", path});
  EXPECT_NE(r.status, 0u);
  EXPECT_NE(r.err.find("index 2 of group cfgEmailAlert"), std::string::npos) << r.err;
}

TEST_F(GetconfigFile, ValuesTheReaderWouldCutAreReported) {
  // The semicolon makes this value one that would not survive being read back whole. The command
  // must name the object and its group, exit with 1 and keep the value out of the file.
  g_fake.values["OEM_ORVO_Serial|LoginCommand"] = "echo a; echo b";
  HandlerRun r = run({"-f", path, "-g", "cfgSerial"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("cfgSerialConsoleCommand in group cfgSerial"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("saved to file successfully"), std::string::npos);
  EXPECT_EQ(slurp(path).find("echo a"), std::string::npos);
}

TEST_F(GetconfigFile, UnwritablePath) {
  // The parent directory does not exist, so opening fails. Standard output must stay empty, with
  // no success message.
  HandlerRun r = run({"-f", dir + "/missing/config.txt"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Unable to open file " + dir + "/missing/config.txt for writing"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

}  // namespace
