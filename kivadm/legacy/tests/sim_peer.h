// Starts the simulated older controller (sim/legacy_controller) for one test
// and talks to its control port.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/temp_dir.h"
#include "legacy/digest/md5.h"

namespace simpeer {

class SimController {
 public:
  // mode "spcmp" or "xml"; unixPath empty for no local service.
  // extra: more command-line words (such as "--user", "root").
  explicit SimController(const std::string& mode = "spcmp", const std::string& unixPath = "",
                         const std::vector<std::string>& extra = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::string script = std::string(KIV_SOURCE_DIR) + "/sim/legacy_controller/legacy_controller.py";
      std::vector<std::string> args = {KIV_PYTHON, script, "--addr-range", "127.0.39.10-250", "--mode", mode};
      if (!unixPath.empty()) {
        args.push_back("--unix");
        args.push_back(unixPath);
      }
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(KIV_PYTHON, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    std::string line;
    char c;
    struct pollfd p = {out[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto a = line.find("addr="), k = line.find(" control=");
    if (line.rfind("READY", 0) == 0 && a != std::string::npos && k != std::string::npos) {
      addr_ = line.substr(a + 5, k - a - 5);
      control_ = std::atoi(line.c_str() + k + 9);
    }
  }

  ~SimController() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      // It stops once its standard input ends, within milliseconds: look
      // often, for at most a second.
      for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool ok() const { return !addr_.empty() && control_ > 0; }
  const std::string& addr() const { return addr_; }

  // One control command; the answer up to and including its last line
  // ("OK", "END" or "ERR ...").
  std::string control(const std::string& cmd) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(control_));
    inet_pton(AF_INET, addr_.c_str(), &sa.sin_addr);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
      std::string line = cmd + "\n";
      (void)!write(fd, line.data(), line.size());
      char buf[4096];
      for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
        if (endsWithLine(answer, "OK") || endsWithLine(answer, "END") || answer.rfind("ERR", 0) == 0) break;
      }
    }
    close(fd);
    return answer;
  }

  void fault(const std::string& name, int count = 1) { control("FAULT " + name + " " + std::to_string(count)); }
  void clear() { control("CLEAR"); }
  std::string object(int g, int o, int i) {
    return firstLine(control("GETOBJ " + std::to_string(g) + " " + std::to_string(o) + " " + std::to_string(i)));
  }
  void setObject(int g, int o, int i, const std::string& v) {
    control("SETOBJ " + std::to_string(g) + " " + std::to_string(o) + " " + std::to_string(i) + " " + v);
  }
  void card(const std::string& name) { control("CARD " + name); }
  void prop(const std::string& name, const std::string& value) { control("PROP " + name + " " + value); }
  void dropProp(const std::string& name) { control("PROP " + name); }
  std::string lastSetgmt() { return firstLine(control("SETGMT")); }

  // The journal entries with every given text once there are at least n of
  // them (entries logged after the client saw its answer, such as the
  // service's record of the close message, may come a moment later).
  std::vector<std::string> journalAtLeast(size_t n, const std::vector<std::string>& having, int waitMs = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      auto got = journal(having);
      if (got.size() >= n || std::chrono::steady_clock::now() >= deadline) return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Journal entries (one JSON object per line) whose text holds every
  // given text, such as "\"event\": \"frame\"".
  std::vector<std::string> journal(const std::vector<std::string>& having = {}) {
    std::vector<std::string> out;
    std::string all = control("JOURNAL");
    size_t at = 0;
    while (at < all.size()) {
      size_t nl = all.find('\n', at);
      if (nl == std::string::npos) nl = all.size();
      std::string line = all.substr(at, nl - at);
      at = nl + 1;
      if (line == "END" || line.empty()) continue;
      bool keep = true;
      for (const auto& h : having) keep = keep && line.find(h) != std::string::npos;
      if (keep) out.push_back(line);
    }
    return out;
  }

 private:
  static bool endsWithLine(const std::string& s, const std::string& last) {
    std::string tail = last + "\n";
    return s == tail || (s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0 &&
                         s[s.size() - tail.size() - 1] == '\n');
  }
  static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

  pid_t pid_ = -1;
  int stdin_ = -1;
  std::string addr_;
  int control_ = 0;
};

// The value a password object is given, and the journal's digest of a login
// password: the MD5 digest of the text in upper-case hexadecimal.
inline std::string digestOf(const std::string& text) {
  uint8_t digest[kivlegacy::MD5_DIGEST_SIZE];
  if (kivlegacy::MD5Digest(text.data(), text.size(), digest) != 0) return "";
  std::string hex;
  for (uint8_t b : digest) {
    hex += "0123456789ABCDEF"[b >> 4];
    hex += "0123456789ABCDEF"[b & 0x0f];
  }
  return hex;
}

// The raw text of a JSON field in one journal line ("value" with quotes for
// texts, digits for numbers), or "" when absent.
inline std::string field(const std::string& line, const std::string& key) {
  std::string k = "\"" + key + "\": ";
  size_t at = line.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  size_t end = at;
  if (line[at] == '"') {
    end = at + 1;
    while (end < line.size() && line[end] != '"') end += (line[end] == '\\') ? 2 : 1;
    ++end;
  } else {
    while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
  }
  return line.substr(at, end - at);
}

// A short temporary folder for the service socket (Unix socket paths hold
// at most 107 bytes), removed with the object.
class TempFolder {
 public:
  TempFolder() {
    kivtest::TempTemplate tmpl("kl39XXXXXX");
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string socketPath() const { return path_ + "/.KivMessageHandlerService"; }

 private:
  std::string path_;
};

}  // namespace simpeer
