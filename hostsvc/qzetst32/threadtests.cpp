// Thread, memory, library and system tests: suptthreadtest,
// suptthreadsandrtest, suptthreadyield, suptmemorytest, suptlibtest,
// datatypeinfo, sysdebugset.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

#include "hostsvc/qzetst32/qzetst32.h"

namespace {

// Carries out the thread, memory, library and system commands, each of which takes the control
// record and the raw arguments and returns a status. The thread and memory tests keep a SharedRun
// on the command's stack, start threads that run an iteration callback, and read the combined
// status after joining them. The start-and-release test has no threads to join, so they share a
// reference-counted record and the command waits on a count instead. The yield, library, data type
// and debug commands start no threads of their own.
const char kThreadsComment[] =
    "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
    "Range for numthreads [1...64], default (1), and (-N) indicates maximum";
const UVCmdParamDesc kThreadParams[] = {{"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
                                        {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
                                        {"pausemsecs", SMNATIVE_u32, 0, "(opt.) pause in milliseconds"}};
// The last number is the count of rows in the parameter table, and 0 where there is no table. A
// row added to a table needs its count raised too.
const UVCmdHelpDesc kThreadHelp = {"Module qzsupt thread tests", kThreadsComment, kThreadParams, 3};
const UVCmdHelpDesc kStartReleaseHelp = {"Qzsupt thread start and release test",
                                         "Tests the qzsupt SMThreadStartAndRelease API.", nullptr, 0};
const UVCmdParamDesc kYieldParams[] = {{"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"}};
const UVCmdHelpDesc kYieldHelp = {"Tests the ThreadYield and ThreadYieldDelay API",
                                  "Range for numiterate [1...-1], default (1), and (-N) indicates infinite",
                                  kYieldParams, 1};
const UVCmdParamDesc kMemParams[] = {{"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
                                     {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
                                     {"pausemsecs", SMNATIVE_u32, 0, "(opt.) pause in milliseconds"},
                                     {"suptmallocfn", SMNATIVE_BOOLN, 0, "(opt.) use SMAllocMem/malloc function"}};
const UVCmdHelpDesc kMemHelp = {"Module qzsupt memory alloc/free tests",
                                "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
                                "Range for numthreads [1...64], default (1), and (-N) indicates maximum\n"
                                "'suptmallocfn' has a default value of TRUE, to use malloc set the value to FALSE\n",
                                kMemParams, 4};
const UVCmdParamDesc kLibParams[] = {
    {"libPathFileName", SMNATIVE_STRING, 0, "Library complete PathFileName to be loaded"},
    {"symbolName", SMNATIVE_STRING, 0, "Known symbol name in the library to be linked into"}};
const UVCmdHelpDesc kLibHelp = {
    "Library Load/UnLoad Test",
    "libPathFileName:\n\tComplete path and filename of the library to be tested\n\tfor load/unload sequence\n"
    "symbolName:\n\tKnown library symbol name to be linked into\n\n"
    "\tdefault test parameters will attempt to load/unload the qzsupt library\n"
    "\tdefault test also attempts to link to the SMLibLoad symbol\n",
    kLibParams, 2};
const UVCmdHelpDesc kTypeHelp = {"Show data type info", "Shows data type info.", nullptr, 0};
const UVCmdParamDesc kDebugParams[] = {{"loglevel", SMNATIVE_s32, 0, "log level, see comments for values"},
                                       {"logtarget", SMNATIVE_s32, 0, "log target, see comments for values"},
                                       {"default", SMNATIVE_BOOLN, 0, "set loglevel and logtarget to default"},
                                       {"clear", SMNATIVE_BOOLN, 0, "clears the log file"}};
const UVCmdHelpDesc kDebugHelp = {"Sets SysDebug log level and target",
                                  "Important note: this command will fail if another process writes to the log\n"
                                  "file at the same time the update occurs since the method is not atomic.\n"
                                  "Values for loglevel: 0=DebugOff, 2=HighSev, 3=MediumSev, 4=LowSev\n"
                                  "Values for logtarget: -1=None, 0,1=File, 2=STDOUT, 4=SCREEN\n"
                                  "On error, a .tmp and/or .bak file may exist to allow for recovery.\n",
                                  kDebugParams, 4};

// State that one command shares with its threads. It lives on the command's stack, so the threads
// must be joined before the command returns. All fields but the status and the written flag are
// set before the threads start and are just read afterwards.
struct SharedRun {
  UVCmdControl* pCtl;
  char** argv;
  int32_t argc;
  // The thread test changes this through Write, while the memory test stores failures directly.
  std::atomic<int32_t> status;
  // Nonzero selects SMAllocMem and SMFreeMem, zero malloc and free. The memory test is the one
  // that sets and reads it.
  int16_t suptMalloc;
  std::mutex lock;
  // Tells the initial -1 of the thread test from a real failure. Without it a first success could
  // not replace that -1.
  bool written = false;
  // The first write sets the status; later ones only replace a success.
  void Write(int32_t st) {
    // The check and the store must be one step. The atomic alone would let two threads both see 0
    // and the later one overwrite the first failure.
    std::lock_guard<std::mutex> g(lock);
    // Starting from -1, the writes 0, 5, 0 leave 0, then 5, then still 5: the first failure stays.
    if (!written || status.load() == 0) status = st;
    written = true;
  }
};

// What an iteration callback needs to know: the run and which thread it belongs to. It sits on the
// stack of the thread function that calls the iterator.
struct ThreadArg {
  SharedRun* pRun;
  int32_t index;
};

}  // namespace

UVCMD_EXPORT int32_t SuptThreadTestIteration(void* pArg, int32_t i, int32_t) {
  ThreadArg* a = static_cast<ThreadArg*>(pArg);
  UVCmdOutf(a->pRun->pCtl, "Enter: thread: %d, iteration: %d\n", a->index, i);
  // The pause grows with the index so that the threads drift apart. With a base of 600 ms, thread
  // 0 does not pause and thread 2 pauses 1200 ms in each iteration.
  if (a->index > 0) UVCmdModExitListenerPause(static_cast<uint32_t>(a->index) * DTThreadTestPauseMs());
  UVCmdOutf(a->pRun->pCtl, "Exit: thread: %d, iteration: %d\n", a->index, i);
  return 0;
}

// Body of one test thread. The raw arguments go on to the iterator, since numiterate is not read
// here, and the iterator's status is merged into the run with Write.
UVCMD_EXPORT int32_t SuptThreadTestThread(void* pRun, int32_t index, int32_t) {
  SharedRun* r = static_cast<SharedRun*>(pRun);
  ThreadArg a = {r, index};
  int32_t st = 0;
  UVCmdFunctionIterator(r->pCtl, r->argc, r->argv, SuptThreadTestIteration, &a, &st, 1, 0, 1);
  r->Write(st);
  return st;
}

int32_t CMDSuptThreadTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kThreadHelp);
  UVCmdOutf(pCtl, "Start thread test\n");
  SharedRun r;
  r.pCtl = pCtl;
  r.argc = argc;
  r.argv = argv;
  // A run in which no thread reports a status counts as failed.
  r.status = -1;
  int32_t st = 0;
  UVCmdNThreadCtrl* t = UVCmdNThreadCreate(pCtl, argc, argv, SuptThreadTestThread, &r, &st, 1, 64, 1);
  // 271, the status for bad parameters such as numthreads=65, is passed on as it is. Any other
  // reason for getting no threads becomes -1.
  if (t == nullptr) return st == 271 ? 271 : -1;
  // The join has to come before the destroy and before the status is read, because the threads
  // hold a pointer to r and write to it as their last step.
  UVCmdNThreadJoin(t, 0xFFFFFFFFu);
  UVCmdNThreadDestroy(t);
  st = r.status.load();
  UVCmdOutf(pCtl, st != 0 ? "\nTest failed\n" : "\nTest successful\n");
  return st;
}

namespace {

// What the released threads of one run share with it: they write through the
// run record only while the run lasts, and the run waits for them (within a
// bound) before it ends, so that its detach never closes the streams under a
// thread that still writes.
struct ReleasedThreads {
  // Guards live and pCtl, and is also held while a thread prints.
  std::mutex m;
  std::condition_variable done;
  // Threads started and not yet finished. It is raised before the start and lowered by the thread
  // itself.
  int live = 0;
  UVCmdControl* pCtl = nullptr;  // null once the run has ended
};

// A thread that runs longer than this does not hold up the end of the command, but its exit line
// is dropped.
constexpr auto kReleasedThreadsWait = std::chrono::seconds(5);

// The lock is held during the output as well, so the command cannot clear pCtl between the check
// and the write.
void ReleasedThreadSay(ReleasedThreads& r, const char* what, void* id) {
  std::lock_guard<std::mutex> g(r.m);
  if (r.pCtl != nullptr) UVCmdOutf(r.pCtl, "[Thread %p] %s\n", id, what);
}

}  // namespace

// The thread's argument: a std::shared_ptr<ReleasedThreads> of its own.
UVCMD_EXPORT void SuptThreadStartAndReleaseTestThread(void* pArg) {
  // Takes over the heap-allocated pointer and frees it when the thread function ends. The thread's
  // own reference keeps the record alive even if the command has already returned.
  std::unique_ptr<std::shared_ptr<ReleasedThreads>> own(static_cast<std::shared_ptr<ReleasedThreads>*>(pArg));
  ReleasedThreads& r = **own;
  void* id = SMThreadGetID();
  ReleasedThreadSay(r, "entry", id);
  // Milliseconds to microseconds.
  usleep(DTReleasedThreadHoldMs() * 1000u);
  ReleasedThreadSay(r, "exit", id);
  // Declared after own, so it is destroyed first: the mutex is unlocked before the last reference
  // can free the record that contains it.
  std::lock_guard<std::mutex> g(r.m);
  if (--r.live == 0) r.done.notify_all();
}

// Starts one thread after another until the module is told to exit or a start fails, then waits
// for those still running. The threads cannot be joined, so the live count is the only sign that
// they are done.
int32_t CMDSuptThreadStartAndReleaseTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kStartReleaseHelp);
  UVCmdOutf(pCtl, "Start Thread Start and Release Test\n\n");
  UVCmdOutf(pCtl, "Monitor resource usage of qzetst process for resource leaks\n");
  UVCmdOutf(pCtl, "Press Ctrl-C to stop test\n\n");
  auto threads = std::make_shared<ReleasedThreads>();
  threads->pCtl = pCtl;
  // There is no upper limit, and n serves just for the message.
  for (uint32_t n = 1;; n++) {
    UVCmdOutf(pCtl, "Starting thread: threadCount: %u\n", n);
    // Each thread gets a reference of its own. Once the start succeeds, the thread owns this
    // object and must be the one to delete it.
    auto* arg = new std::shared_ptr<ReleasedThreads>(threads);
    {
      // Counted before the start, since a quick thread may finish before the start call returns.
      // It would then lower 0 to -1 and the test for 0 would miss it. The block ends the lock
      // early so that the new thread can take it for its entry line.
      std::lock_guard<std::mutex> g(threads->m);
      threads->live++;
    }
    int32_t st = SMThreadStartAndRelease(SuptThreadStartAndReleaseTestThread, arg);
    if (st != 0) {
      // No thread took the argument, so it is freed here and the count is taken back.
      delete arg;
      std::lock_guard<std::mutex> g(threads->m);
      threads->live--;
      UVCmdOutf(pCtl, "SMThreadStartAndRelease failed: status: %d\n", st);
      break;
    }
    // The exit check follows the pause, so a Ctrl-C during the pause ends the loop before another
    // thread starts.
    UVCmdModExitListenerPause(DTThreadStartPauseMs());
    if (UVCmdIsModuleExiting()) break;
  }
  // The threads still running finish (a thread past the bound no longer
  // writes: the record is taken from it).
  std::unique_lock<std::mutex> l(threads->m);
  // The wait gives up the mutex while it sleeps, which lets the threads print and count down. It
  // returns when the count is 0 or the time is up, with the mutex held again in both cases.
  threads->done.wait_for(l, kReleasedThreadsWait, [&] { return threads->live == 0; });
  threads->pCtl = nullptr;
  // Unlocked so that a late thread can still get through its last steps. With pCtl cleared, no
  // thread line can follow the end line printed next.
  l.unlock();
  UVCmdOutf(pCtl, "\nEnd Thread Start and Release Test\n");
  return 0;
}

UVCMD_EXPORT int32_t SuptThreadYieldIterator(void* pArg, int32_t, int32_t) {
  UVCmdOutf(static_cast<UVCmdControl*>(pArg), ".");
  SMThreadYield();
  return 0;
}

// The callback returns 0 on each call, so a failure here can come only from the iterator itself,
// for instance over its parameters. The control record is handed over as the callback's argument.
int32_t CMDSuptThreadYield(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kYieldHelp);
  UVCmdOutf(pCtl, "Start thread yield test\n");
  int32_t st = 0;
  UVCmdFunctionIterator(pCtl, argc, argv, SuptThreadYieldIterator, pCtl, &st, 1, 0, 1);
  UVCmdOutf(pCtl, st != 0 ? "\nTest failed\n" : "\nTest successful\n");
  return st;
}

// One round of allocate, fill and free. A failure is stored in the shared status and also returned
// to the iterator, which lets the thread function see it.
UVCMD_EXPORT int32_t MemoryTestIteration(void* pArg, int32_t i, int32_t) {
  ThreadArg* a = static_cast<ThreadArg*>(pArg);
  UVCmdControl* pCtl = a->pRun->pCtl;
  const int32_t t = a->index;
  UVCmdOutf(pCtl, "MemoryTestIteration: Enter iteration: %d threadIndex: %d\n", i, t);
  UVCmdOutf(pCtl, "MemoryTestIteration: threadIndex: %d allocating memory...\n", t);
  const bool supt = a->pRun->suptMalloc != 0;
  // The thread index is also the size in bytes: thread 3 asks for 3 bytes and thread 0 for 0.
  void* p = supt ? SMAllocMem(static_cast<uint32_t>(t)) : malloc(static_cast<size_t>(t));
  int32_t result = 0;
  if (p != nullptr) {
    UVCmdOutf(pCtl, "MemoryTestIteration: threadIndex: %d obtained memory chunk.\n", t);
    // Writes to the whole block and no further, so that the memory is really used before it is
    // freed.
    memset(p, t & 0xFF, static_cast<size_t>(t));
    // The block must go back to the family of functions it came from. The choice was read once
    // into supt, so both ends agree.
    if (supt)
      SMFreeMem(p);
    else
      free(p);
    UVCmdOutf(pCtl, "MemoryTestIteration: threadIndex: %d passed iteration: %d\n", t, i);
  } else {
    UVCmdErrf(pCtl, "MemoryTestIteration: threadIndex: %d failed to allocate memory\n", t);
    a->pRun->status = -1;
    result = -1;
  }
  UVCmdOutf(pCtl, "MemoryTestIteration: Exit iteration: %d threadIndex: %d status: %d\n", i, t, result);
  return result;
}

UVCMD_EXPORT int32_t MemoryTestThread(void* pRun, int32_t index, int32_t) {
  SharedRun* r = static_cast<SharedRun*>(pRun);
  ThreadArg a = {r, index};
  UVCmdOutf(r->pCtl, "MemoryTestThread: Enter threadIndex: %d\n", index);
  int32_t st = 0;
  UVCmdFunctionIterator(r->pCtl, r->argc, r->argv, MemoryTestIteration, &a, &st, 1, 0, 1);
  // Only failures are stored, so a thread that succeeds cannot erase another thread's error. 271
  // is kept, anything else becomes -1.
  if (st != 0) r->status = st == 271 ? 271 : -1;
  UVCmdOutf(r->pCtl, "MemoryTestThread: Exit threadIndex: %d status: %d\n", index, r->status.load());
  // This is the status of the whole run, so a thread may return a failure that happened in another
  // one.
  return r->status.load();
}

int32_t CMDSuptMemoryTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kMemHelp);
  SharedRun r;
  r.pCtl = pCtl;
  r.argc = argc;
  r.argv = argv;
  // Starts at 0, unlike in the thread test, because the threads report nothing but failures here.
  r.status = 0;
  r.suptMalloc = 1;
  // The size 2 matches the int16_t field. When the value cannot be converted, the default is set
  // again, whatever the failed call left in the field.
  if (SMNVPUTF8ToTypeValue(argc, argv, "suptmallocfn", 1, &r.suptMalloc, 2, SM_VTYPE_BOOLEAN) != 0) {
    r.suptMalloc = 1;
    UVCmdOutf(pCtl, "Use default suptlib memory function\n");
  }
  UVCmdOutf(pCtl, r.suptMalloc ? "Using suptlib memory functions SMAllocMem, SMReAllocMem and SMFreeMem\n"
                               : "Using clib memory functions malloc, realloc and free\n");
  UVCmdOutf(pCtl, "Start testing memory allocation(s) and free(s) in tight threaded loops...\n");
  int32_t st = 0;
  UVCmdNThreadCtrl* t = UVCmdNThreadCreate(pCtl, argc, argv, MemoryTestThread, &r, &st, 1, 64, 1);
  // If no threads could be created, st keeps the status that the creation reported. Otherwise the
  // shared status replaces it after the join.
  if (t != nullptr) {
    UVCmdNThreadJoin(t, 0xFFFFFFFFu);
    UVCmdNThreadDestroy(t);
    st = r.status.load();
  }
  UVCmdOutf(pCtl, "\nDone, status: %d\n", st);
  return st;
}

// Loads a library, links and unlinks a symbol, and unloads it, with a verdict for each step. A
// failed load ends the sequence, while a failed link still lets the unload run.
int32_t CMDSuptLibTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kLibHelp);
  const char* lp = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "libPathFileName", 1);
  std::string lib = lp ? lp : "libqzsupt.so";
  const char* sy = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "symbolName", 1);
  // The default symbol applies when the name is exactly "libqzsupt.so". Another library, or the
  // same one given with a path, skips the link step unless symbolName is present.
  std::string sym = sy ? sy : (lib == "libqzsupt.so" ? "SMLibLoad" : "");
  FTestData ft;
  FTestDataInit(&ft, pCtl);
  int32_t status;
  FTestBeginOutf(&ft, "Testing SMLibLoad for libPathFileName: %s", lib.c_str());
  void* h = SMLibLoad(lib.c_str());
  if (h == nullptr) {
    FTestEndOutf(&ft, -1);
    status = -1;
  } else {
    FTestEndOutf(&ft, 0);
    // Remembers a link failure past the unload, and becomes the overall status afterwards.
    int32_t link = 0;
    if (!sym.empty()) {
      FTestBeginOutf(&ft, "Testing SMLibLinkToExportFN for symbol: %s in libPathFileName: %s\n", sym.c_str(),
                     lib.c_str());
      if (SMLibLinkToExportFN(h, sym.c_str()) == nullptr) {
        link = -1;
        FTestEndOutf(&ft, -1);
      } else {
        FTestEndOutf(&ft, 0);
        FTestBeginOutf(&ft, "Testing SMLibUnLinkFromExportFN for symbol: %s in libPathFileName: %s\n", sym.c_str(),
                       lib.c_str());
        SMLibUnLinkFromExportFN(h, sym.c_str());
        FTestEndOutf(&ft, 0);
      }
    }
    FTestBeginOutf(&ft, "Testing SMLibUnLoad for libPathFileName: %s", lib.c_str());
    // Comes after the unlink because the handle is still needed there.
    SMLibUnLoad(h);
    FTestEndOutf(&ft, 0);
    status = link;
  }
  FTestBeginOutf(&ft, "Overall Test Status:");
  FTestEndOutf(&ft, status);
  return status;
}

int32_t CMDDataTypeInfo(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kTypeHelp);
#if defined(__x86_64__) || defined(__i386__)
  const char* cpu = "NATIVE_PROCESSOR_TYPE_X86";
#else
  const char* cpu = "NATIVE_PROCESSOR_TYPE_UNKNOWN";
#endif
  UVCmdOutf(pCtl, "NATIVE_PROCESSOR_TYPE:  ");
  UVCmdOutf(pCtl, "%s", cpu);
  UVCmdOutf(pCtl, "\n");
  UVCmdOutf(pCtl, "NATIVE_ENDIAN_TYPE:     ");
  // Compares macros that GCC and Clang predefine, so the answer is fixed when the tool is built.
  UVCmdOutf(pCtl, "%s", __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "LITTLE_ENDIAN" : "BIG_ENDIAN");
  UVCmdOutf(pCtl, "\n");
  // The width is that of a pointer: 8 bytes give 64.
  UVCmdOutf(pCtl, "NATIVE_DATA_WIDTH:      %u\n", static_cast<unsigned>(sizeof(void*) * 8));
  UVCmdOutf(pCtl, "\n");
  // The label is itself the printf format, so each one must hold exactly one %u for the size.
  struct Row {
    const char* label;
    size_t size;
  };
  const Row kinds[] = {
      {"sizeof(s8):             %u\n", sizeof(int8_t)},   {"sizeof(s16):            %u\n", sizeof(int16_t)},
      {"sizeof(s32):            %u\n", sizeof(int32_t)},  {"sizeof(s64):            %u\n", sizeof(int64_t)},
      {"sizeof(u8):             %u\n", sizeof(uint8_t)},  {"sizeof(u16):            %u\n", sizeof(uint16_t)},
      {"sizeof(u32):            %u\n", sizeof(uint32_t)}, {"sizeof(u64):            %u\n", sizeof(uint64_t)},
      {"sizeof(d64):            %u\n", sizeof(double)},   {"sizeof(booln):          %u\n", sizeof(int16_t)},
      {"sizeof(astring):        %u\n", sizeof(char)},     {"sizeof(ustring):        %u\n", sizeof(char16_t)}};
  // Sizes of the plain C types depend on the platform: long has 8 bytes on 64-bit Linux and 4 on
  // 32-bit.
  const Row cTypes[] = {
      {"sizeof(char):           %u\n", sizeof(char)},      {"sizeof(short):          %u\n", sizeof(short)},
      {"sizeof(int):            %u\n", sizeof(int)},       {"sizeof(long):           %u\n", sizeof(long)},
      {"sizeof(long long):      %u\n", sizeof(long long)}, {"sizeof(size_t):         %u\n", sizeof(size_t)},
      {"sizeof(time_t):         %u\n", sizeof(time_t)},    {"sizeof(0):              %u\n", sizeof(0)},
      {"sizeof(void *):         %u\n", sizeof(void*)}};
  for (const Row& r : kinds) UVCmdOutf(pCtl, r.label, static_cast<unsigned>(r.size));
  UVCmdOutf(pCtl, "\n");
  for (const Row& r : cTypes) UVCmdOutf(pCtl, r.label, static_cast<unsigned>(r.size));
  return 0;
}

// Answers a help request with 0 and refused parameters with 271. Accepted ones lead to -1 and a
// message, without any log setting being changed.
int32_t CMDSysDebugSet(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kDebugHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kDebugHelp)) {
    UVCmdErrf(pCtl, "SysDebugSet failed\n");
    return 271;
  }
  UVCmdErrf(pCtl, "Error! %s\n", "SysDebug is not compiled in.");
  UVCmdErrf(pCtl, "SysDebugSet failed\n");
  return -1;
}
