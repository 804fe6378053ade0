// The calling side of the legacy hand-off: the probe decides, the shell's
// status is the run's status (20 included), and the remote entry goes on with
// its own options only when the probe says "not an older controller".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/testing/temp_dir.h"
#include "remote/remotekivadm.h"

namespace {

class LegacyHandOff : public testing::Test {
 protected:
  void SetUp() override {
    journal_ = kivtest::tempRoot() + "/kiv_legacy_journal." + std::to_string(getpid());
    unlink(journal_.c_str());
    setenv("KIVADM_LEGACY_JOURNAL", journal_.c_str(), 1);
  }
  void TearDown() override {
    unlink(journal_.c_str());
    unsetenv("KIVADM_LEGACY_KIND");
    unsetenv("KIVADM_LEGACY_STATUS");
  }
  int run(std::vector<std::string> words, int* localMode) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return RemoteKivadmMain(static_cast<int>(words.size()), argv.data(), localMode);
  }
  std::string journal() {
    std::ifstream f(journal_);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string journal_;
};

TEST_F(LegacyHandOff, KindsAndStatuses) {
  const struct {
    const char* kind;
    const char* status;
    int result;
    const char* journal;
  } cases[] = {
      // An older controller of either generation runs the shell on the
      // unchanged command line; its status is returned, 20 included.
      {"0", "20", 20, "probe 4 kivadm -r h x\nexecute 4 kivadm -r h x\n"},
      {"1", "7", 7, "probe 4 kivadm -r h x\nexecute 4 kivadm -r h x\n"},
      {"1", "0", 0, "probe 4 kivadm -r h x\nexecute 4 kivadm -r h x\n"},
      // Not an older controller, and no interface at all: the remote entry
      // reads its own options (here -t, refused with 2).
      {"2", "5", 2, "probe 4 kivadm -r h x\n"},
      {"missing", "5", 2, ""},
      // The interface gone at the second call: status 2, nothing run.
      {"vanishing", "5", 2, "probe 4 kivadm -r h x\n"},
  };
  for (const auto& c : cases) {
    unlink(journal_.c_str());
    unsetenv("KIVADM_LEGACY_ASKED");
    setenv("KIVADM_LEGACY_KIND", c.kind, 1);
    setenv("KIVADM_LEGACY_STATUS", c.status, 1);
    int localMode = -1;
    std::vector<std::string> words = {"kivadm", "-r", "h", "x"};
    if (std::string(c.kind) == "2" || std::string(c.kind) == "missing") words = {"kivadm", "-t", "h", "x"};
    testing::internal::CaptureStderr();
    int status = run(words, &localMode);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.result) << c.kind;
    EXPECT_EQ(localMode, 0) << c.kind;
    std::string expected = c.journal;
    if (std::string(c.kind) == "2") expected = "probe 4 kivadm -t h x\n";
    EXPECT_EQ(journal(), expected) << c.kind;
  }
}

TEST_F(LegacyHandOff, NoRemoteAsksForTheLocalMode) {
  setenv("KIVADM_LEGACY_KIND", "2", 1);
  int localMode = 0;
  EXPECT_EQ(run({"kivadm", "getsysinfo"}, &localMode), 20);
  EXPECT_EQ(localMode, 1);
  localMode = 0;
  setenv("KIVADM_LEGACY_KIND", "0", 1);
  setenv("KIVADM_LEGACY_STATUS", "20", 1);
  EXPECT_EQ(run({"kivadm", "getsysinfo"}, &localMode), 20);
  EXPECT_EQ(localMode, 0);
}

}  // namespace
