// A scripted stand-in of the access library's table for the tests of the
// firmware update, control, log and certificate commands: text commands
// answer from per-command scripts (the last answer repeats), objects from
// a map, file transfers copy between local files and a map of controller
// files, and every call is recorded.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_libkiv.h"
#include "legacy/libkiv.h"
#include "legacy/shell/spadm.h"

namespace legfake {

struct Answer {
  int lib = 0;
  int fw = 0;
  std::string text;
};

struct State {
  std::map<std::string, std::deque<Answer>> script;
  Answer fallback;       // the answer of a command without a script
  size_t callLimit = 0;  // when not 0: text commands past this many calls fail with 521
  std::map<std::pair<int, int>, Answer> objects;
  std::vector<std::string> calls;  // "cmd <text>", "get g.o.i", "set g.o.i v", "put l k", "fetch k l"
  std::map<std::string, std::string> kivFiles;
  std::deque<int> putStatus, getStatus;  // statuses of the next transfers (then 0)
  int setFw = 0;
};

inline State& state() {
  static State s;
  return s;
}

inline void say(const std::string& command, std::vector<Answer> answers) {
  state().script[command] = std::deque<Answer>(answers.begin(), answers.end());
}

using fakelib::copyOut;

inline int objectName(int, const char* command, char* out, int outSize, int* fw) {
  State& s = state();
  s.calls.push_back(std::string("cmd ") + command);
  if (s.callLimit != 0 && s.calls.size() > s.callLimit) return kivlegacy::LIBKIV_READ_FAILED;
  Answer a = s.fallback;
  auto it = s.script.find(command);
  if (it != s.script.end() && !it->second.empty()) {
    a = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
  }
  copyOut(a.text, out, outSize);
  *fw = a.fw;
  return a.lib;
}

inline int objectIdGet(int, int group, int object, int index, char* out, int outSize, int* fw) {
  State& s = state();
  s.calls.push_back("get " + std::to_string(group) + "." + std::to_string(object) + "." + std::to_string(index));
  Answer a;
  auto it = s.objects.find({group, object});
  if (it != s.objects.end()) a = it->second;
  copyOut(a.text, out, outSize);
  *fw = a.fw;
  return a.lib;
}

inline int objectIdSet(int, int group, int object, int index, const char* value, int* fw) {
  State& s = state();
  s.calls.push_back("set " + std::to_string(group) + "." + std::to_string(object) + "." + std::to_string(index) + " " +
                    value);
  *fw = s.setFw;
  return 0;
}

inline int nextStatus(std::deque<int>& q) {
  if (q.empty()) return 0;
  int v = q.front();
  q.pop_front();
  return v;
}

inline int putFile(int, const char* local, const char* kiv) {
  State& s = state();
  s.calls.push_back(std::string("put ") + local + " " + kiv);
  int st = nextStatus(s.putStatus);
  if (st != 0) return st;
  std::ifstream in(local, std::ios::binary);
  if (!in) return kivlegacy::LIBKIV_UNKNOWN_FAILURE;
  std::stringstream ss;
  ss << in.rdbuf();
  s.kivFiles[kiv] = ss.str();
  return 0;
}

inline int getFile(int, const char* local, const char* kiv) {
  State& s = state();
  s.calls.push_back(std::string("fetch ") + kiv + " " + local);
  int st = nextStatus(s.getStatus);
  if (st != 0) return st;  // the local file is left as it was
  auto it = s.kivFiles.find(kiv);
  if (it == s.kivFiles.end()) return kivlegacy::LIBKIV_UNKNOWN_FAILURE;
  std::ofstream out(local, std::ios::binary | std::ios::trunc);
  out << it->second;
  return 0;
}

inline int osTime(uint32_t* utc, int* offset) {
  *utc = 0x12345678;
  *offset = -60;
  return 0;
}
inline int osHostname(char* out) { return copyOut("host1", out, 256); }
inline int osName(char* out) { return copyOut("Linux test", out, 256); }
inline int osType(int* type) {
  *type = 3;
  return 0;
}
inline int setTime(int, uint32_t utc, int offset) {
  state().calls.push_back("settime " + std::to_string(utc) + " " + std::to_string(offset));
  return 0;
}
inline int setHostname(int, const char* v) {
  state().calls.push_back(std::string("sethost ") + v);
  return 0;
}
inline int setOsName(int, const char* v) {
  state().calls.push_back(std::string("setosname ") + v);
  return 0;
}
inline int setOsType(int, int v) {
  state().calls.push_back("setostype " + std::to_string(v));
  return 0;
}

inline kivlegacy::LIBKIV_INTERFACE& table() {
  static kivlegacy::LIBKIV_INTERFACE t = [] {
    kivlegacy::LIBKIV_INTERFACE x = *kivlegacy::libkivGetInterface(kivlegacy::LIBKIV_SIGNATURE);
    x.spcmpObjectName = objectName;
    x.spcmpObjectIdGet = objectIdGet;
    x.spcmpObjectIdSet = objectIdSet;
    x.okivPutFile = putFile;
    x.okivGetFile = getFile;
    x.okivGetOsTime = osTime;
    x.okivGetOsHostname = osHostname;
    x.okivGetOsName = osName;
    x.okivGetOsType = osType;
    x.okivSetTimeOnKiv = setTime;
    x.okivSetHostnameOnKiv = setHostname;
    x.okivSetOsNameOnKiv = setOsName;
    x.okivSetOsTypeOnKiv = setOsType;
    return x;
  }();
  return t;
}

inline void reset() {
  state() = State();
  table() = [] {
    kivlegacy::LIBKIV_INTERFACE x = table();
    x.okivGetOsTime = osTime;
    x.okivSetTimeOnKiv = setTime;
    x.okivGetOsHostname = osHostname;
    x.okivSetHostnameOnKiv = setHostname;
    return x;
  }();
  // A message-protocol card of type 3 on platform 1, firmware 3.20.
  state().objects[{1, 2}] = Answer{0, 0, "0x3"};
  state().objects[{17, 7}] = Answer{0, 0, "1"};
  say("o3debug propget FIRMWARE_REVISION", {{0, 0, "FIRMWARE_REVISION=3.20\n"}});
}

// Only the text commands, in order.
inline std::vector<std::string> commands() {
  std::vector<std::string> out;
  for (const auto& c : state().calls)
    if (c.rfind("cmd ", 0) == 0) out.push_back(c.substr(4));
  return out;
}

}  // namespace legfake
