/*
 * Runs the simulated controller web service as a child process and gives the tests its address,
 * journal and uploaded files. start() makes a temporary folder, launches the Python service in it
 * and reads address and port from the child's output until a READY line. The accessors then read
 * files in that folder afresh on every call, so they show what the service has written so far.
 * stop() ends the child and deletes the folder, after which journal and uploads read as empty.
 */
#include "common/testing/temp_dir.h"
#include "websim.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kService = std::string(KIV_SOURCE_DIR) + "/sim/webservice/kivwebsim.py";

}  // namespace

bool WebSim::start(const std::string& script, const std::vector<std::string>& extra) {
  // mkdtemp writes the final name into this buffer, so dir_ is taken from it only after the call.
  kivtest::TempTemplate pattern("kivwebsim.XXXXXX");
  if (mkdtemp(pattern) == nullptr) return false;
  dir_ = pattern;
  std::vector<std::string> args = {KIV_PYTHON, kService, "--workdir", dir_, "--watch-stdin", "--lifetime", "240"};
  if (!script.empty()) {
    std::ofstream(dir_ + "/script.json") << script;
    args.push_back("--script");
    args.push_back(dir_ + "/script.json");
  }
  args.insert(args.end(), extra.begin(), extra.end());
  int in[2];
  int out[2];
  // Close-on-exec matters when StartTogether() forks several services at once: a sibling that
  // inherited these ends would keep the pipes open. The dup2 copies in the child lose the flag and
  // survive the exec.
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the test
    // process.
    _exit(127);
  }
  close(in[0]);
  // With the parent's copy of the write end closed, a child that dies early gives end of file, and
  // the loop below stops instead of waiting out its bound.
  close(out[1]);
  stdinFd_ = in[1];
  std::string text;
  struct pollfd pfd = {out[0], POLLIN, 0};
  bool ready = false;
  // 300 polls of 100 ms bound the wait to about 30 s. The text is gathered because one read may
  // hold only part of the lines.
  for (int waited = 0; waited < 300 && !ready; ++waited) {
    if (poll(&pfd, 1, 100) > 0) {
      char buffer[256];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
      ready = text.find("READY\n") != std::string::npos;
    }
  }
  close(out[0]);
  std::istringstream lines(text);
  std::string key;
  std::string value;
  while (lines >> key) {
    // READY carries no value, so it is tested before the second word is read.
    if (key == "READY") break;
    lines >> value;
    if (key == "ADDR") addr_ = value;
    if (key == "PORT") port_ = atoi(value.c_str());
    if (key == "ALT") alt_ = value;
  }
  return ready && port_ != 0;
}

void WebSim::stop() {
  if (pid_ > 0) {
    // The service ends on SIGTERM at once; one that does not is a fault of
    // its own, reported, and killed so the test goes on.
    kill(pid_, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    // Looked at every 2 ms: the service ends within a few.
    for (int waited = 0; waited < 5000 && ended == 0; ++waited) {
      ended = waitpid(pid_, &status, WNOHANG);
      if (ended == 0) usleep(2 * 1000);
    }
    if (ended == 0) {
      ADD_FAILURE() << "the simulated web service did not end within 10 s of SIGTERM";
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    // Keeps a second stop() from signalling a process id the system may have reused.
    pid_ = -1;
  }
  if (stdinFd_ >= 0) {
    close(stdinFd_);
    stdinFd_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

// Reaps the child if it ends by itself: 500 looks of 2 ms make one second. A reaped child clears
// pid_, so stop() then only closes the pipe and removes the folder. Without a running child the
// answer is true.
bool WebSim::endsWithin(int seconds) {
  int status = 0;
  for (int waited = 0; pid_ > 0 && waited < seconds * 500; ++waited) {
    if (waitpid(pid_, &status, WNOHANG) == pid_)
      pid_ = -1;
    else
      usleep(2 * 1000);
  }
  return pid_ <= 0;
}

bool StartTogether(const std::vector<std::function<bool()>>& starts) {
  // Bytes rather than vector<bool>, whose packed bits the threads could not write at the same time
  // without a data race.
  std::vector<char> ok(starts.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < starts.size(); ++i) threads.emplace_back([&, i] { ok[i] = starts[i]() ? 1 : 0; });
  for (auto& t : threads) t.join();
  return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

std::string WebSim::remote() const {
  // An IPv6 address needs brackets to set its colons apart from the port's: ::1 with port 8443
  // gives [::1]:8443.
  if (addr_.find(':') != std::string::npos) return "[" + addr_ + "]:" + std::to_string(port_);
  return addr_ + ":" + std::to_string(port_);
}

std::vector<std::string> WebSim::journal() const {
  std::vector<std::string> lines;
  std::ifstream f(dir_ + "/journal.jsonl");
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> WebSim::requests(const std::string& kind) const {
  std::vector<std::string> result;
  for (const auto& line : journal()) {
    if (JournalField(line, "path") == "/cgi-bin/" + kind) result.push_back(line);
  }
  return result;
}

std::string WebSim::upload(const std::string& name, bool* exists) const {
  std::ifstream f(dir_ + "/uploads/" + name, std::ios::binary);
  // Tells a missing upload from an empty one, as both return "".
  if (exists != nullptr) *exists = static_cast<bool>(f);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// JSON for the "groups" member of a script. cfgUserAdmin is indexed, with entries 2 and 3, and its
// write-only passwords start empty.
std::string SmallStoreGroups() {
  return "[{\"name\": \"cfgSerial\", \"records\": [["
         "[\"cfgSerialBaudRate\", \"115200\", \"rw\"], [\"cfgSerialConsoleEnable\", \"1\", \"rw\"],"
         "[\"cfgSerialHistorySize\", \"8192\", \"ro\"]]]},"
         "{\"name\": \"cfgLanNetworking\", \"records\": [["
         "[\"cfgNicEnable\", \"1\", \"rw\"], [\"cfgNicIpAddress\", \"192.168.0.120\", \"rw\"],"
         "[\"cfgNicMacAddress\", \"00:11:22:33:44:55\", \"ro\"]]]},"
         "{\"name\": \"cfgUserAdmin\", \"index\": \"cfgUserAdminIndex\", \"records\": ["
         "[[\"cfgUserAdminIndex\", \"2\", \"ro\"], [\"cfgUserAdminUserName\", \"root\", \"rw\"],"
         "[\"cfgUserAdminPassword\", \"\", \"wo\"], [\"cfgUserAdminEnable\", \"1\", \"rw\"]],"
         "[[\"cfgUserAdminIndex\", \"3\", \"ro\"], [\"cfgUserAdminUserName\", \"operator\", \"rw\"],"
         "[\"cfgUserAdminPassword\", \"\", \"wo\"], [\"cfgUserAdminEnable\", \"0\", \"rw\"]]]}]";
}

// Takes the first match of the name in the line; a missing field gives "" just as an empty one
// does.
std::string JournalField(const std::string& line, const std::string& name) {
  std::string key = "\"" + name + "\": ";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  if (line[at] != '"') {
    // Numbers and other unquoted values run to the next comma or brace: "n": 49152, gives 49152.
    size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
  }
  std::string value;
  for (size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      char c = line[++i];
      if (c == 'n')
        value += '\n';
      else if (c == 'u' && i + 4 < line.size()) {
        value += static_cast<char>(strtol(line.substr(i + 1, 4).c_str(), nullptr, 16));
        i += 4;
      } else
        value += c;
    } else if (line[i] == '"') {
      break;
    } else {
      value += line[i];
    }
  }
  return value;
}
