// The simulated controller reached remotely (the web service) and the one
// reached locally (through the host IPMI stand-in) are one controller: a fresh
// one of each saves the same configuration, every answer of the web service
// comes from its one store, it refuses the values the controller refuses, and
// it shows the same logs. Its journal never holds a secret a command carried.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "websim.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";

// "group[index].object" -> value of a saved configuration file (read-only
// lines are commented, their values count as well).
std::map<std::string, std::string> savedKeys(const std::string& text) {
  std::map<std::string, std::string> out;
  std::string group, index;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      group = line.substr(1, line.find(']') - 1);
      index.clear();
      continue;
    }
    size_t start = line.find_first_not_of("# ");
    size_t eq = line.find('=');
    if (start == std::string::npos || eq == std::string::npos || eq < start) continue;
    std::string name = line.substr(start, eq - start);
    std::string value = line.substr(eq + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, "Index") == 0) index = value;
    out[group + "[" + index + "]." + name] = value;
  }
  return out;
}

// The value of a "Label = value" line of an information text ("" when none).
std::string labelled(const std::string& text, const std::string& label) {
  size_t at = text.find("\n" + label);
  if (at == std::string::npos) return "";
  size_t eq = text.find("= ", at);
  size_t end = text.find('\n', eq);
  return text.substr(eq + 2, end - eq - 2);
}

class OneController : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_TRUE(sim_.start());
  }
  std::string state() const { return dir_.path() + "/controller.state"; }
  ProgramResult local(const std::vector<std::string>& args) { return RunLocalKivadm(state(), args); }
  ProgramResult remote(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kKivadm, "-r", sim_.remote(), "-u", "admin", "-p", "kiv-test-pw"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"SSL_CERT_FILE", sim_.caFile()}}, 120);
  }
  ProgramResult on(bool onLocal, const std::vector<std::string>& args) { return onLocal ? local(args) : remote(args); }
  // One road's run of a read: its standard output (the run must succeed).
  std::string shown(bool onLocal, const std::vector<std::string>& args) {
    ProgramResult r = on(onLocal, args);
    EXPECT_EQ(0, r.status) << (onLocal ? "local " : "remote ") << args.at(0) << ": " << r.out << r.err;
    return r.out;
  }

  kivtest::TempDir dir_{"kivadm_world_"};
  WebSim sim_;
};

TEST_F(OneController, FreshSavesAgreeKeyByKey) {
  const std::string localFile = dir_.path() + "/local.cfg", remoteFile = dir_.path() + "/remote.cfg";
  ProgramResult r = local({"getconfig", "-f", localFile});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = remote({"getconfig", "-f", remoteFile});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const auto localKeys = savedKeys(ReadWholeFile(localFile));
  const auto remoteKeys = savedKeys(ReadWholeFile(remoteFile));
  ASSERT_GT(localKeys.size(), 300u);
  ASSERT_GT(remoteKeys.size(), 300u);

  // The controller's kind: the local road shows the identity token's text,
  // the web service answers the number its remote clients read the kind from.
  const std::set<std::string> readings = {"nokivInfo[].nokivType"};
  // The local save holds only the user accounts that have a name; the web
  // service answers every slot of the group.
  auto onlyRemote = [](const std::string& key) {
    return key.compare(0, 13, "cfgUserAdmin[") == 0 && key.compare(0, 15, "cfgUserAdmin[2]") != 0;
  };
  std::vector<std::string> differences;
  for (const auto& kv : localKeys) {
    if (readings.count(kv.first)) continue;
    auto other = remoteKeys.find(kv.first);
    if (other == remoteKeys.end()) {
      differences.push_back(kv.first + " only in the local save");
    } else if (other->second != kv.second) {
      differences.push_back(kv.first + ": local '" + kv.second + "', remote '" + other->second + "'");
    }
  }
  size_t remoteOnly = 0;
  for (const auto& kv : remoteKeys) {
    if (localKeys.count(kv.first) || readings.count(kv.first)) continue;
    if (onlyRemote(kv.first)) {
      ++remoteOnly;
    } else {
      differences.push_back(kv.first + " only in the remote save");
    }
  }
  EXPECT_EQ(std::vector<std::string>{}, differences);
  EXPECT_EQ(15u * 8u, remoteOnly);  // the 15 unnamed slots, 8 keys each
  ASSERT_EQ(1u, localKeys.count("nokivInfo[].nokivType"));
  EXPECT_EQ("monolithic", localKeys.at("nokivInfo[].nokivType"));
  EXPECT_EQ("10", remoteKeys.at("nokivInfo[].nokivType"));
}

// Every answer of the web service reads its one store: what config writes
// (a value with blanks among them, sent quoted) getconfig, getsysinfo and
// getniccfg show, and the information agrees with the groups as it does
// on the local road.
TEST_F(OneController, EveryAnswerReadsTheOneStore) {
  for (bool onLocal : {true, false}) {
    SCOPED_TRACE(onLocal ? "local" : "remote");
    std::string info = shown(onLocal, {"getsysinfo"});
    EXPECT_EQ("192.0.2.53", labelled(info, "Current DNS Server 1"));
    EXPECT_EQ(shown(onLocal, {"getconfig", "-g", "cfgLanNetworking", "-o", "cfgDNSServer1"}), "192.0.2.53\n");
    EXPECT_EQ("2.10", labelled(info, "Firmware Version"));
    EXPECT_EQ("kiv-host", labelled(info, "DNS KIV Name"));
    EXPECT_EQ("example.com", labelled(info, "Current DNS Domain"));
  }
  const struct {
    const char *group, *object, *value;
    std::string command, label;  // the information command and its line that shows the value
  } writes[] = {
      {"cfgLanNetworking", "cfgDNSKivName", "lab host 7", "getsysinfo", "DNS KIV Name"},
      {"cfgLanNetworking", "cfgDNSDomainName", "lab.example.org", "getsysinfo", "Current DNS Domain"},
      {"cfgLanNetworking", "cfgDNSServer1", "192.0.2.99", "getsysinfo", "Current DNS Server 1"},
      {"cfgLanNetworking", "cfgDNSServer2", "192.0.2.98", "getsysinfo", "Current DNS Server 2"},
      {"cfgLanNetworking", "cfgNicIpAddress", "192.0.2.77", "getniccfg", "IP Address      "},
      {"cfgIPv6LanNetworking", "cfgIPv6PrefixLength", "48", "getniccfg", "Prefix Length"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.object);
    ProgramResult r = remote({"config", "-g", w.group, "-o", w.object, w.value});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(std::string(w.value) + "\n", shown(false, {"getconfig", "-g", w.group, "-o", w.object}));
    EXPECT_EQ(w.value, labelled(shown(false, {w.command}), w.label));
  }
}

// Values are read as kivadm joins the words: a word with blanks quoted, an
// empty word as two double quotes, any other double quote kept.
TEST_F(OneController, QuotedWordsAreReadAsTheClientWritesThem) {
  for (const std::string value : {"two words", "", "say \"hi\"", "a\"b c"}) {
    SCOPED_TRACE(value);
    ProgramResult r = remote({"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleCommand", value});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    const std::string group = shown(false, {"getconfig", "-g", "cfgSerial"});
    EXPECT_NE(std::string::npos, group.find("\ncfgSerialConsoleCommand=" + value + "\n")) << group;
  }
}

// The controller refuses a value outside its class or its limits on both
// roads, and keeps the value it held.
TEST_F(OneController, BothRoadsRefuseWhatTheControllerRefuses) {
  const struct {
    const char *group, *object, *index, *value, *held;
  } cases[] = {
      {"cfgLanNetworking", "cfgNicIpAddress", nullptr, "300.1.2.3", "192.168.0.120"},
      {"cfgLanNetworking", "cfgDNSServer1", nullptr, "192.0.2", "192.0.2.53"},
      {"cfgLanNetworking", "cfgNicEnable", nullptr, "7", "1"},
      {"cfgLanNetworking", "cfgNicVLanID", nullptr, "4095", "1"},
      {"cfgLanNetworking", "cfgNicSelection", nullptr, "4", "0"},
      {"cfgIPv6LanNetworking", "cfgIPv6PrefixLength", nullptr, "129", "64"},
      {"cfgServerPower", "cfgServerPowerCapWatts", nullptr, "700", "400 AC W"},
      {"cfgServerPower", "cfgServerPowerCapWatts", nullptr, "abc", "400 AC W"},
      {"cfgServerPower", "cfgServerPowerCapPercent", nullptr, "101", "56"},
      {"cfgSerial", "cfgSerialBaudRate", nullptr, "12345", "115200"},
      {"cfgIpmiSol", "cfgIpmiSolBaudRate", nullptr, "38400", "115200"},
      {"cfgIpmiLan", "cfgIpmiLanPrivilegeLimit", nullptr, "15", "4"},
      {"cfgKivTuning", "cfgKivTuneTimezoneOffset", nullptr, "781", "0"},
      {"cfgKivTuning", "cfgKivTuneDaylightOffset", nullptr, "61", "0"},
      {"cfgLanNetworking", "cfgDNSKivName", nullptr, "a234567890123456789012345678901234567890123456789012345678901234",
       "kiv-host"},
      {"cfgKivSecurity", "cfgKivSecCsrKeySize", nullptr, "1000", "2048"},
      {"cfgActiveDirectory", "cfgADType", nullptr, "9", "1"},
      {"cfgActiveDirectory", "cfgADType", nullptr, "0", "1"},
      {"cfgIpmiPef", "cfgIpmiPefAction", "2", "9", "0"},
      {"cfgKivVirtual", "cfgVirMediaAttached", nullptr, "7", "1"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailCount", nullptr, "1", "3"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailCount", nullptr, "17", "3"},
      {"cfgSessionManagement", "cfgSsnMgtKivadmTimeout", nullptr, "10800", "300"},
      {"cfgSessionManagement", "cfgSsnMgtKivadmTimeout", nullptr, "9", "300"},
      {"cfgEmailAlert", "cfgEmailAlertAddress", "1", "x", "kiv@example.com"},
      {"cfgEmailAlert", "cfgEmailAlertAddress", "1", "a@b.", "kiv@example.com"},
      {"cfgServerInfo", "cfgServerFirstBootDevice", nullptr, "Bogus", "No-Override"},
      {"cfgServerInfo", "cfgServerFirstBootDevice", nullptr, "17", "No-Override"},
  };
  // An address to keep (an empty value reads differently on the two roads).
  for (bool onLocal : {true, false}) {
    ProgramResult r =
        on(onLocal, {"config", "-g", "cfgEmailAlert", "-o", "cfgEmailAlertAddress", "-i", "1", "kiv@example.com"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.value);
    for (bool onLocal : {true, false}) {
      SCOPED_TRACE(onLocal ? "local" : "remote");
      std::vector<std::string> read = {"getconfig", "-g", c.group, "-o", c.object};
      if (c.index) read.insert(read.end(), {"-i", c.index});
      std::vector<std::string> args = read;
      args[0] = "config";
      args.push_back(c.value);
      ProgramResult r = on(onLocal, args);
      EXPECT_NE(0, r.status) << r.out << r.err;
      EXPECT_EQ(std::string(c.held) + "\n", shown(onLocal, read));
    }
  }
}

// The edges the controller still accepts are accepted on both roads.
TEST_F(OneController, BothRoadsTakeTheEdgeValues) {
  const struct {
    const char *group, *object, *index, *value;
  } cases[] = {
      {"cfgKivTuning", "cfgKivTuneTimezoneOffset", nullptr, "-720"},
      {"cfgKivTuning", "cfgKivTuneDaylightOffset", nullptr, "60"},
      {"cfgUserAdmin", "cfgUserAdminPrivilege", "2", "0x000001ff"},
      {"cfgUserAdmin", "cfgUserAdminIpmiLanPrivilege", "2", "15"},
      {"cfgUserAdmin", "cfgUserAdminUserName", "3", "a234567890123456"},
      {"cfgLanNetworking", "cfgNicIpAddress", nullptr, "192.0.2.254"},
      {"cfgRemoteHosts", "cfgRhostsSyslogPort", nullptr, "0"},
      {"cfgLanNetworking", "cfgNicSelection", nullptr, "3"},
      {"cfgKivSecurity", "cfgKivSecCsrKeySize", nullptr, "1024"},
      {"cfgActiveDirectory", "cfgADType", nullptr, "2"},
      {"cfgIpmiPef", "cfgIpmiPefAction", "2", "3"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailCount", nullptr, "16"},
      {"cfgKivTuning", "cfgKivTuneIpBlkFailCount", nullptr, "2"},
      {"cfgSessionManagement", "cfgSsnMgtKivadmTimeout", nullptr, "1920"},
      {"cfgSessionManagement", "cfgSsnMgtKivadmTimeout", nullptr, "10"},
      {"cfgEmailAlert", "cfgEmailAlertAddress", "1", "x@y"},
      {"cfgServerInfo", "cfgServerFirstBootDevice", nullptr, "PXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.value);
    for (bool onLocal : {true, false}) {
      SCOPED_TRACE(onLocal ? "local" : "remote");
      std::vector<std::string> args = {"config", "-g", c.group, "-o", c.object};
      if (c.index) args.insert(args.end(), {"-i", c.index});
      std::vector<std::string> read = args;
      read[0] = "getconfig";
      args.push_back(c.value);
      ProgramResult r = on(onLocal, args);
      EXPECT_EQ(0, r.status) << r.out << r.err;
      EXPECT_EQ(std::string(c.value) + "\n", shown(onLocal, read));
    }
  }
}

// A cap set in one of its views moves the other two, the same on both roads.
TEST_F(OneController, PowerCapViewsMoveTogether) {
  const struct {
    const char *object, *value, *watts, *btu, *percent;
  } cases[] = {
      {"cfgServerPowerCapWatts", "500", "500 AC W", "1707 Btu/hr", "78"},
      {"cfgServerPowerCapBtuhr", "853", "250 AC W", "853 Btu/hr", "22"},
      {"cfgServerPowerCapPercent", "50", "375 AC W", "1280 Btu/hr", "50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.value);
    for (bool onLocal : {true, false}) {
      SCOPED_TRACE(onLocal ? "local" : "remote");
      std::vector<std::string> args = {"config", "-g", "cfgServerPower", "-o", c.object, c.value};
      ProgramResult r = on(onLocal, args);
      EXPECT_EQ(0, r.status) << r.out << r.err;
      EXPECT_EQ(std::string(c.watts) + "\n",
                shown(onLocal, {"getconfig", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts"}));
      EXPECT_EQ(std::string(c.btu) + "\n",
                shown(onLocal, {"getconfig", "-g", "cfgServerPower", "-o", "cfgServerPowerCapBtuhr"}));
      EXPECT_EQ(std::string(c.percent) + "\n",
                shown(onLocal, {"getconfig", "-g", "cfgServerPower", "-o", "cfgServerPowerCapPercent"}));
    }
  }
}

TEST_F(OneController, LogsAreTheSameRecords) {
  for (const char* log : {"getsel", "getkivlog", "gettracelog"}) {
    SCOPED_TRACE(log);
    const std::string localText = shown(true, {log});
    EXPECT_NE(std::string::npos, localText.find("Record:      6\n")) << localText;
    EXPECT_EQ(localText, shown(false, {log}));
    EXPECT_EQ(shown(true, {log, "-i"}), shown(false, {log, "-i"}));
  }
}

// Commands that carry a secret: the controller applies it, its journal (the
// command and the request body) shows it masked.
TEST_F(OneController, TheWebServiceJournalMasksSecrets) {
  const std::string file = dir_.path() + "/secrets.cfg";
  WriteWholeFile(file,
                 "[cfgUserAdmin]\n# cfgUserAdminIndex=3\ncfgUserAdminUserName=ann\n"
                 "cfgUserAdminPassword=FileSecret71\n\n[cfgLDAP]\ncfgLdapBindPassword=BindSecret72\n");
  const struct {
    std::vector<std::string> args;
    std::string secret;
    std::string masked;  // the journal's command shows this
  } cases[] = {
      {{"config", "-g", "cfgUserAdmin", "-o", "cfgUserAdminPassword", "-i", "2", "ArgSecret70"},
       "ArgSecret70",
       "kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 2 ********"},
      {{"config", "-g", "cfgIpmiLan", "-o", "cfgIpmiEncryptionKey", "0123456789abcdef0123456789abcdef01234567"},
       "0123456789abcdef0123456789abcdef01234567",
       "kivadm config -g cfgIpmiLan -o cfgIpmiEncryptionKey ********"},
      {{"config", "-f", file}, "FileSecret71", "cfgUserAdminPassword=********\n"},
      {{"config", "-f", file}, "BindSecret72", "cfgLdapBindPassword=********\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secret);
    ProgramResult r = remote(c.args);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, ReadWholeFile(sim_.dir() + "/store.json").find("\"" + c.secret + "\""))
        << "not applied";
    size_t shownMasked = 0;
    for (const std::string& line : sim_.journal()) {
      EXPECT_EQ(std::string::npos, line.find(c.secret)) << line;
      if (JournalField(line, "command").find(c.masked) != std::string::npos) ++shownMasked;
    }
    EXPECT_LT(0u, shownMasked) << c.masked;
  }
}

}  // namespace
