// Test double of what kivadm's entry needs from the layers below: the layer
// start, the object manager's client table, the controller kind and the
// middleware switch. Driven by environment variables of the test (the
// delivered program reads none); every call is appended to a journal file.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/testing/test_double.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "remote/remotekivadm.h"

namespace {

// Base 0 accepts decimal, 0x and leading-zero octal. Unset or empty gives the fallback, but text
// that is no number gives 0.
uint32_t envNumber(const char* name, uint32_t fallback) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? static_cast<uint32_t>(strtoul(value, nullptr, 0)) : fallback;
}

// Declared apart from the definition because GCC does not accept the attribute after the
// declarator of a definition.
void journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens, appends and closes for each line, so the order of calls is kept and earlier lines survive
// however the program ends. Without the variable it does nothing.
void journal(const char* format, ...) {
  const char* path = getenv("KIVADM_DOUBLE_JOURNAL");
  if (path == nullptr) return;
  FILE* f = fopen(path, "a");
  if (f == nullptr) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

// Only the address of the one instance matters: it is handed out as the session and compared on
// close.
struct ObjMgrSessionDouble {
  uint32_t magic;
};
ObjMgrSessionDouble g_session = {0x67826438u};
// Opens less closes. MapUninit writes it to the journal, where sessions=0 shows that no session
// was left open.
int g_openSessions = 0;

// The attempt is recorded before the failure is simulated; a failed open leaves both *session and
// the count as they were.
CIM_STATUS openSession(ObjMgrSession** session) {
  journal("OpenSession");
  if (getenv("KIVADM_DOUBLE_NO_SESSION") != nullptr) return CIM_STATUS_FAILED;
  ++g_openSessions;
  *session = reinterpret_cast<ObjMgrSession*>(&g_session);
  return 0;
}

CIM_STATUS closeSession(ObjMgrSession* session) {
  journal("CloseSession %s", session == reinterpret_cast<ObjMgrSession*>(&g_session) ? "ok" : "foreign");
  --g_openSessions;
  return 0;
}

// Answers any path and property alike: a zeroed buffer, thus an empty string, and the status from
// the variable. size must be the real length of buffer.
CIM_STATUS getProperty(ObjMgrSession*, const char* path, const char* property, uint16_t size, char* buffer) {
  journal("GetProperty %s %s %u", path, property, size);
  memset(buffer, 0, size);
  return envNumber("KIVADM_DOUBLE_POWER_STATUS", 0);
}

// A null context is recorded as none, so the tests can see when the caller record is taken back.
CIM_STATUS setSessionContext(ObjMgrSession*, KivAuthContext* context) {
  if (context == nullptr) {
    journal("SetSessionContext none");
  } else {
    journal("SetSessionContext %08X %u %u", context->privilegeMask, context->sessionId, context->modeWord);
  }
  return 0;
}

CIM_STATUS notUsed() { return CIM_STATUS_NOT_SUPPORTED; }

// Filled by position, so the order must follow ObjMgrClientInterface. The lambdas capture nothing
// and so convert to function pointers; those returning nullptr spell out their return type, which
// would otherwise be deduced as nullptr_t.
const ObjMgrClientInterface g_client = {
    openSession,
    closeSession,
    [](ObjMgrSession*, const char*, const char*, Instance*) { return notUsed(); },
    [](ObjMgrSession*, const char*) { return notUsed(); },
    [](ObjMgrSession*, const char*) { return notUsed(); },
    [](ObjMgrSession*, const char*, const char*) { return notUsed(); },
    [](ObjMgrSession*, const char*, uint32_t, InstanceList*) { return notUsed(); },
    [](ObjMgrSession*, const char*, InstanceNameList*) { return notUsed(); },
    getProperty,
    [](ObjMgrSession*, const char*, const char*, const char*) { return notUsed(); },
    [](ObjMgrSession*, const char*, const char*, const char*, uint32_t, char*, uint32_t*) { return notUsed(); },
    []() -> CIM_STATUS { return CIM_STATUS_INVALID_PARAMETER; },
    [](const char*, const char*, const char*) -> PropertyQualifier* { return nullptr; },
    [](const char*, const char*) -> PropertyDescriptor* { return nullptr; },
    [](void*, uint32_t) -> Instance* { return nullptr; },
    [](void*, uint32_t) -> InstanceList* { return nullptr; },
    [](void*, uint32_t) -> InstanceNameList* { return nullptr; },
    [](const char*, const char*, const char*) { return notUsed(); },
    [](Instance*, const char*) -> const char* { return nullptr; },
    setSessionContext,
    1,
};

}  // namespace

// The remote entry: a command line without -r, unless the test asks for the
// status of a remote or legacy run.
int RemoteKivadmMainDouble(int argc, char* argv[], int* localMode) KIV_DOUBLE("_Z16RemoteKivadmMainiPPcPi");
// Both results are set together. Without the variable the flag is 1 and the entry goes on locally;
// with it the flag is 0 and the number is the run's final status, even if it equals a code with a
// meaning of its own.
int RemoteKivadmMainDouble(int argc, char* argv[], int* localMode) {
  (void)argc;
  (void)argv;
  const char* status = getenv("KIVADM_DOUBLE_REMOTE_STATUS");
  journal("RemoteKivadmMain");
  if (status == nullptr) {
    *localMode = 1;
    return REMOTE_KIVADM_NO_REMOTE;
  }
  *localMode = 0;
  return static_cast<int>(strtol(status, nullptr, 0));
}

// The string is the mangled name of the function being doubled, parameters included, so a changed
// signature needs a new string here.
uint32_t MapInitDouble(void) KIV_DOUBLE("_Z7MapInitv");
// A nonzero value plays a failed layer start. The entry then reports no local configuration, or
// leaves the local usage out of the banner, and does not call MapUninit.
uint32_t MapInitDouble(void) {
  journal("MapInit");
  return envNumber("KIVADM_DOUBLE_MAPINIT", 0);
}

uint32_t MapUninitDouble(void) KIV_DOUBLE("_Z9MapUninitv");
uint32_t MapUninitDouble(void) {
  journal("MapUninit sessions=%d", g_openSessions);
  return 0;
}

const ObjMgrClientInterface* ObjMgrGetInterfaceDouble(void) KIV_DOUBLE("_Z18ObjMgrGetInterfacev");
// A null table lets a test reach the path where no session can even be tried.
const ObjMgrClientInterface* ObjMgrGetInterfaceDouble(void) {
  journal("ObjMgrGetInterface");
  return getenv("KIVADM_DOUBLE_NO_CLIENT") != nullptr ? nullptr : &g_client;
}

uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
// Only the value 1 selects kind 1; any other number counts as 0.
uint32_t getKivTypeDouble(void) {
  TRACE_DEBUG("*************getKivType*************\n\n");
  return envNumber("KIVADM_DOUBLE_KIND", 0) == 1 ? 1 : 0;
}

uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
// Reads the same variable as getKivType, so the two answers cannot disagree: 1 goes with 1, and 4
// with 0.
uint32_t getSpecificKivTypeDouble(void) { return envNumber("KIVADM_DOUBLE_KIND", 0) == 1 ? 1 : 4; }

uint32_t KivMwCheckAvailDouble(void) KIV_DOUBLE("_Z15KivMwCheckAvailv");
uint32_t KivMwCheckAvailDouble(void) {
  TRACE_DEBUG("Checking the Kiv Middleware Availablility\n\n");
  journal("KivMwCheckAvail");
  // Holds this run here (after the pid guard) until the test releases it.
  if (const char* hold = getenv("KIVADM_DOUBLE_HOLD")) {
    std::string ready = std::string(hold) + "/ready";
    std::string release = std::string(hold) + "/release";
    FILE* f = fopen(ready.c_str(), "w");
    if (f != nullptr) fclose(f);
    // Waits at most 3000 times 10 ms, about 30 s, and then goes on even without release, so an
    // abandoned run still ends. A signal only cuts one sleep short.
    for (int i = 0; i < 3000 && access(release.c_str(), F_OK) != 0; ++i) usleep(10000);
  }
  // Available by default, which leads to the main table; 0 leads to the pass-through table.
  return envNumber("KIVADM_DOUBLE_MIDDLEWARE", 1);
}

uint32_t KivMwSetDebugDouble(void) KIV_DOUBLE("_Z13KivMwSetDebugv");
uint32_t KivMwSetDebugDouble(void) {
  journal("KivMwSetDebug");
  return 0;
}
