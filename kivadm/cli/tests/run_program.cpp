/*
 * Starts child programs for the tests, collects what they print and tells how they ended. A run
 * opens a pipe or a pseudo-terminal and hands its two ends to runWith, which starts the child,
 * drains both outputs until they end or the time is up, and reaps it. Local instances sit on top:
 * the machine is probed once, and the answer picks between a run in a private mount namespace and
 * plain runs repeated on exit 18. The remaining functions make or read files and word the
 * differences for the tests' messages.
 */
#include "run_program.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Leaves out the inherited entries that extra names, then adds extra's own, so a replaced name
// occurs once: PATH=/bin inherited and {PATH, /x} in extra give just PATH=/x. An empty value makes
// a variable that is set but empty.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    if (extra.count(name) == 0) result.push_back(entry);
  }
  for (const auto& kv : extra) result.push_back(kv.first + "=" + kv.second);
  return result;
}

// Builds the null-ended array that exec takes. The pointers lead into texts, which must outlive
// the array and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (auto& t : texts) p.push_back(&t[0]);
  p.push_back(nullptr);
  return p;
}

// argv must hold at least the program, given by its path, since posix_spawn does not search PATH.
// Returns -1 when the start fails.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            posix_spawn_file_actions_t* actions) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envTexts = mergedEnvironment(env);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(envTexts);
  pid_t pid = -1;
  if (posix_spawn(&pid, argp[0], actions, nullptr, argp.data(), envp.data()) != 0) return -1;
  return pid;
}

// Starts argv in a mount namespace of its own (private propagation) with an
// empty run-time folder and /var/tmp (the mounts of kPrivateMounts, made by
// the child itself with no program in between), standard input from
// /dev/null, standard output on outFd and standard error on errFd. The child
// makes system calls only between fork and exec; a failed step ends it with
// 120 + the step.
pid_t spawnPrivate(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int outFd,
                   int errFd) {
  // What allocates is done before the fork: if the test has other threads, one of them may hold
  // the allocator's lock at that moment, and in the child nobody would release it.
  std::vector<std::string> args = argv;
  std::vector<std::string> envTexts = mergedEnvironment(env);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(envTexts);
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (unshare(CLONE_NEWNS) != 0) _exit(120);
  // Must come before the two mounts: with shared propagation they would also appear outside and
  // cover the machine's own /run and /var/tmp.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
  if (mount("kivrun", "/run", "tmpfs", 0, "mode=0755") != 0) _exit(122);
  if (mount("kivtmp", "/var/tmp", "tmpfs", 0, "mode=1777") != 0) _exit(123);
  int in = open("/dev/null", O_RDONLY);
  // The duplicates made by dup2 do not close at exec, so the program keeps its outputs while the
  // originals, marked close-on-exec, vanish.
  if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
    _exit(124);
  execve(argp[0], argp.data(), envp.data());
  _exit(127);
}

int decode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// Runs the program with standard output on outPipe[1] (a pipe's or a
// terminal's writing end) and standard error on a pipe; outPipe[0] is read.
// privately: the program runs as spawnPrivate starts it.
ProgramResult runWith(int outPipe[2], const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, int timeoutSeconds, bool privately = false) {
  // Both ends of outPipe belong to this function from here on; it closes them on each way out.
  ProgramResult result;
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  pid_t pid = -1;
  if (privately) {
    pid = spawnPrivate(argv, env, outPipe[1], errPipe[1]);
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid = spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
  }
  // The parent must drop its writing ends once the child has them: while they stayed open here,
  // the reads would never meet the end and the loop would run to the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  // Both outputs are watched together. If one were read to its end first, a program blocked on the
  // other, full pipe would never get there.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  const time_t deadline = time(nullptr) + timeoutSeconds;
  while (open > 0 && time(nullptr) < deadline) {
    if (poll(fds, 2, 1000) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // poll passes over a negative descriptor, so a finished output stays in the array as -1.
      // POLLHUP counts as ready because an end can come without data.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        // The end of a pipe, or of a terminal whose last writer closed it (EIO).
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // An output still open means that the time ran out or poll failed. What was read so far stays in
  // the result.
  if (open > 0) kill(pid, SIGKILL);
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = decode(raw);
  return result;
}

ProgramResult runOnPipe(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                        int timeoutSeconds, bool privately) {
  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return ProgramResult();
  return runWith(outPipe, argv, env, timeoutSeconds, privately);
}

ProgramResult runOnTerminal(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                            int timeoutSeconds, bool privately) {
  int terminal[2];  // master, slave
  if (openpty(&terminal[0], &terminal[1], nullptr, nullptr, nullptr) != 0) return ProgramResult();
  struct termios modes;
  // With OPOST on, the terminal would turn each line feed into a carriage return and a line feed,
  // and comparisons with the written text would fail.
  if (tcgetattr(terminal[1], &modes) == 0) {
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal[1], TCSANOW, &modes);
  }
  fcntl(terminal[0], F_SETFD, FD_CLOEXEC);
  fcntl(terminal[1], F_SETFD, FD_CLOEXEC);
  return runWith(terminal, argv, env, timeoutSeconds, privately);
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         int timeoutSeconds) {
  return runOnPipe(argv, env, timeoutSeconds, false);
}

ProgramResult RunProgramOnTerminal(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                                   int timeoutSeconds) {
  return runOnTerminal(argv, env, timeoutSeconds, false);
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::string& outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!outputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, as the actions run in order. Both outputs then share one open file and
    // its position, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// pid must be that of a started program, not the -1 of a failed start, for which waitpid would
// take any child. A program can be waited for once.
int WaitProgram(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return decode(raw);
}

namespace {

// The mounts of a local instance's own mount namespace: an empty run-time
// folder (the pid file) and an empty /var/tmp (the standalone marker), both
// gone with the namespace.
const char kPrivateMounts[] =
    "mount -t tmpfs -o mode=0755 kivrun /run && "
    "mount -t tmpfs -o mode=1777 kivtmp /var/tmp";

// The shell takes argv[0] as $0 and the rest as "$@", so {"/bin/x", "a b"} arrives with its blank
// intact and needs no quoting. unshare and the shell each give way by exec, which keeps the pid.
// If a mount fails, && stops the line and the program does not run.
std::vector<std::string> inPrivateNamespace(const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped = {"/usr/bin/unshare",
                                      "--mount",
                                      "--propagation",
                                      "private",
                                      "--",
                                      "/bin/sh",
                                      "-c",
                                      std::string(kPrivateMounts) + " && exec \"$0\" \"$@\""};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

}  // namespace

// The static keeps the answer for the life of the test process. The probes use RunProgram and
// runOnPipe directly because RunLocalInstance asks this function, and that would enter the
// static's initialisation a second time.
bool LocalInstancesArePrivate() {
  // Both ways of making the namespace must work: the command line (unshare)
  // and the child that makes it itself.
  static const bool allowed =
      access("/usr/bin/unshare", X_OK) == 0 &&
      RunProgram(inPrivateNamespace({"/bin/sh", "-c", "test ! -e /run/local_kivadm.pid"})).status == 0 &&
      runOnPipe({"/bin/sh", "-c", "test ! -e /run/local_kivadm.pid"}, {}, 60, true).status == 0;
  return allowed;
}

std::vector<std::string> LocalInstanceCommand(const std::vector<std::string>& argv) {
  return LocalInstancesArePrivate() ? inPrivateNamespace(argv) : argv;
}

ProgramResult RunLocalInstance(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                               bool onTerminal) {
  if (LocalInstancesArePrivate()) {
    // The namespace made by the child itself: no unshare, shell or mount
    // program (each with the run's LD_PRELOAD) before the program.
    return onTerminal ? runOnTerminal(argv, env, 60, true) : runOnPipe(argv, env, 60, true);
  }
  // Without a namespace of its own, other test runs on this machine may
  // hold the pid file for a while.
  ProgramResult r;
  // 150 tries with a pause of 0.2 s make 30 s of waiting, besides the runs themselves. If the last
  // one still ends with 18, that result is returned.
  for (int attempt = 0; attempt < 150; ++attempt) {
    r = onTerminal ? RunProgramOnTerminal(argv, env) : RunProgram(argv, env);
    if (r.status != 18) break;
    usleep(200000);
  }
  return r;
}

namespace {

// The environment of a local run against the simulated controller. kivadm's
// own pauses (the key pause of the configuration commands, the waits of the
// long-running ones) go to the sleep recorder: they return at once and are
// journaled as "sleep us=N".
std::map<std::string, std::string> localEnv(const std::string& statePath,
                                            const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = {{"LD_LIBRARY_PATH", std::string(KIV_SIM_DIR) + "/qzhipm"},
                                            {"KIV_SIM_STATE", statePath},
                                            {"LD_PRELOAD", std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so"}};
  // Assignment, unlike insert, replaces a default, so env may name another LD_PRELOAD. The result
  // later overrides the test's own environment in mergedEnvironment.
  for (const auto& e : env) all[e.first] = e.second;
  return all;
}

}  // namespace

ProgramResult RunLocalKivadm(const std::string& statePath, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env, bool onTerminal) {
  std::vector<std::string> argv = {std::string(KIV_BIN_DIR) + "/kivadm"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunLocalInstance(argv, localEnv(statePath, env), onTerminal);
}

ProgramResult RunLocalKivadmThrough(const std::string& statePath, const std::string& script,
                                    const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                    const std::string& program) {
  // The word after the script becomes $0. The environment is set for the shell, so the preloaded
  // library reaches the script's other commands too.
  std::vector<std::string> argv = {"/bin/sh", "-c", script,
                                   program.empty() ? std::string(KIV_BIN_DIR) + "/kivadm" : program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunLocalInstance(argv, localEnv(statePath, env));
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A folder that cannot be opened looks like an empty one. Sorting is needed because readdir
// promises no order.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string FullFileSystemScript(const std::string& folder, const std::string& name, const std::string& text,
                                 const std::string& command) {
  const std::string f = "'" + folder + "'";
  const std::string file = "'" + folder + "/" + name + "'";
  // A failed set-up exits with 90 or 91. The file is written before dd takes the remaining room;
  // dd is meant to end on a full file system, so its status is ignored. s=$? must follow the
  // command directly, and the filler goes before ls so that it is not listed: a leftover a.tmp
  // beside a.cfg shows as "entries=a.cfg a.tmp ". folder and name stand in single quotes too and
  // may hold none.
  return "mount -t tmpfs -o size=64k kivfull " + f +
         " || exit 90\n"
         "printf '%s' '" +
         text + "' >" + file +
         " || exit 91\n"
         "dd if=/dev/zero of=" +
         f + "/filler bs=1k 2>/dev/null\n" + command +
         "\ns=$?\n"
         "rm -f " +
         f + "/filler; echo \"entries=$(ls -A " + f +
         " | tr '\\n' ' ')\"\n"
         "cat " +
         file + "; exit $s\n";
}

std::string LinkedFileState(const std::string& link, const std::string& file) {
  struct stat linkStat;
  struct stat fileStat;
  if (lstat(link.c_str(), &linkStat) != 0 || stat(file.c_str(), &fileStat) != 0) return "missing";
  char text[64];
  snprintf(text, sizeof text, "%s, %04o %u:%u", S_ISLNK(linkStat.st_mode) ? "link" : "no link",
           static_cast<unsigned>(fileStat.st_mode & 07777), static_cast<unsigned>(fileStat.st_uid),
           static_cast<unsigned>(fileStat.st_gid));
  return text;
}

std::vector<std::pair<std::string, std::string>> MakeFilesWithoutSections(const std::string& folder) {
  // The byte order mark FF FE, then each character with a zero byte behind it, so "[" becomes 5B
  // 00. Read as plain bytes, no line starts with "[".
  std::string utf16("\xff\xfe", 2);
  for (char c : std::string("[cfgSerial]\ncfgSerialBaudRate=19200\n")) utf16 += std::string(1, c) + '\0';
  const std::pair<std::string, std::string> texts[] = {{"empty", ""},
                                                       {"keys without a section", "cfgSerialBaudRate=19200\n"},
                                                       {"cut section line", "[cfgSer"},
                                                       {"UTF-16", utf16}};
  std::vector<std::pair<std::string, std::string>> files = {{"folder", folder + "/folder.cfg"}};
  mkdir(files[0].second.c_str(), 0700);
  int n = 0;
  for (const auto& t : texts) {
    std::string path = folder + "/nosection" + std::to_string(++n) + ".cfg";
    WriteWholeFile(path, t.second);
    files.push_back({t.first, path});
  }
  return files;
}

// Gathers the differences instead of stopping at the first, and adds the output if there are some.
// The success line is held against the expected status: expecting 0 from a run that exits 1
// without it gives "exit 1, not 0" and "success line missing". secret must not be "", which find
// meets in any text.
std::string ConfigFileRunDiffers(const ProgramResult& r, int status, const std::string& err, const char* secret) {
  std::string differs;
  if (r.status != status) differs += "exit " + std::to_string(r.status) + ", not " + std::to_string(status) + "\n";
  if (r.err != err) differs += "standard error [" + r.err + "], not [" + err + "]\n";
  const bool done = r.out.find("KIV configuration from file completed successfully") != std::string::npos;
  if (done != (status == 0)) differs += "success line " + std::string(done ? "shown" : "missing") + "\n";
  if (secret != nullptr && (r.out + r.err).find(secret) != std::string::npos) {
    differs += std::string("the secret ") + secret + " is shown\n";
  }
  return differs.empty() ? "" : differs + "standard output: " + r.out;
}
