// The delivered kivadm's getconfig, config, getniccfg and setniccfg over the
// system and network accessors, in local mode against the simulated
// controller (stand-in libqzhipm.so.9 on the library path, a state of its
// own). Expected values are the simulator's seeds; a value set in one run
// must show in the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/require.h"
#include "cli/tests/run_program.h"
#include "sim_state.h"

namespace {

class KivadmConfig : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    sim_ = std::make_unique<simtest::StateDir>();
    // The object-model command table: the command middleware off in this state.
    ASSERT_EQ(sim("middleware off"), "");
  }
  std::string sim(const std::string& args) { return sim_->ctl(args); }
  // One run; a run that met another suite's local instance (18) is retried.
  ProgramResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return RunLocalKivadm(sim_->state(), args, env);
  }
  // A run that must succeed: its output.
  std::string ok(const std::vector<std::string>& args) {
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.out << r.err;
    return r.out;
  }
  // getconfig of a group (and instance): its output, which must succeed.
  std::string group(const std::string& name, const std::string& index = "") {
    std::vector<std::string> args = {"getconfig", "-g", name};
    if (!index.empty()) args.insert(args.end(), {"-i", index});
    return ok(args);
  }
  void set(const std::string& name, const std::string& object, const std::string& value,
           const std::string& index = "") {
    std::vector<std::string> args = {"config", "-g", name, "-o", object};
    if (!index.empty()) args.insert(args.end(), {"-i", index});
    args.push_back(value);
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 0) << object << "=" << value << ": " << r.out << r.err;
    EXPECT_NE(r.out.find("Object value modified successfully"), std::string::npos) << r.out;
  }
  static void expectLines(const std::string& out, const std::vector<std::string>& lines) {
    for (const auto& l : lines) EXPECT_NE(out.find(l + "\n"), std::string::npos) << l << " in:\n" << out;
  }
  std::unique_ptr<simtest::StateDir> sim_;
};

TEST_F(KivadmConfig, SystemGroupsShowTheSimulatorsValues) {
  expectLines(group("cfgIpmiSerial"),
              {"cfgIpmiSerialConnectionMode=1", "cfgIpmiSerialBaudRate=115200", "cfgIpmiSerialFlowControl=1",
               "cfgIpmiSerialChanPrivLimit=4", "cfgIpmiSerialHandshakeControl=0"});
  expectLines(group("cfgIpmiPef", "1"),
              {"# cfgIpmiPefIndex=1", "cfgIpmiPefEnable=1", "# cfgIpmiPefName=Temperature Warning Assert Filter"});
  expectLines(group("cfgIpmiPet", "1"),
              {"# cfgIpmiPetIndex=1", "cfgIpmiPetAlertDestIpAddr=192.168.0.10", "cfgIpmiPetAlertEnable=1"});
  expectLines(group("ifcKivManagedNodeOs"), {"# ifcKivMnOsHostname=srv-lab-01", "# ifcKivMnOsOsName=Linux 6.1"});
}

// The controller class and the user class through their own providers.
TEST_F(KivadmConfig, ControllerInformationAndSettings) {
  std::string info = group("nokivInfo");
  expectLines(
      info, {"# nokivName=KIV", "# nokivType=monolithic", "# nokivDescriptionInfo=Embedded remote access controller"});
  set("cfgKivTuning", "cfgKivTuneTimezoneOffset", "-300");
  set("cfgKivTuning", "cfgKivTuneDaylightOffset", "60");
  set("cfgRemoteHosts", "cfgRhostsFwUpdateIpAddr", "192.0.2.69");
  set("cfgRemoteHosts", "cfgRhostsFwUpdatePath", "/images/kiv.d7");
  expectLines(group("cfgKivTuning"), {"cfgKivTuneTimezoneOffset=-300", "cfgKivTuneDaylightOffset=60"});
  expectLines(group("cfgRemoteHosts"), {"cfgRhostsFwUpdateIpAddr=192.0.2.69", "cfgRhostsFwUpdatePath=/images/kiv.d7"});
}

TEST_F(KivadmConfig, UserPrivilegeIsWrittenBackAsRead) {
  ASSERT_NE(group("cfgUserAdmin", "2").find("cfgUserAdminPrivilege="), std::string::npos);
  // The whole configuration of the simulator's own state is saved.
  set("cfgUserAdmin", "cfgUserAdminPrivilege", "0x000001ff", "2");
  expectLines(group("cfgUserAdmin", "2"), {"cfgUserAdminPrivilege=0x000001ff"});
  std::string file = sim_->dir() + "/saved.cfg";
  ProgramResult r = run({"getconfig", "-f", file});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("KIV configuration saved to file successfully"), std::string::npos) << r.out;
  set("cfgUserAdmin", "cfgUserAdminPrivilege", "0x00000001", "2");
  r = run({"config", "-f", file});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectLines(group("cfgUserAdmin", "2"), {"cfgUserAdminPrivilege=0x000001ff"});
  EXPECT_EQ(sim("get tok.04.02"), "FF010000");
}

// The SD card and its partitions through their providers and accessors.
TEST_F(KivadmConfig, SdCardAndPartitionGroups) {
  expectLines(group("cfgTapvolSD"), {"# cfgTapvolSDSize=1952 MB", "# cfgTapvolSDAvailableSize=1952 MB",
                                     "# cfgTapvolSDHealth=OK", "# cfgTapvolSDWriteProtect=0", "cfgTapvolSDEnable=1"});
  for (const char* kv : {"sd.part.1.size 100", "sd.part.1.label 424f4f543031", "sd.part.1.emu 1", "sd.part.1.access 1"})
    ASSERT_EQ(sim(std::string("set ") + kv), "");
  set("cfgTapvolPartition", "cfgTapvolPartitionAttachState", "1", "1");
  expectLines(
      group("cfgTapvolPartition", "1"),
      {"# cfgTapvolPartitionIndex=1", "# cfgTapvolPartitionSize=256 MB", "# cfgTapvolPartitionFlashOSVolLabel=BOOT01",
       "# cfgTapvolPartitionFormatType=RAW", "# cfgTapvolPartitionEmulationType=HDD", "cfgTapvolPartitionAccessType=1",
       "cfgTapvolPartitionAttachState=1 "});
  EXPECT_EQ(sim("get sd.part.1.attach"), "1");
}

// config -f: an SD write the card carries out is applied; one the card
// refuses (no card) answers 0 in file mode but is listed as not applied, and
// the run fails.
TEST_F(KivadmConfig, FileWriteTheSdCardRefusesIsNotApplied) {
  const std::string file = sim_->dir() + "/sd.cfg";
  auto write = [&](const std::string& value) {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "[cfgTapvolSD]\ncfgTapvolSDEnable=%s\n", value.c_str());
    std::fclose(f);
  };
  write("0");
  ProgramResult r = run({"config", "-f", file});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("completed successfully"), std::string::npos) << r.out;
  EXPECT_EQ(sim("get sd.enabled"), "0");
  ASSERT_EQ(sim("set sd.present 0"), "");
  write("1");
  r = run({"config", "-f", file});
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Not applied: Group: cfgTapvolSD, Object: cfgTapvolSDEnable, Line [2]"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("1 keys were not applied"), std::string::npos) << r.out;
  EXPECT_EQ(sim("get sd.enabled"), "0");
  // The next file run starts clean: a write the card accepts is applied.
  ASSERT_EQ(sim("set sd.present 1"), "");
  r = run({"config", "-f", file});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(sim("get sd.enabled"), "1");
}

TEST_F(KivadmConfig, NetworkGroupsPrintComplete) {
  expectLines(
      group("cfgLanNetworking"),
      {"cfgNicEnable=1", "cfgNicIPv4Enable=1", "cfgNicIpAddress=192.168.0.120", "cfgNicNetmask=255.255.255.0",
       "cfgNicGateway=192.168.0.1", "cfgNicUseDhcp=0", "# cfgNicMacAddress=00:1e:c9:12:34:56", "cfgNicVLanEnable=0",
       "cfgNicVLanID=1", "cfgNicVLanPriority=0", "cfgNicSelection=0", "cfgDNSServersFromDHCP=0",
       "cfgDNSServer1=192.0.2.53", "cfgDNSServer2=192.0.2.54", "cfgDNSKivName=kiv-host", "cfgDNSDomainName=example.com",
       "cfgDNSDomainNameFromDHCP=0", "cfgDNSRegisterKiv=0"});
  std::vector<std::string> v6 = {"cfgIPv6Enable=0",
                                 "cfgIPv6Address1=",
                                 "cfgIPv6Gateway=",
                                 "cfgIPv6PrefixLength=64",
                                 "cfgIPv6AutoConfig=1",
                                 "# cfgIPv6LinkLocalAddress=fe80::21e:c9ff:fe12:3456/64",
                                 "cfgIPv6DNSServersFromDHCP6=0",
                                 "cfgIPv6DNSServer1=",
                                 "cfgIPv6DNSServer2="};
  for (int n = 2; n <= 15; ++n) v6.push_back("# cfgIPv6Address" + std::to_string(n) + "=");  // unset: no prefix
  expectLines(group("cfgIPv6LanNetworking"), v6);
  expectLines(group("cfgIPv6URL"), {"# cfgIPv6URLString="});
  expectLines(group("cfgNetTuning"), {"cfgNetTuningNic100MB=0", "cfgNetTuningNicFullDuplex=1",
                                      "cfgNetTuningNicMtu=1500", "cfgNetTuningNicAutoneg=1"});
  expectLines(group("cfgIpmiLan"), {"cfgIpmiLanEnable=1", "cfgIpmiLanPrivilegeLimit=4", "cfgIpmiLanAlertEnable=1",
                                    "# cfgIpmiEncryptionKey=******** (Write-Only)", "cfgIpmiPetCommunityName=public"});
  expectLines(group("cfgIpmiSol"), {"cfgIpmiSolEnable=1", "cfgIpmiSolBaudRate=115200", "cfgIpmiSolMinPrivilege=4",
                                    "cfgIpmiSolAccumulateInterval=12", "cfgIpmiSolSendThreshold=96"});
}

TEST_F(KivadmConfig, NetworkSettingsAreReadBackByANewProcess) {
  // In this order: static IPv6 addresses are refused while autoconfiguration is on.
  const struct {
    const char* group;
    const char* object;
    const char* value;
  } settings[] = {
      {"cfgLanNetworking", "cfgNicIpAddress", "10.20.30.40"},
      {"cfgLanNetworking", "cfgNicNetmask", "255.255.0.0"},
      {"cfgLanNetworking", "cfgNicGateway", "10.20.0.1"},
      {"cfgLanNetworking", "cfgNicVLanEnable", "1"},
      {"cfgLanNetworking", "cfgNicVLanID", "100"},
      {"cfgLanNetworking", "cfgNicVLanPriority", "5"},
      {"cfgLanNetworking", "cfgNicUseDhcp", "1"},
      {"cfgIPv6LanNetworking", "cfgIPv6Enable", "1"},
      {"cfgIPv6LanNetworking", "cfgIPv6AutoConfig", "0"},
      {"cfgIPv6LanNetworking", "cfgIPv6Address1", "2001:db8::7"},
      {"cfgIPv6LanNetworking", "cfgIPv6PrefixLength", "48"},
      {"cfgKivTuning", "cfgKivTuneIpRangeEnable", "1"},
      {"cfgKivTuning", "cfgKivTuneIpRangeAddr", "10.1.0.0"},
      {"cfgKivTuning", "cfgKivTuneIpRangeMask", "255.255.0.0"},
      {"cfgKivTuning", "cfgKivTuneIpBlkEnable", "0"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailCount", "7"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailWindow", "120"},
      {"cfgKivTuning", "cfgKivTuneIpBlkPenaltyTime", "600"},
  };
  for (const auto& v : settings) set(v.group, v.object, v.value);
  set("cfgIpmiLan", "cfgIpmiEncryptionKey", "0102030405060708090a0b0c0d0e0f1011121314");
  for (const char* name : {"cfgLanNetworking", "cfgIPv6LanNetworking", "cfgKivTuning"}) {
    std::vector<std::string> lines;
    for (const auto& v : settings)
      if (std::string(v.group) == name) lines.push_back(std::string(v.object) + "=" + v.value);
    expectLines(group(name), lines);
  }
  // The key went to the channel through its accessor; it is never shown.
  EXPECT_EQ(sim("get key.1.1"), "0102030405060708090A0B0C0D0E0F1011121314");
  EXPECT_EQ(group("cfgIpmiLan").find("0102030405"), std::string::npos);
}

TEST_F(KivadmConfig, GetniccfgAndSetniccfg) {
  ok({"setniccfg", "-s", "10.9.8.7", "255.255.255.0", "10.9.8.1"});
  expectLines(ok({"getniccfg"}), {"DHCP Enabled    = 0", "IP Address      = 10.9.8.7",
                                  "Subnet Mask     = 255.255.255.0", "Gateway         = 10.9.8.1",
                                  "Link Local Address = fe80::21e:c9ff:fe12:3456/64", "NIC Selection   = Dedicated"});
  ok({"setniccfg", "-s6", "2001:db8::9", "64", "2001:db8::1"});
  ok({"setniccfg", "-d"});
  expectLines(ok({"getniccfg"}), {"DHCP Enabled    = 1", "DHCP6 Enabled      = 0", "IP Address 1       = 2001:db8::9",
                                  "Gateway            = 2001:db8::1"});
}

// The state as kivsimctl dumps it, less the counters and journals that move by themselves.
std::map<std::string, std::string> settled(const std::string& dump) {
  std::map<std::string, std::string> kv;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key.rfind("mw.", 0) == 0 || key == "power.tick" || key == "fault") continue;
    kv[key] = line.substr(eq + 1);
  }
  return kv;
}

// A saved file less the readings that move by themselves.
std::string steadyLines(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.find("cfgServerActualPowerConsumption=") != std::string::npos ||
        line.find("cfgServerPowerInstHeadroom=") != std::string::npos)
      continue;
    out += line + "\n";
  }
  return out;
}

bool allZero(const std::string& hex) { return hex.find_first_not_of('0') == std::string::npos; }

// Keys the simulator reads with a default of its own when they are not stored.
const std::map<std::string, std::string> kImplicitDefaults = {{"sd.enabled", "1"}, {"power.cap_enabled", "0"}};
// Key families the simulator reads as zero bytes when they are not stored
// (event filters 3-20, alert policies 3-8, the IPv6 alert destinations).
const char* const kZeroWhenAbsent[] = {"pef.filter.", "pef.policy.", "sysinfo.ipv6alert."};
bool zeroWhenAbsent(const std::string& key) {
  for (const char* prefix : kZeroWhenAbsent)
    if (key.rfind(prefix, 0) == 0) return true;
  return false;
}

// The values the simulator's state (statePath) holds for keys, read by one
// kivsimctl run, by key; a key it has no value for is left out. The run must
// succeed and answer each key in order.
std::map<std::string, std::string> storedValues(const std::string& statePath, const std::vector<std::string>& keys) {
  std::map<std::string, std::string> values;
  if (keys.empty()) return values;
  std::vector<std::string> argv = {std::string(KIV_SIM_DIR) + "/kivsimctl", "--state", statePath, "get-each"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  ProgramResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  for (const std::string& key : keys) {
    if (!std::getline(in, line)) {
      ADD_FAILURE() << "no answer for " << key << " in:\n" << r.out;
      break;
    }
    if (line == key) continue;
    if (line.compare(0, key.size() + 1, key + "=") != 0) {
      ADD_FAILURE() << "answer for " << key << ": " << line;
      continue;
    }
    values[key] = line.substr(key.size() + 1);
  }
  EXPECT_FALSE(std::getline(in, line)) << "more answers than keys: " << line;
  return values;
}

// Save and restore of the whole configuration on a fresh state, for both kinds
// and with the command middleware on and off: each step succeeds, a second save
// equals the first and the controller holds what it held.
TEST_F(KivadmConfig, WholeConfigurationRoundTripOnAFreshState) {
  const struct {
    const char* kind;  // "" for the default kind
    const char* middleware;
  } cases[] = {{"", "on"}, {"", "off"}, {"81", "on"}, {"81", "off"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("kind ") + (c.kind[0] ? c.kind : "default") + ", middleware " + c.middleware);
    ASSERT_EQ(sim("reset"), "");
    if (c.kind[0] != '\0') {
      ASSERT_EQ(sim(std::string("set id.type_code ") + c.kind), "");
    }
    ASSERT_EQ(sim(std::string("middleware ") + c.middleware), "");
    const std::string a = sim_->dir() + "/a.cfg", b = sim_->dir() + "/b.cfg";
    ProgramResult r = run({"getconfig", "-f", a});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "KIV configuration saved to file successfully\n");
    // What the reads seeded is the state the restore must leave as it is.
    const auto before = settled(sim("dump"));
    r = run({"config", "-f", a});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "KIV configuration from file completed successfully\n");
    const auto after = settled(sim("dump"));
    simtest::StateDir fresh;
    if (c.kind[0] != '\0') {
      ASSERT_EQ(fresh.ctl(std::string("set id.type_code ") + c.kind), "");
    }
    r = run({"getconfig", "-f", b});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string first = ReadWholeFile(a);
    EXPECT_NE(first.find("[cfgIpmiPef]"), std::string::npos);
    EXPECT_EQ(steadyLines(first), steadyLines(ReadWholeFile(b)));
    // The fresh state's values of the keys written for the first time, read
    // by one kivsimctl run.
    std::vector<std::string> written;
    for (const auto& kv : after) {
      if (!before.count(kv.first)) written.push_back(kv.first);
    }
    const std::map<std::string, std::string> seeds = storedValues(fresh.state(), written);
    for (const auto& kv : after) {
      auto was = before.find(kv.first);
      if (was != before.end()) {
        EXPECT_EQ(kv.second, was->second) << kv.first << " changed by the restore";
        continue;
      }
      // Written for the first time: it holds the default (the seed, else the
      // simulator's implicit value, else zero for a family read so).
      auto seeded = seeds.find(kv.first);
      auto implicit = kImplicitDefaults.find(kv.first);
      if (seeded != seeds.end()) {
        EXPECT_EQ(kv.second, seeded->second) << kv.first;
      } else if (implicit != kImplicitDefaults.end()) {
        EXPECT_EQ(kv.second, implicit->second) << kv.first;
      } else {
        EXPECT_TRUE(zeroWhenAbsent(kv.first)) << kv.first << "=" << kv.second << ": no default of the simulator known";
        EXPECT_TRUE(allZero(kv.second)) << kv.first << "=" << kv.second << " is not the default";
      }
    }
    for (const auto& kv : before) EXPECT_TRUE(after.count(kv.first)) << kv.first << " lost";
    EXPECT_EQ(after.count("act.done") ? after.at("act.done") : "",
              before.count("act.done") ? before.at("act.done") : "")
        << "no action is carried out";
  }
}

// Round trips through a saved configuration file and the reads they rest on.
TEST_F(KivadmConfig, RoundTripFaults) {
  const std::string file = sim_->dir() + "/case.cfg";
  auto write = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
  const struct {
    const char* item;
    std::vector<std::string> setup;  // kivsimctl commands on a fresh state
    std::string fileText;            // written to the file before the run ("" for none)
    std::vector<std::string> args;   // "@" stands for the file
    int status;
    std::string shown;                                      // in standard output ("": standard output empty)
    std::string notShown;                                   // nowhere in the output ("" for no check)
    std::vector<std::pair<std::string, std::string>> held;  // simulator keys afterwards
  } cases[] = {
      {"the filters the default controller lacks are left out",
       {},
       "",
       {"getconfig", "-f", "@", "-g", "cfgIpmiPef"},
       0,
       "saved to file successfully",
       "does not exist",
       {}},
      {"indexes above the modular kind's range are left out",
       {"set id.type_code 81"},
       "",
       {"getconfig", "-f", "@", "-g", "cfgIpmiPef"},
       0,
       "saved to file successfully",
       "Invalid index value",
       {}},
      {"an empty TFTP address is accepted and written",
       {"set tok.10.00 0000000000000000000A3139322E302E322E3130"},
       "[cfgRemoteHosts]\ncfgRhostsFwUpdateIpAddr=\n",
       {"config", "-f", "@"},
       0,
       "completed successfully",
       "Invalid value",
       {{"tok.10.00", "00000000000000000000"}}},
      {"the seeded quit key is one the class takes",
       {},
       "",
       {"getconfig", "-g", "cfgSerial", "-o", "cfgSerialConsoleQuitKey"},
       0,
       "^\\\n",
       "~.",
       {}},
      {"unchanged cap views keep the cap (the percent view once moved it to 402 W)",
       {},
       "[cfgServerPower]\ncfgServerPowerCapWatts=400 AC W\ncfgServerPowerCapBtuhr=1365 Btu/hr\n"
       "cfgServerPowerCapPercent=56\n",
       {"getconfig", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts"},
       0,
       "400 AC W\n",
       "",
       {}},
      {"an edited watt value survives the stale views",
       {},
       "[cfgServerPower]\ncfgServerPowerCapWatts=450\ncfgServerPowerCapBtuhr=1365 Btu/hr\ncfgServerPowerCapPercent=56\n",
       {"getconfig", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts"},
       0,
       "450 AC W",
       "",
       {}},
      {"unchanged boot objects arm no override",
       {},
       "[cfgServerInfo]\ncfgServerBootOnce=1\ncfgServerFirstBootDevice=No-Override\n",
       {"config", "-f", "@"},
       0,
       "completed successfully",
       "",
       {{"boot.flags", "0000000000"}}},
      {"no cap is an ordinary state",
       {"set power.cap FFFF"},
       "",
       {"getconfig", "-g", "cfgServerPower"},
       0,
       "cfgServerPowerCapBtuhr=\ncfgServerPowerCapPercent=\n",
       "Failed",
       {}},
      {"no cap is saved, and its empty views are left alone",
       {"set power.cap FFFF"},
       "[cfgServerPower]\ncfgServerPowerCapWatts=65535 AC W\ncfgServerPowerCapBtuhr=\ncfgServerPowerCapPercent=\n",
       {"getconfig", "-f", "@", "-g", "cfgServerPower"},
       0,
       "saved to file successfully",
       "Failed",
       {{"power.cap", "FFFF"}}},
      {"a refused text-command read is a failure",
       {"middleware on",
        "mw-reply 'kivadm getconfig -g cfgLogging -o cfgLoggingSELOEMEventFilterEnable' 'ERROR: Invalid object\\r\\n'"},
       "",
       {"getconfig", "-g", "cfgLogging", "-o", "cfgLoggingSELOEMEventFilterEnable"},
       1,
       "",
       "Invalid object",
       {}},
      {"unset IPv6 addresses carry no prefix",
       {},
       "",
       {"getconfig", "-g", "cfgIPv6LanNetworking"},
       0,
       "# cfgIPv6Address2=\n",
       "=/0",
       {}},
      {"a save into a pipe carries no line clearing",
       {},
       "",
       {"getconfig", "-f", "@", "-g", "cfgSerial"},
       0,
       "KIV configuration saved to file successfully\n",
       "\r",
       {}},
      {"the link speed reads back as seeded",
       {},
       "",
       {"getconfig", "-g", "cfgNetTuning"},
       0,
       "cfgNetTuningNic100MB=0\n",
       "",
       {{"tok.02.00", "010100000101"}}},
      {"the PCIe placeholder is not saved",
       {"set id.type_code 81", "middleware off"},
       "",
       {"getconfig", "-f", "@", "-g", "cfgServerPower"},
       0,
       "saved to file successfully",
       "cfgServerPowerPCIeAllocation",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_EQ(sim("reset"), "");
    for (const std::string& command : c.setup) ASSERT_EQ(sim(command), "") << command;
    if (!c.fileText.empty()) {
      write(c.fileText);
      if (c.args[0] != "config") {
        // The file is applied first; the run then shows the result.
        ProgramResult applied = run({"config", "-f", file});
        ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
      }
    }
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "@") a = file;
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.shown.empty())
      EXPECT_EQ(r.out, "") << r.err;
    else
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out << r.err;
    if (!c.notShown.empty()) {
      EXPECT_EQ((r.out + r.err).find(c.notShown), std::string::npos) << r.out << r.err;
      EXPECT_EQ(ReadWholeFile(file).find(c.notShown), std::string::npos);
    }
    for (const auto& kv : c.held) EXPECT_EQ(sim("get " + kv.first), kv.second) << kv.first;
    std::remove(file.c_str());
  }
  // The refused read fails a save too, which never claims success.
  ASSERT_EQ(sim("reset"), "");
  ASSERT_EQ(sim("middleware on"), "");
  ASSERT_EQ(sim("mw-reply 'kivadm getconfig -g cfgLogging -o cfgLoggingSELOEMEventFilterEnable' "
                "'ERROR: Invalid object\\r\\n'"),
            "");
  ProgramResult r = run({"getconfig", "-f", file});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("saved to file successfully"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Failed to get object value."), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(file).find("ERROR"), std::string::npos);
  // On a terminal the group being saved shows, cleared before the result.
  ASSERT_EQ(sim("reset"), "");
  const std::string clear = "\r" + std::string(77, ' ') + "\r";
  r = RunLocalKivadm(sim_->state(), {"getconfig", "-f", file, "-g", "cfgSerial"}, {}, /*onTerminal=*/true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, clear + "[cfgSerial]" + clear + "KIV configuration saved to file successfully\n");
  EXPECT_EQ(ReadWholeFile(file).find('\r'), std::string::npos);
  // A pause after each key that sent a write (the empty address writes the
  // unset one), none in the validation pass or for a key that sent nothing
  // (a read-only line).
  ASSERT_EQ(sim("reset"), "");
  write(
      "[nokivInfo]\n# nokivName=KIV\n[cfgRemoteHosts]\ncfgRhostsFwUpdateIpAddr=\n[cfgSerial]\ncfgSerialBaudRate=115200\n");
  ASSERT_EQ(sim("journal-clear"), "");
  r = run({"config", "-f", file}, {{"LD_PRELOAD", std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string journal = sim("journal");
  size_t pauses = 0;
  for (size_t at = journal.find("sleep us=50000"); at != std::string::npos; at = journal.find("sleep us=50000", at + 1))
    ++pauses;
  EXPECT_EQ(pauses, 2u) << journal;
  std::remove(file.c_str());
}

}  // namespace
