// Runs a host-service tool as a child process with the stand-ins on the loader
// path and its own simulated install folder; captures its output in files.
#ifndef HOSTSVC_TESTS_TOOL_RUNNER_H
#define HOSTSVC_TESTS_TOOL_RUNNER_H

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/testing/temp_dir.h"

namespace hostsvc_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A temporary folder removed at the end of the test.
class TempDir : public kivtest::TempDir {
 public:
  TempDir() : kivtest::TempDir("hostsvc-test-") {}
};

struct RunResult {
  int exitCode = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// The suite's sanitizer options (halt on the first finding, leaks found),
// passed on to the tools it starts unless the test sets them itself.
inline std::vector<std::string> SanitizerEnv(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const std::string prefix = std::string(name) + "=";
    bool set = false;
    for (const std::string& e : extraEnv) set = set || e.rfind(prefix, 0) == 0;
    const char* value = std::getenv(name);
    if (!set && value) env.push_back(prefix + value);
  }
  return env;
}

// What the sanitizers write when they find something.
inline bool HasSanitizerReport(const std::string& err) {
  for (const char* mark :
       {"WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error: "})
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

class Child {
 public:
  // Starts bin with args; env entries NAME=value are added to the loader path
  // and the install folder.
  Child(const std::string& bin, const std::vector<std::string>& args, const std::string& simRoot,
        const std::string& libPath, const std::vector<std::string>& extraEnv, const std::string& work)
      : bin_(bin),
        outPath_(work + "/child.out." + std::to_string(counter()++)),
        errPath_(work + "/child.err." + std::to_string(counter()++)) {
    const std::vector<std::string> sanitizerEnv = SanitizerEnv(extraEnv);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(work.c_str()) != 0) _exit(126);
      std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
      if (!libPath.empty()) env.push_back("LD_LIBRARY_PATH=" + libPath);
      if (!simRoot.empty()) env.push_back("QZSIM_ROOT=" + simRoot);
      for (const std::string& e : extraEnv) env.push_back(e);
      for (const std::string& e : sanitizerEnv) env.push_back(e);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(bin.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(&e[0]);
      envp.push_back(nullptr);
      execve(bin.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      int st;
      waitpid(pid_, &st, 0);
    }
  }
  pid_t pid() const { return pid_; }
  std::string Out() const { return ReadFile(outPath_); }
  // Waits until the output holds text (true) or the time is up.
  bool WaitForOutput(const std::string& text, int ms = 10000) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Out().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Waits for the end of the child (killing it past the bound).
  RunResult Wait(int ms = 30000) {
    RunResult r;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int st = 0;
    for (;;) {
      pid_t w = waitpid(pid_, &st, WNOHANG);
      if (w == pid_) break;
      if (std::chrono::steady_clock::now() >= end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done_ = true;
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = ReadFile(outPath_);
    r.err = ReadFile(errPath_);
    // A sanitizer's finding in the tool fails the test that started it, with
    // the report in the test's log, whatever the test asks of the exit.
    if (HasSanitizerReport(r.err)) ADD_FAILURE() << bin_ << " reported a sanitizer finding:\n" << r.err;
    return r;
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  pid_t pid_ = -1;
  bool done_ = false;
  std::string bin_, outPath_, errPath_;
};

// The stand-ins' folders, for the loader path.
inline std::string SimLibPath(const std::vector<std::string>& names) {
  std::string p;
  for (const std::string& n : names) p += (p.empty() ? "" : ":") + std::string(KIV_SIM_DIR) + "/" + n;
  return p;
}

}  // namespace hostsvc_test

#endif
