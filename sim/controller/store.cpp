#include "store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace kivsim {

std::string statePath(const std::string& fallback) {
  const char* env = std::getenv("KIV_SIM_STATE");
  if (env && *env) return env;
  return fallback;
}

std::string journalPath(const std::string& state) { return state + ".journal"; }

std::string folderOf(const void* addr) {
  Dl_info info;
  if (dladdr(addr, &info) && info.dli_fname && info.dli_fname[0]) {
    // The name the loader used, made absolute (a relative library path is
    // relative to the working directory the program started in).
    char* full = realpath(info.dli_fname, nullptr);
    if (full) {
      std::string f = full;
      std::free(full);
      return f.substr(0, f.rfind('/'));
    }
  }
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    std::string f(buf, size_t(n));
    return f.substr(0, f.rfind('/'));
  }
  return ".";
}

void journalAppend(const std::string& state, const std::string& line) {
  int fd = open(journalPath(state).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string l = line + "\n";
  ssize_t w = write(fd, l.data(), l.size());
  (void)w;
  close(fd);
}

std::string journalRead(const std::string& state) {
  std::ifstream in(journalPath(state));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void journalClear(const std::string& state) {
  int fd = open(journalPath(state).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

static bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string blockFilePath(const std::string& state) { return state + ".blocks"; }

namespace {

// The identity of the state file itself, into `v`.
bool fileOf(const std::string& path, StateVersion& v) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  v.dev = st.st_dev;
  v.ino = st.st_ino;
  v.size = st.st_size;
  v.mtimeSec = long(st.st_mtim.tv_sec);
  v.mtimeNsec = long(st.st_mtim.tv_nsec);
  return true;
}

bool versionOf(int lockFd, const std::string& path, StateVersion& v) {
  if (lockFd < 0 || !fileOf(path, v)) return false;
  char buf[64];
  ssize_t n = pread(lockFd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  v.mark.assign(buf, size_t(n));
  return true;
}

// A mark no other save writes: this process, its start and a count.
std::string newMark() {
  static const std::string self = [] {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return std::to_string(getpid()) + "." + std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
  }();
  static std::atomic<uint64_t> count{0};
  return self + "." + std::to_string(++count);
}

// Makes `text` the whole content of the open file, written over the old one
// in place. Every reader holds the lock, so none meets a file half written;
// and a file rewritten in place, neither emptied first nor replaced by a
// rename, is not pushed to the disk at each save (which ext4 does to a
// replaced file: a transfer of many small requests, each saving the state,
// would wait on the disk at every request).
bool rewrite(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pwrite(fd, text.data() + done, text.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ftruncate(fd, off_t(text.size())) == 0;
}

// The state this process last saw, per state file.
std::mutex g_keptMu;
struct Kept {
  bool valid = false;
  StateVersion version;
  State state;
};
// Freed with the library that holds it (a stand-in's unload or the end of the
// process); a session that ends later, from another library's exit code, reads
// and saves the file without keeping it.
bool g_keptGone = false;
struct KeptStates {
  std::map<std::string, Kept> byPath;
  ~KeptStates() {
    std::lock_guard<std::mutex> g(g_keptMu);
    byPath.clear();
    g_keptGone = true;
  }
};
KeptStates g_kept;

}  // namespace

Session::Session(const std::string& path) : path_(path) {
  lockFd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ >= 0) {
    while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  known_ = versionOf(lockFd_, path, loaded_);
  bool taken = false;
  if (known_) {
    std::lock_guard<std::mutex> g(g_keptMu);
    if (!g_keptGone) {
      auto it = g_kept.byPath.find(path);
      if (it != g_kept.byPath.end() && it->second.valid && it->second.version == loaded_) {
        state_ = std::move(it->second.state);
        it->second.valid = false;
        taken = true;
      }
    }
  }
  if (!taken) {
    std::string text;
    if (!readFile(path, text)) {
      state_ = defaultState();  // first use: seed
      mustSave_ = true;
    } else if (!State::parse(text, state_)) {
      journal("state unreadable: reseeded");
      state_ = defaultState();
      mustSave_ = true;
    }
  }
  state_.blockFile = blockFilePath(path);
  loadedStamp_ = state_.kv.stamp();
  loadedFaults_ = state_.faults;
}

void Session::reset() {
  state_ = defaultState();
  state_.blockFile = blockFilePath(path_);
  unlink(state_.blockFile.c_str());
  mustSave_ = true;
}

Session::~Session() {
  bool changed = mustSave_ || state_.kv.stamp() != loadedStamp_ || state_.faults != loadedFaults_;
  // Unchanged, the file is still the version taken (the lock was held since).
  bool keep = known_;
  if (changed) {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ok_ = fd >= 0 && rewrite(fd, state_.serialize());
    if (fd >= 0 && close(fd) != 0) ok_ = false;
    loaded_.mark = newMark();
    keep = ok_ && lockFd_ >= 0 && rewrite(lockFd_, loaded_.mark) && fileOf(path_, loaded_);
  }
  if (std::lock_guard<std::mutex> g(g_keptMu); !g_keptGone) {
    Kept& k = g_kept.byPath[path_];
    k.valid = keep;
    k.version = keep ? std::move(loaded_) : StateVersion();
    k.state = keep ? std::move(state_) : State();
  }
  if (lockFd_ >= 0) {
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
  }
}

}  // namespace kivsim
