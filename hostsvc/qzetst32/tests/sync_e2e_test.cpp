// Synchronisation object tests end to end: two processes holding one named
// semaphore or mutex, the global semaphore loop, event and mutex semantics,
// the read/write lock load, and the stand-in's fault switches.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>
#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;
using qzetst_test::kTool;

namespace {

class SyncTests : public qzetst_test::ToolTest {};

// The tool with its sleepsecs second divided by QZETST_SLEEP_DIVISOR.
const std::string& kShort = qzetst_test::kShortTool;

TEST_F(SyncTests, NamedObjectsHeldAcrossProcesses) {
  RunResult r = Run({"command=suptsemcreate", "semname=s1", "adminaccess=readonly", "poweraccess=all",
                     "useraccess=readexecute", "sleepsecs=1"},
                    kShort);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "\nSemaphore name: s1\nInitial count:  1\nACL attribute:  0x02010A00\n\nSemaphore created\n"
            "Waiting to acquire semaphore\nSemaphore acquired\nSleeping for 1 second\nSemaphore released\n"
            "Semaphore destroyed\n");
  r = Run({"command=suptsemcreate", "semname=s1", "adminaccess=Readonly"}, kShort);
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_EQ(r.err, "Invalid adminaccess value\n");
  EXPECT_EQ(Run({"command=suptsemopen"}, kShort).err, "Error! Semaphore name not specified\n");
  r = Run({"command=suptmtxopen", "mtxname=absent"}, kShort);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "Error! Failed to open mutex\n");
  // The object the first process holds makes the second wait; once the last
  // holder closes it, it is gone. A mutex and a semaphore (of names of their
  // own) side by side, and beside them a mutex whose install folder scopes its
  // name: another folder does not see it.
  const std::vector<std::string> kinds = {"mtx", "sem"};
  std::vector<std::unique_ptr<Child>> holders;
  for (const std::string& k : kinds)
    holders.push_back(std::make_unique<Child>(
        kShort, std::vector<std::string>{"command=supt" + k + "create", k + "name=shared" + k, "sleepsecs=2"},
        dir_.path(), Libs(), std::vector<std::string>{}, dir_.path()));
  Child scoped(kShort, {"command=suptmtxcreate", "mtxname=scoped", "sleepsecs=2"}, dir_.path(), Libs(), {},
               dir_.path());
  std::vector<std::unique_ptr<Child>> openers;
  std::vector<std::chrono::steady_clock::time_point> started;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string& k = kinds[i];
    ASSERT_TRUE(holders[i]->WaitForOutput(k == "mtx" ? "Mutex acquired\n" : "Semaphore acquired\n")) << k;
    started.push_back(std::chrono::steady_clock::now());
    openers.push_back(
        std::make_unique<Child>(kShort, std::vector<std::string>{"command=supt" + k + "open", k + "name=shared" + k},
                                dir_.path(), Libs(), std::vector<std::string>{}, dir_.path()));
  }
  ASSERT_TRUE(scoped.WaitForOutput("Mutex acquired\n"));
  TempDir other;
  mkdir((other / "sim").c_str(), 0755);
  Child elsewhere(kShort, {"command=suptmtxopen", "mtxname=scoped"}, other.path(), Libs(), {}, other.path());
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string& k = kinds[i];
    r = openers[i]->Wait();
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started[i]).count();
    EXPECT_EQ(r.exitCode, 0) << k << r.err;
    // It waited for the holder's release: the holder holds for two of its
    // seconds after it said so, and only then does the opener sleep its one.
    EXPECT_GE(ms, 2000 / QZETST_SLEEP_DIVISOR) << k;
    EXPECT_NE(r.out.find(k == "mtx" ? "Mutex opened\n" : "Semaphore opened\n"), std::string::npos) << k;
    EXPECT_EQ(holders[i]->Wait(10000).exitCode, 0) << k;
    EXPECT_EQ(Run({"command=supt" + k + "open", k + "name=shared" + k}, kShort).exitCode, 255) << k;
  }
  EXPECT_EQ(elsewhere.Wait(5000).exitCode, 255);
  scoped.Wait(10000);
}

TEST_F(SyncTests, GlobalSemaphoreEventsMutexesAndLocks) {
  RunResult r = Run({"command=suptglbsmptest", "numiterate=2"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "SMSemaphoreOpen returned no handle. Creating the semaphore\n");
  EXPECT_NE(r.out.find("Released the Semaphore.\nExit iteration: 1\n\nTest successful\n"), std::string::npos);
  r = Run({"command=suptmtxtest", "numthreads=3", "numiterate=3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("MTXTestIteration: threadIndex: 2 sleeping on pGlbMtxO lock for 14 ms.\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nDone, status: 0\n"), std::string::npos);
  // An automatic-reset event lets one waiter through per set, so several
  // threads take turns; a manual-reset one wakes every waiter, so it is
  // checked with one thread.
  r = Run({"command=suptevttest", "numthreads=3", "numiterate=2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("EVTTestIteration: threadIndex: 1 passed iteration: 1\n"), std::string::npos);
  r = Run({"command=suptevttest", "numiterate=2", "manualreset=true"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("EVTTestIteration: threadIndex: 0 manualResetFlag: 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("EVTTestIteration: threadIndex: 0 passed iteration: 1\n"), std::string::npos);
  r = Run({"command=suptrwltest", "readthreads=3", "writethreads=2", "readpause=5", "writepause=5", "numiterate=1",
           "verbose=2"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(": 0: locked: 5:2000\n"), std::string::npos) << r.out;  // writer 0: hold 5, release pause 2000
  EXPECT_NE(r.out.find("\nReadWriteLock: end testing status: 0\n"), std::string::npos);
  r = Run({"command=suptrwltest", "numiterate=1"});
  EXPECT_EQ(r.out.find("requesting"), std::string::npos);  // verbose 1 shows no lock messages
}

TEST_F(SyncTests, FaultSwitchesFailTheChecks) {
  WriteFile(dir_ / "sim/sync.ini", "recursive=1\n");
  RunResult r = Run({"command=suptmtxtest", "numthreads=2"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("MTXTestIteration: threadIndex: 0 failed pLclMtxC lock on recursion without timeout\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("MTXTestIteration: threadIndex: 1 failed pLclMtxC lock on recursion without timeout\n"),
            std::string::npos);  // the mutex was left free for the other thread
  WriteFile(dir_ / "sim/sync.ini", "acceptneg=1\n");
  r = Run({"command=suptglbsmptest"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("failed negative SMSemaphoreRelease test\n"), std::string::npos);
}

}  // namespace
