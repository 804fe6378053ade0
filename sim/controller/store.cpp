#include "store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

Session::Session(const std::string& path) : path_(path) {
  lockFd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ >= 0) {
    while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  std::string text;
  if (!readFile(path, text)) {
    state_ = defaultState();  // first use: seed
  } else if (!State::parse(text, state_)) {
    journal("state unreadable: reseeded");
    state_ = defaultState();
  }
}

Session::~Session() {
  std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << state_.serialize();
    ok_ = bool(out);
  }
  if (ok_) std::rename(tmp.c_str(), path_.c_str());
  if (lockFd_ >= 0) {
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
  }
}

}  // namespace kivsim
