// kivsimctl: the control program of the simulated controller.
//
//   kivsimctl [--state FILE] reset              fresh default state, empty journal,
//                                               no uploaded firmware blocks
//   kivsimctl [--state FILE] get KEY            print one value
//   kivsimctl [--state FILE] get-each KEY...     print a line per key: KEY=VALUE,
//                                               or KEY alone when it has none
//   kivsimctl [--state FILE] set KEY VALUE      change one value
//   kivsimctl [--state FILE] set-from KEY PATH  change one value to the text of file
//                                               PATH ("-": standard input), one
//                                               line end at its end left out
//   kivsimctl [--state FILE] dump               print the whole state
//   kivsimctl [--state FILE] middleware on|off  the controller's command middleware
//   kivsimctl [--state FILE] fault ROAD NETFN CMD DATA0|- KIND VALUE COUNT
//   kivsimctl [--state FILE] faults-clear
//   kivsimctl [--state FILE] journal            print the journal
//   kivsimctl [--state FILE] journal-clear
//   kivsimctl [--state FILE] path               print the state file in use
//   kivsimctl [--state FILE] mw-...             the command middleware (see area_middleware.cpp)
//
// The state file is --state, else $KIV_SIM_STATE, else the default one beside
// the stand-in libraries.
#include "sim/controller/area_defaults.h"
#include "sim/controller/middleware.h"
#include "sim/controller/store.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace kivsim;

// The whole text of a file, or of standard input for "-".
static bool readValue(const std::string& from, std::string& out) {
  std::stringstream ss;
  if (from == "-") {
    ss << std::cin.rdbuf();
  } else {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    ss << in.rdbuf();
  }
  out = ss.str();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out.find('\n') == std::string::npos;
}

static int usage() {
  std::fprintf(
      stderr,
      "usage: kivsimctl [--state FILE] reset | get KEY | get-each KEY... | set KEY VALUE | set-from KEY PATH|- | dump |\n"
      "       middleware on|off |\n"
      "       fault ROAD NETFN CMD DATA0|- KIND VALUE COUNT | faults-clear | journal | journal-clear | path\n");
  return 2;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string path = statePath(KIVSIM_DEFAULT_STATE);
  if (args.size() >= 2 && args[0] == "--state") {
    path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  const std::string& cmd = args[0];
  if (cmd == "path" && args.size() == 1) {
    std::printf("%s\n", path.c_str());
    return 0;
  }
  if (cmd == "journal" && args.size() == 1) {
    std::fputs(journalRead(path).c_str(), stdout);
    return 0;
  }
  if (cmd == "journal-clear" && args.size() == 1) {
    journalClear(path);
    return 0;
  }
  std::string value;  // set-from: read before the lock is taken
  if (cmd == "set-from" && args.size() == 3 && !readValue(args[2], value)) {
    std::fprintf(stderr, "kivsimctl: cannot read one line from %s\n", args[2].c_str());
    return 1;
  }
  Session session(path);
  State& s = session.state();
  if (cmd == "reset" && args.size() == 1) {
    session.reset();
    journalClear(path);
  } else if (cmd == "get" && args.size() == 2) {
    std::string value = areaGet(s, args[1], "\n");  // a seeded key reads as its seeded value
    if (value == "\n") {
      std::fprintf(stderr, "kivsimctl: no key %s\n", args[1].c_str());
      return 1;
    }
    std::printf("%s\n", value.c_str());
  } else if (cmd == "get-each" && args.size() >= 2) {
    for (size_t i = 1; i < args.size(); ++i) {
      std::string value = areaGet(s, args[i], "\n");
      std::printf("%s%s\n", args[i].c_str(), value == "\n" ? "" : ("=" + value).c_str());
    }
  } else if (cmd == "set" && args.size() == 3) {
    s.set(args[1], args[2]);
  } else if (cmd == "set-from" && args.size() == 3) {
    s.kv.set(args[1], std::move(value));
  } else if (cmd == "dump" && args.size() == 1) {
    std::fputs(s.serialize().c_str(), stdout);
  } else if (cmd == "middleware" && args.size() == 2 && (args[1] == "on" || args[1] == "off")) {
    s.setU("id.middleware", args[1] == "on" ? 1 : 0);
  } else if (cmd == "fault" && args.size() == 8) {
    std::string text;
    for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
    Fault f;
    if (!Fault::fromText(text, f)) {
      std::fprintf(stderr, "kivsimctl: malformed fault plan: %s\n", text.c_str());
      return 2;
    }
    s.faults.push_back(f);
  } else if (cmd == "faults-clear" && args.size() == 1) {
    s.faults.clear();
  } else if (int status = 0; middlewareControl(s, args, status)) {
    return status;
  } else {
    return usage();
  }
  return 0;
}
