// A scriptable object manager for the local controller command tests:
// property values and statuses per (path, property), scripted method answers
// per (path, method) (a queue whose last answer repeats), instances per path,
// and a journal of every call. The controller kind, the middleware switch and
// the folder the flasher programs are looked up in are set by the test (this
// file's definitions replace the layers' own in the test binary).
#ifndef KIVADM_CLI_TESTS_CMD_FAKE_H
#define KIVADM_CLI_TESTS_CMD_FAKE_H

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cli/dispatch.h"
#include "cli/tests/fake_objmgr.h"

struct MethodAnswer {
  unsigned status = 0;        // the object-manager status
  unsigned methodStatus = 0;  // the method status word
  std::string output;         // written into a plain output buffer
  std::string reply;          // written into the caller-memory record's reply
  std::string data;           // bytes written into the record's data
};

struct CmdFake {
  std::map<std::string, std::string> values;                // "path|property"
  std::map<std::string, unsigned> getStatus;                // "path|property" -> status of a read
  std::map<std::string, unsigned> setStatus;                // "path|property" -> status of a write
  std::map<std::string, std::deque<MethodAnswer>> methods;  // "path|method"
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> instances;  // path -> properties
  unsigned instanceStatus = 0;
  std::map<std::string, unsigned> instanceFailures;  // path -> status of its GetInstance
  std::vector<std::string> journal;  // "get path|prop", "set path|prop=value", "invoke path|method args"
  int kind = 5;
  int specificKind = 0;
  std::string ownFolder;
  // What the last caller-memory record offered: reply and data sizes.
  unsigned lastReplySize = 0;
  unsigned lastDataSize = 0;
  std::vector<unsigned> sleeps;  // every OSSleep, in milliseconds

  void reset();
  void answer(const std::string& pathMethod, const MethodAnswer& a) { methods[pathMethod].push_back(a); }
  int count(const std::string& prefix) const;  // journal lines starting with prefix
  std::string calls() const;                   // the journal, one call per line
};

extern CmdFake g_cmd;

// One run's status and captured output (the configuration tests' record).
using CmdRun = HandlerRun;

// Runs a handler over the fake with every right; args start with the
// subcommand's name.
CmdRun RunCmd(KivadmHandler handler, const std::vector<std::string>& args);
// The same with the subcommand's name put before args.
CmdRun RunCmd(KivadmHandler handler, const char* name, std::vector<std::string> args);
// The same with standard output and error going to one file, as "2>&1"
// makes them: out holds both in the order they were written, err is empty.
CmdRun RunCmdMerged(KivadmHandler handler, const char* name, std::vector<std::string> args);
CmdRun RunHelp(KivadmHelpFunction help);

// Fixed-size text fields of a reply row.
std::string Fields(const std::vector<std::string>& texts, size_t fieldSize);

#endif
