// The real kivadm program against the simulated older controller for the
// firmware update and reset commands: the front end hands the line to the
// legacy shell, the answer to the hard reset comes on standard input, and
// the sleep recorder (preloaded into the program) takes the waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "sim_peer.h"

using simpeer::SimController;

namespace {

namespace fs = std::filesystem;

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kSleeprec = std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so";

class CommandsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.ok());
    work_ = fs::temp_directory_path() / ("kl43e_" + std::to_string(getpid()));
    fs::create_directories(work_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(work_, ec);
  }
  // kivadm -r <sim> ... with `input` on standard input.
  ProgramResult kivadm(const std::vector<std::string>& words, const std::string& input = "") {
    const std::string in = (work_ / "stdin").string();
    std::ofstream(in, std::ios::trunc) << input;
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$KL43_STDIN\"", kKivadm, "-r", sim_.addr(), "-u", "root", "-p", "pw"};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(
        argv, {{"KL43_STDIN", in}, {"LD_PRELOAD", kSleeprec}, {"KIV_SIM_STATE", (work_ / "sleep.state").string()}});
  }
  std::vector<std::string> sleeps() {
    std::ifstream in((work_ / "sleep.state.journal").string());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("sleep us=", 0) == 0) out.push_back(line.substr(9));
    return out;
  }
  size_t sent(const std::string& command) {
    return sim_.journal({"\"op\": \"command\"", "\"command\": \"" + command + "\""}).size();
  }

  SimController sim_{"spcmp", "", {"--user", "root", "--password", "pw"}};
  fs::path work_;
};

TEST_F(CommandsProgram, HardResetAnsweredOnStandardInput) {
  ProgramResult r = kivadm({"kivreset", "hard"}, "yes\n");
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Are you sure you want to proceed?  (Yes/No) = KIV reset initiated\n"));
  EXPECT_EQ(1u, sent("oki3reset 0 "));
  r = kivadm({"kivreset", "hard"});  // end of input: no
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("\nHard Reset aborted.\n"));
  EXPECT_EQ(1u, sent("oki3reset 0 "));
}

TEST_F(CommandsProgram, TftpUpdateWithRecordedWaits) {
  ProgramResult r = kivadm({"fwupdate", "-g", "-u", "-a", "10.0.0.9", "-d", "a\\b"});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Firmware update completed successfully\n"));
  EXPECT_EQ(1u, sent("d_fwupdate  -g  -u  -a 10.0.0.9 -i kivadm_LINUX -d a\\\\\\\\b"));
  EXPECT_EQ((std::vector<std::string>{"5000000", "5000000", "5000000", "5000000"}), sleeps());
  // Remote -p on a message-protocol card: refused, exit status 255.
  r = kivadm({"fwupdate", "-p", "-u", "-f", "firmimg.bin"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: The -p option is not supported remotely with the target \nKIV configuration\n", r.out);
}

}  // namespace
