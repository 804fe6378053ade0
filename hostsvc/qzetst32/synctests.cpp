// Synchronisation object tests: named semaphores and mutexes held across
// processes, the global semaphore loop, event and mutex wait semantics, and
// the read/write lock load.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

#include "hostsvc/qzetst32/qzetst32.h"

#ifndef QZETST_SLEEP_DIVISOR
#define QZETST_SLEEP_DIVISOR 1
#endif

// The length of one test second. A build that defines the divisor as 1000 gets 1000 microseconds,
// so a hold of 15 seconds lasts 15 ms. The divisor must not be 0, and above 1000000 the result is
// 0.
uint32_t SyncSleepSecondUs() { return 1000000u / QZETST_SLEEP_DIVISOR; }

namespace {

// Shown in the help of both create commands. The words have to stay the same as kWords in
// ReadAccess, which does the actual matching.
const char kAccessComment[] = "Supported access types: all, readonly, readwrite, readexecute";
const UVCmdParamDesc kSemCreateParams[] = {
    {"semname", SMNATIVE_STRING, 0, "(req.) Semaphore name"},
    {"adminaccess", SMNATIVE_STRING, 0, "(opt.) Administrator access type"},
    {"poweraccess", SMNATIVE_STRING, 0, "(opt.) Power User access type"},
    {"useraccess", SMNATIVE_STRING, 0, "(opt.) User access type"},
    {"initialcnt", SMNATIVE_s32, 0, "(opt.) Initial count"},
    {"sleepsecs", SMNATIVE_u32, 0, "(opt.) Number of seconds to sleep after semaphore acquired"}};
const UVCmdHelpDesc kSemCreateHelp = {"Create a semaphore", kAccessComment, kSemCreateParams, 6};
const UVCmdParamDesc kSemOpenParams[] = {
    {"semname", SMNATIVE_STRING, 0, "(req.) Semaphore name"},
    {"sleepsecs", SMNATIVE_u32, 0, "(opt.) Number of seconds to sleep after semaphore acquired"}};
const UVCmdHelpDesc kSemOpenHelp = {"Open a semaphore", "", kSemOpenParams, 2};
const UVCmdParamDesc kMtxCreateParams[] = {
    {"mtxname", SMNATIVE_STRING, 0, "(req.) Mutex name"},
    {"adminaccess", SMNATIVE_STRING, 0, "(opt.) Administrator access type"},
    {"poweraccess", SMNATIVE_STRING, 0, "(opt.) Power User access type"},
    {"useraccess", SMNATIVE_STRING, 0, "(opt.) User access type"},
    {"sleepsecs", SMNATIVE_u32, 0, "(opt.) Number of seconds to sleep after mutex acquired"}};
const UVCmdHelpDesc kMtxCreateHelp = {"Create a mutex", kAccessComment, kMtxCreateParams, 5};
const UVCmdParamDesc kMtxOpenParams[] = {
    {"mtxname", SMNATIVE_STRING, 0, "(req.) Mutex name"},
    {"sleepsecs", SMNATIVE_u32, 0, "Number of seconds to sleep after mutex acquired"}};
const UVCmdHelpDesc kMtxOpenHelp = {"Open a mutex", "", kMtxOpenParams, 2};
const UVCmdParamDesc kGlbParams[] = {{"initialCnt", SMNATIVE_s32, 0, "initial count for the semaphore"},
                                     {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"}};
const UVCmdHelpDesc kGlbHelp = {"Module qzsupt global semaphore tests",
                                "Range for numiterate [1...-1], default (1), and (-N) indicates infinite", kGlbParams,
                                2};
const UVCmdParamDesc kEvtParams[] = {{"manualreset", SMNATIVE_BOOLN, 0, "(opt.) create manual-reset event"},
                                     {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
                                     {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
                                     {"pausemsecs", SMNATIVE_u32, 0, "(opt.) pause in milliseconds"}};
const UVCmdHelpDesc kEvtHelp = {"Module qzsupt event tests",
                                "Default for manualreset is false.\n"
                                "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
                                "Range for numthreads [1...64], default (1), and (-N) indicates maximum",
                                kEvtParams, 4};
// Skips the first row of the event table, as mutexes have no manual reset. This works only while
// manualreset stays the first row, and the count is one less than for events.
const UVCmdHelpDesc kMtxTestHelp = {"Module qzsupt local mutex tests",
                                    "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
                                    "Range for numthreads [1...64], default (1), and (-N) indicates maximum",
                                    kEvtParams + 1, 3};
const UVCmdParamDesc kRwlParams[] = {{"verbose", SMNATIVE_u32, 0, "(opt.) verbose level; default=1"},
                                     {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
                                     {"readthreads", SMNATIVE_s32, 0, "number of reader threads to run"},
                                     {"readpause", SMNATIVE_s32, 0, "reader pause in milliseconds"},
                                     {"writethreads", SMNATIVE_s32, 0, "number of writer threads to run"},
                                     {"writepause", SMNATIVE_s32, 0, "writer pause in milliseconds"}};
const UVCmdHelpDesc kRwlHelp = {
    "ReadWriteLock API Test",
    "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
    "Range for read/write threads [1...64], default (1), and (-N) indicates maximum\n"
    "Read/write pause max value is 0xffff. Value of less than 1 indicates random pause. Verbose level: 1=minimal "
    "2=busy 3=verybusy 4=maximum.",
    kRwlParams, 6};

// RunObjTest creates the named object under this name and ObjTestIteration opens it again, so both
// must use the same constant.
const char kTestObjectName[] = "Unified Test Utility";
const char kGlobalSemName[] = "C:\\mydirname\\TestGlobalSemaphore";

// The access attribute of the three access words; false after the message.
bool ReadAccess(UVCmdControl* pCtl, int32_t argc, char** argv, uint32_t* pAttr) {
  static const char* const kWords[] = {"all", "readonly", "readwrite", "readexecute"};
  // Matches kWords by position, as kShift matches kNames. With adminaccess=all and
  // useraccess=readonly the result is 1 << 24 | 2 << 8 = 0x01000200; a group that isn't given
  // leaves its byte 0.
  static const uint32_t kBits[] = {1, 2, 6, 10};
  static const char* const kNames[] = {"adminaccess", "poweraccess", "useraccess"};
  static const int kShift[] = {24, 16, 8};
  *pAttr = 0;
  for (int g = 0; g < 3; g++) {
    const char* v = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, kNames[g], 1);
    if (v == nullptr) continue;
    // Stays -1 for a word that isn't in the table. The comparison is exact, so case counts. When
    // the function then returns false, the attribute may already hold earlier groups and must not
    // be used.
    int k = -1;
    for (int i = 0; i < 4; i++)
      if (strcmp(v, kWords[i]) == 0) k = i;
    if (k < 0) {
      UVCmdErrf(pCtl, "Invalid %s value\n", kNames[g]);
      return false;
    }
    *pAttr |= kBits[k] << kShift[g];
  }
  return true;
}

// Gives def for a missing argument and for one that doesn't convert, so callers can't tell the two
// apart. It is assigned again after a failure in case the call changed v.
uint32_t U32Arg(int32_t argc, char** argv, const char* name, uint32_t def) {
  uint32_t v = def;
  if (SMNVPUTF8ToTypeValue(argc, argv, name, 1, &v, 4, SM_VTYPE_U32) != 0) v = def;
  return v;
}
int32_t S32Arg(int32_t argc, char** argv, const char* name, int32_t def) {
  int32_t v = def;
  if (SMNVPUTF8ToTypeValue(argc, argv, name, 1, &v, 4, SM_VTYPE_S32) != 0) v = def;
  return v;
}

// Sleeps the whole time even where a signal cuts a nap short.
void SleepWholeUs(uint64_t us) {
  // Splits the time into whole seconds and nanoseconds: 1500000 becomes 1 s and 500000 * 1000 =
  // 500000000 ns, which stays below the limit of one second that nanosleep sets.
  struct timespec left = {time_t(us / 1000000), long(us % 1000000) * 1000};
  // On an interruption nanosleep writes the remaining time into left, so the next round sleeps
  // only the rest. Any other error ends the wait, as repeating the call would not help.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// One named object command: create or open, acquire, sleep, release, close.
int32_t HoldNamed(UVCmdControl* pCtl, int32_t argc, char** argv, bool mutex, bool create) {
  const char* kind = mutex ? "Mutex" : "Semaphore";
  const char* lower = mutex ? "mutex" : "semaphore";
  const char* name = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, mutex ? "mtxname" : "semname", 1);
  if (name == nullptr) {
    UVCmdErrf(pCtl, "Error! %s name not specified\n", kind);
    return 271;
  }
  uint32_t attr = 0;
  // Access words are read only when creating, and a bad one ends the command before any object
  // exists.
  if (create && !ReadAccess(pCtl, argc, argv, &attr)) return 271;
  // Read for mutexes as well, but used only when a semaphore is created.
  int32_t initial = S32Arg(argc, argv, "initialcnt", 1);
  // The creator holds the object for 15 seconds by default and the opener for 1. That leaves time
  // to start the open command elsewhere and watch it wait for the same name.
  uint32_t sleepsecs = U32Arg(argc, argv, "sleepsecs", create ? 15 : 1);
  UVCmdOutf(pCtl, "\n");
  if (!mutex) {
    UVCmdOutf(pCtl, "Semaphore name: %s\n", name);
    if (create) {
      UVCmdOutf(pCtl, "Initial count:  %d\n", initial);
      UVCmdOutf(pCtl, "ACL attribute:  0x%08X\n", attr);
    }
  } else if (create) {
    UVCmdOutf(pCtl, "Mutex name:    %s\n", name);
    UVCmdOutf(pCtl, "ACL attribute: 0x%08X\n", attr);
  } else {
    UVCmdOutf(pCtl, "Mutex name: %s\n", name);
  }
  UVCmdOutf(pCtl, "\n");
  // The handle is untyped, so the mutex flag must pick the matching call here and again at the
  // lock, release and destroy steps below.
  void* h = mutex ? (create ? SMMutexCreate_s(name, attr) : SMMutexOpen(name))
                  : (create ? SMSemaphoreCreate_s(name, initial, attr) : SMSemaphoreOpen(name));
  if (h == nullptr) {
    UVCmdErrf(pCtl, "Error! Failed to %s %s\n", create ? "create" : "open", lower);
    return -1;
  }
  UVCmdOutf(pCtl, "%s %s\n", kind, create ? "created" : "opened");
  UVCmdOutf(pCtl, "Waiting to acquire %s\n", lower);
  // The wait has no time limit. The line above is printed first so that a blocked command shows
  // what it is waiting for.
  int32_t st = mutex ? SMMutexLock(h, -1) : SMSemaphoreAcquireWait(h, -1);
  if (st != 0) {
    UVCmdErrf(pCtl, "Error! Failed to acquire %s\n", lower);
  } else {
    UVCmdOutf(pCtl, "%s acquired\n", kind);
    UVCmdOutf(pCtl, "Sleeping for %u second%s\n", sleepsecs, sleepsecs == 1 ? "" : "s");
    // Widened to 64 bits before multiplying: 5000 seconds are 5000000000 microseconds, more than
    // 32 bits can hold.
    SleepWholeUs(uint64_t(sleepsecs) * SyncSleepSecondUs());
    if (mutex)
      SMMutexUnLock(h);
    else
      SMSemaphoreRelease(h, 1, nullptr);
    if (create) UVCmdOutf(pCtl, "%s released\n", kind);
  }
  // Reached after a failed acquire too, so the handle is closed on each path past its creation.
  // The acquire status is what the command returns.
  if (mutex)
    SMMutexDestroy(h);
  else
    SMSemaphoreDestroy(h);
  UVCmdOutf(pCtl, "%s %s\n", kind, create ? "destroyed" : "closed");
  return st;
}

struct GlbArg {
  UVCmdControl* pCtl;
  void* sem;
};

// The shared record of the event and mutex tests.
struct ObjTestData {
  UVCmdControl* pCtl;
  char** argv;
  int32_t argc;
  void* local;
  void* named;
  // Written by several threads at once, hence atomic. The other fields are set before the threads
  // start and only read by them.
  std::atomic<int32_t> status;
  // Two bytes wide because the boolean conversion in RunObjTest writes a two-byte value into it.
  int16_t manual;
  bool events;
};

// Each thread builds its own on its stack, which gives it a private index while the record behind
// d is shared.
struct ObjThreadArg {
  ObjTestData* d;
  int32_t index;
};

}  // namespace

int32_t CMDSuptSemCreate(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSemCreateHelp);
  // The two flags choose mutex or semaphore and create or open; the four named commands differ
  // only in these and in their help.
  return HoldNamed(pCtl, argc, argv, false, true);
}
int32_t CMDSuptSemOpen(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSemOpenHelp);
  return HoldNamed(pCtl, argc, argv, false, false);
}
int32_t CMDSuptMtxCreate(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kMtxCreateHelp);
  return HoldNamed(pCtl, argc, argv, true, true);
}
int32_t CMDSuptMtxOpen(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kMtxOpenHelp);
  return HoldNamed(pCtl, argc, argv, true, false);
}

UVCMD_EXPORT int32_t SuptGlobalSMPTestIterator(void* pArg, int32_t i, int32_t) {
  GlbArg* a = static_cast<GlbArg*>(pArg);
  if (UVCmdIsModuleExiting()) return 0;
  UVCmdOutf(a->pCtl, "Enter iteration: %d\n", i);
  UVCmdOutf(a->pCtl, "\nWaiting to obtain the semaphore...\n");
  int32_t st = SMSemaphoreAcquireWait(a->sem, -1);
  if (st != 0) {
    UVCmdErrf(a->pCtl, "failed SMSemaphoreAcquireWait on SM_WAIT_MSECS_INFINITE\n");
    return st;
  }
  UVCmdOutf(a->pCtl, "Got the Semaphore. Doing a finitely large task before releasing the semaphore\n");
  // A long stretch of work done while holding the semaphore, so that other processes running the
  // test have to wait. The carriage return keeps rewriting one output line, and the yield gives
  // others a turn on each pass.
  for (int k = 0; k < 100000; k++) {
    UVCmdOutf(a->pCtl, "Holding the Semaphore...\r");
    SMThreadYield();
  }
  UVCmdOutf(a->pCtl, "Releasing the Semaphore...\n");
  // A release by a negative count must be refused, so success is the failure here. It is tried
  // while the semaphore is held, before the real release.
  if (SMSemaphoreRelease(a->sem, -1, nullptr) == 0) {
    UVCmdErrf(a->pCtl, "failed negative SMSemaphoreRelease test\n");
    return -1;
  }
  st = SMSemaphoreRelease(a->sem, 1, nullptr);
  if (st != 0) {
    UVCmdErrf(a->pCtl, "failed SMSemaphoreRelease \n");
    return st;
  }
  SMThreadYield();
  UVCmdOutf(a->pCtl, "Released the Semaphore.\n");
  UVCmdOutf(a->pCtl, "Exit iteration: %d\n", i);
  return 0;
}

int32_t CMDSuptGlobalSMPTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kGlbHelp);
  int32_t initial = S32Arg(argc, argv, "initialCnt", 1);
  UVCmdOutf(pCtl, "Start Global Semaphore test\n");
  // An existing semaphore is preferred, so that several processes meet on one object. The initial
  // count therefore matters only to the process that ends up creating it.
  void* sem = SMSemaphoreOpen(kGlobalSemName);
  if (sem == nullptr) {
    UVCmdErrf(pCtl, "SMSemaphoreOpen returned no handle. Creating the semaphore\n");
    sem = SMSemaphoreCreate(kGlobalSemName, initial);
    if (sem == nullptr) {
      UVCmdErrf(pCtl, "failed SMSemaphoreCreate returned no handle\n");
      return -1;
    }
  }
  GlbArg a = {pCtl, sem};
  int32_t st = 0;
  UVCmdFunctionIterator(pCtl, argc, argv, SuptGlobalSMPTestIterator, &a, &st, 1, 0, 1);
  UVCmdOutf(pCtl, st != 0 ? "\nTest failed\n" : "\nTest successful\n");
  SMSemaphoreDestroy(sem);
  return st;
}

namespace {

// Steps a to e on one object; 0, or the failure already reported.
int32_t CheckObject(ObjTestData* d, int32_t t, void* h, const char* label, uint32_t sleepMs) {
  UVCmdControl* pCtl = d->pCtl;
  const char* who = d->events ? "EVTTestIteration" : "MTXTestIteration";
  const char* what = d->events ? "wait on event" : "lock";
  // These two let events and mutexes share the steps below: waiting on an event stands for
  // locking, and setting it stands for unlocking.
  auto take = [&](int32_t ms) { return d->events ? SMEventWait(h, ms) : SMMutexLock(h, ms); };
  auto give = [&]() { return d->events ? SMEventSet(h) : SMMutexUnLock(h); };
  if (take(-1) != 0) {
    UVCmdErrf(pCtl, "%s: threadIndex: %d failed %s %s on create\n", who, t, label, what);
    return -1;
  }
  // A manual-reset event stays set after a successful wait. Unless it is reset here, the two
  // repeated waits below would succeed and fail the test.
  if (d->events && d->manual) SMEventReset(h);
  if (!d->events && strcmp(label, "pLclMtxC") == 0)
    UVCmdOutf(pCtl, "MTXTestIteration: threadIndex: %d obtained pLclMtxC\n", t);
  if (!d->events && strcmp(label, "pGlbMtxO") == 0)
    UVCmdOutf(pCtl, "MTXTestIteration: threadIndex: %d obtained pGlbMtxO\n", t);
  if (d->events && strcmp(label, "pLclEvtC") == 0)
    UVCmdOutf(pCtl, "EVTTestIteration: threadIndex: %d obtained local event.\n", t);
  const int32_t timeouts[] = {0, 1};
  const char* checks[] = {"on recursion without timeout", "on recursion with timeout"};
  for (int k = 0; k < 2; k++) {
    // The object is already taken by this thread, so a second try must come back with 3, both
    // without waiting and after 1 ms. A result of 0 would mean that the same thread could take it
    // twice.
    int32_t r = take(timeouts[k]);
    if (r != 3) {
      // One set is enough for an event, since its signal is a state and not a count. A mutex must
      // be unlocked once for the first hold and once more if the second try also succeeded.
      if (d->events) {
        SMEventSet(h);
      } else {
        SMMutexUnLock(h);  // the hold of step a
        if (r == 0) SMMutexUnLock(h);
      }
      UVCmdErrf(pCtl, "%s: threadIndex: %d failed %s %s %s\n", who, t, label, what, checks[k]);
      return -1;
    }
  }
  if (!d->events && strcmp(label, "pGlbMtxC") == 0)
    UVCmdOutf(pCtl, "MTXTestIteration: threadIndex: %d obtained pGlbMtxC\n", t);
  UVCmdOutf(pCtl, "%s: threadIndex: %d sleeping on %s %s for %lu ms.\n", who, t, label, d->events ? "event" : "lock",
            static_cast<unsigned long>(sleepMs));
  // The pause is taken while still holding the object, which makes the other threads queue for it.
  // Only then is it given back.
  UVCmdModExitListenerPause(sleepMs);
  give();
  return 0;
}

}  // namespace

// Grows by 7 ms per iteration within 7 to 1000: iterations 0 and 1 give 7, 10 gives 70, 142 gives
// 994, and 143 would give 1001 and is cut to 1000. Negative numbers count as 0, and the 64-bit
// product can't overflow.
uint32_t DTObjTestSleepMs(int32_t iteration) {
  uint64_t s = 7ull * static_cast<uint32_t>(iteration < 0 ? 0 : iteration);
  return static_cast<uint32_t>(s < 7 ? 7 : s > 1000 ? 1000 : s);
}

UVCMD_EXPORT int32_t ObjTestIteration(void* pArg, int32_t i, int32_t) {
  ObjThreadArg* a = static_cast<ObjThreadArg*>(pArg);
  ObjTestData* d = a->d;
  const int32_t t = a->index;
  const char* who = d->events ? "EVTTestIteration" : "MTXTestIteration";
  uint32_t sleepMs = DTObjTestSleepMs(i);
  UVCmdOutf(d->pCtl, "%s: Enter iteration: %d threadIndex: %d\n", who, i, t);
  if (d->events) {
    UVCmdOutf(d->pCtl, "EVTTestIteration: threadIndex: %d manualResetFlag: %u\n", t, static_cast<unsigned>(d->manual));
    UVCmdOutf(d->pCtl, "EVTTestIteration: threadIndex: %d waiting to obtain local event.\n", t);
  } else {
    UVCmdOutf(d->pCtl, "MTXTestIteration: threadIndex: %d waiting to obtain pLclMtxC\n", t);
  }
  // The local object comes first, then the named one, then a second handle to the named one. Each
  // check runs only if the one before it passed, and CheckObject has already printed the reason
  // for a failure.
  int32_t st = CheckObject(d, t, d->local, d->events ? "pLclEvtC" : "pLclMtxC", sleepMs);
  if (st == 0) {
    if (!d->events) UVCmdOutf(d->pCtl, "MTXTestIteration: threadIndex: %d waiting to obtain pGlbMtxC\n", t);
    st = CheckObject(d, t, d->named, d->events ? "pGlbEvtC" : "pGlbMtxC", sleepMs);
  }
  if (st == 0) {
    // A new handle to the object that d->named already refers to, which checks that opening by
    // name reaches the same state. It is destroyed within the iteration, whether the check passed
    // or not, while d->named lives until all threads are done.
    void* opened = d->events ? SMEventOpen(kTestObjectName) : SMMutexOpen(kTestObjectName);
    if (opened == nullptr) {
      UVCmdErrf(d->pCtl, d->events ? "failed to create pGlbEvtO\n" : "failed to create pGlbMtxO\n");
      st = -1;
    } else {
      if (!d->events) UVCmdOutf(d->pCtl, "MTXTestIteration: threadIndex: %d waiting to obtain pGlbMtxO\n", t);
      st = CheckObject(d, t, opened, d->events ? "pGlbEvtO" : "pGlbMtxO", sleepMs);
      if (d->events)
        SMEventDestroy(opened);
      else
        SMMutexDestroy(opened);
    }
  }
  // A failure is also recorded in the shared status. Nothing sets that back to 0 while the threads
  // run, so a later success can't hide it.
  if (st == 0)
    UVCmdOutf(d->pCtl, "%s: threadIndex: %d passed iteration: %d\n", who, t, i);
  else
    d->status = -1;
  UVCmdOutf(d->pCtl, "%s: Exit iteration: %d threadIndex: %d status: %d\n", who, i, t, st);
  return st;
}

UVCMD_EXPORT int32_t ObjTestThread(void* pData, int32_t index, int32_t) {
  ObjTestData* d = static_cast<ObjTestData*>(pData);
  const char* who = d->events ? "EVTTestThread" : "MTXTestThread";
  UVCmdOutf(d->pCtl, "%s: Enter threadIndex: %d\n", who, index);
  ObjThreadArg a = {d, index};
  int32_t st = 0;
  UVCmdFunctionIterator(d->pCtl, d->argc, d->argv, ObjTestIteration, &a, &st, 1, 0, 1);
  // Keeps 271 as it is and turns other failures into -1. This also picks up a failure that the
  // iterator reports itself, without ObjTestIteration having marked one.
  if (st != 0) d->status = st == 271 ? 271 : -1;
  UVCmdOutf(d->pCtl, "%s: Exit threadIndex: %d status: %d\n", who, index, d->status.load());
  // Returns the shared status, so a thread whose own iterations all passed can still report
  // another thread's failure.
  return d->status.load();
}

static int32_t RunObjTest(UVCmdControl* pCtl, int32_t argc, char** argv, bool events) {
  ObjTestData d;
  d.pCtl = pCtl;
  d.argc = argc;
  d.argv = argv;
  d.status = 0;
  d.events = events;
  d.manual = 0;
  if (events && SMNVPUTF8ToTypeValue(argc, argv, "manualreset", 1, &d.manual, 2, SM_VTYPE_BOOLEAN) != 0) d.manual = 0;
  UVCmdOutf(pCtl, events ? "Start testing event\n" : "Start testing mutex\n");
  d.local = events ? SMEventCreate(nullptr, d.manual, 1) : SMMutexCreate(nullptr);
  if (d.local == nullptr) {
    UVCmdErrf(pCtl, events ? "failed to create pLclEvtC\n" : "failed to create pLclMtxC\n");
    return -1;
  }
  d.named = events ? SMEventCreate(kTestObjectName, d.manual, 1) : SMMutexCreate(kTestObjectName);
  int32_t st = 0;
  if (d.named == nullptr) {
    UVCmdErrf(pCtl, events ? "failed to create pGlbEvtC\n" : "failed to create pGlbMtxC\n");
    st = -1;
  } else {
    // If no thread control comes back, st keeps what the create call put there. Only when threads
    // were started does the shared status replace it.
    UVCmdNThreadCtrl* t = UVCmdNThreadCreate(pCtl, argc, argv, ObjTestThread, &d, &st, 1, 64, 1);
    if (t != nullptr) {
      // The join must come first: the threads use d, which lives on this stack frame, and the two
      // handles destroyed below.
      UVCmdNThreadJoin(t, 0xFFFFFFFFu);
      UVCmdNThreadDestroy(t);
      st = d.status.load();
    }
    if (events)
      SMEventDestroy(d.named);
    else
      SMMutexDestroy(d.named);
  }
  // The local object exists on each path that gets here, even when creating the named one failed,
  // so it is released outside that branch.
  if (events)
    SMEventDestroy(d.local);
  else
    SMMutexDestroy(d.local);
  UVCmdOutf(pCtl, "\nDone, status: %d\n", st);
  return st;
}

int32_t CMDSuptEVTTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kEvtHelp);
  return RunObjTest(pCtl, argc, argv, true);
}

int32_t CMDSuptMTXTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kMtxTestHelp);
  return RunObjTest(pCtl, argc, argv, false);
}

// ---- read/write lock ----

namespace {

struct RWLTestData {
  UVCmdControl* pCtl;
  void* lock;
  char** argv;
  int32_t argc;
  int32_t readers, readPause, writers, writePause, total;
  std::atomic<int32_t> status;
  uint32_t mask;
};

struct RWLIter {
  void* id;
  RWLTestData* d;
  int32_t index;
};

}  // namespace

UVCMD_EXPORT int32_t RWLTest(void* pArg, int32_t i, int32_t n) {
  RWLIter* it = static_cast<RWLIter*>(pArg);
  RWLTestData* d = it->d;
  const int32_t t = it->index;
  if (n > 1) UVCmdOutfv(d->pCtl, 0xF00, d->mask, "RWLTest: enter iteration: %d id: %p\n", i, it->id);
  srand(static_cast<unsigned>(time(nullptr)));
  int32_t R = rand();
  int32_t st;
  // The index decides the role: the first threads write and the rest read. With 2 writers and 3
  // readers, indexes 0 and 1 write and 2 to 4 read.
  if (t < d->writers) {
    // The pause between two writes doubles with the index: 2000 ms for t = 0, 32000 for t = 4,
    // 64000 for t = 5. From t = 6 it is cut to 65535, and at t = 15 the exponent wraps to 0 and
    // gives 1000.
    uint64_t w = (1ull << ((t + 1) % 16)) * 1000ull;
    uint32_t W = w > 65535 ? 65535 : static_cast<uint32_t>(w);
    // A hold time above 1 is used as given. Both 0 and 1, the default, select a random time from 0
    // to t ms, which for the first writer is always 0.
    uint32_t H = d->writePause > 1 ? static_cast<uint32_t>(d->writePause) : static_cast<uint32_t>(R % (t + 1));
    UVCmdOutfv(d->pCtl, 0x300, d->mask, "writer: %p: %d: requesting\n", it->id, i);
    st = SMRWLWriteLockGet(d->lock, -1);
    if (st == 0) {
      // Brings a large writepause down to 65535, the maximum of 0xffff stated in the help.
      if (H > 65535) H = 65535;
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "writer: %p: %d: locked: %d:%d\n", it->id, i, static_cast<int>(H),
                 static_cast<int>(W));
      UVCmdModExitListenerPause(H);
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "writer: %p: %d: releasing\n", it->id, i);
      st = SMRWLWriteLockRelease(d->lock);
      // The pause follows the release so that others can get the lock meanwhile. It is left out
      // after the last iteration, where it would only delay the end of the thread.
      if (i + 1 < n) UVCmdModExitListenerPause(W);
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "writer: %p: %d: exit\n", it->id, i);
    }
  } else {
    // One random number sets both reader times: with t = 4 and R = 13, r is 3, the hold is 30 ms
    // and the pause 300 ms. When r is 0 the hold is raised to 1 ms and the pause is 0.
    int32_t r = R % (t + 1);
    uint32_t H =
        d->readPause > 1 ? static_cast<uint32_t>(d->readPause) : (10 * r > 0 ? static_cast<uint32_t>(10 * r) : 1);
    uint32_t P = static_cast<uint32_t>(100 * r);
    UVCmdOutfv(d->pCtl, 0x300, d->mask, "reader: %p: %d: requesting\n", it->id, i);
    st = SMRWLReadLockGet(d->lock, -1);
    if (st == 0) {
      if (H > 65535) H = 65535;
      if (P > 65535) P = 65535;
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "reader: %p: %d: locked: %d:%d\n", it->id, i, static_cast<int>(H),
                 static_cast<int>(P));
      UVCmdModExitListenerPause(H);
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "reader: %p: %d: releasing\n", it->id, i);
      st = SMRWLReadLockRelease(d->lock);
      if (i + 1 < n) UVCmdModExitListenerPause(P);
      UVCmdOutfv(d->pCtl, 0x300, d->mask, "reader: %p: %d: exit\n", it->id, i);
    }
  }
  if (n > 1) UVCmdOutfv(d->pCtl, 0xF00, d->mask, "RWLTest: exit iteration: %d id: %p status: %d\n", i, it->id, st);
  // Statuses are combined bit by bit, so a failure can't be cleared by a later 0. Different codes
  // can mix, as 1 and 2 give 3, so the total tells reliably only whether something failed.
  d->status |= st;
  return d->status.load();
}

UVCMD_EXPORT int32_t RWLTestThread(void* pData, int32_t t, int32_t total) {
  RWLTestData* d = static_cast<RWLTestData*>(pData);
  // The ID has to be fetched here, on the running thread, because it labels that thread's
  // messages. The record stays on this stack while the iterator uses it.
  RWLIter it = {SMThreadGetID(), d, t};
  if (total > 1) UVCmdOutf(d->pCtl, "RWLTestThread: enter thread: %d id: %p\n", t, it.id);
  int32_t st = 0;
  UVCmdFunctionIterator(d->pCtl, d->argc, d->argv, RWLTest, &it, &st, 1, 0, 1);
  // Adding a status that RWLTest has already recorded changes nothing. The line matters for a
  // failure that comes from the iterator itself.
  if (st != 0) d->status |= st;
  if (total > 1) UVCmdOutf(d->pCtl, "RWLTestThread: exit thread: %d id: %p status: %d\n", t, it.id, d->status.load());
  return d->status.load();
}

int32_t CMDSuptRWLTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kRwlHelp);
  UVCmdOutf(pCtl, "ReadWriteLock: begin testing...\n");
  RWLTestData d;
  d.pCtl = pCtl;
  d.argc = argc;
  d.argv = argv;
  d.status = 0;
  d.readers = S32Arg(argc, argv, "readthreads", 1);
  // Zero or less asks for 64 threads, so -1 is the short way to a full load. Leaving the argument
  // out gives a single reader, and writers follow the same rule.
  if (d.readers <= 0) d.readers = 64;
  d.readPause = S32Arg(argc, argv, "readpause", 1);
  if (d.readPause < 0) d.readPause = 0;
  d.writers = S32Arg(argc, argv, "writethreads", 1);
  if (d.writers <= 0) d.writers = 64;
  d.writePause = S32Arg(argc, argv, "writepause", 1);
  if (d.writePause < 0) d.writePause = 0;
  d.total = d.readers + d.writers;
  int32_t v = S32Arg(argc, argv, "verbose", 1);
  // Each level adds one bit to the one below: 0x100, 0x300, 0x700, 0xF00. A value outside 2 to 4
  // gets the lowest mask.
  d.mask = v == 2 ? 0x300 : v == 3 ? 0x700 : v == 4 ? 0xF00 : 0x100;
  d.lock = SMRWLCreate(0);
  // Nothing has been started or allocated by this command yet, so it can return without cleanup.
  if (d.lock == nullptr) return 272;
  int32_t st = 0;
  // The thread count is passed as a number because it is the sum of two arguments. RWLTest later
  // splits the indexes again at d.writers.
  UVCmdNThreadCtrl* t = UVCmdNThreadCreateNum(pCtl, RWLTestThread, &d, &st, d.total);
  if (t != nullptr) {
    UVCmdNThreadJoin(t, 60000);
    UVCmdNThreadDestroy(t);
    st = d.status.load();
  }
  SMRWLDestroy(d.lock);
  UVCmdOutf(pCtl, "\nReadWriteLock: end testing status: %d\n", st);
  return st;
}
