// The delivered kivadm in local mode against the simulated controller: the
// account rules of the user class, the port clash check, the filter display
// indexes and the class validators as the administrator meets them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

namespace {

class ProviderE2E : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    kivtest::TempTemplate dir("kivadm_prov_XXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The object-model command table (middleware off), and a filter table
    // of 24 entries whose filter 2 is hidden (severity "monitor") and
    // whose filter 3 is a temperature critical filter.
    ASSERT_EQ(sim({"middleware", "off"}), 0);
    ASSERT_EQ(sim({"set", "pef.filters", "18"}), 0);
    ASSERT_EQ(sim({"set", "pef.filter.2", "8001010420000321010200000000000000000000"}), 0);
    ASSERT_EQ(sim({"set", "pef.filter.3", "8001011020000101010200000000000000000000"}), 0);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  int sim(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(KIV_SIM_DIR) + "/kivsimctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"KIV_SIM_STATE", dir_ + "/controller.state"}}).status;
  }
  // The simulator tool's standard output (both streams).
  std::string simOut(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(KIV_SIM_DIR) + "/kivsimctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramResult r = RunProgram(argv, {{"KIV_SIM_STATE", dir_ + "/controller.state"}});
    return r.out + r.err;
  }
  // One run; a run that met another suite's local instance (18) is retried.
  ProgramResult run(const std::vector<std::string>& args) { return RunLocalKivadm(dir_ + "/controller.state", args); }
  ProgramResult user(const char* object, int index, const std::string& value) {
    return run({"config", "-g", "cfgUserAdmin", "-o", object, "-i", std::to_string(index), value});
  }
  std::string userSection(int index) {
    ProgramResult r = run({"getconfig", "-g", "cfgUserAdmin", "-i", std::to_string(index)});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void replace(std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
  }
  // The groups the refused values belong to, as kivadm shows them.
  std::string settings() {
    std::string all;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-g", "cfgIpmiPet", "-i", "1"},
                                               {"-g", "cfgLanNetworking"},
                                               {"-g", "cfgSessionManagement"},
                                               {"-g", "cfgUserAdmin", "-i", "2"},
                                               {"-g", "cfgUserAdmin", "-i", "4"}}) {
      std::vector<std::string> get = {"getconfig"};
      get.insert(get.end(), args.begin(), args.end());
      ProgramResult r = run(get);
      EXPECT_EQ(r.status, 0) << args[1] << r.err;
      all += r.out;
    }
    return all;
  }
  std::string dir_;
};

const char kDuplicateUser[] = "The specified user already exists. Duplicate user names are not allowed.";
const char kBlankRule[] =
    "The specified value is not allowed to be configured if the user name \nor password is blank.";

TEST_F(ProviderE2E, UserAccountRules) {
  // Slot 2 holds the controller's first account.
  EXPECT_NE(userSection(2).find("cfgUserAdminUserName=root\n"), std::string::npos);

  ProgramResult r = user("cfgUserAdminUserName", 3, "root");
  EXPECT_EQ(r.status, 14);
  EXPECT_NE(r.err.find(kDuplicateUser), std::string::npos) << r.err;
  EXPECT_NE(userSection(3).find("cfgUserAdminUserName=\n"), std::string::npos);

  EXPECT_EQ(user("cfgUserAdminUserName", 3, "alice").status, 0);
  // Its own name again is no duplicate.
  r = user("cfgUserAdminUserName", 3, "alice");
  EXPECT_EQ(r.status, 0) << r.err;

  // No enabling with a blank password, no change on a nameless slot.
  r = user("cfgUserAdminEnable", 3, "1");
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.err.find(kBlankRule), std::string::npos) << r.err;
  r = user("cfgUserAdminIpmiLanPrivilege", 4, "4");
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.err.find(kBlankRule), std::string::npos) << r.err;
  EXPECT_EQ(user("cfgUserAdminPassword", 3, "Abc12345").status, 0);
  EXPECT_EQ(user("cfgUserAdminEnable", 3, "1").status, 0);
  EXPECT_EQ(user("cfgUserAdminIpmiLanPrivilege", 3, "3").status, 0);
  const std::string alice = userSection(3);
  EXPECT_NE(alice.find("cfgUserAdminEnable=1\n"), std::string::npos) << alice;
  EXPECT_NE(alice.find("cfgUserAdminIpmiLanPrivilege=3\n"), std::string::npos) << alice;
  EXPECT_EQ(alice.find("Abc12345"), std::string::npos);

  // Removal by the empty name: never the last account.
  EXPECT_EQ(user("cfgUserAdminUserName", 3, "").status, 0);
  const std::string removed = userSection(3);
  EXPECT_NE(removed.find("cfgUserAdminUserName=\n"), std::string::npos) << removed;
  EXPECT_NE(removed.find("cfgUserAdminIpmiLanPrivilege=15\n"), std::string::npos) << removed;
  EXPECT_NE(removed.find("cfgUserAdminIpmiSerialPrivilege=15\n"), std::string::npos) << removed;
  r = user("cfgUserAdminUserName", 2, "");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.err,
            "ERROR: Failed to set the object value. \nPossible reason may be that Local Configuration using "
            "KIVADM is disabled.\n");
  EXPECT_NE(userSection(2).find("cfgUserAdminUserName=root\n"), std::string::npos);
}

TEST_F(ProviderE2E, UserSectionsRoundTrip) {
  ASSERT_EQ(user("cfgUserAdminUserName", 5, "bob").status, 0);
  ASSERT_EQ(user("cfgUserAdminPassword", 5, "Pass5word").status, 0);
  ASSERT_EQ(user("cfgUserAdminEnable", 5, "1").status, 0);
  const std::string file = dir_ + "/users.txt";
  ProgramResult r = run({"getconfig", "-f", file, "-g", "cfgUserAdmin"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = slurp(file);
  EXPECT_EQ(text.find("Pass5word"), std::string::npos);
  // Every section applies again as written, and edits in each reach the controller.
  r = run({"config", "-f", file});
  EXPECT_EQ(r.status, 0) << r.err;
  replace(&text, "cfgUserAdminUserName=bob\n", "cfgUserAdminUserName=bobby\n");
  replace(&text, "cfgUserAdminIpmiSerialPrivilege=4\n", "cfgUserAdminIpmiSerialPrivilege=3\n");
  std::ofstream(file, std::ios::trunc) << text;
  r = run({"config", "-f", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("completed successfully"), std::string::npos) << r.out;
  EXPECT_NE(userSection(5).find("cfgUserAdminUserName=bobby\n"), std::string::npos);
  EXPECT_NE(userSection(2).find("cfgUserAdminIpmiSerialPrivilege=3\n"), std::string::npos);
}

// The whole configuration of the simulator's own fresh state: saved with
// every filter the controller has, applied again, and the accounts kept.
TEST_F(ProviderE2E, WholeConfigurationRoundTrip) {
  ASSERT_EQ(sim({"reset"}), 0);
  ASSERT_EQ(sim({"middleware", "off"}), 0);
  ASSERT_EQ(user("cfgUserAdminUserName", 6, "carol").status, 0);
  const std::string file = dir_ + "/all.txt";
  ProgramResult r = run({"getconfig", "-f", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "KIV configuration saved to file successfully\n");
  const std::string text = slurp(file);
  size_t sections = 0;
  for (size_t at = text.find("[cfgIpmiPef]\n"); at != std::string::npos; at = text.find("[cfgIpmiPef]\n", at + 1)) {
    ++sections;
  }
  // The default controller has 20 filters; the two display indexes beyond them are left out.
  EXPECT_EQ(sections, 20u);
  EXPECT_NE(text.find("# cfgIpmiPefIndex=20\n"), std::string::npos);
  EXPECT_EQ(text.find("# cfgIpmiPefIndex=21\n"), std::string::npos);
  EXPECT_NE(text.find("cfgUserAdminUserName=carol\n"), std::string::npos);
  r = run({"config", "-f", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "KIV configuration from file completed successfully\n");
  EXPECT_NE(userSection(6).find("cfgUserAdminUserName=carol\n"), std::string::npos);
}

TEST_F(ProviderE2E, FilterDisplayIndexesSkipTheHiddenFilter) {
  ProgramResult r = run({"getconfig", "-g", "cfgIpmiPef", "-i", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("# cfgIpmiPefName=Temperature Critical Assert Filter\n"), std::string::npos) << r.out;
  r = run({"getconfig", "-g", "cfgIpmiPef", "-i", "1"});
  EXPECT_NE(r.out.find("# cfgIpmiPefName=Temperature Warning Assert Filter\n"), std::string::npos) << r.out;
  // A change of display index 2 reaches filter 3, never the hidden filter 2.
  r = run({"config", "-g", "cfgIpmiPef", "-o", "cfgIpmiPefEnable", "-i", "2", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  ProgramResult state =
      RunProgram({std::string(KIV_SIM_DIR) + "/kivsimctl", "dump"}, {{"KIV_SIM_STATE", dir_ + "/controller.state"}});
  EXPECT_NE(state.out.find("pef.filter.2=8001010420000321010200000000000000000000"), std::string::npos);
  EXPECT_NE(state.out.find("pef.filter.3=8000011020000101010200000000000000000000"), std::string::npos) << state.out;
  // All 22 display indexes of the group are filters of the table.
  const std::string file = dir_ + "/pef.txt";
  r = run({"getconfig", "-f", file, "-g", "cfgIpmiPef"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(slurp(file).find("# cfgIpmiPefIndex=22\n"), std::string::npos);
}

TEST_F(ProviderE2E, ServicePortsMustNotClash) {
  const char kDuplicate[] = "Another object exists with the specified value.";
  struct Case {
    const char* object;
    const char* value;
    int status;
  } cases[] = {
      {"cfgKivTuneTelnetPort", "22", 14},   // the SSH port
      {"cfgKivTuneTelnetPort", "022", 14},  // read as the write stores it
      {"cfgKivTuneTelnetPort", "0x16", 14},  {"cfgKivTuneHttpPort", "443", 14},
      {"cfgKivTuneConRedirPort", "443", 14},  // the console's port is checked too
      {"cfgKivTuneTelnetPort", "2323", 0},
  };
  for (const Case& c : cases) {
    ProgramResult r = run({"config", "-g", "cfgKivTuning", "-o", c.object, c.value});
    EXPECT_EQ(r.status, c.status) << c.object << "=" << c.value << r.err;
    if (c.status == 14) {
      EXPECT_NE(r.err.find(kDuplicate), std::string::npos) << r.err;
    }
  }
  ProgramResult r = run({"getconfig", "-g", "cfgKivTuning", "-o", "cfgKivTuneTelnetPort"});
  EXPECT_NE(r.out.find("2323"), std::string::npos) << r.out;
}

TEST_F(ProviderE2E, ClassValidatorsRefuseBeforeAnyWrite) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"-g", "cfgIpmiPet", "-o", "cfgIpmiPetAlertDestIpAddr", "-i", "1", "300.1.1.1"}, 2},
      {{"-g", "cfgIpmiPet", "-o", "cfgIpmiPetAlertDestIpAddr", "-i", "1", "10.20.30"}, 2},
      {{"-g", "cfgIpmiLan", "-o", "cfgIpmiEncryptionKey", "0123456789abcde"}, 2},
      {{"-g", "cfgLanNetworking", "-o", "cfgNicIpAddress", "127.0.0.1"}, 2},
      {{"-g", "cfgLanNetworking", "-o", "cfgNicNetmask", "255.0.255.0"}, 2},
      {{"-g", "cfgLanNetworking", "-o", "cfgDNSServer1", "300.1.1.1"}, 2},
      {{"-g", "cfgSessionManagement", "-o", "cfgSsnMgtTelnetIdleTimeout", "5"}, 2},
      {{"-g", "cfgUserAdmin", "-o", "cfgUserAdminUserName", "-i", "4", "bad@name"}, 2},
      {{"-g", "cfgUserAdmin", "-o", "cfgUserAdminPassword", "-i", "2", ""}, 2},
  };
  const std::string before = settings();
  // The write-only values are not in the settings: the controller's own
  // record of the key and of user 2's password, and its journal of calls.
  const std::string secretsBefore = simOut({"get", "key.1.1"}) + simOut({"get", "user.2.password"});
  ASSERT_EQ(sim({"journal-clear"}), 0);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"config"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, c.status) << c.args[3] << "=" << c.args.back() << r.err;
    EXPECT_NE(r.err.find("The specified object value is not valid."), std::string::npos) << r.err;
  }
  const std::string journal = simOut({"journal"});
  EXPECT_NE(journal.find("load libqzhipm.so.9"), std::string::npos) << "the runs reached the controller\n" << journal;
  EXPECT_EQ(journal.find("typed QZHIPMSet"), std::string::npos) << "a refused value was written\n" << journal;
  EXPECT_EQ(simOut({"get", "key.1.1"}) + simOut({"get", "user.2.password"}), secretsBefore);
  const std::string after = settings();
  EXPECT_EQ(before, after);

  // A valid address is stored as written, leading zeros dropped.
  ProgramResult r = run({"config", "-g", "cfgIpmiPet", "-o", "cfgIpmiPetAlertDestIpAddr", "-i", "1", "010.1.1.7"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"getconfig", "-g", "cfgIpmiPet", "-i", "1"});
  EXPECT_NE(r.out.find("cfgIpmiPetAlertDestIpAddr=10.1.1.7\n"), std::string::npos) << r.out;
  // The key is write-only: a valid one is written, never shown.
  r = run({"config", "-g", "cfgIpmiLan", "-o", "cfgIpmiEncryptionKey", "0123456789abcdef"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Object value modified successfully"), std::string::npos) << r.out;
  r = run({"getconfig", "-g", "cfgIpmiLan"});
  EXPECT_NE(r.out.find("# cfgIpmiEncryptionKey=******** (Write-Only)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0123456789abcdef"), std::string::npos);
}

}  // namespace
