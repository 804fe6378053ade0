/*
 * Stands in for the object manager and the platform calls beneath the controller commands, then
 * runs command handlers in-process against them. A test fills the tables in g_cmd, starts a
 * handler through one of the run functions, and checks the captured result together with the
 * journal. The handler reaches the fake through the interface table placed in its context, and
 * each fake call writes its journal line before it looks up an answer, so refused calls are
 * recorded too. g_cmd outlives a run, so tables and journal carry over until reset() is called.
 */
#include "cli/tests/cmd_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "common/testing/temp_dir.h"
#include "common/testing/test_double.h"

#include "objects/provider/method_buffers.h"
#include "cli/localcmd.h"
#include "kivcommon/os_calls.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/instance.h"

CmdFake g_cmd;

// Assigning a fresh object also brings back the default controller kind 5 and clears the recorded
// sleeps and buffer sizes.
void CmdFake::reset() { *this = CmdFake(); }

int CmdFake::count(const std::string& prefix) const {
  int n = 0;
  // A line shorter than the prefix compares unequal, so it is not counted; "set " counts attempted
  // writes, including those answered with a failure.
  for (const std::string& line : journal) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

std::string CmdFake::calls() const {
  std::string all;
  for (const std::string& line : journal) all += line + "\n";
  return all;
}

// The string is the mangled name of the function being replaced and has to follow its signature:
// OSSleep below ends in j because it takes an unsigned int, the others in v for no parameters.
uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
uint32_t getKivTypeDouble(void) { return static_cast<uint32_t>(g_cmd.kind); }
uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
uint32_t getSpecificKivTypeDouble(void) { return static_cast<uint32_t>(g_cmd.specificKind); }
uint32_t KivMwCheckAvailDouble(void) KIV_DOUBLE("_Z15KivMwCheckAvailv");
uint32_t KivMwCheckAvailDouble(void) { return 1; }
uint32_t KivMwSetDebugDouble(void) KIV_DOUBLE("_Z13KivMwSetDebugv");
uint32_t KivMwSetDebugDouble(void) { return 0; }
const char* KivadmOwnFolderDouble(void) KIV_DOUBLE("_Z15KivadmOwnFolderv");
// The pointer refers to g_cmd's own string, so changing ownFolder or calling reset() can
// invalidate it.
const char* KivadmOwnFolderDouble(void) { return g_cmd.ownFolder.c_str(); }
void OSSleepDouble(uint32_t milliseconds) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t milliseconds) { g_cmd.sleeps.push_back(milliseconds); }

std::string Fields(const std::vector<std::string>& texts, size_t fieldSize) {
  std::string row;
  for (const std::string& t : texts) {
    std::string f = t.substr(0, fieldSize);
    // Short texts are padded and long ones cut, and a text that fills its field has no terminator:
    // {"ab", "cdef"} with size 3 gives "ab\0cde".
    f.resize(fieldSize, '\0');
    row += f;
  }
  return row;
}

namespace {

CIM_STATUS getProperty(ObjMgrSession*, const char* path, const char* property, uint16_t size, char* buffer) {
  std::string key = std::string(path) + "|" + property;
  g_cmd.journal.push_back("get " + key);
  auto st = g_cmd.getStatus.find(key);
  // A scripted status of 0 counts as no failure and falls through to the value lookup.
  if (st != g_cmd.getStatus.end() && st->second != 0) return st->second;
  auto it = g_cmd.values.find(key);
  if (it == g_cmd.values.end()) return CIM_STATUS_NOT_FOUND;
  memset(buffer, 0, size);
  // Copying at most size - 1 characters into the zeroed buffer keeps it terminated and cuts longer
  // values silently; size must be at least 1, or the unsigned subtraction wraps.
  strncpy(buffer, it->second.c_str(), size - 1u);
  return 0;
}

CIM_STATUS setProperty(ObjMgrSession*, const char* path, const char* property, const char* value) {
  std::string key = std::string(path) + "|" + property;
  g_cmd.journal.push_back("set " + key + "=" + value);
  auto st = g_cmd.setStatus.find(key);
  if (st != g_cmd.setStatus.end() && st->second != 0) return st->second;
  // An accepted write becomes what later reads of the same key return; a refused one leaves the
  // old value.
  g_cmd.values[key] = value;
  return 0;
}

CIM_STATUS invokeMethod(ObjMgrSession*, const char* path, const char* method, const char* arguments,
                        uint32_t outputSize, char* output, uint32_t* methodStatus) {
  std::string key = std::string(path) + "|" + method;
  g_cmd.journal.push_back("invoke " + key + " " + (arguments != nullptr ? arguments : "<none>"));
  auto it = g_cmd.methods.find(key);
  if (it == g_cmd.methods.end() || it->second.empty()) return CIM_STATUS_NOT_SUPPORTED;
  // The answer is copied because pop_front destroys the queued one. With A and B queued, three
  // calls get A, B, B.
  MethodAnswer a = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  if (methodStatus != nullptr) *methodStatus = a.methodStatus;
  MeMethodBuffers* buffers = MeMethodBuffersFrom(output, outputSize);
  if (buffers != nullptr) {
    g_cmd.lastReplySize = buffers->replySize;
    g_cmd.lastDataSize = buffers->dataSize;
    if (!a.reply.empty()) {
      EXPECT_LT(a.reply.size(), buffers->replySize) << key;
      // EXPECT_LT only records a failure and carries on, so this second check prevents the
      // overrun. Text needs room for its terminator, hence the strict comparison; raw data may
      // fill its buffer exactly.
      if (a.reply.size() < buffers->replySize) memcpy(buffers->reply, a.reply.c_str(), a.reply.size() + 1);
    }
    if (!a.data.empty()) {
      EXPECT_LE(a.data.size(), buffers->dataSize) << key;
      if (a.data.size() <= buffers->dataSize) memcpy(buffers->data, a.data.data(), a.data.size());
    }
  } else if (!a.output.empty()) {
    EXPECT_NE(output, nullptr) << key;
    EXPECT_LT(a.output.size(), outputSize) << key;
    if (output != nullptr && a.output.size() < outputSize) memcpy(output, a.output.c_str(), a.output.size() + 1);
  } else if (!a.reply.empty() || !a.data.empty()) {
    ADD_FAILURE() << key << ": caller memory expected beside the arguments";
  }
  return a.status;
}

// instanceStatus overrides everything, then a per-path failure, then the stored properties. The
// filter is only journaled and does not select anything.
CIM_STATUS getInstance(ObjMgrSession*, const char* path, const char* filter, Instance* instance) {
  g_cmd.journal.push_back(std::string("instance ") + path + (filter != nullptr ? std::string(" ") + filter : ""));
  if (g_cmd.instanceStatus != 0) return g_cmd.instanceStatus;
  auto failure = g_cmd.instanceFailures.find(path);
  if (failure != g_cmd.instanceFailures.end()) return failure->second;
  auto it = g_cmd.instances.find(path);
  if (it == g_cmd.instances.end()) return CIM_STATUS_NOT_FOUND;
  for (const auto& p : it->second) InstanceAddProperty(instance, p.first.c_str(), p.second.c_str());
  return 0;
}

// Entries are matched by position, so their order must follow the interface struct; a handler
// under test must not call an entry left null.
const ObjMgrClientInterface g_interface = {
    nullptr,
    nullptr,
    getInstance,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    getProperty,
    setProperty,
    invokeMethod,
    nullptr,
    nullptr,
    nullptr,
    ObjMgrInitInstance,
    nullptr,
    nullptr,
    nullptr,
    InstanceGetPropertyValue,
    nullptr,
    1,
};

KivadmExecutionContext g_context;

}  // namespace

CmdRun RunCmd(KivadmHandler handler, const char* name, std::vector<std::string> args) {
  args.insert(args.begin(), name);
  return RunCmd(handler, args);
}

namespace {

// The argument vector of `args` (which must outlive it), and a fresh local
// context with every privilege for the handler to run in.
std::vector<char*> startRun(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  // The closing null is not counted in argc, which the callers take from the argument strings.
  argv.push_back(nullptr);
  g_context = KivadmExecutionContext{};
  g_context.clientInterface = &g_interface;
  g_context.privilegeMask = 0xFFFFFFFFu;
  g_context.interfaceWord = KIVADM_INTERFACE_LOCAL;
  return argv;
}

}  // namespace

CmdRun RunCmd(KivadmHandler handler, const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv = startRun(copies);
  return Capture([&] { return handler(&g_context, static_cast<int>(copies.size()), argv.data()); });
}

CmdRun RunCmdMerged(KivadmHandler handler, const char* name, std::vector<std::string> args) {
  args.insert(args.begin(), name);
  std::vector<char*> argv = startRun(args);
  kivtest::TempTemplate path("kivadm_merged_XXXXXX");
  const int fd = mkstemp(path);
  CmdRun r{};
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file";
    return r;
  }
  // Text already buffered must go out before the switch, or it would land in the temporary file.
  fflush(stdout);
  fflush(stderr);
  const int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
  dup2(fd, STDOUT_FILENO);
  // Both descriptors share one file offset, so neither stream overwrites the other.
  dup2(fd, STDERR_FILENO);
  r.status = handler(&g_context, static_cast<int>(args.size()), argv.data());
  // The handler's buffered output has to be flushed while the descriptors still point at the file.
  fflush(stdout);
  fflush(stderr);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  close(out);
  close(err);
  close(fd);
  std::ifstream in(static_cast<const char*>(path), std::ios::binary);
  r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  unlink(path);
  return r;
}

CmdRun RunHelp(KivadmHelpFunction help) {
  return Capture([&] { return help(nullptr); });
}
