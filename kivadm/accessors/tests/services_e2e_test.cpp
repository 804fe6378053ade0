// The delivered kivadm against the simulated controller (stand-in
// libqzhipm.so.9, a state of its own): directory, power, redundancy, boot
// device, event log and PCIe allocation settings, each value set in one run
// and read by the next.
#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compared as a whole, so the space before the first line break is part of the expected text.
const std::string kWriteRefused =
    "ERROR: Failed to set the object value. \nPossible reason may be that Local Configuration using KIVADM is disabled.\n";

// Every kivadm run is a process of its own, and the controller.state file in a fresh directory is
// all that carries values from one run to the next. Tests therefore start from an unset state and
// do not see each other's changes.
class ServicesE2E : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    kivtest::TempTemplate dir("kivadm_svc_XXXXXX");
    // mkdtemp writes the final name into the template itself. dir_ is assigned only after it
    // succeeds, which is what TearDown relies on.
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // Tests that need the middleware switch it on themselves, before the runs that depend on it.
    ctl({"middleware", "off"});
  }
  void TearDown() override {
    // TearDown also runs when SetUp ended early; without a directory there is nothing to remove.
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  std::map<std::string, std::string> env() const {
    return {{"LD_LIBRARY_PATH", std::string(KIV_SIM_DIR) + "/qzhipm"},
            {"KIV_SIM_STATE", dir_ + "/controller.state"},
            {"LD_PRELOAD", ""}};
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so later steps still run
  // after a failed control command.
  void ctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(KIV_SIM_DIR) + "/kivsimctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramResult r = RunProgram(argv, env());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // One run; a run that met another suite's local instance (18) is retried.
  ProgramResult run(const std::vector<std::string>& args) { return RunLocalKivadm(dir_ + "/controller.state", args); }
  // Reading a single object prints the bare value and a line break, without the name= prefix of a
  // group listing. The output is returned even after a failure, so the caller's comparison reports
  // it as well.
  std::string get(const std::string& group, const std::string& object) {
    ProgramResult r = run({"getconfig", "-g", group, "-o", object});
    EXPECT_EQ(r.status, 0) << object << ": " << r.err;
    return r.out;
  }
  // Exit status and message are both checked, since either alone could claim success. Objects in
  // indexed groups need -i and go through run() directly.
  void set(const std::string& group, const std::string& object, const std::string& value) {
    ProgramResult r = run({"config", "-g", group, "-o", object, value});
    EXPECT_EQ(r.status, 0) << object << " " << value << ": " << r.out << r.err;
    EXPECT_NE(r.out.find("Object value modified successfully"), std::string::npos) << r.out;
  }
  std::string dir_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ServicesE2E, DirectoryGroupsAndTheWriteOnlyBindPassword) {
  ProgramResult r = run({"config", "-g", "cfgLDAP", "-o", "cfgLdapBindPassword", "Zx9-secret"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"getconfig", "-g", "cfgLDAP"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The line shows a fixed mask instead of the value that was just set.
  EXPECT_TRUE(has(r.out, "# cfgLdapBindPassword=******** (Write-Only)\n")) << r.out;
  EXPECT_TRUE(has(r.out, "cfgLdapPort=636\n")) << r.out;
  // Searches both output streams for the first three characters only, so a shortened password
  // would be noticed too.
  EXPECT_FALSE(has(r.out + r.err, "Zx9")) << r.out;

  set("cfgLDAP", "cfgLdapServer", "ldap2.example.org");
  EXPECT_EQ(get("cfgLDAP", "cfgLdapServer"), "ldap2.example.org\n");
  // Sets index 2 and reads the same index back; the mask has to return in the eight-digit hex form
  // it was given in.
  r = run({"config", "-g", "cfgStandardSchema", "-i", "2", "-o", "cfgSSADRoleGroupPrivilege", "0x000001ff"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"getconfig", "-g", "cfgStandardSchema", "-i", "2"});
  EXPECT_TRUE(has(r.out, "cfgSSADRoleGroupPrivilege=0x000001ff\n")) << r.out;
  r = run({"config", "-g", "cfgLdapRoleGroup", "-i", "1", "-o", "cfgLdapRoleGroupPrivilege", "0x000001ff"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"getconfig", "-g", "cfgLdapRoleGroup", "-i", "1"});
  EXPECT_TRUE(has(r.out, "cfgLdapRoleGroupPrivilege=0x000001ff\n")) << r.out;
  r = run({"getconfig", "-g", "cfgActiveDirectory"});
  EXPECT_TRUE(has(r.out, "cfgADKivDomain=example.com\n")) << r.out;
}

TEST_F(ServicesE2E, PowerSuppliesAndRedundancyShowTheSimulatorsValues) {
  ProgramResult r = run({"getconfig", "-g", "cfgServerPower"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The second figure is derived from the first: 203 W times 3.412 is about 692.6, shown as 693
  // Btu/hr.
  EXPECT_TRUE(has(r.out, "# cfgServerActualPowerConsumption=203 AC W | 693 Btu/hr\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgServerPeakPowerConsumptionTimestamp=Sun Sep 13 11:26:40 2020\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgServerActualAmperageConsumption=1.70 Amps\n")) << r.out;
  r = run({"getconfig", "-g", "cfgServerPowerSupply", "-i", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "# cfgServerPowerSupplyMaxInputPower=1100 W\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgServerPowerSupplyOnlineStatus=Present\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgServerPowerSupplyType=AC\n")) << r.out;
  r = run({"getconfig", "-g", "cfgSensorRedundancy", "-i", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The policy line has no leading #, unlike the capabilities and status lines next to it.
  EXPECT_TRUE(has(r.out, "cfgSensorRedundancyPolicy=1+1Redundant\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgSensorRedundancyCapabilities=NonRedundant,1+1Redundant\n")) << r.out;
  EXPECT_TRUE(has(r.out, "# cfgSensorRedundancyStatus=Full\n")) << r.out;

  set("cfgServerPower", "cfgServerPowerCapWatts", "400");
  // The unit is added on reading, so the text read differs from the text that was set.
  EXPECT_EQ(get("cfgServerPower", "cfgServerPowerCapWatts"), "400 AC W\n");
  // 70000 does not fit in 16 bits and would wrap to 70000 - 65536 = 4464. Reading 400 again
  // afterwards shows that no shortened value was stored.
  r = run({"config", "-g", "cfgServerPower", "-o", "cfgServerPowerCapWatts", "70000"});
  EXPECT_EQ(r.status, 1) << "a cap beyond 16 bits is refused";
  EXPECT_EQ(r.err, kWriteRefused);
  EXPECT_EQ(get("cfgServerPower", "cfgServerPowerCapWatts"), "400 AC W\n");
}

TEST_F(ServicesE2E, BootDeviceByNameSdAndPartitionLabel) {
  set("cfgServerInfo", "cfgServerFirstBootDevice", "HDD");
  // Comes from a new process, so the name has been rebuilt from the saved controller state.
  EXPECT_EQ(get("cfgServerInfo", "cfgServerFirstBootDevice"), "HDD\n");
  set("cfgServerInfo", "cfgServerFirstBootDevice", "SD");
  EXPECT_EQ(get("cfgServerInfo", "cfgServerFirstBootDevice"), "SD\n");
  // The partition needs a size and a label before its label can be chosen as boot device. The
  // label is given as hex, two digits for each character.
  ctl({"set", "sd.part.1.size", "40"});
  ctl({"set", "sd.part.1.label", "424F4F543031"});  // "BOOT01"
  set("cfgServerInfo", "cfgServerFirstBootDevice", "BOOT01");
  EXPECT_EQ(get("cfgServerInfo", "cfgServerFirstBootDevice"), "BOOT01\n");
  ProgramResult r = run({"config", "-g", "cfgServerInfo", "-o", "cfgServerFirstBootDevice", "32"});
  // The boot device's own refusal: status 1000, seen as its low byte.
  EXPECT_EQ(r.status, 1000 & 0xFF) << r.out << r.err;
  // Shorter than kWriteRefused: no hint about local configuration and no space before the line
  // break.
  EXPECT_EQ(r.err, "ERROR: Failed to set the object value.\n");
  // The refused number must leave the partition chosen earlier in place.
  EXPECT_EQ(get("cfgServerInfo", "cfgServerFirstBootDevice"), "BOOT01\n");
  set("cfgServerInfo", "cfgServerFirstBootDevice", "PXE");
  EXPECT_EQ(get("cfgServerInfo", "cfgServerFirstBootDevice"), "PXE\n") << "a named device resets the card's choice";
}

TEST_F(ServicesE2E, EventLogFlagWithTheMiddleware) {
  // Overrides the off from SetUp. Setting 1 and then 0 makes sure that at least one of the two
  // reads differs from whatever value was there at the start.
  ctl({"middleware", "on"});
  set("cfgLogging", "cfgLoggingSELOEMEventFilterEnable", "1");
  EXPECT_EQ(get("cfgLogging", "cfgLoggingSELOEMEventFilterEnable"), "1\n");
  set("cfgLogging", "cfgLoggingSELOEMEventFilterEnable", "0");
  EXPECT_EQ(get("cfgLogging", "cfgLoggingSELOEMEventFilterEnable"), "0\n");
}

TEST_F(ServicesE2E, PcieAllocationOnAModularController) {
  // The type code is stored in the controller state, so it has to be set before the first kivadm
  // run that should see it.
  ctl({"set", "id.type_code", "81"});
  ctl({"middleware", "on"});
  set("cfgServerPower", "cfgServerPowerPCIeAllocation", "30");
  // With the middleware on, the number comes back as it was set, without a unit.
  EXPECT_EQ(get("cfgServerPower", "cfgServerPowerPCIeAllocation"), "30\n");
  ctl({"middleware", "off"});
  // Once the middleware is off, the read still succeeds but gives a zero with a unit instead of
  // the 30 set before; the write below fails outright.
  EXPECT_EQ(get("cfgServerPower", "cfgServerPowerPCIeAllocation"), "0 W AC\n");
  ProgramResult r = run({"config", "-g", "cfgServerPower", "-o", "cfgServerPowerPCIeAllocation", "30"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kWriteRefused);
  // Guards against a run that prints the success message and still exits with an error.
  EXPECT_FALSE(has(r.out, "successfully")) << r.out;
}

}  // namespace
