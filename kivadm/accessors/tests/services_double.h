// Stand-ins for the slots of the services accessors in an in-process
// interface table: indexed settings groups (indexed_slots.h), slot 299 / 300
// (service check and command texts, logged), and a zeroed table installed as
// g_pKivIpmi for each test.
#pragma once

#include "accessors/syscore.h"
#include "indexed_slots.h"
#include "ipmi/table/ipmi_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace svcdouble {

// Slot 300: every command is logged; replies come from the queue, else "0\r\n"
// (a value "0" and two further characters).
struct Commands {
  struct Answer {
    KivIpmiStatus rc;
    std::string reply;
  };
  static inline std::vector<std::string> sent;
  static inline std::deque<Answer> answers;
  // Slot 299: its result and the availability word it answers (0: present).
  static inline KivIpmiStatus checkRc = 0;
  static inline uint32_t availability = 0;
  static inline int checks = 0;

  static void reset() {
    sent.clear();
    answers.clear();
    checkRc = 0;
    availability = 0;
    checks = 0;
  }
  static KivIpmiStatus process(KivIpmi*, const char* command, char* reply, uint32_t capacity) {
    sent.push_back(command);
    Answer a = answers.empty() ? Answer{0, "0\r\n"} : answers.front();
    if (!answers.empty()) answers.pop_front();
    size_t n = std::min(a.reply.size(), size_t(capacity) - 1);
    std::memcpy(reply, a.reply.data(), n);
    reply[n] = '\0';
    return a.rc;
  }
  static KivIpmiStatus check(KivIpmi*, uint32_t* word) {
    ++checks;
    if (checkRc) return checkRc;
    *word = availability;
    return 0;
  }
};

// A zeroed table installed as g_pKivIpmi, with the command slots filled.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&table_, 0, sizeof table_);
    saved_ = g_pKivIpmi;
    g_pKivIpmi = &table_;
    Commands::reset();
    table_.KcsPtKivProcessCmd = Commands::process;
    table_.KcsPtKivCheckMw = Commands::check;
  }
  void TearDown() override { g_pKivIpmi = saved_; }
  KivIpmi table_;
  KivIpmi* saved_ = nullptr;
};

// Sets n characters c.
inline std::string chars(size_t n, char c = 'a') { return std::string(n, c); }

// Runs a getter into a buffer of `length` bytes (filled with '#'): the text,
// or "status N"; *touched tells whether any byte changed.
template <typename F>
std::string run(F f, uint16_t length, bool* touched = nullptr) {
  std::vector<char> b(size_t(length) + 8, '#');
  uint32_t rc = f(b.data(), length);
  if (touched) {
    *touched = false;
    for (char c : b) *touched |= c != '#';
  }
  if (rc) return "status " + std::to_string(rc);
  return std::string(b.data(), strnlen(b.data(), length));
}

// The record of N bytes with `bytes` at `offset`, zero elsewhere.
inline Bytes with(size_t n, size_t offset, const Bytes& bytes) {
  Bytes r(n, 0);
  std::copy(bytes.begin(), bytes.end(), r.begin() + long(offset));
  return r;
}
inline Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace svcdouble
