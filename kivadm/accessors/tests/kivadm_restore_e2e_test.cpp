// Restores with the delivered kivadm in local mode against the simulated
// controller (stand-in libqzhipm.so.9, a state of the test's own, the sleep
// recorder preloaded): each case is a sequence of runs, and after each run
// the controller's state is checked in the simulator's store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/run_program.h"
#include "sim_state.h"

namespace {

// One run and what must hold after it.
struct Step {
  std::vector<std::string> args;  // "@" stands for the case's file
  int status;
  std::vector<std::string> shown;                         // each in standard output or error
  std::vector<std::string> notShown;                      // none in standard output or error
  std::vector<std::pair<std::string, std::string>> held;  // simulator keys ("" for a key not stored)
  int pauses = -1;                                        // 50 ms pauses the run makes (-1: not counted)
};

struct Case {
  const char* item;
  std::vector<std::string> setup;  // kivsimctl commands on a fresh state
  std::string fileText;            // written to the file before the first step ("" for none)
  std::vector<Step> steps;
};

class KivadmRestore : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the local mode needs root";
    sim_ = std::make_unique<simtest::StateDir>();
  }
  std::string sim(const std::string& args) { return sim_->ctl(args); }
  // The stored value of a key in a dump of the simulator, "" when it holds none.
  static std::string stored(const std::string& dump, const std::string& key) {
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
  }
  // Pauses in the journal, and those with no write request since the one before.
  static void countPauses(const std::string& journal, int* pauses, int* idle) {
    std::istringstream in(journal);
    std::string line;
    bool wrote = false;
    *pauses = *idle = 0;
    while (std::getline(in, line)) {
      if (line == "sleep us=50000") {
        ++*pauses;
        if (!wrote) ++*idle;
        wrote = false;
      } else if (line.rfind("typed QZHIPMSet", 0) == 0 ||
                 (line.rfind("raw ", 0) == 0 && line.find("netfn=06 cmd=58") != std::string::npos)) {
        wrote = true;
      }
    }
  }
  void runCases(const std::vector<Case>& cases) {
    const std::string file = sim_->dir() + "/restore.cfg";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.item);
      ASSERT_EQ(sim("reset"), "");
      for (const std::string& command : c.setup) ASSERT_EQ(sim(command), "") << command;
      std::remove(file.c_str());
      if (!c.fileText.empty()) WriteWholeFile(file, c.fileText);
      int n = 0;
      for (const Step& s : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": " + s.args[0]);
        std::vector<std::string> args = s.args;
        for (std::string& a : args)
          if (a == "@") a = file;
        ASSERT_EQ(sim("journal-clear"), "");
        ProgramResult r = RunLocalKivadm(sim_->state(), args);
        EXPECT_EQ(r.status, s.status) << r.out << r.err;
        const std::string all = r.out + r.err;
        for (const std::string& t : s.shown) EXPECT_NE(all.find(t), std::string::npos) << t << " in:\n" << all;
        for (const std::string& t : s.notShown) EXPECT_EQ(all.find(t), std::string::npos) << t << " in:\n" << all;
        if (!s.held.empty()) {
          const std::string dump = sim("dump");
          for (const auto& kv : s.held) EXPECT_EQ(stored(dump, kv.first), kv.second) << kv.first;
        }
        if (s.pauses >= 0) {
          int pauses = 0, idle = 0;
          const std::string journal = sim("journal");
          countPauses(journal, &pauses, &idle);
          EXPECT_EQ(pauses, s.pauses);
          EXPECT_EQ(idle, 0) << "pauses after a key that sent no write request";
        }
      }
    }
  }
  std::unique_ptr<simtest::StateDir> sim_;
};

const std::string kCapSection = "[cfgServerPower]\n";
std::string capFile(const std::string& watts, const std::string& btu, const std::string& percent) {
  return kCapSection + "cfgServerPowerCapWatts=" + watts + "\ncfgServerPowerCapBtuhr=" + btu +
         "\ncfgServerPowerCapPercent=" + percent + "\n";
}
const std::vector<std::string> kSetCap450 = {"config", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts", "450"};
const std::vector<std::string> kSetCap402 = {"config", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts", "402"};
const std::vector<std::string> kApply = {"config", "-f", "@"};
const std::string kDone = "KIV configuration from file completed successfully";

// The three cap views of a section describe one cap (the range is 150 to
// 600 W: 400 W shows as 1365 Btu/hr and 56 %, and so does 402 W as a percent).
TEST_F(KivadmRestore, PowerCapViewsDescribeOneCap) {
  for (const char* middleware : {"off", "on"}) {
    SCOPED_TRACE(std::string("middleware ") + middleware);
    const std::string mw = std::string("middleware ") + middleware;
    runCases({
        {"an older backup gives back its cap",
         {mw},
         "",
         {{{"getconfig", "-f", "@", "-g", "cfgServerPower"},
           0,
           {"saved to file successfully"},
           {},
           {{"power.cap", ""}}},
          {kSetCap450, 0, {}, {}, {{"power.cap", "1C2"}}},
          {kApply, 0, {kDone}, {}, {{"power.cap", "190"}}}}},
        {"an edited watt line wins, every time",
         {mw},
         capFile("450", "1365 Btu/hr", "56"),
         {{kSetCap402, 0, {}, {}, {{"power.cap", "192"}}},
          {kApply, 0, {kDone}, {}, {{"power.cap", "1C2"}}},
          {kApply, 0, {kDone}, {}, {{"power.cap", "1C2"}}},
          {kApply, 0, {kDone}, {}, {{"power.cap", "1C2"}}}}},
        {"an edited Btu line wins",
         {mw},
         capFile("400 AC W", "1707 Btu/hr", "56"),
         {{kApply, 0, {kDone}, {}, {{"power.cap", "1F4"}}}}},
        {"an edited percent line wins, read against the range now",
         {mw},
         capFile("400 AC W", "1365 Btu/hr", "10"),
         {{kApply, 0, {kDone}, {}, {{"power.cap", "C3"}}}}},
        {"a single view is the cap", {mw}, capFile("", "", "50"), {{kApply, 0, {kDone}, {}, {{"power.cap", "177"}}}}},
        {"views giving two caps refuse the file",
         {mw, "set power.cap 1C2"},
         "[cfgSerial]\ncfgSerialBaudRate=19200\n" + capFile("402 AC W", "1365 Btu/hr", "56"),
         {{kApply,
           5,
           {"Invalid value in config file. \nGroup: cfgServerPower, Object: cfgServerPowerCapBtuhr, Value: \"1365 "
            "Btu/hr\", Line [5]",
            "cfgServerPowerCapWatts Line [4] 402 W, cfgServerPowerCapBtuhr Line [5] 400 W, cfgServerPowerCapPercent "
            "Line [6] 402 W"},
           {kDone},
           {{"power.cap", "1C2"}, {"tok.11.00", ""}}}}},
        {"two views that disagree refuse the file",
         {mw},
         capFile("450", "1365 Btu/hr", ""),
         {{kApply, 5, {"The power cap views give different caps"}, {}, {{"power.cap", ""}}}}},
        {"no cap is restored",
         {mw},
         capFile("65535 AC W", "", ""),
         {{kSetCap450, 0, {}, {}, {{"power.cap", "1C2"}}}, {kApply, 0, {kDone}, {}, {{"power.cap", "FFFF"}}}}},
        {"a cap the controller holds is not written again",
         {mw},
         capFile("450", "1365 Btu/hr", "56"),
         {{kSetCap450, 0, {}, {}, {{"power.cap", "1C2"}}}, {kApply, 0, {kDone}, {}, {{"power.cap", "1C2"}}, 0}}},
        {"the modular kind's read-only views are left alone",
         {"set id.type_code 81", mw},
         capFile("450", "1365 Btu/hr", "56"),
         {{kApply, 0, {kDone}, {}, {{"power.cap", ""}}}}},
    });
  }
}

// A key refused for another object's setting is tried again after the rest
// of its section: autoconfiguration off and a static address in one run.
TEST_F(KivadmRestore, KeysRefusedForAnotherObjectAreTriedAgain) {
  // The IPv6 token as the simulator stores it: enable and autoconfiguration
  // flags, the address text, its prefix length, the link-local address; a
  // fresh controller's has no address.
  const std::string linkLocal =
      "18666538303A3A3231653A633966663A666531323A33343536000000000000400000000000000000"
      "00000000000000000000000000000000000000000000000000000000000000";
  const std::string withAddress = "010B" + std::string("323030313A6462383A3A35") + "0030" + "00" + linkLocal;
  const std::string withoutAddress = "0000004001" + linkLocal;
  runCases({
      {"address before autoconfiguration: one run",
       {},
       "[cfgIPv6LanNetworking]\ncfgIPv6Enable=1\ncfgIPv6Address1=2001:db8::5\ncfgIPv6Gateway=\n"
       "cfgIPv6PrefixLength=48\ncfgIPv6AutoConfig=0\n",
       {{kApply, 0, {kDone}, {"not applied"}, {{"tok.20.00", withAddress}}}}},
      {"refused again: listed, exit 0",
       {},
       "[cfgIPv6LanNetworking]\ncfgIPv6Address1=2001:db8::6\ncfgIPv6AutoConfig=1\n",
       {{kApply,
         0,
         {"Not applied: Group: cfgIPv6LanNetworking, Object: cfgIPv6Address1, Line [2]", "1 keys were not applied"},
         {},
         {{"tok.20.00", withoutAddress}}}}},
      {"its value is checked in the validation pass",
       {},
       "[cfgSerial]\ncfgSerialBaudRate=19200\n[cfgIPv6LanNetworking]\ncfgIPv6Address1=2001:db8::5/48\n"
       "cfgIPv6AutoConfig=0\n",
       {{kApply,
         5,
         {"Object: cfgIPv6Address1, Value: \"2001:db8::5/48\", Line [4]"},
         {},
         {{"tok.11.00", ""}, {"tok.20.00", withoutAddress}}}}},
  });
}

// Values only the controller would refuse stop the file in the validation
// pass; a write failure names group, object, value and line.
TEST_F(KivadmRestore, ControllerLimitsAreCheckedBeforeAnyWrite) {
  const std::string serialFirst = "[cfgSerial]\ncfgSerialBaudRate=19200\n";
  const std::vector<std::string> partition = {"set sd.part.1.size 100", "set sd.part.1.label 424f4f543031",
                                              "set sd.part.1.emu 1", "set sd.part.1.access 1"};
  std::vector<std::string> partitionSetup = partition;
  runCases({
      {"a cap above the range",
       {},
       serialFirst + kCapSection + "cfgServerPowerCapWatts=700\n",
       {{kApply,
         5,
         {"Group: cfgServerPower, Object: cfgServerPowerCapWatts, Value: \"700\", Line [4]",
          "The power cap of 700 W is outside the range 150 - 600 W the controller reports."},
         {kDone},
         {{"power.cap", ""}, {"tok.11.00", ""}}}}},
      {"a cap below the range",
       {},
       serialFirst + kCapSection + "cfgServerPowerCapWatts=100\n",
       {{kApply, 5, {"outside the range"}, {}, {{"power.cap", ""}, {"tok.11.00", ""}}}}},
      {"the range's lowest cap",
       {},
       kCapSection + "cfgServerPowerCapWatts=150\n",
       {{kApply, 0, {kDone}, {}, {{"power.cap", "96"}}}}},
      {"the range's highest cap",
       {},
       kCapSection + "cfgServerPowerCapWatts=600\n",
       {{kApply, 0, {kDone}, {}, {{"power.cap", "258"}}}}},
      {"one below the range",
       {},
       serialFirst + kCapSection + "cfgServerPowerCapWatts=149\n",
       {{kApply,
         5,
         {"The power cap of 149 W is outside the range 150 - 600 W"},
         {kDone},
         {{"power.cap", ""}, {"tok.11.00", ""}}}}},
      {"one above the range",
       {},
       serialFirst + kCapSection + "cfgServerPowerCapWatts=601\n",
       {{kApply,
         5,
         {"The power cap of 601 W is outside the range 150 - 600 W"},
         {kDone},
         {{"power.cap", ""}, {"tok.11.00", ""}}}}},
      {"a boot device no device list or partition names",
       {},
       serialFirst + "[cfgServerInfo]\ncfgServerFirstBootDevice=USBKEY99\n",
       {{kApply,
         5,
         {"Group: cfgServerInfo, Object: cfgServerFirstBootDevice, Value: \"USBKEY99\", Line [4]"},
         {},
         {{"boot.flags", "0000000000"}, {"tok.11.00", ""}}}}},
      {"a short label no partition carries",
       partitionSetup,
       serialFirst + "[cfgServerInfo]\ncfgServerFirstBootDevice=BOOT02\n",
       {{kApply, 5, {"Value: \"BOOT02\", Line [4]"}, {}, {{"boot.flags", "0000000000"}, {"sd.boot", ""}}}}},
      {"a partition's label is a boot device",
       partitionSetup,
       "[cfgServerInfo]\ncfgServerFirstBootDevice=BOOT01\n",
       {{kApply, 0, {kDone}, {}, {{"boot.flags", "8000000000"}, {"sd.boot", "1"}}}}},
      {"a device name and a number",
       {},
       "[cfgServerInfo]\ncfgServerFirstBootDevice=pxe\n",
       {{kApply, 0, {kDone}, {}, {{"boot.flags", "0004000000"}}}}},
      // The numbers run up to 16, the SD card (device selector 1Fh, instance 1Fh).
      {"the last device number",
       {},
       "[cfgServerInfo]\ncfgServerFirstBootDevice=15\n",
       {{kApply, 0, {kDone}, {}, {{"boot.flags", "003C000000"}}}}},
      {"the SD card's number",
       {},
       "[cfgServerInfo]\ncfgServerFirstBootDevice=16\n",
       {{kApply, 0, {kDone}, {}, {{"boot.flags", "007C00001F"}}}}},
      {"the SD card's number in hexadecimal",
       {},
       "[cfgServerInfo]\ncfgServerFirstBootDevice=0x10\n",
       {{kApply, 0, {kDone}, {}, {{"boot.flags", "007C00001F"}}}}},
      {"one past the SD card's number",
       {},
       serialFirst + "[cfgServerInfo]\ncfgServerFirstBootDevice=17\n",
       {{kApply,
         5,
         {"Object: cfgServerFirstBootDevice, Value: \"17\", Line [4]"},
         {kDone},
         {{"boot.flags", "0000000000"}, {"tok.11.00", ""}}}}},
      {"one past it in hexadecimal",
       {},
       serialFirst + "[cfgServerInfo]\ncfgServerFirstBootDevice=0x11\n",
       {{kApply, 5, {"Value: \"0x11\", Line [4]"}, {kDone}, {{"boot.flags", "0000000000"}, {"tok.11.00", ""}}}}},
      {"a write failure names the key",
       {"fault typed 2E 03 - cc C0 -1"},
       serialFirst,
       {{kApply,
         1,
         {"Failed to set the object value. \nPossible reason may be that Local Configuration using KIVADM is "
          "disabled.\nGroup: cfgSerial, Object: cfgSerialBaudRate, Value: \"19200\", Line [2]"},
         {kDone},
         {{"tok.11.00", ""}}}}},
      {"a write-only value is masked",
       {"fault typed 06 56 - cc C0 -1"},
       "[cfgIpmiLan]\ncfgIpmiEncryptionKey=0102030405060708090a0b0c0d0e0f1011121314\n",
       {{kApply,
         1,
         {"Group: cfgIpmiLan, Object: cfgIpmiEncryptionKey, Value: \"********\", Line [2]"},
         {"0102030405"},
         {{"key.1.1", ""}}}}},
  });
}

// getniccfg: an empty IPv6 address is unset, as "::" is: no prefix line.
TEST_F(KivadmRestore, GetniccfgShowsNoPrefixForAnEmptyAddress) {
  runCases({
      {"fresh state",
       {},
       "",
       {{{"getniccfg"}, 0, {"IP Address 1       = \nGateway            = \n"}, {"Prefix Length"}, {}}}},
      {"a static address",
       {},
       "",
       {{{"setniccfg", "-s6", "2001:db8::9", "64", "2001:db8::1"}, 0, {}, {}, {}},
        {{"getniccfg"}, 0, {"IP Address 1       = 2001:db8::9\nPrefix Length      = 64\n"}, {}, {}}}},
  });
}

// A pause only after a key that sent a write request: the PEF filters'
// enable flags and an unchanged user name send none.
TEST_F(KivadmRestore, PausesFollowWriteRequestsOnly) {
  runCases({
      {"the event filters",
       {},
       "",
       {{{"getconfig", "-f", "@", "-g", "cfgIpmiPef"}, 0, {"saved to file successfully"}, {}, {}, 0},
        {kApply, 0, {kDone}, {}, {}, 20}}},
      {"the users",
       {},
       "",
       {{{"getconfig", "-f", "@", "-g", "cfgUserAdmin"}, 0, {"saved to file successfully"}, {}, {}, 0},
        {kApply, 0, {kDone}, {}, {}, 5}}},
      {"each key that writes pauses once",
       {},
       "[cfgSerial]\ncfgSerialBaudRate=19200\ncfgSerialConsoleEnable=1\n",
       {{kApply, 0, {kDone}, {}, {}, 2}}},
  });
}

}  // namespace
