// Shared pieces of the local controller commands.
#include "cli/localcmd.h"

#include <argtable2.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "kivcommon/kivadmprint.h"
#include "kivcommon/tracelog.h"
#include "kivcommon/wholefile.h"
#include "objects/provider/method_buffers.h"
#include "objects/provider/tapvol_providers.h"

// Gives the command handlers one way to reach the object manager, refuse input and report errors.
// A call passes through KivadmInvoke, which supplies the session from the context;
// KivadmInvokeBuffers wraps it when the answer is too large or too structured for a plain output
// text, and KivadmRunKivAction adds the mapping from call and method status to a message and exit
// code. The option table holder owns its argtable2 entries from construction until it goes out of
// scope.
const char* const kKivadmDashLine = "-------------------------------------------------------------------------------";
const char* const kKivadmClearLine =
    "\r                                                                             \r";

// The trailing () sets the slots to null, so a slot that was not filled counts as a failed
// allocation in built() and is skipped when the table is freed.
KivadmOptionTable::KivadmOptionTable(size_t count) : table_(new void*[count]()), count_(count) {}

KivadmOptionTable::~KivadmOptionTable() {
  arg_freetable(table_, count_);
  delete[] table_;
}

// arg_nullcheck walks until it meets the arg_end entry, so that entry has to be the last one set.
int KivadmOptionTable::built() const { return arg_nullcheck(table_) == 0 ? 1 : 0; }

int KivadmOptionTable::parse(int argc, char* argv[]) { return arg_parse(argc, argv, table_); }

CIM_STATUS KivadmInvoke(KivadmExecutionContext* context, const char* path, const char* method, const char* arguments,
                        uint32_t outputSize, char* output, uint32_t* methodStatus) {
  return context->clientInterface->InvokeMethod(context->session, path, method, arguments, outputSize, output,
                                                methodStatus);
}

CIM_STATUS KivadmInvokeBuffers(KivadmExecutionContext* context, const char* path, const char* method,
                               const char* arguments, char* reply, uint32_t replySize, void* data, uint32_t dataSize,
                               uint32_t* methodStatus) {
  // Cleared first so that a provider that writes no pairs leaves an empty text, not bytes of an
  // earlier call.
  if (reply != nullptr && replySize > 0) memset(reply, 0, replySize);
  MeMethodBuffers buffers;
  MeMethodBuffersInit(&buffers, reply, replySize, data, dataSize);
  // The output argument carries the descriptor, not the reply, so its size is that of the struct.
  // The descriptor lives on this stack frame and is valid during the call only.
  return KivadmInvoke(context, path, method, arguments, sizeof buffers, reinterpret_cast<char*>(&buffers),
                      methodStatus);
}

CIM_STATUS KivadmGetProperty(KivadmExecutionContext* context, const char* path, const char* property, uint16_t size,
                             char* buffer) {
  return context->clientInterface->GetProperty(context->session, path, property, size, buffer);
}

CIM_STATUS KivadmSetProperty(KivadmExecutionContext* context, const char* path, const char* property,
                             const char* value) {
  return context->clientInterface->SetProperty(context->session, path, property, value);
}

uint32_t KivadmShortHelp(const char* name, const char* description, std::initializer_list<const char*> lines) {
  KivadmPrint("%s -- %s", name, description);
  KivadmPrint("\nUsage:\n");
  for (const char* line : lines) KivadmPrint("%s", line);
  return 0;
}

uint32_t KivadmSyntaxError(void) {
  KivadmError("%s", KIVADM_SYNTAX_TEXT);
  return KIVADM_INVALID_SYNTAX;
}

uint32_t KivadmNoPrivilege(void) {
  KivadmError("%s", KIVADM_PRIVILEGE_TEXT);
  return KIVADM_NO_PRIVILEGE;
}

// argc counts the command name itself: 1 passes, 2 means a word followed it.
uint32_t KivadmRefuseOptions(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (argc > 1) {
    KivadmError("%s", KIVADM_NO_OPTIONS_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  return 0;
}

uint32_t KivadmRunKivAction(KivadmExecutionContext* context, const char* method, const char* successText,
                            const char* name) {
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, "OEM_ORVO_KIV", method, nullptr, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // Both layers have to agree: status tells whether the call went through, methodStatus what the
  // controller answered.
  if (status == 0 && (methodStatus == 0 || methodStatus == 5)) {
    KivadmPrint("%s", successText);
    return 0;
  }
  if (status != 0) {
    TRACE_ERROR("InvokeMethod failed for %s operation, cimstatus = %d, status = %u\n", name, static_cast<int>(status),
                methodStatus);
  }
  KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
  // A call that went through with method status 3, say, gives KIVADM_FAILED; a call that did not
  // go through gives KIVADM_INVALID_SYNTAX.
  return status == 0 ? KIVADM_FAILED : KIVADM_INVALID_SYNTAX;
}

int KivadmWriteText(const char* path, const char* data, size_t capacity) {
  WholeFileWriter out;
  if (!out.open(path)) return 1;
  // The data need not hold a NUL: the length stops at capacity.
  size_t n = strnlen(data, capacity);
  // An unfinished write is abandoned: the old file stays.
  if (fwrite(data, 1, n, out.stream()) != n) return 2;
  return out.commit() ? 0 : 2;
}

// "root" gives 1, "a,b" and "a=b" give 0, and so does null.
int KivadmIsListValue(const char* value) { return value != nullptr && strpbrk(value, ",=") == nullptr ? 1 : 0; }

int KivadmTapvolStatusFailed(uint32_t word) { return TapvolStatusJudge(word, 1) != 0 ? 1 : 0; }

CIM_STATUS KivadmTapvolCheck(KivadmExecutionContext* context, const char* className, const char* method, char* reply,
                             uint32_t* methodStatus) {
  *methodStatus = 0;
  // The size is fixed here, so reply must have room for 64 bytes.
  return KivadmInvokeBuffers(context, className, method, nullptr, reply, 64, nullptr, 0, methodStatus);
}

// The result points to one static buffer that the next call rewrites; callers do not free it.
const char* KivadmOwnFolder(void) {
  static char folder[PATH_MAX];
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for the NUL written below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    folder[0] = '\0';
    return folder;
  }
  path[n] = '\0';
  char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    folder[0] = '\0';
    return folder;
  }
  *slash = '\0';
  snprintf(folder, sizeof folder, "%s", path);
  return folder;
}
