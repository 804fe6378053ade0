// Shared helpers of the legacy commands' tests: a handler or the whole
// shell run on words with a given standard input, its output captured; the
// waits the sleep recorder journaled; small text helpers and the shell's
// reset after a test.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/shell/spadm.h"

namespace legtest {

struct Outcome {
  int status;
  std::string out;
};

// Puts `input` on standard input (through the file at `path`), runs `fn`
// on the words and captures what it printed.
inline Outcome runWords(int (*fn)(int, char**), std::vector<std::string> words, const std::string& path,
                        const std::string& input) {
  std::ofstream(path, std::ios::trunc) << input;
  if (!std::freopen(path.c_str(), "r", stdin)) return Outcome{-1000, ""};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  int st = fn(static_cast<int>(words.size()), argv.data());
  return Outcome{st, testing::internal::GetCapturedStdout()};
}

// runWords with standard output on a pseudo-terminal (output processing
// off, so that out holds the bytes as written).
inline Outcome runWordsOnTerminal(int (*fn)(int, char**), std::vector<std::string> words, const std::string& path,
                                  const std::string& input) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return Outcome{-1000, ""};
  struct termios modes;
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &modes);
  }
  std::ofstream(path, std::ios::trunc) << input;
  if (!std::freopen(path.c_str(), "r", stdin)) return Outcome{-1000, ""};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  int st = fn(static_cast<int>(words.size()), argv.data());
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(slave);
  std::string out;
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);
  return Outcome{st, out};
}

// The waits in the sleep recorder's journal at `statePath`, in whole
// seconds (shorter ones, such as a test helper's own, are left out).
inline std::vector<long> recordedSleeps(const std::string& statePath) {
  std::vector<long> out;
  std::ifstream in(statePath + ".journal");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("sleep us=", 0) != 0) continue;
    long us = std::stol(line.substr(9));
    if (us >= 1000000) out.push_back(us / 1000000);
  }
  return out;
}

inline void clearSleeps(const std::string& statePath) { std::ofstream(statePath + ".journal", std::ios::trunc); }

// The whole content of a file ("" when it cannot be read).
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline size_t countOf(const std::vector<std::string>& v, const std::string& what) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), what));
}

// A journaled JSON string (with its quotes) as plain text: the quotes and
// the escapes' backslashes dropped.
inline std::string plainText(const std::string& quoted) {
  std::string plain;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    plain += quoted[i];
  }
  return plain;
}

// What a test of the whole shell leaves behind: the library's sessions, its
// transport, standard input and the shell's card and transport kind.
inline void resetShell() {
  while (kivlegacy::libkivInitializeCount() > 0) kivlegacy::libkivUninit();
  kivlegacy::libkivSetTransport(0);
  std::freopen("/dev/null", "r", stdin);
  kivlegacy::card_type = 0;
  kivlegacy::g_spadmTransportType = 0;
}

}  // namespace legtest
