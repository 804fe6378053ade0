// Named locks (SysV semaphores keyed by files under /tmp) and API threads.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "internal.h"

namespace hv {

// The key comes from the inode and device of the open descriptor, so it belongs to the file that
// passed the checks and not to whatever the path names later. With project 0x61, inode 0x12345 and
// device 0x801 the key is 0x61012345. Failure answers -1 with errno set.
key_t keyFromFile(const char* path, int projectId, int openFlags) {
  // O_NOFOLLOW refuses a symbolic link as the last path part. An existing file is reused, so each
  // process that opens the same name arrives at the same key.
  int fd = ::open(path, openFlags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  int rc = ::fstat(fd, &st);
  // close() may overwrite errno, so the value left by fstat is kept for the caller.
  int saved = errno;
  ::close(fd);
  if (rc != 0) {
    errno = saved;
    return -1;
  }
  // Only a regular file owned by the effective user gives a key; a name already taken by another
  // user ends in EPERM.
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    errno = EPERM;
    return -1;
  }
  // ftok's formula, taken from the file actually opened.
  return key_t((st.st_ino & 0xffff) | ((st.st_dev & 0xff) << 16) | ((uint32_t(projectId) & 0xff) << 24));
}

void wipeFree(void* p, size_t n) {
  if (!p) return;
  // A plain memset before free may be optimised away, explicit_bzero may not. n must not exceed
  // the size of the block.
  explicit_bzero(p, n);
  std::free(p);
}

void sleepMs(unsigned ms) {
  // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  struct timespec ts {
    time_t(ms / 1000), long(ms % 1000) * 1000000L
  };
  // On a signal nanosleep writes the time still left into ts, so the next round sleeps only the
  // rest.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace hv

extern "C" {

// ---------------- lock object ----------------

static int lockInit(HV_LOCK* self, const char* name) {
  if (!self || !name) {
    errno = EINVAL;
    return -1;
  }
  // semid stays -1 until every step has succeeded. With -1, lock and unlock do nothing and answer
  // 0, so the caller has to test the result of initLock.
  self->semid = -1;
  std::snprintf(self->path, sizeof self->path, "/tmp/%s", name);
  key_t key = hv::keyFromFile(self->path, 'a', O_RDONLY);
  if (key == key_t(-1)) return -1;
  // IPC_EXCL separates the creator from those who join. Only the creator may set the value to 1; a
  // joiner doing so would free a semaphore that another process holds.
  int id = ::semget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
  if (id >= 0) {
    union {
      int val;
    } arg{1};
    if (::semctl(id, 0, SETVAL, arg.val) != 0) return -1;
    self->semid = id;
    return 0;
  }
  if (errno != EEXIST) return -1;
  id = ::semget(key, 1, 0600);
  if (id < 0) return -1;
  struct semid_ds ds;
  if (::semctl(id, 0, IPC_STAT, &ds) != 0) return -1;
  // Owner and creator must both be the effective user before an existing set is used.
  if (ds.sem_perm.uid != ::geteuid() || ds.sem_perm.cuid != ::geteuid()) {
    errno = EPERM;
    return -1;
  }
  self->semid = id;
  return 0;
}

// A delta of -1 waits until the value is at least 1, +1 gives it back. SEM_UNDO makes the kernel
// reverse the step when the process ends, so a holder that dies does not keep the lock.
static int semStep(HV_LOCK* self, short delta) {
  if (!self || self->semid < 0) return 0;
  struct sembuf op {
    0, delta, SEM_UNDO
  };
  int rc;
  // semop is not resumed after a signal handler, so an interrupted wait is started again.
  do {
    rc = ::semop(self->semid, &op, 1);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// The threads of this process also queue on a mutex per semaphore set, so
// that thread checkers see the exclusion the semaphore gives.
static std::mutex& processMutex(int semid) {
  static std::mutex guard;
  // The map and its mutexes are never deleted, so static destruction at exit cannot take them from
  // threads still running.
  static std::map<int, std::mutex*>* mutexes = new std::map<int, std::mutex*>;
  static pid_t owner = ::getpid();
  std::lock_guard<std::mutex> g(guard);
  if (::getpid() != owner) {
    // a forked child: the parent's mutexes may have been held at the fork
    mutexes = new std::map<int, std::mutex*>;
    owner = ::getpid();
  }
  // A new id inserts a null pointer, filled just below. The map holds pointers, so the returned
  // reference stays valid after guard is released and when the map grows.
  std::mutex*& m = (*mutexes)[semid];
  if (!m) m = new std::mutex;
  return *m;
}

static int lockLock(HV_LOCK* self) {
  if (!self || self->semid < 0) return 0;
  std::mutex& m = processMutex(self->semid);
  // The mutex is taken before the semaphore and released after it. If the semaphore step fails the
  // mutex is given back, so a caller that got a nonzero answer must not unlock.
  m.lock();
  int rc = semStep(self, -1);
  if (rc != 0) m.unlock();
  return rc;
}

static int lockUnlock(HV_LOCK* self) {
  if (!self || self->semid < 0) return 0;
  // The thread that locked has to unlock, as std::mutex demands. The mutex is released even if the
  // semaphore step fails.
  int rc = semStep(self, 1);
  processMutex(self->semid).unlock();
  return rc;
}
static void lockDestroy(HV_LOCK** self) {
  // Only the object is freed. The semaphore set and its key file remain, since other processes may
  // be using them, and a held lock is not released here.
  if (!self || !*self) return;
  std::free(*self);
  *self = nullptr;
}

HV_LOCK* HV_LOCK_Class(void) {
  HV_LOCK* l = static_cast<HV_LOCK*>(std::calloc(1, sizeof(HV_LOCK)));
  if (!l) return nullptr;
  l->semid = -1;
  l->initLock = lockInit;
  l->lock = lockLock;
  l->unlock = lockUnlock;
  l->destructor = lockDestroy;
  return l;
}

static int nullInit(HV_LOCK*, const char*) { return 0; }
static int nullStep(HV_LOCK*) { return 0; }
static void nullDestroy(HV_LOCK**) {}

HV_LOCK* HV_D_LOCK_Class(void) {
  // One static object serves all callers, which is why its destructor frees nothing and leaves the
  // caller's pointer as it is.
  static HV_LOCK nullLock = {-1, {0}, nullInit, nullStep, nullStep, nullDestroy};
  return &nullLock;
}

// ---------------- API threads ----------------

// Thread record (12 bytes): u16 period, u16 running, u16 users, u32 owner pid.
static uint8_t* threadRecord(HV_API_THREAD* t) {
  if (!t || !t->memory) return nullptr;
  return static_cast<uint8_t*>(t->memory->getMemory(t->memory));
}
static uint8_t loadFlag(const uint8_t* f) { return __atomic_load_n(f, __ATOMIC_ACQUIRE); }
static void storeFlag(uint8_t* f, uint8_t v) { __atomic_store_n(f, v, __ATOMIC_RELEASE); }

static void threadPause(HV_API_THREAD* t) {
  // The thread keeps its rhythm and skips the callback; a callback already running is not
  // interrupted.
  if (t) storeFlag(&t->active, 0);
}
static void threadResume(HV_API_THREAD* t) {
  if (t) storeFlag(&t->active, 1);
}

static int threadExist(HV_API_THREAD* t) {
  uint8_t* rec = threadRecord(t);
  if (!rec) return 0;
  t->memory->lock(t->memory);
  // Both the shared count and this object's ownership are needed, so an object that merely
  // attached to the record answers 0 while the owner's thread runs.
  int running = wire::getLe16(rec + 2) != 0 && loadFlag(&t->owner);
  t->memory->unlock(t->memory);
  return running;
}

static void adjust16(uint8_t* p, int delta) { wire::putLe16(p, uint16_t(wire::getLe16(p) + delta)); }

static void threadClose(HV_API_THREAD* t) {
  if (!t) return;
  uint8_t* rec = threadRecord(t);
  if (t->memory) t->memory->lock(t->memory);
  storeFlag(&t->stop, 1);
  storeFlag(&t->active, 0);
  bool started = rec && loadFlag(&t->owner);
  if (rec) {
    if (started) adjust16(rec + 2, -1);
    adjust16(rec + 4, -1);
  }
  if (t->memory) t->memory->unlock(t->memory);
  // The join comes after the unlock, so the record is not locked while a callback finishes. It
  // must come before the memory and t are released, because the thread reads both.
  if (started) ::pthread_join(pthread_t(t->threadId), nullptr);
  if (t->memory) t->memory->destructor(&t->memory);
  std::free(t);
}

void* VmwareAPIThread_Run(void* arg) {
  HV_API_THREAD* t = static_cast<HV_API_THREAD*>(arg);
  uint8_t* rec = threadRecord(t);
  if (!rec) return nullptr;
  hv::sleepMs(1);
  while (!loadFlag(&t->stop)) {
    // The period is read again each round, so a later APIThreadClass on the same record changes
    // the pace of a running thread. The wait is cut into short pauses so that a stop is noticed
    // after at most about one of them.
    unsigned sleeps = unsigned(wire::getLe16(rec)) * hv::kThreadPausesPerSecond;
    for (unsigned i = 0; i < sleeps && !loadFlag(&t->stop); ++i) hv::sleepMs(hv::kThreadPauseMs);
    // A stop that arrived during the wait must not lead to one more callback.
    if (loadFlag(&t->stop)) break;
    if (loadFlag(&t->active) && loadFlag(&t->owner) && t->callback) t->callback(t->arg);
  }
  return nullptr;
}

HV_API_THREAD* APIThreadClass(const char* name, uint16_t period, HV_THREAD_CALLBACK callback, void* arg) {
  HV_API_THREAD* t = static_cast<HV_API_THREAD*>(std::calloc(1, sizeof(HV_API_THREAD)));
  if (!t) return nullptr;
  t->active = 1;
  t->callback = callback;
  t->arg = arg;
  // Six characters for the prefix, 32 of the name and the terminator. Names that agree in their
  // first 32 characters share one record.
  char memName[6 + 32 + 1];
  std::snprintf(memName, sizeof memName, "Thread%.32s", name ? name : "");
  t->memory = MemoryFunctionClass(memName, 12);
  t->pause = threadPause;
  t->resume = threadResume;
  t->close = threadClose;
  t->exist = threadExist;
  uint8_t* rec = threadRecord(t);
  if (!rec) return t;  // no record: the thread never starts, exist answers 0
  adjust16(rec + 4, 1);
  wire::putLe16(rec, period);
  bool isNew = t->memory->isNew != 0;
  // Only the object that finds the record new becomes owner and starts a thread; the others just
  // count as users and set the period.
  if (isNew) {
    wire::putLe32(rec + 8, uint32_t(::getpid()));
    t->owner = 1;
  }
  if (!t->owner) return t;
  pthread_t tid;
  // The running count is raised before the start so the thread never sees
  // a record that does not count it.
  adjust16(rec + 2, 1);
  if (::pthread_create(&tid, nullptr, VmwareAPIThread_Run, t) == 0) {
    t->threadId = (unsigned long)tid;
  } else {
    // Clearing owner along with the count keeps threadClose from joining a thread that was never
    // created.
    adjust16(rec + 2, -1);
    storeFlag(&t->owner, 0);
  }
  return t;
}

}  // extern "C"
