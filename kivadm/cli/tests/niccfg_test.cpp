// getniccfg and setniccfg over the in-memory object manager.
#include <gtest/gtest.h>

#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/tests/fake_objmgr.h"

namespace {

// The fixture fills the fake with a complete working NIC, so a test changes only the entries it is
// about. Several tests call SetUp() again halfway through: it resets the fake first, which drops
// injected failures and edited values, then loads the same baseline.
class Nic : public testing::Test {
 protected:
  void SetUp() override {
    g_fake.reset();
    const char* nic[][2] = {{"Enabled", "1"},
                            {"IPv4Enabled", "1"},
                            {"DhcpEnabled", "0"},
                            {"IpAddress", "10.0.0.2"},
                            {"SubnetMask", "255.0.0.0"},
                            {"Gateway", "10.0.0.1"},
                            {"NicSelection", "Dedicated"},
                            {"ActiveLOM", "LOM1"},
                            {"LOMLinkStatus", "Yes"},
                            {"LOMLinkSpeed", "1000"},
                            {"LOMLinkMode", "Full"}};
    // Keys join class and property with a bar, as in "OEM_ORVO_NIC|Gateway". The tests use the
    // same form for injected statuses, so a misspelt key would miss its property without any
    // error.
    for (auto& kv : nic) g_fake.values[std::string("OEM_ORVO_NIC|") + kv[0]] = kv[1];
    const std::string v6 = "OEM_ORVO_IPv6LanNetworking|";
    g_fake.values[v6 + "Enabled"] = "1";
    g_fake.values[v6 + "AutoConfig"] = "0";
    g_fake.values[v6 + "Address"] = "2001:db8::2";
    g_fake.values[v6 + "PrefixLen"] = "64";
    g_fake.values[v6 + "Gateway"] = "2001:db8::1";
    g_fake.values[v6 + "LinkLocalAddress"] = "fe80::2";
    g_fake.values[v6 + "LinkLocalPrefixLength"] = "64";
    // The first address lives in plain Address and PrefixLen, so the numbered properties start at
    // 2. Each is loaded as "::" with prefix 0, the unset state.
    for (int n = 2; n <= 15; ++n) {
      g_fake.values[v6 + "ExtendedAddress" + std::to_string(n)] = "::";
      g_fake.values[v6 + "ExtAddr" + std::to_string(n) + "PrefixLength"] = "0";
    }
  }
  // The handler expects the subcommand name as its first argument, so get({"-x"}) passes
  // {"getniccfg", "-x"}.
  HandlerRun get(const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"getniccfg"};
    all.insert(all.end(), args.begin(), args.end());
    return RunHandler(KivadmGetniccfg, all);
  }
  HandlerRun set(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"setniccfg"};
    all.insert(all.end(), args.begin(), args.end());
    return RunHandler(KivadmSetniccfg, all);
  }
};

TEST_F(Nic, DisplayOnBothKinds) {
  HandlerRun r = get();
  EXPECT_EQ(r.status, 0u) << r.err;
  const std::string ipv4 =
      "\nIPv4 settings:\nNIC Enabled     = 1\nIPv4 Enabled    = 1\nDHCP Enabled    = 0\n"
      "IP Address      = 10.0.0.2\nSubnet Mask     = 255.0.0.0\nGateway         = 10.0.0.1\n";
  // Comparing the position with 0 pins the IPv4 block to the very start of the output; a match
  // further down would fail.
  EXPECT_EQ(r.out.find(ipv4), 0u) << r.out;
  // The expected text runs from the link-local line straight to IP Address 2, so it also proves
  // the order. The link-local address carries its prefix after a slash, while address 1 has a
  // prefix line of its own.
  EXPECT_NE(r.out.find("\nIPv6 settings:\nIPv6 Enabled       = 1\nDHCP6 Enabled      = 0\n"
                       "IP Address 1       = 2001:db8::2\nPrefix Length      = 64\n"
                       "Gateway            = 2001:db8::1\nLink Local Address = fe80::2/64\n"
                       "IP Address 2       = ::\n"),
            std::string::npos)
      << r.out;
  // Address 15 is the last one, and the LOM section must follow it directly after one blank line,
  // with no prefix line for the unset address.
  EXPECT_NE(r.out.find("IP Address 15      = ::\n\nLOM Status:\nNIC Selection   = Dedicated\n"
                       "Link Detected   = Yes\nSpeed           = 1000\nDuplex Mode     = Full\n"),
            std::string::npos);
  // ActiveLOM has a value in the fake even now, so its absence comes from NicSelection being
  // Dedicated. Changing that one value to Shared brings the line out.
  EXPECT_EQ(r.out.find("Active LOM"), std::string::npos);
  g_fake.values["OEM_ORVO_NIC|NicSelection"] = "Shared";
  r = get();
  EXPECT_NE(r.out.find("Active LOM in Shared Mode = LOM1\n"), std::string::npos);

  // A modular system still gets a successful listing, but without the LOM section, although the
  // LOM values remain in the fake.
  g_fake.modular = 1;
  r = get();
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out.find("LOM Status:"), std::string::npos);

  // An unset first address has no prefix line.
  g_fake.values["OEM_ORVO_IPv6LanNetworking|Address"] = "::";
  r = get();
  EXPECT_NE(r.out.find("IP Address 1       = ::\nGateway"), std::string::npos) << r.out;
}

TEST_F(Nic, DisplayFailures) {
  HandlerRun r = get({"-x"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("does not require any options."), std::string::npos);
  // Gateway is the last of the six IPv4 lines. Empty output therefore shows that all IPv4 values
  // are read before anything is printed.
  g_fake.values.erase("OEM_ORVO_NIC|Gateway");
  r = get();
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out, "");
  SetUp();
  g_fake.instanceStatus = 2;
  EXPECT_EQ(get().status, 9u);
  SetUp();
  // Here the failure comes after the IPv6 heading is already out, so the command returns 1 with
  // partial output, unlike the IPv4 case above.
  g_fake.getStatus["OEM_ORVO_IPv6LanNetworking|Gateway"] = 1;
  r = get();
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.out.find("IPv6 settings:"), std::string::npos);
}

// Each row is a command line that must be refused with status 2 during option checking. The -d6
// row depends on modular being 1; SetActions shows the same option succeeding otherwise.
TEST_F(Nic, SetOptionMatrix) {
  struct Case {
    std::vector<std::string> args;
    int modular;
    uint32_t status;
    const char* err;
  } cases[] = {
      {{}, 0, 2, "The syntax of the command specified is not correct."},
      {{"-6"}, 0, 2, "The -6 option can only be used in combination with the -d or -s option."},
      {{"-6", "-o"}, 0, 2, "The -6 option can only be used in combination with the -d or -s option."},
      {{"-d6"}, 1, 2, "The syntax of the command specified is not correct."},
      {{"-o", "-d"}, 0, 2, "The -o option cannot be used with any other options."},
      {{"-s", "-d", "1", "2", "3"}, 0, 2, "The -s option cannot be used with any other options."},
      {{"-s", "1", "2"}, 0, 2, "The -s option requires IP address, subnet mask, and gateway."},
      {{"-d", "1"}, 0, 2, "The syntax of the command specified is not correct."},
      {{"-q"}, 0, 2, "The syntax of the command specified is not correct."},
  };
  for (const Case& c : cases) {
    // A fresh fake for each row keeps journal entries of one row from counting against the next.
    SetUp();
    g_fake.modular = c.modular;
    HandlerRun r = set(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << testing::PrintToString(c.args) << r.err;
    // The journal must hold neither writes nor reads, so a refused command line never reaches the
    // object manager's properties.
    EXPECT_EQ(g_fake.count("set "), 0);
    EXPECT_EQ(g_fake.count("get "), 0);
  }
}

TEST_F(Nic, SetActions) {
  // The -o option is a toggle: it reads Enabled and writes the opposite, so two runs take the
  // value from 1 to 0 and back to 1.
  HandlerRun r = set({"-o"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "NIC is now DISABLED\n");
  EXPECT_EQ(g_fake.value("OEM_ORVO_NIC", "Enabled"), "0");
  r = set({"-o"});
  EXPECT_EQ(r.out, "NIC is now ENABLED\n");

  g_fake.values["OEM_ORVO_NIC|DhcpEnabled"] = "1";
  // The two toggles above left writes in the journal; without clearing it the zero count below
  // would fail.
  g_fake.journal.clear();
  r = set({"-d"});
  EXPECT_EQ(r.out, "DHCP is already ENABLED\n");
  EXPECT_EQ(g_fake.count("set "), 0);
  // AutoConfig starts at 0 in the baseline, so this takes the switching path rather than the
  // "already" path just tested for IPv4.
  r = set({"-d6"});
  EXPECT_EQ(r.out, "DHCP6 is now ENABLED\n");
  EXPECT_EQ(g_fake.value("OEM_ORVO_IPv6LanNetworking", "AutoConfig"), "1");

  SetUp();
  // A toggle cannot choose its new value without the current one, so a failed read ends the
  // command with status 1.
  g_fake.getStatus["OEM_ORVO_NIC|Enabled"] = 1;
  r = set({"-o"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Unable to determine current NIC state."), std::string::npos);
}

TEST_F(Nic, StaticAddresses) {
  g_fake.values["OEM_ORVO_NIC|DhcpEnabled"] = "1";
  // The rejection comes from this injected status, not from the text 300.1.1.1. DhcpEnabled still
  // being 1 afterwards shows that validation runs before DHCP is switched off.
  g_fake.validateStatus["OEM_ORVO_NIC|IpAddress"] = 4;
  HandlerRun r = set({"-s", "300.1.1.1", "255.0.0.0", "10.0.0.1"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("Invalid IP address specified."), std::string::npos);
  EXPECT_EQ(g_fake.value("OEM_ORVO_NIC", "DhcpEnabled"), "1");

  g_fake.validateStatus.clear();
  r = set({"-s", "10.0.0.7", "255.0.0.0", "10.0.0.1"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "Static IP configuration enabled and modified successfully\n");
  EXPECT_EQ(g_fake.value("OEM_ORVO_NIC", "DhcpEnabled"), "0");
  // The three IPv4 values must travel in one modify call, in this order, rather than as three
  // separate writes.
  EXPECT_EQ(g_fake.count("modify OEM_ORVO_NIC IpAddress=10.0.0.7,SubnetMask=255.0.0.0,Gateway=10.0.0.1"), 1);
  // The same status 4 coming from the modify call instead of validation gives exit status 1 and a
  // different message.
  g_fake.modifyStatus = 4;
  r = set({"-s", "10.0.0.7", "255.0.0.0", "10.0.0.1"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Invalid NIC IP address parameter specified."), std::string::npos);

  SetUp();
  g_fake.values["OEM_ORVO_IPv6LanNetworking|AutoConfig"] = "1";
  r = set({"-s6", "2001:db8::9", "64", "2001:db8::1"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_fake.value("OEM_ORVO_IPv6LanNetworking", "Address"), "2001:db8::9");
  EXPECT_EQ(g_fake.value("OEM_ORVO_IPv6LanNetworking", "PrefixLen"), "64");
  EXPECT_EQ(g_fake.value("OEM_ORVO_IPv6LanNetworking", "Gateway"), "2001:db8::1");

  SetUp();
  g_fake.values["OEM_ORVO_IPv6LanNetworking|AutoConfig"] = "1";
  // For IPv6 the properties are written one by one, and AutoConfig is cleared before PrefixLen is
  // refused. It stays 0 after the failure, whereas the IPv4 path above leaves DHCP untouched on a
  // bad address.
  g_fake.setStatus["OEM_ORVO_IPv6LanNetworking|PrefixLen"] = 4;
  r = set({"-6", "-s", "2001:db8::9", "999", "2001:db8::1"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("The specified object value is not valid."), std::string::npos);
  EXPECT_EQ(g_fake.value("OEM_ORVO_IPv6LanNetworking", "AutoConfig"), "0");
}

TEST(NicHelp, KindDependentLines) {
  // This test does not use the fixture, so it must reset the fake itself to drop what earlier
  // tests left behind.
  g_fake.reset();
  HandlerRun r = Capture([] { return KivadmSetniccfgHelp(nullptr); });
  EXPECT_NE(r.out.find("kivadm setniccfg -d6\n"), std::string::npos);
  g_fake.modular = 1;
  r = Capture([] { return KivadmSetniccfgHelp(nullptr); });
  EXPECT_EQ(r.out.find("-d6"), std::string::npos);
  // The blank line right after the -s text shows that no IPv6 entry follows it in the modular
  // help.
  EXPECT_NE(r.out.find("-s  : enable static IPv4 address and set parameters\n\n"), std::string::npos);
}

}  // namespace
