// The delivered kivadm in local mode against the stand-in libqzhipm.so.9
// (found through the library path; kivadm has no search path of its own).
#include "local_kivadm_fixture.h"
#include "sim/controller/store.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KivadmLocal : public LocalKivadmTest {
 protected:
  KivadmLocal() : LocalKivadmTest("kivadmloc") {}
  ProgramResult run(const std::vector<std::string>& args, const std::string& libPath) {
    return runKivadm(args, libPath);
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searching on from at + 1 finds overlapping matches as well, and an empty text gives 0.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

}  // namespace

TEST_F(KivadmLocal, AloneWithTheControllerPrintsBothUsagesAndReleasesEveryBlock) {
  ProgramResult r = run({}, standIn_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The leading line break is what tells the two headings apart: "Remote KIVADM usage syntax:"
  // contains the local heading's words, but not at the start of a line.
  EXPECT_EQ(count(r.out, "\nKIVADM usage syntax:"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "Remote KIVADM usage syntax:"), 1u) << r.out;
  EXPECT_LT(r.out.find("\nKIVADM usage syntax:"), r.out.find("Remote KIVADM usage syntax:"));
  EXPECT_EQ(r.out.find("IMPORTANT NOTE!"), std::string::npos) << r.out;
  std::string j = kivsim::journalRead(state_);
  // One sensor request means that the program started the table once; the unload line then shows
  // that it also took it down and gave back each block.
  EXPECT_EQ(count(j, "typed QZHIPMGetSensorReading netfn=04 cmd=2D req=70 status=0"), 1u) << j;
  EXPECT_EQ(count(j, "unload unreleased=0\n"), 1u) << j;
}

TEST_F(KivadmLocal, WithoutTheLibraryTheNoteThenOnlyTheRemoteUsage) {
  ProgramResult r = run({}, dir_);
  // Without arguments a failed start is not an error for the exit status: the program falls back
  // to the remote usage and ends with 0, whereas a subcommand ends with 16.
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
    // Even help needs the local controller here. The note goes to stdout and the error text to
    // stderr, so they are checked in separate strings.
    for (const char* sub : {"help", "getconfig", "getsysinfo"}) {
      ProgramResult r = run({sub}, path);
      EXPECT_EQ(r.status, 16) << path << " " << sub << r.out << r.err;
      EXPECT_EQ(count(r.out, "IMPORTANT NOTE!"), 1u) << r.out;
      EXPECT_NE(r.err.find("local KIV configuration to communicate with."), std::string::npos) << r.err;
    }
  }
}
