// Named locks (SysV semaphores) and API threads.
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hvtest.h"

namespace {

using Clock = std::chrono::steady_clock;

// A lock name of this test run; the key file and semaphore are removed again.
class LockName {
 public:
  // The process id separates concurrent runs and the counter separates names within one run. The
  // cleanup here removes what an earlier process with the same id may have left.
  explicit LockName(const char* what) {
    static int counter = 0;
    name_ = "hvt" + std::to_string(::getpid()) + "_" + what + std::to_string(counter++);
    path_ = "/tmp/" + name_;
    cleanup();
  }
  ~LockName() { cleanup(); }
  const char* name() const { return name_.c_str(); }
  const std::string& path() const { return path_; }
  // Looks the semaphore up without creating it; -1 if the key file or the semaphore is missing.
  int semid() const {
    key_t k = ::ftok(path_.c_str(), 'a');
    return k == -1 ? -1 : ::semget(k, 1, 0);
  }

 private:
  // The semaphore goes first, because its key can be made only while the key file exists.
  void cleanup() {
    int id = semid();
    if (id >= 0) ::semctl(id, 0, IPC_RMID);
    ::unlink(path_.c_str());
  }
  std::string name_, path_;
};

// The caller owns the lock and ends it through the destructor, which takes the address of the
// pointer and sets it to null.
HV_LOCK* makeLock(const char* name) {
  HV_LOCK* l = HV_LOCK_Class();
  EXPECT_NE(l, nullptr);
  EXPECT_EQ(l->initLock(l, name), 0) << name;
  return l;
}

TEST(LockTest, SecondOpenSharesTheSemaphoreWithoutResetting) {
  LockName n("share");
  HV_LOCK* a = makeLock(n.name());
  EXPECT_EQ(a->path, n.path());
  ASSERT_GE(a->semid, 0);
  EXPECT_EQ(a->semid, n.semid());  // the key is ftok's
  EXPECT_EQ(::semctl(a->semid, 0, GETVAL), 1);
  // Taken before the second open, so that the value is 0: if opening b set the value again, it
  // would read 1 below.
  a->lock(a);
  HV_LOCK* b = makeLock(n.name());
  EXPECT_EQ(b->semid, a->semid);
  EXPECT_EQ(::semctl(a->semid, 0, GETVAL), 0);  // only the first set the value
  a->unlock(a);
  EXPECT_EQ(::semctl(a->semid, 0, GETVAL), 1);
  struct semid_ds ds;
  ASSERT_EQ(::semctl(a->semid, 0, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.sem_perm.mode & 0777, 0600u);
  struct stat st;
  ASSERT_EQ(::stat(n.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  a->destructor(&a);
  EXPECT_EQ(a, nullptr);
  b->destructor(&b);
}

TEST(LockTest, LongNameGivesKeyFilePath) {
  std::string name = "hvt" + std::to_string(::getpid()) + "_abcdefghijklmnopqrst";
  // The name has at least 25 characters before this, so it is always cut to 20 and never padded.
  name.resize(20);
  // This guard has another name and does not clean up after the lock below, so the test removes
  // that semaphore and key file itself.
  LockName guard("unused");
  HV_LOCK* l = makeLock(name.c_str());
  EXPECT_EQ(std::string(l->path), "/tmp/" + name);
  ::semctl(l->semid, 0, IPC_RMID);
  ::unlink(l->path);
  l->destructor(&l);
}

TEST(LockTest, UnsafeKeyFilesAreRefused) {
  LockName n("link");
  LockName target("target");
  // The target does not exist. Creating a key file through the link would make it, which the stat
  // below would notice.
  ASSERT_EQ(::symlink(target.path().c_str(), n.path().c_str()), 0);
  HV_LOCK* l = HV_LOCK_Class();
  EXPECT_NE(l->initLock(l, n.name()), 0);
  EXPECT_EQ(l->semid, -1);
  struct stat st;
  EXPECT_NE(::stat(target.path().c_str(), &st), 0);  // the link was not followed
  EXPECT_EQ(l->lock(l), 0);                          // no semaphore: lock and unlock do nothing
  EXPECT_EQ(l->unlock(l), 0);
  l->destructor(&l);

  // A directory cannot serve as key file. The guard's unlink does not remove it, hence the rmdir.
  LockName d("dir");
  ASSERT_EQ(::mkdir(d.path().c_str(), 0700), 0);
  l = HV_LOCK_Class();
  EXPECT_NE(l->initLock(l, d.name()), 0);
  l->destructor(&l);
  ::rmdir(d.path().c_str());

  // Giving a file or a semaphore set to another user needs root, so these two cases run only then.
  if (::geteuid() == 0) {
    LockName o("owner");
    int fd = ::open(o.path().c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, 1, 1), 0);
    ::close(fd);
    l = HV_LOCK_Class();
    EXPECT_NE(l->initLock(l, o.name()), 0);  // another user's key file
    l->destructor(&l);

    LockName s("set");
    // Here the key file keeps its proper owner and only the set changes hands, so the refusal must
    // come from the check of the set.
    HV_LOCK* first = makeLock(s.name());
    struct semid_ds ds;
    ASSERT_EQ(::semctl(first->semid, 0, IPC_STAT, &ds), 0);
    ds.sem_perm.uid = 1;
    ASSERT_EQ(::semctl(first->semid, 0, IPC_SET, &ds), 0);
    l = HV_LOCK_Class();
    EXPECT_NE(l->initLock(l, s.name()), 0);  // a set another user owns
    l->destructor(&l);
    first->destructor(&first);
  }
}

TEST(LockTest, NullLockDoesNothing) {
  // There is one null lock for the whole process: each call returns the same object, and the
  // destructor leaves the pointer as it is.
  HV_LOCK* d = HV_D_LOCK_Class();
  EXPECT_EQ(d, HV_D_LOCK_Class());
  EXPECT_EQ(d->initLock(d, "x"), 0);
  EXPECT_EQ(d->lock(d), 0);
  EXPECT_EQ(d->lock(d), 0);  // not a real lock: never waits
  EXPECT_EQ(d->unlock(d), 0);
  d->destructor(&d);
  EXPECT_NE(d, nullptr);
}

TEST(LockTest, ExclusionAcrossForkAndUndoOnExit) {
  LockName n("fork");
  HV_LOCK* l = makeLock(n.name());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Locked before the fork, so the child has to wait from the start.
  l->lock(l);
  pid_t child = ::fork();
  if (child == 0) {
    l->lock(l);
    // The steady clock is common to all processes of the machine, so the child's time can be
    // compared with the parent's.
    long long t = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    (void)!::write(fds[1], &t, sizeof t);
    _exit(0);  // dies holding the lock: the undo returns it
  }
  // Gives the child time to reach its lock call and wait there.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Read before the unlock: read after it, the time could be later than the child's even though
  // the lock worked.
  long long released = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  l->unlock(l);
  long long got = 0;
  ASSERT_EQ(::read(fds[0], &got, sizeof got), ssize_t(sizeof got));
  EXPECT_GE(got, released);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has been waited for, so its undo is done: 1 means that the lock came back although
  // the child never unlocked it.
  EXPECT_EQ(::semctl(l->semid, 0, GETVAL), 1);
  l->lock(l);  // free again
  l->unlock(l);
  ::close(fds[0]);
  ::close(fds[1]);
  l->destructor(&l);
}

std::atomic<int> g_calls{0};
// Runs on the API thread, hence the atomic counters; the argument may name a second counter or be
// null.
void countCall(void* arg) {
  ++g_calls;
  if (arg) static_cast<std::atomic<int>*>(arg)->fetch_add(1);
}

// A thread's period, pause and resume are timed against the library's test
// build (tests/period_test.cpp).

TEST(ThreadTest, CloseRightAfterStartDoesNotWaitOutThePeriod) {
  HV_API_THREAD* t = APIThreadClass("a-rather-long-thread-name-beyond-thirty-two-characters", 60, countCall, nullptr);
  ASSERT_NE(t, nullptr);
  // Lets the thread start and enter its pause, which close must then cut short.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto start = Clock::now();
  t->close(t);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
}

TEST(MemoryObjectTest, ProcessLocalRecord) {
  HV_MEMORY* m = MemoryFunctionClass("Thing", 12);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->isNew, 1);
  // Still new although the object exists: the record belongs to this process and is not entered
  // anywhere that MemoryIsNew looks.
  EXPECT_EQ(MemoryIsNew("Thing", 12), 1);
  uint8_t* r = static_cast<uint8_t*>(m->getMemory(m));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r[i], 0);
  m->lock(m);
  m->unlock(m);
  m->destructor(&m);
  EXPECT_EQ(m, nullptr);
}

}  // namespace
