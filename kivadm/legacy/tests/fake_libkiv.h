// A stand-in for the access library's interface table, for the shell's unit
// tests and fuzzer: text commands answer with a set reply, object reads with
// a set value per (group, object), and every call is recorded.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "legacy/libkiv.h"

namespace fakelib {

struct State {
  std::map<std::string, std::string> replies;  // by command text; "" = any other
  int fw = 0;                                  // firmware status of text commands
  std::map<std::string, int> commandFw;        // ... or of one command
  int lib = 0;                                 // library status of every call
  std::map<std::pair<int, int>, std::string> objects;
  std::map<std::pair<int, int>, int> objectFw;
  std::vector<std::string> calls;
};

inline State& state() {
  static State s;
  return s;
}

inline int copyOut(const std::string& text, char* out, int outSize) {
  size_t n = text.size() < static_cast<size_t>(outSize - 1) ? text.size() : static_cast<size_t>(outSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return 0;
}

inline int objectName(int, const char* command, char* out, int outSize, int* fw) {
  State& s = state();
  s.calls.push_back(std::string("cmd ") + command);
  if (s.lib) return s.lib;
  auto it = s.replies.find(command);
  if (it == s.replies.end()) it = s.replies.find("");
  copyOut(it == s.replies.end() ? "" : it->second, out, outSize);
  auto f = s.commandFw.find(command);
  *fw = f != s.commandFw.end() ? f->second : s.fw;
  return 0;
}

inline int objectIdGet(int, int group, int object, int index, char* out, int outSize, int* fw) {
  State& s = state();
  s.calls.push_back("get " + std::to_string(group) + "." + std::to_string(object) + "." + std::to_string(index));
  if (s.lib) return s.lib;
  auto key = std::make_pair(group, object);
  auto f = s.objectFw.find(key);
  *fw = f == s.objectFw.end() ? 0 : f->second;
  auto it = s.objects.find(key);
  copyOut(it == s.objects.end() ? "" : it->second, out, outSize);
  return 0;
}

inline int objectIdSet(int, int group, int object, int index, const char* value, int* fw) {
  State& s = state();
  s.calls.push_back("set " + std::to_string(group) + "." + std::to_string(object) + "." + std::to_string(index) + " " +
                    value);
  if (s.lib) return s.lib;
  *fw = 0;
  return 0;
}

inline int errorMessage(int code, char* out, uint32_t size) { return kivlegacy::okivGetErrorMessage(code, out, size); }

// The table to put in kivlegacy::pLibkiv.
inline const kivlegacy::LIBKIV_INTERFACE* table() {
  static kivlegacy::LIBKIV_INTERFACE t = [] {
    kivlegacy::LIBKIV_INTERFACE x = *kivlegacy::libkivGetInterface(kivlegacy::LIBKIV_SIGNATURE);
    x.spcmpObjectName = objectName;
    x.spcmpObjectIdGet = objectIdGet;
    x.spcmpObjectIdSet = objectIdSet;
    x.okivGetErrorMessage = errorMessage;
    return x;
  }();
  return &t;
}

inline void reset() { state() = State(); }

}  // namespace fakelib
