// The local controller commands over arbitrary provider answers: the first
// byte picks a command, the rest is split into the reply pairs, the caller
// memory rows and the plain output text the object manager hands back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/test_double.h"
#include "objects/provider/method_buffers.h"
#include "cli/localcmd.h"
#include "objects/instance.h"

namespace {

std::string g_reply, g_data, g_output;
unsigned g_word;

CIM_STATUS invoke(ObjMgrSession*, const char*, const char*, const char*, uint32_t outputSize, char* output,
                  uint32_t* methodStatus) {
  if (methodStatus != nullptr) *methodStatus = g_word;
  if (MeMethodBuffers* b = MeMethodBuffersFrom(output, outputSize)) {
    if (b->reply != nullptr && b->replySize > 0) snprintf(b->reply, b->replySize, "%s", g_reply.c_str());
    if (b->data != nullptr) memcpy(b->data, g_data.data(), std::min<size_t>(g_data.size(), b->dataSize));
  } else if (output != nullptr && outputSize > 0) {
    snprintf(output, outputSize, "%s", g_output.c_str());
  }
  return 0;
}

CIM_STATUS getProperty(ObjMgrSession*, const char*, const char*, uint16_t size, char* buffer) {
  snprintf(buffer, size, "%s", g_output.c_str());
  return 0;
}

CIM_STATUS getInstance(ObjMgrSession*, const char*, const char*, Instance* instance) {
  static const char* const names[] = {"RecordNum", "Timestamp", "Source", "Severity", "Description", "LogData"};
  for (const char* name : names) InstanceAddProperty(instance, name, g_reply.c_str());
  return 0;
}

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
    nullptr,
    invoke,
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

struct Command {
  KivadmHandler handler;
  std::vector<const char*> args;
};

}  // namespace

uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
uint32_t getKivTypeDouble(void) { return 1; }
uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
uint32_t getSpecificKivTypeDouble(void) { return 0; }
void OSSleepDouble(uint32_t) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The commands' own lines are not wanted in the fuzzer's output.
  stdout = fopen("/dev/null", "w");
  stderr = fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Command commands[] = {
      {KivadmFwupdate, {"fwupdate", "-s"}},
      {KivadmTapvolpartition, {"tapvolpartition", "status", "-a"}},
      {KivadmTapvolpartition, {"tapvolpartition", "status", "-i", "3"}},
      {KivadmTapvolpartition, {"tapvolpartition", "list"}},
      {KivadmTapvolsd, {"tapvolsd", "status"}},
      {KivadmGetssninfo, {"getssninfo"}},
      {KivadmCoredump, {"coredump"}},
      {KivadmKivreset, {"kivreset"}},
      {KivadmGetsel, {"getsel", "-s", "1", "-c", "2", "-E"}},
      {KivadmGetsysinfo, {"getsysinfo", "-6"}},
  };
  if (size < 2) return 0;
  const Command& c = commands[data[0] % (sizeof commands / sizeof commands[0])];
  g_word = data[1] % 3 == 0 ? 0 : (data[1] % 3 == 1 ? (26u << 16) : data[1]);
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t cut = rest.find('\n');
  g_reply = rest.substr(0, cut);
  g_data = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  g_output = g_reply;
  KivadmExecutionContext context{};
  context.clientInterface = &g_interface;
  std::vector<std::string> copies(c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  c.handler(&context, static_cast<int>(copies.size()), argv.data());
  return 0;
}
