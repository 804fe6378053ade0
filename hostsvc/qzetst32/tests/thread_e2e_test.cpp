// Thread, memory, library and system tests end to end.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;
using qzetst_test::kShortTool;
using qzetst_test::kTool;

namespace {

// Runs the thread, memory, library and system commands as child processes and checks their exit
// codes and printed lines. Timing checks use the build with shortened pauses and set only lower
// bounds, so a slow machine cannot fail them. The SIGINT test drives a child while it runs: it
// waits for a sign of life, sends the signal, then compares entry and exit lines. A command status
// of -1 shows up as exit code 255.
class ThreadTests : public qzetst_test::ToolTest {};

TEST_F(ThreadTests, ThreadsYieldAndMemory) {
  // The tests' build of the tool: thread i pauses i x 600 ms / QZETST_PAUSE_DIVISOR
  // per iteration (ToolPauses.TheDeliveredBuildKeepsTheTestsPauses).
  auto start = std::chrono::steady_clock::now();
  RunResult r = Run({"command=suptthreadtest", "numthreads=3", "numiterate=2"}, kShortTool);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(ms, 2400 / QZETST_PAUSE_DIVISOR);  // thread 2 pauses twice 1200 ms / QZETST_PAUSE_DIVISOR
  EXPECT_NE(r.out.find("Exit: thread: 2, iteration: 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nTest successful\n"), std::string::npos);
  // 64 is the highest thread count accepted, so 65 is refused as a bad parameter.
  EXPECT_EQ(Run({"command=suptthreadtest", "numthreads=65"}).exitCode, 271 % 256);
  r = Run({"command=suptthreadyield", "numiterate=5"});
  EXPECT_EQ(r.out, "Start thread yield test\n.....\nTest successful\n");
  // "maybe" is no boolean, so the command reports the default allocator and carries on instead of
  // failing.
  r = Run({"command=suptmemorytest", "numthreads=4", "numiterate=3", "suptmallocfn=maybe"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("Use default suptlib memory function\nUsing suptlib memory functions SMAllocMem, "
                        "SMReAllocMem and SMFreeMem\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("MemoryTestIteration: threadIndex: 3 passed iteration: 2\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nDone, status: 0\n"), std::string::npos);
  r = Run({"command=suptmemorytest", "suptmallocfn=FALSE"});
  EXPECT_NE(r.out.find("Using clib memory functions malloc, realloc and free\n"), std::string::npos);
}

// Every released thread has ended (its exit line written) before the run
// ends and its detach closes the output, also a redirected one.
TEST_F(ThreadTests, StartAndReleaseStoppedBySigint) {
  // The first pass reads the output through the pipe, the second from the file named with -outc.
  for (bool toFile : {false, true}) {
    const std::string file = dir_ / "sandr.txt";
    std::vector<std::string> args = {"command=suptthreadsandrtest"};
    if (toFile) args.insert(args.end(), {"-outc", file});
    // The tests' build of the tool: the second thread starts after a second
    // divided by QZETST_PAUSE_DIVISOR. Stopped when the second has started;
    // with a file, its first thread.
    Child c(kShortTool, args, dir_.path(), Libs(), {}, dir_.path());
    // Polls for up to 10 seconds. A redirected run shows its progress in the file alone, so the
    // file is read again on each round, while the pipe is waited on for 100 ms at a time.
    auto started = [&] {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        if (toFile ? ReadFile(file).find("] entry\n") != std::string::npos
                   : c.WaitForOutput("Starting thread: threadCount: 2\n", 100))
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
    };
    ASSERT_TRUE(started()) << toFile;
    kill(c.pid(), SIGINT);
    // The limit leaves room for the 5 seconds the command itself may wait for its threads.
    RunResult r = c.Wait(10000);
    EXPECT_EQ(r.exitCode, 0) << toFile;
    const std::string out = toFile ? ReadFile(file) : r.out;
    const size_t end = out.find("\nEnd Thread Start and Release Test\n");
    ASSERT_NE(end, std::string::npos) << out;
    const std::string before = out.substr(0, end);
    // Without at least one entry line the equality below would also hold as 0 == 0.
    EXPECT_GE(Count(before, "] entry\n"), 1u) << out;
    EXPECT_EQ(Count(before, "] entry\n"), Count(before, "] exit\n")) << out;
    // Thread lines have the form "[Thread id] entry", so a "] " after the end line would be a
    // thread that wrote too late.
    EXPECT_EQ(out.find("] ", end), std::string::npos) << out;
  }
}

TEST_F(ThreadTests, LibrariesTypesAndDebug) {
  RunResult r = Run({"command=suptlibtest"});
  EXPECT_EQ(r.exitCode, 0);
  // The label is 51 characters long, and 18 dots bring it to 69.
  EXPECT_NE(r.out.find("Testing SMLibLoad for libPathFileName: libqzsupt.so" + std::string(18, '.') + "[  OK  ]\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Testing SMLibUnLinkFromExportFN for symbol: SMLibLoad"), std::string::npos);
  EXPECT_NE(r.out.find("Overall Test Status:" + std::string(49, '.') + "[  OK  ]\n"), std::string::npos);
  r = Run({"command=suptlibtest", "libPathFileName=libm.so.6"});
  EXPECT_EQ(r.exitCode, 0);
  // For a library other than the default one, no symbol is assumed, so the link step does not run.
  EXPECT_EQ(r.out.find("SMLibLinkToExportFN"), std::string::npos);
  r = Run({"command=suptlibtest", "libPathFileName=libm.so.6", "symbolName=no_such_symbol"});
  EXPECT_EQ(r.exitCode, 255);
  r = Run({"command=suptlibtest", "libPathFileName=/nonexistent.so"});
  EXPECT_EQ(r.exitCode, 255);
  // A failed load goes straight to the overall verdict, with no link or unload step between them.
  // Here 54 characters and 15 dots make 69.
  EXPECT_NE(r.out.find("/nonexistent.so" + std::string(15, '.') +
                       "[FAILED]\nOverall Test Status:" + std::string(49, '.') + "[FAILED]\n"),
            std::string::npos)
      << r.out;
  r = Run({"command=datatypeinfo"});
  EXPECT_EQ(r.exitCode, 0);
  // The expected sizes are those of the test program itself, so tool and tests must be built for
  // the same data model.
  EXPECT_NE(r.out.find("NATIVE_DATA_WIDTH:      " + std::to_string(sizeof(void*) * 8) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("sizeof(long):           " + std::to_string(sizeof(long)) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("sizeof(size_t):         " + std::to_string(sizeof(size_t)) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("sizeof(time_t):         " + std::to_string(sizeof(time_t)) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("sizeof(void *):         " + std::to_string(sizeof(void*)) + "\n"), std::string::npos);
  // This one is a fixed number because the tool measures char16_t for it.
  EXPECT_NE(r.out.find("sizeof(ustring):        2\n"), std::string::npos);
  r = Run({"command=sysdebugset", "loglevel=2"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "Error! SysDebug is not compiled in.\nSysDebugSet failed\n");
  // "level" is not a parameter of the command, so validation stops it with 271 before the message
  // about SysDebug is reached.
  r = Run({"command=sysdebugset", "level=2"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_EQ(r.err, "SysDebugSet failed\n");
}

}  // namespace
