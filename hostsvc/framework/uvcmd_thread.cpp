// Signals, exit listeners, worker threads and iterators.
//
// SIGINT and SIGTERM are turned into bytes on a pipe by an async-signal-safe
// handler; a dedicated thread reads them and carries out the exit steps, so the
// steps may lock, allocate and wait, and the thread that has to finish the run
// and detach the module is never held.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "hostsvc/framework/uvcmd.h"
#include "hostsvc/framework/uvcmd_internal.h"

namespace {

// Carries out the module's exit and runs worker functions, either in parallel threads or in a
// repeat loop, all tied together by the running flag in gCD. A signal byte travels through the
// pipe to UVCmdModSignalHandler, which clears that flag, calls the listeners and wakes the
// waiters; joins and iterators test the flag to stop early. gSigLock guards the change of state,
// not the callbacks. A worker group has its own mutex, live count and semaphore, and must be
// created, then joined if wanted, then destroyed.
int gSigPipe[2] = {-1, -1};
pthread_t gSigThread;
// Stays true after the thread has ended by itself on SIGTERM, because it still has to be joined.
bool gSigThreadStarted = false;
std::mutex gSigLock;  // orders the exit steps against detach and listener adds
// Once this is set, UVCmdModSignalHandler returns without touching the context; installing the
// handlers again clears it.
bool gDetaching = false;
struct sigaction gOldInt, gOldTerm;
bool gHandlersSet = false;

void AsyncSignalHandler(int sig) {
  // The handler may interrupt code that is about to read errno, and write can change it.
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  // The pipe does not block, so with a full pipe the byte is dropped instead of holding the
  // interrupted thread.
  if (gSigPipe[1] >= 0) {
    ssize_t r = write(gSigPipe[1], &b, 1);
    (void)r;
  }
  errno = saved;
}

void* SignalThreadMain(void*) {
  for (;;) {
    // The read end does not block, so poll is what makes the thread sleep; without it the loop
    // would spin.
    struct pollfd pfd = {gSigPipe[0], POLLIN, 0};
    int r = poll(&pfd, 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    unsigned char b = 0;
    ssize_t n = read(gSigPipe[0], &b, 1);
    if (n <= 0) continue;
    if (b == 0) return nullptr;  // stop request of detach
    UVCmdModSignalHandler(b);
    if (b == SIGTERM) return nullptr;
  }
}

void DrainPipe() {
  unsigned char buf[64];
  // Ends when the empty pipe makes read return -1, which relies on O_NONBLOCK.
  while (read(gSigPipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

// Because of the lock, a SIGTERM either has set term before this returns true, or finds gDetaching
// set and does nothing.
bool UVCmdSigDetachBegin() {
  std::lock_guard<std::mutex> lock(gSigLock);
  gDetaching = true;
  return gCD.term.load() != 0;
}

void UVCmdSigStopThread() {
  // The old handlers go back first, so that no new signal is queued while the thread is being
  // stopped.
  if (gHandlersSet) {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
    gHandlersSet = false;
  }
  if (gSigThreadStarted) {
    unsigned char stop = 0;
    ssize_t r = write(gSigPipe[1], &stop, 1);
    (void)r;
    // If the thread is handling a SIGTERM, this lasts until hTermSem is released.
    pthread_join(gSigThread, nullptr);
    gSigThreadStarted = false;
  }
}

void UVCmdModInstallSigHandler(void) {
  if (gSigPipe[0] < 0) {
    if (pipe2(gSigPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      gSigPipe[0] = gSigPipe[1] = -1;
      return;
    }
  }
  // A stop byte sent after the thread had already ended on SIGTERM is still in the pipe and would
  // end a new thread at once.
  DrainPipe();
  {
    std::lock_guard<std::mutex> lock(gSigLock);
    gDetaching = false;
  }
  if (!gSigThreadStarted) {
    if (pthread_create(&gSigThread, nullptr, SignalThreadMain, nullptr) != 0) return;
    gSigThreadStarted = true;
  }
  // The handlers come last, when the pipe and its reader exist. If an earlier step fails, the
  // signals keep their former handling.
  if (!gHandlersSet) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = AsyncSignalHandler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &gOldInt);
    sigaction(SIGTERM, &sa, &gOldTerm);
    gHandlersSet = true;
  }
}

void UVCmdModSignalHandler(int sig) {
  SMECISaveArea save;
  UVCmdExitListener* listeners = nullptr;
  int32_t count = 0;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(gSigLock);
    if (gDetaching) return;
    SMSetExportContext(&save, gCD.savedECI);
    // The flag goes from 1 to 0 once, so a second SIGINT does not call the listeners again. A
    // SIGTERM after a SIGINT skips them too but still goes through the termination below.
    if (gCD.running.load() == 1) {
      gCD.running = 0;
      listeners = gCD.pListeners;
      count = gCD.listenerCount.load();
      wake = true;
    }
    if (sig == SIGTERM) gCD.term = 1;
  }
  // The lock is released by now, so a listener may call ModExitSignalListenerAdd, which takes it;
  // the call fails as the module has stopped.
  if (wake) {
    // The running flag is 0 now, so the array no longer changes.
    for (int32_t i = 0; i < count; i++)
      if (listeners[i].pCallback != nullptr) listeners[i].pCallback(listeners[i].pArg);
    int32_t waiters = gCD.waiterCount.load();
    // The count starts at 1, so two registered waiters lead to three releases.
    if (waiters > 0 && gCD.hExitSem != nullptr) SMSemaphoreRelease(gCD.hExitSem, waiters, nullptr);
    gCD.waiterCount = 1;
  }
  if (sig == SIGTERM) {
    // Wait for module detach, then free the context.
    if (gCD.hTermSem != nullptr) SMSemaphoreAcquireWait(gCD.hTermSem, -1);
    SMResetExportContext(&save);
    GlobalContextDataDestroy();
    return;
  }
  SMResetExportContext(&save);
}

// Overwrites the handles and the listener array without freeing them, so a context in use has to
// go through GlobalContextDataDestroy first.
UVCmdGlobalContextData* GlobalContextDataInit(void) {
  gCD.hExitSem = nullptr;
  gCD.hTermSem = nullptr;
  gCD.pListeners = nullptr;
  gCD.savedECI = 0;
  gCD.listenerCount = 0;
  gCD.waiterCount = 1;
  gCD.running = 0;
  gCD.term = 0;
  return &gCD;
}

void GlobalContextDataDestroy(void) {
  if (gCD.hExitSem != nullptr) SMSemaphoreDestroy(gCD.hExitSem);
  if (gCD.hTermSem != nullptr) SMSemaphoreDestroy(gCD.hTermSem);
  gCD.hExitSem = gCD.hTermSem = nullptr;
  SMFreeMem(gCD.pListeners);
  gCD.pListeners = nullptr;
  gCD.listenerCount = 0;
  gCD.waiterCount = 0;
  gCD.running = 0;
}

int32_t ModExitSignalListenerAdd(void (*pCallback)(void*), void* pArg) {
  if (pCallback == nullptr) return UVCMD_STATUS_FAILED;
  std::lock_guard<std::mutex> lock(gSigLock);
  // Tested under the lock that the signal handler holds while clearing the flag, so no entry is
  // added or moved once the listeners are being called.
  if (gCD.running.load() != 1) return UVCMD_STATUS_FAILED;
  int32_t n = gCD.listenerCount.load();
  void* grown = SMReAllocMem(gCD.pListeners, static_cast<uint32_t>((n + 1) * sizeof(UVCmdExitListener)));
  if (grown == nullptr) return UVCMD_STATUS_NO_MEMORY;
  gCD.pListeners = static_cast<UVCmdExitListener*>(grown);
  gCD.pListeners[n].pCallback = pCallback;
  gCD.pListeners[n].pArg = pArg;
  gCD.listenerCount = n + 1;
  return 0;
}

// Also 1 before the module is first marked running, since the context starts with the flag at 0.
int32_t UVCmdIsModuleExiting(void) { return gCD.running.load() == 0 ? 1 : 0; }

// Registers one waiter; false when the module is not running (also when it
// stopped between the first test and the registration, whose wake-up then
// did not count this waiter).
static bool BeginWait() {
  if (gCD.running.load() == 0) return false;
  gCD.waiterCount.fetch_add(1);
  return gCD.running.load() != 0 && gCD.hExitSem != nullptr;
}

void UVCmdModExitListenerWait(void) {
  if (BeginWait()) SMSemaphoreAcquireWait(gCD.hExitSem, -1);
}

void UVCmdModExitListenerPause(uint32_t msecs) {
  // Clearing the top bit keeps the cast from giving a negative time: 0xFFFFFFFF becomes 2147483647
  // ms, not -1, which is used for an unbounded wait.
  if (BeginWait()) SMSemaphoreAcquireWait(gCD.hExitSem, static_cast<int32_t>(msecs & 0x7FFFFFFF));
}

// ---- worker threads ----

static const int kDestroyWaitMs = 5000;

static UVCmdNThreadCtrl* NThreadAlloc(int32_t n) {
  // The entries lie at the end of the record, so the block is sized for n of them, and for one
  // when n is 0.
  size_t size = offsetof(UVCmdNThreadCtrl, entries) + static_cast<size_t>(n > 0 ? n : 1) * sizeof(UVCmdNThreadEntry);
  void* p = SMAllocMem(static_cast<uint32_t>(size));
  if (p != nullptr) memset(p, 0, size);
  return static_cast<UVCmdNThreadCtrl*>(p);
}

void UVCmdNThreadRunner(void* pEntry) {
  UVCmdNThreadEntry* e = static_cast<UVCmdNThreadEntry*>(pEntry);
  UVCmdNThreadCtrl* p = e->pNTC;
  (void)e->pFn(e->pArg, e->index, e->total);
  // The creator holds this mutex until the semaphore has been made, so even a worker that ends at
  // once waits here and then sees the final pointer.
  SMMutexLock(p->hMutex, -1);
  p->liveCount--;
  void* sem = p->pThreadCtrlExitEvt;
  // The release stays under the lock: destroy cannot free the semaphore
  // between the count going down and the release.
  if (sem != nullptr) SMSemaphoreRelease(sem, 1, nullptr);
  SMMutexUnLock(p->hMutex);
}

UVCmdNThreadCtrl* UVCmdNThreadCreateNum(UVCmdControl* pCtl, UVCmdWorkerFn fn, void* pArg, int32_t* pStatus, int32_t n) {
  if (n < 0) n = 0;
  UVCmdNThreadCtrl* p = NThreadAlloc(n);
  if (p == nullptr) {
    if (pStatus) *pStatus = UVCMD_STATUS_NO_MEMORY;
    return nullptr;
  }
  p->pOwner = pCtl;
  p->hMutex = SMMutexCreate(nullptr);
  if (p->hMutex == nullptr) {
    SMFreeMem(p);
    if (pStatus) *pStatus = UVCMD_STATUS_FAILED;
    return nullptr;
  }
  // Held while the threads start, so that no worker lowers liveCount before it has been counted.
  SMMutexLock(p->hMutex, -1);
  for (int32_t i = 0; i < n; i++) {
    UVCmdNThreadEntry* e = &p->entries[i];
    e->pNTC = p;
    e->pFn = fn;
    e->pArg = pArg;
    e->index = i;
    e->total = n;
    e->hThread = SMThreadStart(UVCmdNThreadRunner, e);
    if (e->hThread != nullptr)
      p->liveCount++;
    else
      UVCmdErrf(pCtl, "Failed to create thread index: %d\n", i);
    // Counts slots, not running threads: with n 4 and one failed start, threadCount is 4 and
    // liveCount 3, and the call still reports success.
    p->threadCount++;
  }
  p->pThreadCtrlExitEvt = SMSemaphoreCreate(nullptr, 0);
  if (p->pThreadCtrlExitEvt == nullptr) {
    UVCmdErrf(pCtl, "SMSemaphoreCreate failed on pNTC->pThreadCtrlExitEvt\n");
    // Must come before the destroy call, which takes the mutex itself and waits for workers that
    // need it to finish.
    SMMutexUnLock(p->hMutex);
    UVCmdNThreadDestroy(p);
    if (pStatus) *pStatus = UVCMD_STATUS_FAILED;
    return nullptr;
  }
  SMMutexUnLock(p->hMutex);
  if (pStatus) *pStatus = 0;
  return p;
}

void UVCmdNThreadJoin(UVCmdNThreadCtrl* p, uint32_t msecs) {
  if (p == nullptr) return;
  for (;;) {
    SMMutexLock(p->hMutex, -1);
    int32_t live = p->liveCount;
    SMMutexUnLock(p->hMutex);
    if (live == 0) return;
    // The semaphore just wakes the loop; liveCount decides. msecs bounds one wait, not the join:
    // with 1000 and a worker that takes 3 seconds, the loop goes round several times.
    int32_t r = SMSemaphoreAcquireWait(p->pThreadCtrlExitEvt, static_cast<int32_t>(msecs & 0x7FFFFFFF));
    if (r != 0 && UVCmdIsModuleExiting()) return;
    SMThreadYield();
  }
}

void UVCmdNThreadDestroy(UVCmdNThreadCtrl* p) {
  if (p == nullptr) return;
  // Wait, within a bound, for the workers to end; a record that running
  // workers still use is left allocated rather than freed under them.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDestroyWaitMs);
  for (;;) {
    SMMutexLock(p->hMutex, -1);
    int32_t live = p->liveCount;
    SMMutexUnLock(p->hMutex);
    if (live <= 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      UVCmdErrf(p->pOwner, "UVCmdNThreadDestroy: %d worker threads still running\n", live);
      return;
    }
    // Short waits let the deadline be checked again. Without a semaphore, when its creation
    // failed, the loop polls every 10 ms.
    if (p->pThreadCtrlExitEvt != nullptr)
      SMSemaphoreAcquireWait(p->pThreadCtrlExitEvt, 50);
    else
      usleep(10000);
  }
  SMMutexLock(p->hMutex, -1);
  // Kept aside because the field is cleared while the mutex is still locked; it is unlocked and
  // destroyed before the record is freed.
  void* mutex = p->hMutex;
  p->hMutex = nullptr;
  for (int32_t i = 0; i < p->threadCount; i++) {
    if (p->entries[i].hThread != nullptr) SMThreadStop(p->entries[i].hThread);
    memset(&p->entries[i], 0, sizeof p->entries[i]);
  }
  p->threadCount = 0;
  p->pOwner = nullptr;
  if (p->pThreadCtrlExitEvt != nullptr) SMSemaphoreDestroy(p->pThreadCtrlExitEvt);
  p->pThreadCtrlExitEvt = nullptr;
  SMMutexUnLock(mutex);
  SMMutexDestroy(mutex);
  SMFreeMem(p);
}

UVCmdNThreadCtrl* UVCmdNThreadCreate(UVCmdControl* pCtl, int32_t argc, char** argv, UVCmdWorkerFn fn, void* pArg,
                                     int32_t* pStatus, int32_t minThreads, int32_t maxThreads, int32_t defThreads) {
  if (pCtl == nullptr || fn == nullptr) {
    if (pStatus) *pStatus = UVCMD_STATUS_FAILED;
    return nullptr;
  }
  int32_t n = 0;
  // The default is used as given, without the limit check.
  if (SMNVPUTF8ToTypeValue(argc, argv, "numthreads", 1, &n, sizeof n, SM_VTYPE_S32) != 0) {
    n = defThreads;
  } else {
    // A negative number asks for the maximum: -1 with a maximum of 8 gives 8 threads. A maximum of
    // 0 or less sets no upper limit.
    if (n < 0) n = maxThreads;
    if (n < minThreads || (maxThreads > 0 && n > maxThreads)) {
      UVCmdErrf(pCtl, "Parameter %s exceeds limits min: %d max: %d\n", "numthreads", minThreads, maxThreads);
      if (pStatus) *pStatus = UVCMD_STATUS_INVALID_PARAMETER;
      return nullptr;
    }
  }
  return UVCmdNThreadCreateNum(pCtl, fn, pArg, pStatus, n);
}

int32_t UVCmdFunctionIteratorNum(UVCmdControl* pCtl, UVCmdWorkerFn fn, void* pArg, int32_t* pStatus, int32_t count,
                                 int32_t pauseMsecs) {
  (void)pCtl;
  int32_t result = 0;
  if (fn != nullptr) {
    const bool forever = count < 0;
    // A negative count repeats until the worker returns nonzero or the module exits; the worker
    // then sees 2147483647 as the total.
    const int32_t total = forever ? 2147483647 : count;
    int32_t index = 0;
    for (;;) {
      if (!forever && index >= count) break;
      if (UVCmdIsModuleExiting()) {
        result = 0;
        break;
      }
      result = fn(pArg, index, total);
      if (result != 0) break;
      SMThreadYield();
      // The pause follows the last call as well, so 3 calls with 100 ms pause three times. A
      // module exit cuts it short.
      if (pauseMsecs > 0) UVCmdModExitListenerPause(static_cast<uint32_t>(pauseMsecs));
      index++;
      // Starts over before the next increment could overflow the 32-bit index.
      if (forever && index == 2147483647) index = 0;
    }
  }
  if (pStatus) *pStatus = result;
  return result;
}

int32_t UVCmdFunctionIterator(UVCmdControl* pCtl, int32_t argc, char** argv, UVCmdWorkerFn fn, void* pArg,
                              int32_t* pStatus, int32_t minCount, int32_t maxCount, int32_t defCount) {
  if (pCtl == nullptr || fn == nullptr) {
    if (pStatus) *pStatus = UVCMD_STATUS_INVALID_PARAMETER;
    return UVCMD_STATUS_INVALID_PARAMETER;
  }
  int32_t n = 0;
  // As with the thread count, the default skips the limits. A negative numiterate skips them too,
  // but here it means endless repetition, not the maximum.
  if (SMNVPUTF8ToTypeValue(argc, argv, "numiterate", 1, &n, sizeof n, SM_VTYPE_S32) != 0) {
    n = defCount;
  } else if (n >= 0 && (n < minCount || (maxCount > 0 && n > maxCount))) {
    UVCmdErrf(pCtl, "Parameter %s exceeds limits min: %d max: %d\n", "numiterate", minCount, maxCount);
    if (pStatus) *pStatus = UVCMD_STATUS_INVALID_PARAMETER;
    return UVCMD_STATUS_INVALID_PARAMETER;
  }
  int32_t pause = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "pausemsecs", 1, &pause, sizeof pause, SM_VTYPE_S32) != 0) pause = 0;
  return UVCmdFunctionIteratorNum(pCtl, fn, pArg, pStatus, n, pause);
}
