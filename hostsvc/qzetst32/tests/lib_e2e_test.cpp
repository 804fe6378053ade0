// The file-library test and the service library test end to end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;
using qzetst_test::kTool;

namespace {

// Runs the tool's two library-loading commands as child processes and checks exit codes, output
// and the log left by the service libraries. The file-library test passes the library path as a
// command word. The service test instead links the libraries into the folder tree that SetUp
// builds, so Place has to run before the tool starts. What the libraries did is read back from
// sim/svclib.log after the process has ended.
const std::string kLibs = std::string(KIV_SIM_DIR) + "/svclibs";

class LibTests : public qzetst_test::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Parents stand before their children in the list because mkdir creates one level at a time.
    for (const char* d : {"ulvane", "ulvane/lib", "ulvane/lib/brovane"}) mkdir((dir_ / d).c_str(), 0755);
  }
  void Place(const std::string& svc) {
    // A failed ASSERT in this helper leaves Place alone; the calling test carries on and fails
    // later at its own checks.
    ASSERT_EQ(
        symlink((kLibs + "/lib" + svc + ".so").c_str(), (dir_ / ("ulvane/lib/brovane/lib" + svc + ".so")).c_str()), 0);
  }
};

TEST_F(LibTests, FileLibraryLoadsRunsAndUnloads) {
  const std::string lib = "librarypfn=" + kLibs + "/libflibtest.so";
  RunResult r = Run({"command=suptflibtest", lib, "symbolname=FLibTestOK"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Dots fill each step text up to column 69 before the tag: "Try3: executing" has 15 characters,
  // so 54 dots follow, the number the crash check below writes out.
  for (const char* step : {"Try3: executing", "Try3: unloading", "Try2: executing", "Try2: unloading",
                           "Try1: executing", "Try1: unloading"})
    EXPECT_NE(r.out.find(std::string(step) + std::string(69 - strlen(step), '.') + "[  OK  ]\n"), std::string::npos)
        << step;
  r = Run({"command=suptflibtest", lib, "symbolname=FLibTestOK", "suptautounload=TRUE"});
  EXPECT_NE(r.out.find("Try3: unload skipped! SUPT is expected to autounload"), std::string::npos);
  EXPECT_EQ(r.out.find("Try3: unloading"), std::string::npos);
  r = Run({"command=suptflibtest", lib, "symbolname=nosuch"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("[FAILED]\nTry1: unloading"), std::string::npos) << r.out;
  // An exit status keeps the low eight bits, so 271 arrives as 15.
  EXPECT_EQ(Run({"command=suptflibtest", lib}).exitCode, 271 % 256);
  // A crash inside the loaded code: the open line gets its FAILED tag, then the process ends by SIGSEGV.
  struct rlimit none = {0, 0};
  // The child inherits this limit, so the intended crash leaves no core file. It stays in force
  // for the rest of the test process too.
  setrlimit(RLIMIT_CORE, &none);
  // (A sanitizer build leaves this intended fault to the program's own handler.)
  r = hostsvc_test::Child(kTool, {"command=suptflibtest", lib, "symbolname=FLibTestCrash"}, dir_.path(), Libs(),
                          {"ASAN_OPTIONS=handle_segv=0", "TSAN_OPTIONS=handle_segv=0"}, dir_.path())
          .Wait();
  EXPECT_EQ(r.exitCode, 128 + SIGSEGV);
  EXPECT_NE(r.out.find("Try3: executing" + std::string(54, '.') +
                       "[FAILED]\n"
                       "FLibTestSignalHandler: error: SIGSEGV, rethrowing SIGINT\n"),
            std::string::npos)
      << r.out;
}

TEST_F(LibTests, ServiceLibrariesUntilCtrlC) {
  Place("kep_tr_datamgr");
  Place("kep_tr_eventmgr");
  Place("kep_tr_snmp");
  WriteFile(dir_ / "sim/svclib.ini", "KEP_TR_SNMP=1\n");  // its attach fails
  Child c(kTool, {"command=svclibtest"}, dir_.path(), Libs(), {}, dir_.path());
  // The prompt must be seen before SIGINT is sent; otherwise the signal could arrive while
  // libraries are still being loaded and the log would differ from run to run.
  ASSERT_TRUE(c.WaitForOutput("Press Ctrl-C to unload service libraries and terminate...\n\n"));
  kill(c.pid(), SIGINT);
  RunResult r = c.Wait(10000);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("AttachAPIName: KEP_TR_DATAMGR_SMSvcLibAttach\nDetachAPIName: KEP_TR_DATAMGR_SMSvcLibDetach\n"),
            std::string::npos)
      << r.out;
  // The whole error stream is compared: one failed attach is reported, yet the run still ends with
  // 0 and the other two libraries stay in use.
  EXPECT_EQ(r.err, "Attach API failed for service library: kep_tr_snmp\n");
  // Unloading goes in reverse order of loading. The library whose attach failed has no detach line
  // in the log either.
  EXPECT_NE(r.out.find("Unloading service library: kep_tr_eventmgr\nUnloaded service library: kep_tr_eventmgr\n"
                       "Unloading service library: kep_tr_datamgr\nUnloaded service library: kep_tr_datamgr\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "sim/svclib.log"),
            "KEP_TR_DATAMGR attach\nKEP_TR_EVENTMGR attach\nKEP_TR_EVENTMGR detach\nKEP_TR_DATAMGR detach\n");
  // None there: one load failure each, -1.
  for (const char* s : {"kep_tr_datamgr", "kep_tr_eventmgr", "kep_tr_snmp"})
    unlink((dir_ / ("ulvane/lib/brovane/lib" + std::string(s) + ".so")).c_str());
  r = Run({"command=svclibtest"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("Failed to load any service libraries\n"), std::string::npos);
  size_t n = 0;
  // The search resumes one character after the last match, so each message is counted once.
  for (size_t at = r.err.find("SMLibLoad failed for file: "); at != std::string::npos;
       at = r.err.find("SMLibLoad failed for file: ", at + 1))
    n++;
  EXPECT_EQ(n, 3u);
}

}  // namespace
