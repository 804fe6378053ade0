// The delivered kivadm's configuration commands in local mode against the
// simulated controller (stand-in libqzhipm.so.9 on the library path): a value
// set in one run shows in the next.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

namespace {

class LocalConfigE2E : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    kivtest::TempTemplate dir("kivadm_lcfg_XXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // These cases run the object-model command table: the controller's
    // command middleware is switched off in this test's own state.
    std::string off = "KIV_SIM_STATE='" + dir_ + "/controller.state' '" + std::string(KIV_SIM_DIR) +
                      "/kivsimctl' middleware off >/dev/null";
    ASSERT_EQ(std::system(off.c_str()), 0);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  ProgramResult run(const std::vector<std::string>& args) { return RunLocalKivadm(dir_ + "/controller.state", args); }
  std::string dir_;
};

TEST_F(LocalConfigE2E, GroupListAndSyntaxErrors) {
  ProgramResult r = run({"getconfig", "-h"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("cfgActiveDirectory\ncfgEmailAlert\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ifcKivManagedNodeOs\n"), std::string::npos);
  EXPECT_EQ(r.out.find("cfgLogging"), std::string::npos);  // middleware switched off

  r = run({"getconfig", "-g", "nosuch"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("ERROR: Invalid group name specified."), std::string::npos);
  r = run({"getconfig", "-g", "cfgUserAdmin"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("The indexed group specified requires -i <index>."), std::string::npos);
  r = run({"config"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("No options were specified."), std::string::npos);
  r = run({"setniccfg", "-6"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("The -6 option can only be used"), std::string::npos);
}

// The value set in one process shows in the next.
TEST_F(LocalConfigE2E, SetThenGetInANewProcess) {
  ProgramResult set = run({"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "57600"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_NE(set.out.find("Object value modified successfully"), std::string::npos) << set.out;
  ProgramResult get = run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"});
  EXPECT_EQ(get.status, 0) << get.err;
  EXPECT_EQ(get.out, "57600\n");
  ProgramResult group = run({"getconfig", "-g", "cfgSerial"});
  EXPECT_EQ(group.status, 0) << group.err;
  EXPECT_NE(group.out.find("cfgSerialBaudRate=57600\n"), std::string::npos) << group.out;
  EXPECT_NE(group.out.find("cfgSerialTelnetEnable="), std::string::npos) << group.out;
}

// A value holding an escape sequence (accepted by config) reaches a terminal
// in caret notation, one object or the whole group; a pipe gets its bytes.
TEST_F(LocalConfigE2E, ValuesWithControlCharactersShowVisiblyOnATerminal) {
  const std::string value =
      "a\x1b]0;owned\x07"
      "b";
  ProgramResult set = run({"config", "-g", "cfgActiveDirectory", "-o", "cfgADKivName", value});
  ASSERT_EQ(set.status, 0) << set.out << set.err;
  const std::vector<std::vector<std::string>> reads = {
      {"getconfig", "-g", "cfgActiveDirectory", "-o", "cfgADKivName"},
      {"getconfig", "-g", "cfgActiveDirectory"},
  };
  for (const auto& args : reads) {
    SCOPED_TRACE(args.size());
    ProgramResult piped = run(args);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find(value + "\n"), std::string::npos) << piped.out;
    ProgramResult shown = RunLocalKivadm(dir_ + "/controller.state", args, {}, true);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("a^[]0;owned^Gb"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x07'), std::string::npos) << shown.out;
  }
}

// A configuration file that is a FIFO nobody writes is refused at once; one
// read from a pipe that a process writes is applied as a file would be.
TEST_F(LocalConfigE2E, ConfigFromAFifoNeedsAWriter) {
  const std::string fifo = dir_ + "/nobody.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ProgramResult before = run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"});
  ASSERT_EQ(before.status, 0) << before.out << before.err;
  ASSERT_EQ(before.out.find("19200"), std::string::npos) << before.out;
  ProgramResult r = run({"config", "-f", fifo});
  EXPECT_EQ(r.status, 17) << r.out << r.err;
  EXPECT_NE(r.err.find("Unable to open file."), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("completed successfully"), std::string::npos) << r.out;
  const ProgramResult after = run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"});
  ASSERT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_EQ(after.out, before.out);

  const std::string file = dir_ + "/piped.cfg";
  std::ofstream(file) << "[cfgSerial]\ncfgSerialBaudRate=19200\n";
  r = RunLocalKivadmThrough(dir_ + "/controller.state", "cat \"$KIV_TEST_FILE\" | exec \"$0\" \"$@\"",
                            {"config", "-f", "/dev/stdin"}, {{"KIV_TEST_FILE", file}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("completed successfully"), std::string::npos) << r.out;
  EXPECT_EQ(run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"}).out, "19200\n");
}

TEST_F(LocalConfigE2E, FileWrittenPrivateAndSuccessOnlyWhenWhole) {
  std::string path = dir_ + "/config.txt";
  ProgramResult r = run({"getconfig", "-f", path});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0) << r.out << r.err;
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "KIV configuration saved to file successfully\n");
  r = run({"config", "-f", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "KIV configuration from file completed successfully\n");
  r = run({"getconfig", "-f", dir_ + "/missing/config.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unable to open file " + dir_ + "/missing/config.txt for writing"), std::string::npos);

  // A file the reader refuses is never applied: not even the good key
  // before the line it refuses reaches the controller.
  const ProgramResult baud = run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"});
  ASSERT_EQ(baud.status, 0) << baud.err;
  ASSERT_NE(baud.out, "57600\n");
  std::ofstream(dir_ + "/long.txt") << "[cfgSerial]\ncfgSerialBaudRate=57600\ncfgSerialBaudRate="
                                    << std::string(3000, '1') << "\n";
  r = run({"config", "-f", dir_ + "/long.txt"});
  EXPECT_EQ(r.status, 17);
  EXPECT_NE(r.err.find("Line [3]"), std::string::npos) << r.err;
  EXPECT_EQ(run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"}).out, baud.out);
}

}  // namespace
