// The local controller commands over arbitrary provider answers: the first
// byte picks a command, the second the method and write status, the rest is
// split into the reply pairs, the caller memory rows and the plain output
// text the object manager hands back (a property read takes its own pair of
// the reply line when there is one).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "common/testing/test_double.h"
#include "objects/provider/method_buffers.h"
#include "cli/kivadmcommands.h"
#include "cli/localcmd.h"
#include "objects/instance.h"
#include "objects/nvpair.h"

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

// A property reads as its pair of the reply line when the line has one
// (TftpEnabled=1,...), else as the whole line.
CIM_STATUS getProperty(ObjMgrSession*, const char*, const char* property, uint16_t size, char* buffer) {
  if (NvPairListGetValue(g_output.c_str(), property, size, buffer) != 0) snprintf(buffer, size, "%s", g_output.c_str());
  return 0;
}

CIM_STATUS setProperty(ObjMgrSession*, const char*, const char*, const char*) { return g_word & 0xFFFFu; }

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
    setProperty,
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
  fuzzkit::quietStreams();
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
      // The other command lines of the help texts, from 10 on; a listing
      // names its count, as each record read goes to the controller.
      {KivadmServeraction, {"serveraction", "powerstatus"}},
      {KivadmServeraction, {"serveraction", "powercycle"}},
      {KivadmServeraction, {"serveraction", "powerup"}},
      {KivadmServeraction, {"serveraction", "powerdown"}},
      {KivadmTestemail, {"testemail", "-i", "2"}},
      {KivadmTesttrap, {"testtrap", "-i", "3"}},
      {KivadmKivresetcfg, {"kivresetcfg", "-f"}},
      {KivadmClearasrscreen, {"clearasrscreen"}},
      {KivadmLocalconredirdisable, {"localconredirdisable", "1"}},
      {KivadmCoredumpdelete, {"coredumpdelete"}},
      {KivadmGetsel, {"getsel", "-i"}},
      {KivadmGetsel, {"getsel", "-o", "-E", "-c", "4"}},
      {KivadmGetkivlog, {"getkivlog", "-A", "-c", "3"}},
      {KivadmGettracelog, {"gettracelog", "-s", "2", "-c", "3"}},
      {KivadmGetsel, {"getsel", "-R", "-c", "2"}},
      {KivadmClrsel, {"clrsel"}},
      {KivadmClrkivlog, {"clrkivlog"}},
      {KivadmGetkivtime, {"getkivtime", "-d"}},
      {KivadmGetsystag, {"getsystag"}},
      {KivadmClosessn, {"closessn", "-i", "3"}},
      {KivadmClosessn, {"closessn", "-a"}},
      {KivadmClosessn, {"closessn", "-u", "root"}},
      {KivadmTapvolpartition,
       {"tapvolpartition", "create", "-i", "1", "-o", "Drive1", "-e", "hdd", "-t", "empty", "-f", "fat16", "-s", "20"}},
      {KivadmTapvolpartition, {"tapvolpartition", "delete", "-i", "1"}},
      {KivadmTapvolsd, {"tapvolsd", "initialize"}},
      {KivadmFwupdate, {"fwupdate", "-g", "-u", "-a", "192.168.0.10", "-d", "images"}},
      {KivadmFwupdate, {"fwupdate", "-r"}},
      {KivadmFwupdate, {"fwupdate", "-p", "-u", "-d", "/nonexistent-image-folder"}},
      {KivadmFwupdate, {"fwupdate", "-g", "-u"}},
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
