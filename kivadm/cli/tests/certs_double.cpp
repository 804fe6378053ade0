/*
 * Stands in for the middleware, the file channel, the controller kind, the sleeps and the object
 * manager, so certificate commands run without a controller. Plain functions are replaced under
 * their linker names, while object manager calls arrive through function pointers that
 * CertsContext puts into a context. Both routes read their scripted results from g_certs and
 * record what they were asked there. Tests share that one object, so it has to be reset before a
 * new scenario is scripted.
 */
#include "cli/tests/certs_double.h"

#include <cstring>

#include "common/testing/test_double.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "objects/omapi.h"

CertsDouble g_certs;

// Assigning a fresh object restores the initial values from the header, so a newly added field is
// covered too.
void CertsDouble::reset() { *this = CertsDouble(); }

// The string is the mangled C++ name of the replaced function. It encodes the parameter types, so
// a changed signature needs a new string.
uint32_t KivMwCheckAvailDouble(void) KIV_DOUBLE("_Z15KivMwCheckAvailv");
uint32_t KivMwCheckAvailDouble(void) { return 0; }
uint32_t KivMwSetDebugDouble(void) KIV_DOUBLE("_Z13KivMwSetDebugv");
uint32_t KivMwSetDebugDouble(void) { return 0; }

uint32_t KivMwProcessCmdDouble(const char* command, char* reply) KIV_DOUBLE("_Z15KivMwProcessCmdPKcPc");
uint32_t KivMwProcessCmdDouble(const char* command, char* reply) {
  g_certs.commands.push_back(command);
  g_certs.events.push_back("cmd");
  // Clears the full reply size, which the caller's buffer must have. At most one byte less is
  // copied below, so the reply stays terminated.
  std::memset(reply, 0, KIV_MW_REPLY_BUFFER_SIZE);
  uint32_t status = 0;
  std::string answer = "OK";
  if (!g_certs.answers.empty()) {
    status = g_certs.answers.front().first;
    answer = g_certs.answers.front().second;
    g_certs.answers.pop_front();
  }
  // An answer scripted as empty reaches the caller as a single space.
  if (answer.empty()) answer = " ";
  std::memcpy(reply, answer.data(), std::min<size_t>(answer.size(), KIV_MW_REPLY_BUFFER_SIZE - 1));
  return status;
}

uint32_t KcsPtSendFileDouble(const uint8_t* buffer, uint32_t fileType, uint32_t length, uint32_t*)
    KIV_DOUBLE("_Z13KcsPtSendFilePKhjjPj");
uint32_t KcsPtSendFileDouble(const uint8_t* buffer, uint32_t fileType, uint32_t length, uint32_t*) {
  g_certs.events.push_back("send");
  // Copies by length, so binary data with zero bytes is kept whole, even when sendStatus reports
  // failure.
  g_certs.sent.push_back({fileType, std::string(reinterpret_cast<const char*>(buffer), length)});
  return g_certs.sendStatus;
}

uint32_t KcsPtReceiveFileDouble(uint8_t* buffer, uint32_t fileType, uint32_t capacity, uint32_t*)
    KIV_DOUBLE("_Z16KcsPtReceiveFilePhjjPj");
uint32_t KcsPtReceiveFileDouble(uint8_t* buffer, uint32_t fileType, uint32_t capacity, uint32_t*) {
  g_certs.events.push_back("recv");
  g_certs.receiveCapacity.push_back(capacity);
  if (g_certs.receiveStatus) return g_certs.receiveStatus;
  // A type with no scripted file yields an empty file, not an error.
  const std::string& f = g_certs.files[fileType];
  // The terminator needs room too: 100 bytes are refused at capacity 100 and fit at 101.
  if (f.size() + 1 > capacity) return 10;
  std::memcpy(buffer, f.data(), f.size());
  buffer[f.size()] = 0;
  return 0;
}

uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
uint32_t getKivTypeDouble(void) { return g_certs.modular ? 1 : 5; }
uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
uint32_t getSpecificKivTypeDouble(void) { return 0; }

void OSSleepDouble(uint32_t) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t) { ++g_certs.sleeps; }

namespace {

CIM_STATUS invokeMethod(ObjMgrSession*, const char* path, const char* method, const char* arguments,
                        uint32_t outputSize, char* output, uint32_t* methodStatus) {
  MethodCall c{path, method, arguments ? arguments : "", outputSize};
  g_certs.calls.push_back(c);
  uint32_t status = 0, rc = 0;
  std::string out;
  // Without a hook, a call succeeds with empty output.
  if (g_certs.method) g_certs.method(c, &status, &rc, &out);
  if (output && outputSize) {
    // Longer output is cut silently: 10 characters into 8 bytes leave 7 and the terminator.
    size_t n = std::min<size_t>(out.size(), outputSize - 1);
    std::memcpy(output, out.data(), n);
    output[n] = 0;
  }
  *methodStatus = rc;
  return status;
}

CIM_STATUS getProperty(ObjMgrSession*, const char* path, const char* property, uint16_t size, char* buffer) {
  // Reads share the list with method calls, so their relative order can be checked.
  g_certs.calls.push_back({path, std::string("get ") + property, "", size});
  if (g_certs.propertyStatus) return g_certs.propertyStatus;
  std::snprintf(buffer, size, "%s", g_certs.commonName.c_str());
  return 0;
}

ObjMgrClientInterface g_interface;
KivadmExecutionContext g_context;

}  // namespace

// Returns the same static context every time; a second call overwrites the first one's settings
// but leaves g_certs alone.
KivadmExecutionContext* CertsContext(uint32_t interfaceWord) {
  g_interface = ObjMgrClientInterface{};
  g_interface.InvokeMethod = invokeMethod;
  g_interface.GetProperty = getProperty;
  g_context = KivadmExecutionContext{};
  g_context.clientInterface = &g_interface;
  g_context.privilegeMask = 0xFFFFFFFFu;
  g_context.interfaceWord = interfaceWord;
  return &g_context;
}
