/*
 * Builds a throwaway folder tree for each environment, runs the flasher in it as a child process
 * and collects what it prints and how it ends. The public run methods all go through start(),
 * which forks, feeds standard input, drains both output pipes and then reaps the child. The
 * program and the test code meet in the controller state file: its path goes to the child in the
 * environment, and set, get, fault and the journal methods open the same path. Setup failures are
 * thrown as exceptions, while a failing flasher is only reported in its RunResult.
 */
#include "common/testing/temp_dir.h"
#include "harness.h"

#include "sim/controller/store.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

void must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An empty source file fails as well, because inserting no characters sets the fail bit on the
// output stream.
void copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  must(bool(in) && bool(out), "copy " + from);
  out.close();
  // A stream creates the file without execute permission, and execve needs it.
  must(chmod(to.c_str(), 0755) == 0, "chmod " + to);
}

void link(const std::string& target, const std::string& at) {
  must(symlink(target.c_str(), at.c_str()) == 0, "symlink " + at);
}

const std::string kSim = KIV_SIM_DIR;

}  // namespace

FlasherEnv::FlasherEnv(EnvOptions options) : options_(options) {
  kivtest::TempTemplate tmpl("kivflXXXXXX");
  must(mkdtemp(tmpl) != nullptr, "mkdtemp");
  // mkdtemp replaces the X's in place, so the name is only valid after that call.
  dir_ = tmpl;
  bin_ = dir_ + "/bin";
  work_ = dir_ + "/work";
  fakeBin_ = dir_ + "/fakebin";
  libDir_ = dir_ + "/lib";
  state_ = dir_ + "/controller.state";
  for (const std::string& d : {bin_, work_, fakeBin_, libDir_}) must(mkdir(d.c_str(), 0755) == 0, "mkdir " + d);
  copyFile(std::string(KIV_BIN_DIR) + "/nokivfl32l", bin_ + "/nokivfl32l");
  link(kSim + "/flashdev/finddev.sh", bin_ + "/finddev.sh");
  link(kSim + "/flashdev/modprobe", fakeBin_ + "/modprobe");
  if (options_.driverPackage) {
    must(mkdir((bin_ + "/kordi").c_str(), 0755) == 0, "mkdir kordi");
    link(kSim + "/flashdev/kordi/felmarinstall.sh", bin_ + "/kordi/felmarinstall.sh");
  }
  kivsim::Session s(state_);  // seeds the default controller
}

// The state file and all folders lie under dir_, so one recursive removal takes everything.
FlasherEnv::~FlasherEnv() {
  std::string rm = "rm -rf '" + dir_ + "'";
  if (std::system(rm.c_str()) != 0) {
    // A leftover temporary folder is not worth failing a test for.
  }
}

RunResult FlasherEnv::run(const std::vector<std::string>& args, const std::string& input, int timeoutSeconds) {
  return start(args, input, timeoutSeconds, nullptr);
}

RunResult FlasherEnv::runUntil(const std::vector<std::string>& args, const std::function<bool()>& stop,
                               int timeoutSeconds) {
  return start(args, "", timeoutSeconds, stop);
}

RunResult FlasherEnv::start(const std::vector<std::string>& args, const std::string& input, int timeoutSeconds,
                            const std::function<bool()>& stop) {
  RunResult r;
  int out[2], err[2], in[2];
  // Close-on-exec keeps a child started by another thread from inheriting these ends; a write end
  // held there would delay end of file here. The copies dup2 makes for the child do not carry the
  // flag.
  must(pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0 && pipe2(in, O_CLOEXEC) == 0, "pipe");
  // The child gets just this list and not the caller's environment. Without the host library, the
  // search path names the still empty libDir_, which the child also receives as
  // KIVSIM_KORDI_LIBDIR.
  std::vector<std::string> env = {
      "PATH=" + fakeBin_ + ":/usr/bin:/bin",
      "LD_LIBRARY_PATH=" + kSim + "/ipmi:" + (options_.hostLibrary ? kSim + "/" + options_.hostLibraryFolder : libDir_),
      "LD_PRELOAD=" + kSim + "/sleeprec/libkivsleeprec.so",
      "KIV_SIM_STATE=" + state_,
      "KIVSIM_KORDI_LIBDIR=" + libDir_,
  };
  // A sanitizer build's settings go with it.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  std::vector<std::string> argv = {bin_ + "/nokivfl32l"};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers refer into argv and env, so neither may change before execve. They are built
  // before the fork, leaving the child only simple system calls to make.
  std::vector<char*> av, ev;
  for (auto& a : argv) av.push_back(&a[0]);
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(&e[0]);
  ev.push_back(nullptr);
  pid_t pid = fork();
  must(pid >= 0, "fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A failed chdir or execve appears as status 126 or 127, not as an exception.
    if (chdir(work_.c_str()) != 0) _exit(126);
    execve(av[0], av.data(), ev.data());
    _exit(127);
  }
  // While the parent held a write end open, its reads would never see end of file and the loop
  // below would not finish.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!input.empty()) {
    ssize_t w = write(in[1], input.data(), input.size());
    (void)w;
  }
  close(in[1]);
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  time_t deadline = time(nullptr) + timeoutSeconds;
  bool stopped = false;
  while (open > 0) {
    // After the kill the loop goes on until both pipes close, so output written before it is kept.
    if (!stopped && (time(nullptr) >= deadline || (stop && stop()))) {
      kill(pid, SIGKILL);
      stopped = true;
    }
    // The wait bounds how late the next check comes: about 10 ms with a stop condition, 200 ms
    // when only the deadline matters.
    if (poll(fds, 2, stop ? 10 : 200) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // A child that exits by itself just before the signal keeps its real status. One that dies of
  // another signal, such as SIGSEGV, gets killed = false and status -1.
  r.killed = stopped && WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  r.status = !r.killed && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::vector<RunResult> runSideBySide(const std::vector<std::unique_ptr<FlasherEnv>>& envs,
                                     const std::vector<std::string>& args) {
  std::vector<RunResult> results(envs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Each index is handed out once, so every thread writes its own result slot without a lock.
    // With 10 environments, six threads start and the remaining four indices go to whichever
    // finish first.
    for (size_t i = next++; i < envs.size(); i = next++) {
      try {
        results[i] = envs[i]->run(args);
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the whole test process; here status stays -1.
        results[i].err = std::string("harness: ") + e.what();
      }
    }
  };
  std::vector<std::thread> workers;
  for (size_t n = 0; n < std::min<size_t>(6, envs.size()); ++n) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  return results;
}

void FlasherEnv::set(const std::string& key, const std::string& value) {
  kivsim::Session s(state_);
  s.state().set(key, value);
}

std::string FlasherEnv::get(const std::string& key) {
  kivsim::Session s(state_);
  return s.state().get(key);
}

void FlasherEnv::fault(const std::string& text) {
  kivsim::Fault f;
  // Parsing comes first, so a malformed plan throws before the state is opened. Valid faults add
  // to those already planned.
  if (!kivsim::Fault::fromText(text, f)) throw std::runtime_error("fault plan " + text);
  kivsim::Session s(state_);
  s.state().faults.push_back(f);
}

std::string FlasherEnv::journal() { return kivsim::journalRead(state_); }
void FlasherEnv::clearJournal() { kivsim::journalClear(state_); }

std::vector<std::string> FlasherEnv::lines(const std::string& what) {
  std::vector<std::string> v;
  std::istringstream in(journal());
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(what) != std::string::npos) v.push_back(line);
  }
  return v;
}

void FlasherEnv::image(const std::string& name, const kivsim::ImagePlan& plan) {
  if (!kivsim::writeFile(work_ + "/" + name, kivsim::makeImage(plan))) throw std::runtime_error("image " + name);
}

// A leading slash means an absolute path; others are taken from the working folder. A file that
// cannot be opened reads as an empty string.
std::string FlasherEnv::readFile(const std::string& path) {
  std::ifstream in(path[0] == '/' ? path : work_ + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
