// Local entry and dispatcher of kivadm.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include "cli/dispatch.h"
#include "cli/kivadmcommands.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/map.h"

// Runs one local command from entry to exit status. LocalKivadmMain checks for administrator
// rights and starts the object map, then KivadmMain takes the single-instance lock, builds a
// context around an object manager session, picks a command table and calls the matching row's
// handler. The chosen table is kept in pCommandTableTemp, which the listing and help functions
// also read, so it must be set before they run. The context lives for one command and is freed on
// each way out of KivadmMain, while the lock stays held until the process ends.
const KivadmCommandEntry* pCommandTableTemp = kivadmCommandTable;

namespace {

const char kVersion[] = "9.1.0";

// Null until KivadmSetRemoteUsage is called; LocalKivadmMain then leaves the remote part out of
// its usage text.
void (*g_remoteUsage)(void) = nullptr;

const char kNoLocalConfigText[] =
    "KIVADM is unable to process the requested subcommand because there is no\n"
    "local KIV configuration to communicate with.\n\n"
    "Local KIVADM subcommand execution requires the following:\n\n"
    " 1. A Remote Access Controller (KIV) must be present on the managed server\n"
    " 2. Appropriate managed node software must be installed and running on the\n"
    "    server\n";

const char kConnectivityNote[] =
    "===============================================================================\n"
    "IMPORTANT NOTE!\n"
    "The KIV is unable to communicate with the BMC. This condition may\n"
    "occur because of (1) no BMC is present, (2) missing or disfunctional\n"
    "IPMI-related software components. Many KIV features depend on BMC\n"
    "connectivity in order to work properly, and you may see failures\n"
    "as a result.\n"
    "===============================================================================";

void printRule(char c) {
  char line[80];
  memset(line, c, 79);
  line[79] = '\0';
  KivadmPrint("%s", line);
}

// The file descriptor holding the single-instance lock; open until exit.
int g_instanceLockFd = -1;

}  // namespace

// A process exit status keeps only the low 8 bits, so a failure such as 0x100 would reach the
// shell as 0. Such values become 1; others pass unchanged, for example 0x102 is seen as 2.
int KivadmExitStatus(uint32_t status) {
  if (status != 0 && (status & 0xFFu) == 0) {
    return 1;
  }
  return static_cast<int>(status);
}

uint32_t KivadmShowVersionInfo(void) {
  char line[256];
  TRACE_DEBUG("Software Version\n");
  snprintf(line, sizeof line, "KIVADM version %s", kVersion);
  KivadmPrint("%s", line);
  return 0;
}

// The two kinds are tested differently. On kind 1 the row must carry the modular bit; on other
// kinds a row is refused only when its mask is exactly that bit, so a row with the modular bit and
// further bits passes on both.
int KivadmRowSupportedOnKind(const KivadmCommandEntry* row) {
  if (getKivType() == 1) {
    return (row->supportMask & KIVADM_MASK_MODULAR) != 0 ? 1 : 0;
  }
  return row->supportMask != KIVADM_MASK_MODULAR ? 1 : 0;
}

// One shared bit is enough to pass the interface test. The controller kind is asked only when the
// word is exactly the local interface.
int KivadmRowSupported(const KivadmCommandEntry* row, uint32_t interfaceWord) {
  if ((row->supportMask & interfaceWord) == 0) {
    return 0;
  }
  if (interfaceWord == KIVADM_INTERFACE_LOCAL) {
    return KivadmRowSupportedOnKind(row);
  }
  return 1;
}

// Letter case is ignored and the first match wins, so a row in the given table hides one of the
// same name in the internal table. A null word or an unknown one gives null.
const KivadmCommandEntry* KivadmFindCommand(const KivadmCommandEntry* table, const char* word) {
  if (word == nullptr) {
    return nullptr;
  }
  const KivadmCommandEntry* const tables[] = {table, kivadmCommandTableInternal};
  for (const KivadmCommandEntry* t : tables) {
    for (const KivadmCommandEntry* row = t; row != nullptr && row->name != nullptr; ++row) {
      if (strcasecmp(row->name, word) == 0) {
        return row;
      }
    }
  }
  return nullptr;
}

uint32_t KivadmAcquireInstanceLock(const char* path) {
  // Opened without truncation: the file is written only once the lock is
  // held, so a running instance's pid is never wiped by a second run. A
  // link planted at the path is refused: its target would be overwritten.
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // Kept at once because later calls may change errno; it is read only when no usable descriptor
  // is left.
  int error = errno;
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
    error = EINVAL;
  }
  if (fd < 0) {
    // The text alone tells nothing: the reason follows on a line of its own.
    const char* reason = error == ELOOP    ? "it is a symbolic link, which is never written through"
                         : error == EINVAL ? "it is no regular file"
                                           : strerror(error);
    KivadmError("Unable to perform the requested operation\nThe pid file %s cannot be used: %s.", path, reason);
    return KIVADM_INVALID_SYNTAX;
  }
  // LOCK_NB makes a second run fail at once instead of waiting. The lock belongs to this open
  // file, so it ends when the descriptor is closed or the process exits, and a leftover pid file
  // does not block the next run.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      KivadmPrint("\nOne Instance of Local KIVADM is already executing. Exiting the current session.\n");
      return KIVADM_IN_USE;
    }
    KivadmError("Unable to perform the requested operation");
    return KIVADM_INVALID_SYNTAX;
  }
  char pid[24];
  int length = snprintf(pid, sizeof pid, "%d", static_cast<int>(getpid()));
  // Emptied before writing, or a shorter pid would keep the tail of a longer one: 678 written over
  // 12345 would read 67845.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid, static_cast<size_t>(length), 0) != length) {
    close(fd);
    KivadmError("Unable to perform the requested operation");
    return KIVADM_INVALID_SYNTAX;
  }
  // The earlier descriptor is dropped only once the new lock is held and written. This is reached
  // for a different file only: a second call on the same path meets the process's own lock and
  // answers KIVADM_IN_USE.
  if (g_instanceLockFd >= 0) {
    close(g_instanceLockFd);
  }
  g_instanceLockFd = fd;
  return KIVADM_SUCCESS;
}

// On success the caller owns the context and releases it with KivadmFreeExecutionContext; on
// failure the output pointer is not written. A missing session is not a failure here: it stays
// null in the context and the caller must test for it, as KivadmMain does.
uint32_t KivadmGetExecutionContext(KivadmExecutionContext** context, uint32_t interfaceWord) {
  KivadmExecutionContext* ctx = static_cast<KivadmExecutionContext*>(calloc(1, sizeof(KivadmExecutionContext)));
  if (ctx == nullptr) {
    TRACE_ASSERT();
    return KIVADM_NO_RESOURCE;
  }
  ctx->interfaceWord = interfaceWord;
  ctx->clientInterface = ObjMgrGetInterface();
  if (ctx->clientInterface == nullptr) {
    TRACE_ASSERT();
    free(ctx);
    return KIVADM_FAILED;
  }
  ObjMgrSession* session = nullptr;
  if (ctx->clientInterface->OpenSession != nullptr) {
    ctx->clientInterface->OpenSession(&session);
  }
  ctx->session = session;
  *context = ctx;
  return KIVADM_SUCCESS;
}

// Closes the session before freeing the context that holds it. The client interface is not
// released here. Null is accepted.
void KivadmFreeExecutionContext(KivadmExecutionContext* context) {
  if (context == nullptr) {
    return;
  }
  if (context->session != nullptr && context->clientInterface->CloseSession != nullptr) {
    context->clientInterface->CloseSession(context->session);
  }
  free(context);
}

// Reads one system property as a probe and explains a failure to the user. KivadmMain ignores the
// result, so the status of the failed command is what the user gets back.
uint32_t KivadmCheckBMCConnectivity(KivadmExecutionContext* context) {
  if (OSFileExists(KIVADM_STANDALONE_MARKER)) {
    return 0;
  }
  const ObjMgrClientInterface* client = context->clientInterface;
  // Replaces the caller set by KivadmMain and does not put it back, so this belongs after the
  // command's own work on the session.
  client->SetSessionContext(context->session, nullptr);
  char value[32];
  memset(value, 0, sizeof value);
  CIM_STATUS status = client->GetProperty(context->session, "OEM_ORVO_System", "PowerStatus", sizeof value, value);
  if (status == CIM_STATUS_ACCESS_DENIED) {
    KivadmError("Insufficient user privileges to perform operation.");
    return KIVADM_NO_PRIVILEGE;
  }
  if (status == CIM_STATUS_SUCCESS) {
    return 0;
  }
  KivadmPrint("%s", kConnectivityNote);
  return 1;
}

// Walks only the chosen main table, so rows of the internal table do not appear.
uint32_t KivadmShowSubcommands(KivadmExecutionContext* context) {
  for (const KivadmCommandEntry* row = pCommandTableTemp; row->name != nullptr; ++row) {
    if (!KivadmRowSupported(row, context->interfaceWord)) {
      continue;
    }
    const char* name = strcasecmp(row->name, "help") == 0 ? "help [subcommand]" : row->name;
    KivadmPrint(" %-22s -- %s", name, row->description);
  }
  return 0;
}

uint32_t KivadmHelp(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (argc == 1) {
    KivadmPrint("\n");
    KivadmShowSubcommands(context);
    KivadmPrint("\n");
  } else if (argc > 2) {
    KivadmError("Invalid syntax. Too many options specified.");
  } else {
    const KivadmCommandEntry* found = nullptr;
    for (const KivadmCommandEntry* row = pCommandTableTemp; row->name != nullptr; ++row) {
      // Compared with letter case, unlike KivadmFindCommand. Only the controller kind is tested,
      // so help is also shown for a command the current interface lacks; the note below then says
      // so.
      if (strcmp(row->name, argv[1]) == 0 && KivadmRowSupportedOnKind(row)) {
        found = row;
        break;
      }
    }
    if (found != nullptr && found->help != nullptr) {
      found->help(context);
      if ((found->supportMask & context->interfaceWord) == 0) {
        KivadmPrint("");
        KivadmPrint("%s", KIVADM_NOT_SUPPORTED_NOTE);
        KivadmPrint("");
      }
    } else {
      KivadmError("Invalid subcommand specified.");
    }
  }
  return KIVADM_FAILED;
}

uint32_t KivadmVersion(KivadmExecutionContext* context, int argc, char* argv[]) {
  (void)context;
  (void)argv;
  if (argc > 1) {
    KivadmError("The specified subcommand does not take any options");
  } else {
    KivadmPrint(" ");
    KivadmShowVersionInfo();
    KivadmPrint(" ");
  }
  return KIVADM_INVALID_SYNTAX;
}

uint32_t KivadmVersionHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("version -- %s", "display the version info of KIVADM");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm version\n");
  return 0;
}

// The lock comes first, so a second instance stops before it opens a session or touches the
// controller.
uint32_t KivadmMain(int argc, char* argv[], KivAuthContext* caller, uint32_t interfaceWord) {
  uint32_t status = KivadmAcquireInstanceLock(KIVADM_PID_FILE);
  if (status != KIVADM_SUCCESS) {
    return status;
  }

  KivadmExecutionContext* context = nullptr;
  status = KivadmGetExecutionContext(&context, interfaceWord);
  if (status != KIVADM_SUCCESS) {
    return status;
  }
  context->privilegeMask = caller->privilegeMask;
  context->sessionId = caller->sessionId;
  context->modeWord = caller->modeWord;
  context->methodSessionId = caller->sessionId;

  // KivadmGetExecutionContext succeeds even without a session, so this test must come before the
  // first use of the session.
  if (context->session == nullptr) {
    KivadmError(
        "Unable to perform operation.  Please make sure KIV controller and \nappropriate IPMI drivers are "
        "installed.");
    KivadmFreeExecutionContext(context);
    return KIVADM_FAILED;
  }
  context->clientInterface->SetSessionContext(context->session, caller);

  // The words from the subcommand on: argv[0] is the program name.
  int words = argc - 1;
  char** word = argv + 1;
  // Only a -d before the subcommand is taken here; a later one is left to the handler. Tracing is
  // switched on before the middleware check so that the check can be traced too.
  if (words >= 1 && strcmp(word[0], "-d") == 0) {
    TraceLogSetLevel(TRACE_LEVEL_ALL);
    TraceLogSetTarget(TRACE_TARGET_STDOUT);
    TraceLogSetComponent(0xFFFFFFFFu);
    KivMwSetDebug();
    if (words == 1) {
      KivadmError("Invalid subcommand specified.");
      KivadmFreeExecutionContext(context);
      return KIVADM_INVALID_SYNTAX;
    }
    // Steps past -d so that the handler sees the subcommand as its word 0: "kivadm -d getsysinfo
    // -d" passes 2 words, getsysinfo and -d.
    ++word;
    --words;
  }

  // Zero means the middleware is present. The table must be chosen before the listing, help and
  // lookup below, which all depend on it.
  if (KivMwCheckAvail() == 0) {
    pCommandTableTemp = Kcs_Pt_CommandTable;
    TRACE_DEBUG(" Kiv Middleware available in the FW\n");
  } else {
    pCommandTableTemp = kivadmCommandTable;
    TRACE_DEBUG(" Kiv Middleware not available in the FW, proceeding with legacy implementation\n");
  }

  // Shortcuts on the words as typed.
  if (argc == 2 && strcmp(argv[1], "help") == 0) {
    // The test uses argc and argv as typed, so "kivadm -d help" does not come here but goes
    // through the table lookup.
    KivadmPrint(" ");
    KivadmShowSubcommands(context);
    KivadmPrint(" ");
    KivadmFreeExecutionContext(context);
    return KIVADM_SUCCESS;
  }
  if (argc == 3 && strcmp(argv[1], "help") == 0 && strcmp(argv[2], "vmkey") == 0) {
    // KivadmHelp searches only the chosen main table, so the help for this internal command is
    // given here.
    KivadmVmkeyHelp(context);
    KivadmFreeExecutionContext(context);
    return KIVADM_SUCCESS;
  }

  // With no subcommand at all, word[0] is the null that ends argv, which the lookup answers with
  // null.
  const KivadmCommandEntry* row = KivadmFindCommand(pCommandTableTemp, word[0]);
  if (row == nullptr) {
    KivadmError("Invalid subcommand specified.");
    KivadmFreeExecutionContext(context);
    return KIVADM_INVALID_SYNTAX;
  }
  if (!KivadmRowSupported(row, context->interfaceWord) || row->handler == nullptr) {
    KivadmPrint("%s", KIVADM_NOT_SUPPORTED_NOTE);
    KivadmPrint("");
    KivadmFreeExecutionContext(context);
    return KIVADM_NOT_SUPPORTED;
  }

  status = row->handler(context, words, word);
  // The row test has already passed here; this covers a handler that itself finds the command
  // unsupported on kind 1.
  if (context->interfaceWord == KIVADM_INTERFACE_LOCAL && getKivType() == 1 && status == KIVADM_NOT_SUPPORTED) {
    KivadmPrint("%s", KIVADM_NOT_SUPPORTED_NOTE);
  }
  if (status != KIVADM_SUCCESS) {
    KivadmCheckBMCConnectivity(context);
  }
  KivadmFreeExecutionContext(context);
  return status;
}

void KivadmSetRemoteUsage(void (*printUsage)(void)) { g_remoteUsage = printUsage; }

uint32_t LocalKivadmMain(int argc, char* argv[]) {
  if (!OSIsAdmin()) {
    KivadmError(
        "Insufficient privilege level - You do not have\nthe required privileges to run this application "
        "locally");
    return KIVADM_FAILED;
  }
  // A failed start is not reported yet, because the plain usage text below can be shown without
  // the map.
  const bool started = MapInit() == 0;

  if (argc == 1) {
    KivadmPrint("");
    printRule('=');
    KivadmShowVersionInfo();
    printRule('=');
    KivadmPrint("");
    if (started) {
      KivadmUsage();
      KivadmPrint("");
      printRule('-');
      KivadmPrint("");
    }
    if (g_remoteUsage != nullptr) g_remoteUsage();
    KivadmPrint("");
    printRule('-');
    KivadmPrint("");
    if (started) {
      MapUninit();
    }
    return KIVADM_SUCCESS;
  }
  // Any real command needs the map, so the run ends here without taking the instance lock.
  if (!started) {
    KivadmError("%s", kNoLocalConfigText);
    return KIVADM_NO_LOCAL_CONFIG;
  }

  // Lives for the whole run: the session only points at it.
  KivAuthContext caller = {0xFFFFFFFFu, 0, 1};
  uint32_t status = KivadmMain(argc, argv, &caller, KIVADM_INTERFACE_LOCAL);
  // Comes after KivadmMain, which has closed its session by then.
  MapUninit();
  return status;
}
