// OEM_ORVO_KIV: the controller's methods (resets, sessions, core dump, alert
// tests, firmware update steps, time) and its property read with the time as
// a date text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "accessors/kiv.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/method_buffers.h"
#include "objects/provider/provider_calls.h"

namespace {

// Bundles the parameters of MeKivInvokeMethod so that every handler fits one signature. The field
// out receives the controller's own result, separate from the CIM_STATUS a handler returns. It is
// never null here because the dispatcher checks it, while arguments and output may be.
struct MethodCall {
  const char* arguments;
  uint32_t outputSize;
  char* output;
  uint32_t* out;
};

typedef CIM_STATUS (*MethodFn)(const MethodCall& call);

// RIGHT_ANY is met by a single bit of the mask, RIGHT_ALL needs every bit of it, and RIGHT_NONE
// skips the rights record altogether.
enum RightRule : uint8_t { RIGHT_NONE, RIGHT_ANY, RIGHT_ALL };

struct KivMethod {
  const char* name;
  uint32_t mask;
  RightRule rule;
  MethodFn run;
};

// The buffer is taken as a reference to an array of exactly ME_KIV_VALUE_SIZE, so sizeof gives its
// real size and an array of another size does not compile. A null list and a failed lookup both
// give false, after which the buffer must not be relied on.
bool value(const char* arguments, const char* name, char (&buffer)[ME_KIV_VALUE_SIZE]) {
  return arguments != nullptr && NvPairListGetValue(arguments, name, sizeof buffer, buffer) == NVPAIR_OK;
}

bool noArguments(const MethodCall& call) { return call.arguments == nullptr || call.arguments[0] == '\0'; }

// As in most handlers here, success means only that the accessor was called; whether the
// controller did the work is told by *c.out.
CIM_STATUS reset(const MethodCall& c) {
  *c.out = g_meCalls.kivReset();
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS resetConfiguration(const MethodCall& c) {
  *c.out = g_meCalls.kivResetConfiguration();
  return CIM_STATUS_SUCCESS;
}

// The output argument is not plain text for this method: it leads to a MeMethodBuffers with one
// area for the reply text and another for the session rows.
CIM_STATUS sessionInfo(const MethodCall& c) {
  MeMethodBuffers* buffers = MeMethodBuffersFrom(c.output, c.outputSize);
  if (c.arguments == nullptr || buffers == nullptr || buffers->reply == nullptr ||
      buffers->replySize < ME_KIV_SESSION_REPLY || buffers->data == nullptr) {
    TRACE_ERROR("GetSessionInfo: arguments, reply and session rows required\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  char text[ME_KIV_VALUE_SIZE];
  uint32_t capacity = 0;
  if (!value(c.arguments, "NumSessions", text) || !MeWholeDecimal(text, &capacity)) {
    TRACE_ERROR("GetSessionInfo: NumSessions missing or not a number\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The accessor fills as many rows as the caller says it has.
  if (capacity > buffers->dataSize / sizeof(SessionRow) || capacity > UINT16_MAX) {
    TRACE_ERROR("GetSessionInfo: NumSessions %u exceeds the %u rows given\n", capacity,
                static_cast<unsigned>(buffers->dataSize / sizeof(SessionRow)));
    return CIM_STATUS_INVALID_PARAMETER;
  }
  char user[ME_KIV_VALUE_SIZE];
  // The user name is optional; without it the accessor gets null instead of an unfilled buffer.
  const bool filtered = value(c.arguments, "UserName", user);
  // The cast loses nothing because capacity was checked against UINT16_MAX. The accessor gets the
  // room in count and its value afterwards is what the reply reports.
  uint16_t count = static_cast<uint16_t>(capacity);
  *c.out = g_meCalls.kivGetSessionInfo(filtered ? user : nullptr, static_cast<SessionRow*>(buffers->data), &count);
  // The reply is written only on an accessor result of 0, so after a failure the caller must look
  // at *c.out and not at the reply.
  if (*c.out == 0) snprintf(buffers->reply, buffers->replySize, "NumSessions=%d", count);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS closeSession(const MethodCall& c) {
  if (c.arguments == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  struct Mode {
    const char* key;
    uint8_t mode;
    uint16_t size;
  };
  // The order is the precedence when several keys are given: with both User and SessionID present,
  // SessionID is used. Each size is the room offered for the value and must not exceed the text
  // buffer below; 4 leaves three characters and the terminator.
  const Mode modes[] = {{"SessionID", 1, ME_KIV_VALUE_SIZE}, {"User", 2, ME_KIV_VALUE_SIZE}, {"All", 3, 4}};
  for (const Mode& m : modes) {
    if (!MeListNamesItem(c.arguments, m.key)) continue;
    char text[ME_KIV_VALUE_SIZE];
    // A key that is named but whose value cannot be fetched ends the call, instead of falling
    // through to a wider mode such as All.
    if (NvPairListGetValue(c.arguments, m.key, m.size, text) != NVPAIR_OK) return CIM_STATUS_INVALID_PARAMETER;
    // Unlike the other handlers, this one returns the accessor's own CIM_STATUS and lets it fill
    // c.out directly.
    return g_meCalls.kivCloseSession(m.mode, text, c.out);
  }
  TRACE_ERROR("CloseSsn: none of SessionID, User, All given\n");
  return CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS coredump(const MethodCall& c) {
  MeMethodBuffers* buffers = MeMethodBuffersFrom(c.output, c.outputSize);
  char text[ME_KIV_VALUE_SIZE];
  uint32_t length = 0;
  if (buffers == nullptr || buffers->data == nullptr || !value(c.arguments, "Length", text) ||
      !MeWholeDecimal(text, &length)) {
    TRACE_ERROR("GetCoredump: buffer and Length required\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The accessor is told the caller's Length and not the buffer's size, so this comparison is what
  // keeps the dump inside the buffer.
  if (length > buffers->dataSize) {
    TRACE_ERROR("GetCoredump: Length %u exceeds the %u bytes given\n", length, buffers->dataSize);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *c.out = g_meCalls.kivGetCoredump(static_cast<char*>(buffers->data), length);
  return CIM_STATUS_SUCCESS;
}

// Shared by the actions that take nothing and return nothing: arguments must be null or empty and
// output must be null, otherwise the action is not started.
CIM_STATUS bareAction(const MethodCall& c, AccessorStatus (*action)(void)) {
  if (!noArguments(c) || c.output != nullptr) return CIM_STATUS_INVALID_PARAMETER;
  *c.out = action();
  return CIM_STATUS_SUCCESS;
}
// The function pointer is read from g_meCalls at each call, so an entry replaced there takes
// effect at once.
CIM_STATUS deleteCoredump(const MethodCall& c) { return bareAction(c, g_meCalls.kivDeleteCoredump); }
CIM_STATUS clearAsrScreen(const MethodCall& c) { return bareAction(c, g_meCalls.kivClearAsrScreen); }

// Shared by the methods whose accessor writes its text straight into the caller's output.
CIM_STATUS textInfo(const MethodCall& c, AccessorStatus (*read)(char*, uint32_t)) {
  if (!noArguments(c)) return CIM_STATUS_INVALID_PARAMETER;
  *c.out = read(c.output, c.outputSize);
  return CIM_STATUS_SUCCESS;
}
CIM_STATUS processInfo(const MethodCall& c) { return textInfo(c, g_meCalls.kivGetProcessInfo); }
CIM_STATUS buildLog(const MethodCall& c) { return textInfo(c, g_meCalls.kivGetBuildLog); }

// A missing Index is answered as not supported, where other handlers call a missing argument an
// invalid parameter; callers can tell the two apart.
CIM_STATUS alertTest(const MethodCall& c, AccessorStatus (*test)(uint8_t)) {
  char text[ME_KIV_VALUE_SIZE];
  if (!value(c.arguments, "Index", text)) return CIM_STATUS_NOT_SUPPORTED;
  *c.out = test(StrToUINT8(text));
  return CIM_STATUS_SUCCESS;
}
CIM_STATUS testEmail(const MethodCall& c) { return alertTest(c, g_meCalls.kivTestEmail); }
CIM_STATUS testTrap(const MethodCall& c) { return alertTest(c, g_meCalls.kivTestTrap); }

CIM_STATUS initFirmwareUpdate(const MethodCall& c) {
  char text[ME_KIV_VALUE_SIZE];
  if (!value(c.arguments, "Type", text)) return CIM_STATUS_NOT_SUPPORTED;
  const uint32_t type = StrToUINT32(text);
  // The buffer can be reused because type has already been converted. SID is optional and becomes
  // 0 when absent.
  const uint32_t sid = value(c.arguments, "SID", text) ? StrToUINT32(text) : 0;
  *c.out = g_meCalls.kivInitFirmwareUpdate(type, sid);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS updateFirmware(const MethodCall& c) {
  char path[ME_KIV_VALUE_SIZE];
  if (!value(c.arguments, "FileName", path)) return CIM_STATUS_NOT_SUPPORTED;
  *c.out = g_meCalls.kivUpdateFirmware(path);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS cancelFirmwareUpdate(const MethodCall& c) {
  char text[ME_KIV_VALUE_SIZE];
  // This reason is sent when no ReasonCode is given; one that is given but is not a whole decimal
  // number is refused instead of being replaced by it.
  uint32_t reason = 1;
  if (value(c.arguments, "ReasonCode", text)) {
    if (!MeWholeDecimal(text, &reason)) return CIM_STATUS_INVALID_PARAMETER;
  }
  *c.out = g_meCalls.kivCancelFirmwareUpdate(reason);
  return CIM_STATUS_SUCCESS;
}

// Address and path are each taken from the arguments or, failing that, from the controller's
// stored settings, independently of one another. A call may therefore name only the path and use
// the stored server.
CIM_STATUS updateFromTftp(const MethodCall& c) {
  char address[ME_KIV_VALUE_SIZE];
  char path[ME_KIV_TFTP_PATH_SIZE];
  if (!value(c.arguments, "IpAddress", address)) {
    // Clears whatever the failed lookup left behind before the stored setting is read into the
    // same buffer.
    memset(address, 0, sizeof address);
    if (g_meCalls.kivGetFwUpdateTftpIpAddress(address, sizeof address) != 0) return CIM_STATUS_FAILED;
  }
  // Fetched directly because value() accepts only ME_KIV_VALUE_SIZE buffers and the path buffer is
  // one byte larger.
  if (c.arguments == nullptr || NvPairListGetValue(c.arguments, "SourcePath", sizeof path, path) != NVPAIR_OK) {
    memset(path, 0, sizeof path);
    if (g_meCalls.kivGetFwUpdateTftpPath(path, sizeof path) != 0) return CIM_STATUS_FAILED;
  }
  if (address[0] == '\0' || StrEqual(address, "0.0.0.0") || path[0] == '\0') {
    TRACE_ERROR("UpdateFirmwareFromTFTP: no TFTP server address or path\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *c.out = g_meCalls.kivUpdateFirmwareFromTftp(address, path);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS firmwareStatus(const MethodCall& c, bool rollback) {
  if (c.output == nullptr || c.outputSize < ME_KIV_STATUS_OUTPUT) return CIM_STATUS_NOT_SUPPORTED;
  memset(c.output, 0, c.outputSize);
  // The accessor answers 1 for every defined update state and 11 when the
  // controller resets (state 9) or cannot be read at all (no state written):
  // the reply carries any state it was given, whatever the result.
  const uint32_t kNoState = UINT32_MAX;
  // Starts at a marker value so that an accessor that wrote no state can be told from one that
  // wrote state 0.
  uint32_t state = kNoState;
  uint32_t percent = 0;
  if (rollback) {
    *c.out = g_meCalls.kivGetFirmwareUpdateRollback(&state, &percent);
  } else {
    *c.out = g_meCalls.kivGetFirmwareUpdateStatus(&state, &percent);
    // State 3 at 40 percent gives "Status=3,PercentComplete=40". Without a state the output stays
    // empty from the memset above, instead of showing the marker as a number.
    if (state != kNoState) snprintf(c.output, c.outputSize, "Status=%u,PercentComplete=%u", state, percent);
  }
  return CIM_STATUS_SUCCESS;
}
CIM_STATUS updateStatus(const MethodCall& c) { return firmwareStatus(c, false); }
CIM_STATUS updateRollback(const MethodCall& c) { return firmwareStatus(c, true); }

CIM_STATUS uninitFirmwareUpdate(const MethodCall& c) {
  *c.out = g_meCalls.kivUninitFirmwareUpdate();
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS updateEdid(const MethodCall& c) {
  *c.out = g_meCalls.kivUpdateEdid();
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS kivTime(const MethodCall& c) {
  if (c.output == nullptr || c.outputSize < ME_KIV_TIME_OUTPUT) {
    TRACE_ERROR("No output buffer specified or buffer too small\n");
    return CIM_STATUS_NOT_SUPPORTED;
  }
  char seconds[ME_KIV_VALUE_SIZE] = {};
  *c.out = g_meCalls.kivGetTime(seconds, sizeof seconds);
  // The accessor's code stays in *c.out, so the caller sees both the general failure and its
  // cause.
  if (*c.out != 0) return CIM_STATUS_FAILED;
  char text[26];
  struct tm when;
  MeKivTimeText(seconds, text, &when);
  // The date form is 24 characters and a newline; the precision cuts the newline off. This text is
  // the answer for null arguments and for Format=UTC.
  snprintf(c.output, c.outputSize, "%.24s", text);
  if (c.arguments == nullptr || StrEqual(c.arguments, "Format=UTC")) return CIM_STATUS_SUCCESS;
  if (StrEqual(c.arguments, "Format=YYYYMMDDHHMMSS")) {
    // struct tm counts years from 1900 and months from 0, hence the two additions: 86400 seconds
    // gives "19700102000000.000000". The fraction is fixed text because the source has whole
    // seconds only.
    snprintf(c.output, c.outputSize, "%04d%02d%02d%02d%02d%02d.000000", when.tm_year + 1900, when.tm_mon + 1,
             when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return CIM_STATUS_SUCCESS;
  }
  TRACE_ERROR("Invalid input params: %s\n", c.arguments);
  return CIM_STATUS_NOT_SUPPORTED;
}

// A method can be reached only through its row here, which also fixes the rights it needs.
// ME_PRIV_ALL means different things by rule: CloseSsn needs all of its bits, while UpdateEDID is
// content with one of them.
const KivMethod kMethods[] = {
    {"Reset", ME_PRIV_CONFIGURE, RIGHT_ANY, reset},
    {"ResetConfiguration", ME_PRIV_CONFIGURE | ME_PRIV_CONFIGURE_USERS, RIGHT_ANY, resetConfiguration},
    {"GetSessionInfo", ME_PRIV_LOGIN, RIGHT_ANY, sessionInfo},
    {"CloseSsn", ME_PRIV_ALL, RIGHT_ALL, closeSession},
    {"GetCoredump", ME_PRIV_DIAGNOSTICS, RIGHT_ANY, coredump},
    {"DeleteCoredump", ME_PRIV_DIAGNOSTICS, RIGHT_ANY, deleteCoredump},
    {"ClearAsrScreen", ME_PRIV_CLEAR_LOGS, RIGHT_ANY, clearAsrScreen},
    {"GetProcessInfo", ME_PRIV_DIAGNOSTICS, RIGHT_ANY, processInfo},
    {"GetBuildLog", ME_PRIV_DIAGNOSTICS, RIGHT_ANY, buildLog},
    {"TestEmail", ME_PRIV_TEST_ALERTS, RIGHT_ANY, testEmail},
    {"TestTrap", ME_PRIV_TEST_ALERTS, RIGHT_ANY, testTrap},
    {"InitFirmwareUpdate", ME_PRIV_CONFIGURE, RIGHT_ANY, initFirmwareUpdate},
    {"UpdateFirmware", ME_PRIV_CONFIGURE, RIGHT_ANY, updateFirmware},
    {"CancelFirmwareUpdate", 0, RIGHT_NONE, cancelFirmwareUpdate},
    {"UpdateFirmwareFromTFTP", ME_PRIV_CONFIGURE, RIGHT_ANY, updateFromTftp},
    {"GetFirmwareUpdateStatus", ME_PRIV_CONFIGURE, RIGHT_ANY, updateStatus},
    {"GetFirmwareUpdateRollback", ME_PRIV_CONFIGURE, RIGHT_ANY, updateRollback},
    {"UninitFirmwareUpdate", 0, RIGHT_NONE, uninitFirmwareUpdate},
    {"UpdateEDID", ME_PRIV_ALL, RIGHT_ANY, updateEdid},
    {"GetKivTime", 0, RIGHT_NONE, kivTime},
};

// The caller must have checked record for null. ResetConfiguration has the mask 0x6 with
// RIGHT_ANY, so a user holding only 0x4 is let in; under RIGHT_ALL the same user would be refused
// because 0x4 is not 0x6.
bool granted(const ProviderRecord* record, uint32_t mask, RightRule rule) {
  // Comes before the null test so that RIGHT_NONE methods also work without a rights record.
  if (rule == RIGHT_NONE) return true;
  if (record->rights == nullptr) return false;
  const uint32_t held = record->rights->privilegeMask & mask;
  return rule == RIGHT_ALL ? held == mask : held != 0;
}

}  // namespace

// Null seconds count as 0, and when may be null if only the text is wanted. The array of 26 is the
// size asctime_r requires; a 32-bit count of seconds ends in the year 2106, so the year keeps four
// digits and the text fits.
void MeKivTimeText(const char* seconds, char (&text)[26], struct tm* when) {
  const time_t moment = static_cast<time_t>(StrToUINT32(seconds != nullptr ? seconds : "0"));
  struct tm local;
  struct tm* at = when != nullptr ? when : &local;
  gmtime_r(&moment, at);
  asctime_r(at, text);
}

// Finds the row, checks its rights and only then clears *methodStatus and runs the handler. An
// access refusal or an unknown name therefore leaves *methodStatus as the caller set it, and only
// the returned status is meaningful.
CIM_STATUS MeKivInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (record == nullptr || methodStatus == nullptr || method == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  for (const KivMethod& m : kMethods) {
    if (!StrEqual(m.name, method)) continue;
    if (!granted(record, m.mask, m.rule)) return CIM_STATUS_ACCESS_DENIED;
    *methodStatus = 0;
    return m.run(MethodCall{arguments, outputSize, output, methodStatus});
  }
  TRACE_ERROR("controller method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}

CIM_STATUS MeKivGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer) {
  // For KivTime the base provider leaves the seconds as text in buffer, which is then replaced by
  // the date in the same place; other properties and failures are returned as they are.
  const CIM_STATUS status = MeGetProperty(record, path, property, size, buffer);
  if (status != CIM_STATUS_SUCCESS || !StrEqual(property, "KivTime")) return status;
  char text[26];
  MeKivTimeText(buffer, text, nullptr);
  // The length still includes the newline, 25 characters in all, so size must be at least 26
  // although the final text needs only 25 bytes with its terminator.
  if (strlen(text) >= size) return CIM_STATUS_INVALID_PARAMETER;
  // Supplies the terminator, since the copy below leaves it out, and removes the rest of the
  // seconds text.
  memset(buffer, 0, size);
  memcpy(buffer, text, strlen(text));
  char* newline = strchr(buffer, '\n');
  if (newline != nullptr) *newline = '\0';
  return CIM_STATUS_SUCCESS;
}
