// Test support for whole runs of rovcli: the built program as a child process
// (pipes or a pseudo-terminal), or the application's entry in a forked child
// with a shortened clock.
#pragma once

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/byteorder.h"
#include "rovcli/tests/PeerHarness.h"

namespace rovtest {

// A 1.44 MB floppy image with a BIOS parameter block; every block starts with its number.
inline void floppyImage(const std::string& path, uint32_t blocks = 2880) {
  std::string img(size_t(blocks) * 512, '\0');
  auto* p = reinterpret_cast<uint8_t*>(&img[0]);
  for (uint32_t i = 1; i < blocks; ++i) wire::putBe32(p + size_t(i) * 512, i);
  p[0] = 0xEB;
  p[1] = 0x3C;
  p[2] = 0x90;
  wire::putLe16(p + 24, 18);
  wire::putLe16(p + 26, 2);
  writeFile(path, img);
}

// The delivered program, and the one the runs start (a test build may name
// another one).
#define ROVCLI_DELIVERED_PROGRAM KIV_BIN_DIR "/rovcli"
#ifndef ROVCLI_TEST_PROGRAM
#define ROVCLI_TEST_PROGRAM ROVCLI_DELIVERED_PROGRAM
#endif

// Runs the built program with the arguments (in a child after fork).
[[noreturn]] inline void execRovcli(const std::vector<std::string>& args, std::string program = ROVCLI_TEST_PROGRAM) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

inline int waitStatus(pid_t pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  int st = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  return -2;  // did not end in time
}

// A started program whose output goes to files in `dir`.
class Child {
 public:
  Child(const TempDir& dir, const std::vector<std::string>& args, std::function<void()> inChild = nullptr,
        const std::string& program = ROVCLI_TEST_PROGRAM)
      : dir_(dir) {
    static int serial = 0;
    ++serial;
    outPath_ = dir.file("out-" + std::to_string(serial));
    errPath_ = dir.file("err-" + std::to_string(serial));
    const std::string ca = certs().ca;  // made here, never in the child (which would leave them behind)
    pid_ = fork();
    if (pid_ == 0) {
      int o = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int n = open("/dev/null", O_RDONLY);
      dup2(o, 1);
      dup2(e, 2);
      dup2(n, 0);
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      setenv("SSL_CERT_FILE", ca.c_str(), 1);
      if (inChild) {
        inChild();
        _exit(125);
      }
      execRovcli(args, program);
    }
  }
  pid_t pid() const { return pid_; }
  RunResult wait(double seconds = 30) {
    RunResult r;
    r.status = waitStatus(pid_, seconds);
    r.out = readFile(outPath_);
    r.err = readFile(errPath_);
    return r;
  }
  std::string out() const { return readFile(outPath_); }
  // Waits until the output holds `text` (true) or the time is up (false).
  bool waitOut(const std::string& text, double seconds = 10) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (out().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  const TempDir& dir_;
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
};

inline RunResult runRovcli(const TempDir& dir, const std::vector<std::string>& args, double seconds = 30,
                           const std::string& program = ROVCLI_TEST_PROGRAM) {
  Child c(dir, args, nullptr, program);
  return c.wait(seconds);
}

// Runs the cases of a table side by side: each case gets a folder of its own
// with a 1.44 MB image "f.img" and a peer there, `start(c, dir)` (started
// only, Peer::StartOnly); once all peers are on their way, each gets its
// rovcli with the arguments `argsOf(c, peer)`, and `check(c, peer, result)`
// sees each case's end in the table's order.
template <class Case, class Start, class ArgsOf, class Check>
void runSideBySide(const std::vector<Case>& cases, Start start, ArgsOf argsOf, Check check) {
  struct Run {
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<Child> child;
  };
  std::vector<Run> runs(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    runs[i].dir = std::make_unique<TempDir>();
    floppyImage(runs[i].dir->file("f.img"));
    runs[i].peer = start(cases[i], *runs[i].dir);
  }
  for (size_t i = 0; i < cases.size(); ++i)
    runs[i].child = std::make_unique<Child>(*runs[i].dir, argsOf(cases[i], *runs[i].peer));
  for (size_t i = 0; i < cases.size(); ++i) check(cases[i], *runs[i].peer, runs[i].child->wait());
}

// rovcli under a pseudo-terminal: what it writes, and what the test types.
class PtyChild {
 public:
  PtyChild(const TempDir& dir, const std::vector<std::string>& args) {
    const std::string ca = certs().ca;
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("SSL_CERT_FILE", ca.c_str(), 1);
      execRovcli(args);
    }
  }
  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Reads until the output holds `text` or the time is up.
  bool expect(const std::string& text, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (seen_.find(text, mark_) == std::string::npos) {
      int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      char buf[512];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, size_t(n));
    }
    mark_ = seen_.find(text, mark_) + text.size();
    return true;
  }
  // Waits until the program has turned the terminal's echo off (true) or
  // the time is up (false).
  bool waitEchoOff(double seconds = 10) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    for (;;) {
      termios t;
      if (tcgetattr(master_, &t) == 0 && !(t.c_lflag & ECHO)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void type(const std::string& text) {
    ssize_t r = write(master_, text.data(), text.size());
    (void)r;
  }
  int wait(double seconds = 30) {
    // Drain what is left so the child never blocks on a full terminal.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    int st = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[512];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) seen_.append(buf, size_t(n));
      }
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
    }
    return -2;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;
  size_t mark_ = 0;
};

}  // namespace rovtest
