// Named semaphores and mutexes of the support-library stand-in, shared between
// processes: a POSIX named semaphore per object (a mutex is one of count 1, so
// a second lock by its holder times out), named after the install folder and
// the object's name so that parallel tests do not contend, with a reference
// count in $QZSIM_ROOT/sim/sync/<key>.ref kept under flock: the object lives
// while any process holds a handle and goes when the last one closes.
// Events (named ones within the process) and read/write locks are local.
// Fault switches in $QZSIM_ROOT/sim/sync.ini: recursive=1 (mutexes are
// recursive), acceptneg=1 (a release count of -1 is accepted).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/qzsupt.h"
#include "sim/qzsupt/qzsupt_sim.h"

// A named semaphore or mutex is a POSIX semaphore paired with a count file: NamedCreate opens or
// makes the semaphore while WithRefCount holds the file's lock, and NamedClose unlinks it under
// the same lock when the last handle goes. NamedAcquire and NamedRelease work on the handle
// between those two calls. An event is a flag under its own mutex and condition variable, while
// gEventLock guards the name table and the reference counts. Waits take milliseconds, a negative
// value meaning no limit; the read/write locks ignore their timeout argument and block.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The magic word must stay the first member, since IsNamed reads it without knowing the handle's
// type. Owner and depth belong to this handle alone, so a second handle on the same mutex, even in
// one process, does not know who holds it.
struct Named {
  uint32_t magic;
  sem_t* sem;
  bool mutex;
  std::string semName;
  std::string refPath;
  pthread_t owner;  // recursive mutexes only
  int depth;
};

// Xor then multiply for each byte, wrapping at 64 bits. Processes find each other's objects
// through this value, so all of them must compute it alike.
uint64_t Hash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Changes the reference count by delta under the file's lock; returns the
// count before the change and runs step with it while the lock is held.
template <typename Step>
long WithRefCount(const std::string& path, long delta, Step step) {
  // Each call opens the file anew, so flock also keeps threads of one process apart. If the open
  // fails, step does not run and the caller sees -1.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  char buf[32] = {0};
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  // A file just created is empty and reads as count 0.
  long before = n > 0 ? strtol(buf, nullptr, 10) : 0;
  long after = before;
  // A step that returns false leaves the count as it was, so a failed open of the semaphore is not
  // counted.
  if (step(before)) after = before + delta;
  if (after < 0) after = 0;
  int len = snprintf(buf, sizeof buf, "%ld\n", after);
  // The old text goes first, because a shorter number such as 9 after 10 would leave old bytes
  // behind.
  if (ftruncate(fd, 0) == 0) {
    ssize_t w = pwrite(fd, buf, static_cast<size_t>(len), 0);
    (void)w;
  }
  flock(fd, LOCK_UN);
  close(fd);
  return before;
}

// Guards gEvents and the refs of every event; the signalled flag is guarded by the event's own mu.
std::mutex gEventLock;

struct Event {
  uint32_t magic;
  pthread_mutex_t mu;
  pthread_cond_t cv;
  bool manual;
  bool signalled;
  std::string name;
  int refs;
};
std::map<std::string, Event*> gEvents;  // named events of the process

}  // namespace

namespace qzsim {

// For example, 1500 ms adds 1 s and 500000000 ns; with 700000000 ns on the clock the sum is
// 1200000000, which becomes one more second and 200000000 ns. One carry is enough, as both parts
// are below a second, and the timed waits refuse a nanosecond field of a full second.
struct timespec Deadline(int32_t msecs, clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  ts.tv_sec += msecs / 1000;
  ts.tv_nsec += static_cast<long>(msecs % 1000) * 1000000L;
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec++;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

// Reads the file on each call, so a switch can be changed while a process runs; any non-zero
// number turns it on.
bool SyncSwitch(const char* name) { return Setting(Root(), "sync.ini", name, 0) != 0; }

bool IsNamed(void* handle) { return handle != nullptr && *static_cast<uint32_t*>(handle) == kNamedMagic; }

// Returns null for an empty name, for a failed open, and when create is false and nobody holds the
// object. An object already in use keeps its count, so initial matters only to the first creator.
void* NamedCreate(const char* name, bool mutex, int32_t initial, bool create) {
  if (name == nullptr || *name == '\0') return nullptr;
  std::string root = Root();
  std::string dir = root + "/sim/sync";
  mkdir((root + "/sim").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  char key[64];
  // The last letter keeps a mutex and a semaphore of the same name apart.
  snprintf(key, sizeof key, "%016llx%c", static_cast<unsigned long long>(Hash(root + "\n" + name)), mutex ? 'm' : 's');
  Named* h = new (std::nothrow) Named();
  if (h == nullptr) return nullptr;
  h->magic = kNamedMagic;
  h->mutex = mutex;
  h->semName = std::string("/qzsim-") + key;
  h->refPath = dir + "/" + key + ".ref";
  // Stays in place when the count file cannot be opened or step declines, which is how the check
  // below sees a failure.
  h->sem = SEM_FAILED;
  WithRefCount(h->refPath, 1, [&](long before) {
    if (before == 0) {
      if (!create) return false;
      sem_unlink(h->semName.c_str());  // a stale one from a process that died
      // O_EXCL makes sure the semaphore starts with this initial count and not with one left over.
      h->sem = sem_open(h->semName.c_str(), O_CREAT | O_EXCL, 0600, static_cast<unsigned>(initial > 0 ? initial : 0));
    } else {
      h->sem = sem_open(h->semName.c_str(), 0);
    }
    return h->sem != SEM_FAILED;
  });
  if (h->sem == SEM_FAILED) {
    delete h;
    return nullptr;
  }
  return h;
}

// Answers 0 when acquired, 3 on a timeout and -1 on another error. With msecs 0 it takes a free
// semaphore at once or times out.
int32_t NamedAcquire(void* handle, int32_t msecs) {
  Named* h = static_cast<Named*>(handle);
  if (h->mutex && SyncSwitch("recursive") && h->depth > 0 && pthread_equal(h->owner, pthread_self())) {
    h->depth++;
    return 0;
  }
  int r;
  if (msecs < 0) {
    do r = sem_wait(h->sem);
    while (r != 0 && errno == EINTR);
  } else {
    // sem_timedwait measures against the realtime clock. The deadline is absolute, so a retry
    // after a signal does not lengthen the wait.
    struct timespec ts = qzsim::Deadline(msecs, CLOCK_REALTIME);
    do r = sem_timedwait(h->sem, &ts);
    while (r != 0 && errno == EINTR);
  }
  if (r != 0) return errno == ETIMEDOUT ? 3 : -1;
  if (h->mutex) {
    h->owner = pthread_self();
    h->depth = 1;
  }
  return 0;
}

int32_t NamedRelease(void* handle, int32_t count, int32_t* pPrev) {
  Named* h = static_cast<Named*>(handle);
  // With acceptneg a count of -1 is answered with success, but nothing is posted.
  if (count <= 0) return (count == -1 && SyncSwitch("acceptneg")) ? 0 : SM_STATUS_INVALID_PARAMETER;
  if (h->mutex) {
    // An inner unlock of a recursive mutex only steps the depth down; the semaphore is posted by
    // the outermost one, and pPrev is not written here.
    if (h->depth > 1) {
      h->depth--;
      return 0;
    }
    // Cleared before the post: once posted, another thread may lock through this handle and set
    // its own depth.
    h->depth = 0;
  }
  if (pPrev) {
    int v = 0;
    // Taken before the posts, so it is the earlier count, though other processes may change it at
    // any moment.
    sem_getvalue(h->sem, &v);
    *pPrev = v;
  }
  for (int32_t i = 0; i < count; i++)
    if (sem_post(h->sem) != 0) return -1;
  return 0;
}

void NamedClose(void* handle) {
  Named* h = static_cast<Named*>(handle);
  sem_close(h->sem);
  WithRefCount(h->refPath, -1, [&](long before) {
    // The unlink happens under the file's lock, so no other process can open the semaphore between
    // the last count and its removal.
    if (before <= 1) sem_unlink(h->semName.c_str());
    return true;
  });
  delete h;
}

}  // namespace qzsim

EXPORT void* SMSemaphoreCreate_s(const char* name, int32_t initialCount, uint32_t access) {
  (void)access;  // the access attribute is accepted; the stand-in grants every process of the user
  return SMSemaphoreCreate(name, initialCount);
}

EXPORT void* SMSemaphoreOpen(const char* name) { return qzsim::NamedCreate(name, false, 0, false); }

EXPORT void* SMMutexCreate_s(const char* name, uint32_t access) {
  (void)access;
  return SMMutexCreate(name);
}

EXPORT void* SMMutexOpen(const char* name) { return qzsim::NamedCreate(name, true, 0, false); }

// ---- events ----

EXPORT void* SMEventCreate(const char* name, int32_t manualReset, int32_t initialState) {
  std::lock_guard<std::mutex> g(gEventLock);
  if (name && *name) {
    auto it = gEvents.find(name);
    // An existing event is shared as it stands; manualReset and initialState of this call are
    // ignored.
    if (it != gEvents.end()) {
      it->second->refs++;
      return it->second;
    }
  }
  Event* e = new (std::nothrow) Event();
  if (e == nullptr) return nullptr;
  e->magic = qzsim::kLocalMagic;
  pthread_mutex_init(&e->mu, nullptr);
  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  // Must match the clock SMEventWait passes to Deadline; the monotonic clock keeps waits
  // unaffected by changes of the system time.
  pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
  pthread_cond_init(&e->cv, &ca);
  pthread_condattr_destroy(&ca);
  e->manual = manualReset != 0;
  e->signalled = initialState != 0;
  e->refs = 1;
  if (name && *name) {
    e->name = name;
    gEvents[name] = e;
  }
  return e;
}

EXPORT void* SMEventOpen(const char* name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> g(gEventLock);
  auto it = gEvents.find(name);
  if (it == gEvents.end()) return nullptr;
  it->second->refs++;
  return it->second;
}

EXPORT int32_t SMEventWait(void* event, int32_t msecs) {
  Event* e = static_cast<Event*>(event);
  if (e == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&e->mu);
  struct timespec ts = qzsim::Deadline(msecs < 0 ? 0 : msecs, CLOCK_MONOTONIC);
  int32_t r = 0;
  // The flag is tested again after every wake-up, as a wait may end without a set or another
  // waiter may have consumed it.
  while (!e->signalled) {
    if (msecs < 0) {
      pthread_cond_wait(&e->cv, &e->mu);
    } else if (pthread_cond_timedwait(&e->cv, &e->mu, &ts) == ETIMEDOUT) {
      // A set that arrives just as the time runs out still counts as success.
      if (!e->signalled) r = 3;
      break;
    }
  }
  // An auto-reset event is consumed while mu is held, so one set lets one waiter through even
  // though the broadcast wakes them all.
  if (r == 0 && !e->manual) e->signalled = false;
  pthread_mutex_unlock(&e->mu);
  return r;
}

EXPORT int32_t SMEventSet(void* event) {
  Event* e = static_cast<Event*>(event);
  if (e == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&e->mu);
  e->signalled = true;
  pthread_cond_broadcast(&e->cv);
  pthread_mutex_unlock(&e->mu);
  return 0;
}

EXPORT int32_t SMEventReset(void* event) {
  Event* e = static_cast<Event*>(event);
  if (e == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&e->mu);
  e->signalled = false;
  pthread_mutex_unlock(&e->mu);
  return 0;
}

EXPORT void SMEventDestroy(void* event) {
  Event* e = static_cast<Event*>(event);
  if (e == nullptr) return;
  {
    std::lock_guard<std::mutex> g(gEventLock);
    if (--e->refs > 0) return;
    // The name goes under the same lock as the last reference, so no open can find an event that
    // is about to be freed.
    if (!e->name.empty()) gEvents.erase(e->name);
  }
  pthread_cond_destroy(&e->cv);
  pthread_mutex_destroy(&e->mu);
  delete e;
}

// ---- read/write locks ----

EXPORT void* SMRWLCreate(int32_t) {
  pthread_rwlock_t* l = static_cast<pthread_rwlock_t*>(malloc(sizeof(pthread_rwlock_t)));
  if (l && pthread_rwlock_init(l, nullptr) != 0) {
    free(l);
    return nullptr;
  }
  return l;
}
EXPORT int32_t SMRWLReadLockGet(void* l, int32_t) {
  return l && pthread_rwlock_rdlock(static_cast<pthread_rwlock_t*>(l)) == 0 ? 0 : -1;
}
EXPORT int32_t SMRWLWriteLockGet(void* l, int32_t) {
  return l && pthread_rwlock_wrlock(static_cast<pthread_rwlock_t*>(l)) == 0 ? 0 : -1;
}
EXPORT int32_t SMRWLReadLockRelease(void* l) {
  return l && pthread_rwlock_unlock(static_cast<pthread_rwlock_t*>(l)) == 0 ? 0 : -1;
}
EXPORT int32_t SMRWLWriteLockRelease(void* l) {
  return l && pthread_rwlock_unlock(static_cast<pthread_rwlock_t*>(l)) == 0 ? 0 : -1;
}
EXPORT void SMRWLDestroy(void* l) {
  if (l == nullptr) return;
  pthread_rwlock_destroy(static_cast<pthread_rwlock_t*>(l));
  free(l);
}
