// The delivered kivadm in local mode against the stand-in libqzhipm.so.9
// (found through the library path; kivadm has no search path of its own).
#include "../../cli/tests/run_program.h"
#include "sim/controller/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class KivadmLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the local mode needs root";
    char dir[] = "/tmp/kivadmlocXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    state_ = dir_ + "/controller.state";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  ProgramResult run(const std::vector<std::string>& args, const std::string& libPath) {
    std::vector<std::string> argv = {std::string(KIV_BIN_DIR) + "/kivadm"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"LD_LIBRARY_PATH", libPath}, {"KIV_SIM_STATE", state_}, {"LD_PRELOAD", ""}});
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  std::string dir_, state_;
  const std::string standIn_ = std::string(KIV_SIM_DIR) + "/qzhipm";
};

}  // namespace

TEST_F(KivadmLocal, AloneWithTheControllerPrintsBothUsagesAndReleasesEveryBlock) {
  ProgramResult r = run({}, standIn_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out, "\nKIVADM usage syntax:"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "Remote KIVADM usage syntax:"), 1u) << r.out;
  EXPECT_LT(r.out.find("\nKIVADM usage syntax:"), r.out.find("Remote KIVADM usage syntax:"));
  EXPECT_EQ(r.out.find("IMPORTANT NOTE!"), std::string::npos) << r.out;
  std::string j = kivsim::journalRead(state_);
  EXPECT_EQ(count(j, "typed QZHIPMGetSensorReading netfn=04 cmd=2D req=70 status=0"), 1u) << j;
  EXPECT_EQ(count(j, "unload unreleased=0\n"), 1u) << j;
}

TEST_F(KivadmLocal, WithoutTheLibraryTheNoteThenOnlyTheRemoteUsage) {
  ProgramResult r = run({}, dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out, "IMPORTANT NOTE!"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "Remote KIVADM usage syntax:"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "\nKIVADM usage syntax:"), 0u) << "only the remote one: " << r.out;
  EXPECT_LT(r.out.find("IMPORTANT NOTE!"), r.out.find("Remote KIVADM usage syntax:"));
}

TEST_F(KivadmLocal, WithoutTheLibraryOrWithANameMissingEverySubcommandEndsWith16) {
  const std::string paths[] = {dir_, std::string(KIV_SIM_DIR) + "/qzhipm-no-retry",
                               std::string(KIV_SIM_DIR) + "/qzhipm-no-alert-command"};
  for (const auto& path : paths) {
    for (const char* sub : {"help", "getconfig", "getsysinfo"}) {
      ProgramResult r = run({sub}, path);
      EXPECT_EQ(r.status, 16) << path << " " << sub << r.out << r.err;
      EXPECT_EQ(count(r.out, "IMPORTANT NOTE!"), 1u) << r.out;
      EXPECT_NE(r.err.find("local KIV configuration to communicate with."), std::string::npos) << r.err;
    }
  }
}
