// Shared helpers of the legacy commands' tests: a handler or the whole
// shell run on words with a given standard input, its output captured; the
// waits the sleep recorder journaled.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace legtest
