// config and KivadmConfigSetObjectValue over the in-memory object manager.
#include <gtest/gtest.h>

#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/tests/fake_objmgr.h"

namespace {

// Fixture for running config against g_fake, seeded so that ordinary writes pass the cross-object
// rules and each test only has to script the condition it is about.
class Config : public testing::Test {
 protected:
  // Table tests also call this by hand before each row, so it must rebuild the whole starting
  // state and not rely on running once.
  void SetUp() override {
    g_fake.reset();
    // With the DHCP and auto-configuration switches at 0, static addresses, DNS servers and the
    // domain name may be written. CrossObjectRules turns single switches on to get the refusals.
    g_fake.values["OEM_ORVO_NIC|DhcpEnabled"] = "0";
    g_fake.values["OEM_ORVO_DNS|DhcpEnabled"] = "0";
    g_fake.values["OEM_ORVO_DNS|DomainNameDhcp"] = "0";
    g_fake.values["OEM_ORVO_IPv6LanNetworking|AutoConfig"] = "0";
    g_fake.values["OEM_ORVO_IPv6LanNetworking|AutoDns"] = "0";
    // Gives every filter index from 1 to 22 a readable value, so CommandLineTable can write index
    // 2 successfully and see index 21 refused as read only.
    for (int i = 1; i <= 22; ++i) {
      g_fake.values["OEM_ORVO_PEF.FilterIndex=" + std::to_string(i) + "|FilterKeyValue"] = "x";
    }
    // Backs the CommandLineTable row in which writing cfgNicMacAddress is refused as READ ONLY.
    g_fake.qualifiers["OEM_ORVO_NIC|MacAddress|Read"] = "";
  }
  // Puts the subcommand name in front, so the tests list only what follows it on the command line.
  HandlerRun run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"config"};
    all.insert(all.end(), args.begin(), args.end());
    return RunHandler(KivadmConfig, all);
  }
};

TEST_F(Config, WritesValidatesAndReports) {
  HandlerRun r = run({"-g", "cfgSerial", "-o", "cfgSerialBaudRate", "115200"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "Object value modified successfully\n");
  EXPECT_EQ(g_fake.value("OEM_ORVO_Serial", "BaudRate"), "115200");

  // Emptying the journal but keeping the values lets the next checks show two things: no write was
  // attempted, and the stored rate is still 115200 and not 9600.
  g_fake.journal.clear();
  r = run({"-g", "cfgSerial", "-o", "cfgSerialBaudRate", "-c", "9600"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "Object value is valid\n");
  EXPECT_EQ(g_fake.count("set "), 0);
  EXPECT_EQ(g_fake.value("OEM_ORVO_Serial", "BaudRate"), "115200");

  // A validation status of 4 makes the command return 5 with nothing on standard error. The
  // journal has not been cleared since the previous check, so the zero count below covers both -c
  // runs.
  g_fake.validateStatus["OEM_ORVO_Serial|BaudRate"] = 4;
  r = run({"-g", "cfgSerial", "-o", "cfgSerialBaudRate", "-c", "7"});
  EXPECT_EQ(r.status, 5u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(g_fake.count("set "), 0);

  // The object name is given in capitals to show that the lookup ignores case. The exact
  // comparison also shows that this object's notice appears in place of the usual success line.
  r = run({"-g", "cfgKivTuning", "-o", "CFGKIVTUNELOCALSERVERVIDEO", "0"});
  EXPECT_EQ(r.out, "If the local server video is turned ON it will take 15 seconds to turn OFF\n");
}

TEST_F(Config, NegativeValues) {
  // The value starts with a dash but must be taken as the object value, not as an option.
  HandlerRun r = run({"-g", "cfgKivTuning", "-o", "cfgKivTuneTimezoneOffset", "-30"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_fake.value("OEM_ORVO_KIV", "TimezoneOffset"), "-30");
  // After -i the number is the index, not a value.
  r = run({"-g", "cfgUserAdmin", "-o", "cfgUserAdminEnable", "-i", "-3", "1"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("Only index values 1 - 16"), std::string::npos) << r.err;
  // The one write counted is the time zone offset from the first run; the rejected index added
  // none.
  EXPECT_EQ(g_fake.count("set "), 1);
}

// Most rows check how options combine, the rest how group, object and index are resolved. For
// cfgUserAdminUserName, leaving out the index gives 2, index 17 gives 2 because it lies outside 1
// - 16, and index 1 is in range but still refused with 12.
TEST_F(Config, CommandLineTable) {
  struct Case {
    std::vector<std::string> args;
    uint32_t status;
    const char* err;
    const char* out;
  } cases[] = {
      {{}, 2, "No options were specified. The subcommand requires options to be used.", ""},
      {{"-o", "x"}, 2, "", ""},
      {{"-c"}, 2, "The -c option is only valid with -f or -g.", ""},
      {{"-p"}, 2, "The -p option is only valid with -f.", ""},
      {{"-i", "2"}, 2, "The -i option is only valid with -g and -o.", ""},
      {{"-g", "cfgSerial", "-f", "x", "-o", "y", "1"}, 2, "The -g option is only valid with -o, -i, and -c.", ""},
      {{"-g", "cfgSerial", "1"}, 2, "The -g option requires -o to also be specified.", ""},
      {{"-g", "cfgSerial", "-o", "cfgSerialBaudRate"}, 2, "An object value must be specified.", ""},
      {{"-f", "x", "-o", "y"}, 2, "The -f option is only valid with -p and -c.", ""},
      {{"-g", "cfgUserAdmin", "-o", "cfgUserAdminUserName", "-i", "1", "bob"},
       12,
       "Modifying the user configuration at index 1 is not allowed.",
       ""},
      {{"-g", "cfgUserAdmin", "-o", "cfgUserAdminUserName", "bob"},
       2,
       "The indexed group specified requires -i <index>.",
       ""},
      {{"-g", "cfgUserAdmin", "-o", "cfgUserAdminUserName", "-i", "17", "bob"},
       2,
       "Invalid index value. Only index values 1 - 16 are permitted.",
       ""},
      {{"-g", "cfgSerial", "-o", "cfgSerialBaudRate", "-i", "1", "9600"},
       2,
       "The specified group is not indexed and does not support -i.",
       ""},
      {{"-g", "cfgLanNetworking", "-o", "cfgNicMacAddress", "aa"},
       2,
       "The specified object is READ ONLY and cannot be modified.",
       ""},
      {{"-g", "cfgEmailAlert", "-o", "cfgEmailAlertAddress", "-i", "1", "@x"},
       2,
       "The Destination Email Address is invalid.",
       ""},
      {{"-g", "cfgEmailAlert", "-o", "cfgEmailAlertAddress", "-i", "1", "nobody"},
       0,
       "",
       "Object value modified successfully\n"},
      {{"-g", "cfgSensorRedundancy", "-o", "cfgSensorRedundancyPolicy", "-i", "1", "2"},
       11,
       "This option is not supported on this type of OKIV.",
       ""},
      {{"-g", "cfgIpmiPef", "-o", "cfgIpmiPefAction", "-i", "21", "1"},
       1000,
       "The specified object is READ ONLY for this index and cannot be modified",
       ""},
      {{"-g", "cfgIpmiPef", "-o", "cfgIpmiPefAction", "-i", "2", "1"}, 0, "", "Object value modified successfully\n"},
      {{"-g", "nosuch", "-o", "x", "1"}, 4, "Invalid group name specified.", ""},
      {{"-g", "cfgSerial", "-o", "nosuch", "1"}, 5, "Invalid object name specified.", ""},
      {{"-g", "cfgLogging", "-o", "cfgLoggingSELOEMEventFilterEnable", "1"}, 4, "Invalid group name specified.", ""},
  };
  for (const Case& c : cases) {
    // Starts each row with an empty journal and the seeded values, so a write accepted by one row
    // cannot affect the write count of the next.
    SetUp();
    HandlerRun r = run(c.args);
    std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << label << " " << r.err;
    // An empty expectation demands silence on standard error, while other texts need only occur
    // somewhere in the message. Standard output is compared whole.
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "") << label;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << label << ": " << r.err;
    }
    EXPECT_EQ(r.out, c.out) << label;
    // Every refused command line must be turned down before anything is written, whatever the
    // reason.
    if (c.status != 0) {
      EXPECT_EQ(g_fake.count("set "), 0) << label;
    }
  }
}

TEST_F(Config, ModularKindAndRights) {
  // A modular controller refuses this tuning object with status 11 even though the caller's rights
  // are not restricted.
  g_fake.modular = 1;
  HandlerRun r = run({"-g", "cfgKivTuning", "-o", "cfgKivTuneCtrlEConfigDisable", "1"});
  EXPECT_EQ(r.status, 11u);
  EXPECT_NE(r.err.find("This option is not supported on this type of OKIV."), std::string::npos);
  // Back to a non-modular controller, so the next refusal can only come from the missing
  // privilege.
  g_fake.modular = 0;
  KivadmExecutionContext* context = FakeContext();
  // Clears only bit 1 of the mask, giving 0xFFFFFFFD, which shows that config depends on that
  // single right.
  context->privilegeMask = ~2u;
  r = RunHandler(KivadmConfig, {"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "1"}, context);
  EXPECT_EQ(r.status, 9u);
  EXPECT_NE(r.err.find("Insufficient user privileges"), std::string::npos);
}

// Cross-object rules: the rule's read value decides.
TEST_F(Config, CrossObjectRules) {
  // Rows pair a rule's read value with the outcome of the write. DhcpEnabled 1 blocks
  // cfgNicIpAddress and 0 allows it, and 2 blocks cfgNicGateway as well, so the rule must not
  // compare with 1 alone. cfgDNSServersFromDHCP works the other way round: with DHCP off, writing
  // 1 is refused and writing 0 is accepted.
  struct Case {
    const char* group;
    const char* object;
    const char* value;
    const char* rulePath;  // "path|property"
    const char* ruleValue;
    uint32_t status;
    const char* err;
  } cases[] = {
      {"cfgLanNetworking", "cfgNicIpAddress", "10.0.0.2", "OEM_ORVO_NIC|DhcpEnabled", "1", 12, "if DHCP \nis enabled."},
      {"cfgLanNetworking", "cfgNicIpAddress", "10.0.0.2", "OEM_ORVO_NIC|DhcpEnabled", "0", 0, ""},
      {"cfgLanNetworking", "cfgNicGateway", "10.0.0.1", "OEM_ORVO_NIC|DhcpEnabled", "2", 12, "DHCP"},
      {"cfgLanNetworking", "cfgDNSServersFromDHCP", "1", "OEM_ORVO_NIC|DhcpEnabled", "0", 12,
       "DHCP is required to be enabled on the NIC"},
      {"cfgLanNetworking", "cfgDNSServersFromDHCP", "0", "OEM_ORVO_NIC|DhcpEnabled", "0", 0, ""},
      {"cfgLanNetworking", "cfgDNSServer1", "10.0.0.9", "OEM_ORVO_DNS|DhcpEnabled", "1", 12,
       "(cfgDNSServersFromDHCP) is enabled."},
      {"cfgLanNetworking", "cfgDNSDomainName", "x.example", "OEM_ORVO_DNS|DomainNameDhcp", "1", 12,
       "(cfgDNSDomainNameFromDHCP) is enabled."},
      {"cfgIPv6LanNetworking", "cfgIPv6Gateway", "::1", "OEM_ORVO_IPv6LanNetworking|AutoConfig", "1", 12,
       "if Auto Config \nis enabled."},
      {"cfgIPv6LanNetworking", "cfgIPv6DNSServer2", "::2", "OEM_ORVO_IPv6LanNetworking|AutoDns", "1", 12,
       "(cfgIPv6DNSServersFromDHCP6) is enabled"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string rule = c.rulePath;
    // Overrides one seeded switch after SetUp; doing it before would lose the value in the reset.
    g_fake.values[rule] = c.ruleValue;
    // Calls the setter directly, without option parsing. Index 0xFFFF stands for a group without
    // an index, and the final 0 asks for a real write, where ValidationStatuses passes 1.
    HandlerRun r =
        Capture([&] { return KivadmConfigSetObjectValue(FakeContext(), c.group, c.object, 0xFFFF, c.value, 0); });
    EXPECT_EQ(r.status, c.status) << c.object << " " << c.ruleValue;
    if (*c.err != '\0') {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // An accepted row makes exactly one write, so the rule itself may read but must not set
    // anything.
    EXPECT_EQ(g_fake.count("set "), c.status == 0 ? 1 : 0) << c.object;
  }
  // A failing rule read stops the write.
  SetUp();
  // The seeded value 0 would allow this write, so the refusal can come only from the failed read:
  // an unknown rule state counts as a reason not to write.
  g_fake.getStatus["OEM_ORVO_NIC|DhcpEnabled"] = 1;
  HandlerRun r = Capture([] {
    return KivadmConfigSetObjectValue(FakeContext(), "cfgLanNetworking", "cfgNicNetmask", 0xFFFF, "255.0.0.0", 0);
  });
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Unable to perform requested operation."), std::string::npos);
  EXPECT_EQ(g_fake.count("set "), 0);
}

// Write statuses and what each becomes.
TEST_F(Config, WriteStatusTable) {
  // The same write status can mean different things for different objects. Status 7 becomes 12
  // with an explanation for cfgUserAdminEnable but a silent 1 for cfgUserAdminUserName; status 1
  // becomes 1000 for the boot device, 1 with a hint on standard output for cfgSerialSshEnable, and
  // a silent 1 for the baud rate. Status 6 names the index when there is one.
  struct Case {
    const char* group;
    const char* object;
    uint16_t index;
    unsigned write;
    uint32_t status;
    const char* err;
    const char* out;
  } cases[] = {
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 1000, 1000, "", ""},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 2, 9, "Insufficient user privileges", ""},
      {"cfgUserAdmin", "cfgUserAdminEnable", 3, 7, 12, "if the user name \nor password is blank.", ""},
      {"cfgUserAdmin", "cfgUserAdminUserName", 3, 7, 1, "", ""},
      {"cfgServerInfo", "cfgServerFirstBootDevice", 0xFFFF, 1, 1000, "Failed to set the object value.", ""},
      {"cfgSerial", "cfgSerialSshEnable", 0xFFFF, 1, 1, "", "smart card logon is enabled"},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 4, 2, "The specified object value is not valid.", ""},
      {"cfgUserAdmin", "cfgUserAdminEnable", 3, 6, 8, "The specified object at index 3 does not exist.", ""},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 6, 8, "The specified object is not recognized by Nokiv.", ""},
      {"cfgUserAdmin", "cfgUserAdminUserName", 3, 11, 14, "Duplicate user names are not allowed.", ""},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 11, 14, "Duplicate values are\nnot allowed", ""},
      {"cfgKivVirtual", "cfgVirMediaKeyEnable", 0xFFFF, 26, 8, "Make sure SD card is inserted.", ""},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 507, 18, "Resource currently in use", ""},
      {"cfgSerial", "cfgSerialBaudRate", 0xFFFF, 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    // Class and property come from the command's own lookup, so the rows need only the
    // configuration names.
    const char* className = KivadmGetConfigGetClassName(c.group, c.object);
    const char* property = KivadmGetConfigGetPropertyName(c.group, c.object);
    std::string path = className;
    // An indexed object's path gains ".name=index", the form SetUp uses in
    // "OEM_ORVO_PEF.FilterIndex=2". The status must be stored under exactly the path the setter
    // writes to, or it never takes effect.
    if (c.index != 0xFFFF)
      path += std::string(".") + KivadmGetConfigGetIndexName(c.group) + "=" + std::to_string(c.index);
    g_fake.setStatus[path + "|" + property] = c.write;
    // The value "v" suits none of these objects in particular; the scripted write status decides
    // the outcome.
    HandlerRun r =
        Capture([&] { return KivadmConfigSetObjectValue(FakeContext(), c.group, c.object, c.index, "v", 0); });
    EXPECT_EQ(r.status, c.status) << c.object << " " << c.write;
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "") << c.object << " " << c.write;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Standard output is checked only when a row gives a text, so an empty entry here does not
    // demand silence as it does for standard error.
    if (*c.out != '\0') {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
  }
}

TEST_F(Config, ValidationStatuses) {
  // Validation statuses are keyed by class and property without the index, although the call below
  // passes index 4; write statuses use the full indexed path.
  g_fake.validateStatus["OEM_ORVO_User|UserName"] = 11;
  HandlerRun r = Capture(
      [] { return KivadmConfigSetObjectValue(FakeContext(), "cfgUserAdmin", "cfgUserAdminUserName", 4, "bob", 1); });
  EXPECT_EQ(r.status, 14u);
  EXPECT_NE(r.err.find("Duplicate user names"), std::string::npos);
  // Status 2 maps to 9 here just as it does for a write.
  g_fake.validateStatus["OEM_ORVO_Serial|BaudRate"] = 2;
  r = Capture(
      [] { return KivadmConfigSetObjectValue(FakeContext(), "cfgSerial", "cfgSerialBaudRate", 0xFFFF, "1", 1); });
  EXPECT_EQ(r.status, 9u);
  // Status 12 ends as 2 without any message, whereas a write status of 4 also ends as 2 but
  // explains that the value is not valid.
  g_fake.validateStatus["OEM_ORVO_Serial|BaudRate"] = 12;
  r = Capture(
      [] { return KivadmConfigSetObjectValue(FakeContext(), "cfgSerial", "cfgSerialBaudRate", 0xFFFF, "1", 1); });
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "");
}

}  // namespace
