// Entry and local dispatch of kivadm: the per-run execution context, the
// status set, the command table rows and the dispatcher's own subcommands.
#ifndef KIVADM_CLI_DISPATCH_H
#define KIVADM_CLI_DISPATCH_H

#include <cstdint>
#include <cstdio>

#include "objects/omapi.h"

// KivadmStatus: status and exit codes of kivadm.
enum KivadmStatus : uint32_t {
  KIVADM_SUCCESS = 0,
  KIVADM_FAILED = 1,
  KIVADM_INVALID_SYNTAX = 2,
  KIVADM_NO_RESOURCE = 3,
  KIVADM_INVALID_GROUP = 4,
  KIVADM_INVALID_OBJECT = 5,
  KIVADM_NOT_INDEXED = 6,
  KIVADM_NO_MEMORY = 7,
  KIVADM_NOT_FOUND = 8,
  KIVADM_NO_PRIVILEGE = 9,
  KIVADM_NOT_SUPPORTED = 11,
  KIVADM_NOT_ALLOWED = 12,
  KIVADM_DUPLICATE = 14,
  KIVADM_NO_LOCAL_CONFIG = 16,
  KIVADM_FILE_ERROR = 17,
  KIVADM_IN_USE = 18,
  KIVADM_REMOTE_DECLINED = 19,
  KIVADM_NO_REMOTE = 20,
  KIVADM_REMOTE_FILE_ERROR = 21,
  KIVADM_ALREADY_REPORTED = 1000,
};

// Interface word of the local command line, the only one this program sets.
enum : uint32_t { KIVADM_INTERFACE_LOCAL = 1 };

// Support mask bit for the modular controller kind.
enum : uint32_t { KIVADM_MASK_MODULAR = 0x10000000u };

// One record per local run, handed to every local handler.
struct KivadmExecutionContext {
  const ObjMgrClientInterface* clientInterface;
  ObjMgrSession* session;
  FILE* outputFile;  // getconfig -f target
  uint32_t privilegeMask;
  uint32_t sessionId;
  uint32_t modeWord;
  uint32_t interfaceWord;
  uint32_t methodSessionId;  // put into method arguments as "SID=%u"
};

typedef uint32_t (*KivadmHandler)(KivadmExecutionContext* context, int argc, char* argv[]);
typedef uint32_t (*KivadmHelpFunction)(KivadmExecutionContext* context);

// One row of a local command table; a row whose name is null ends the table.
struct KivadmCommandEntry {
  const char* name;
  KivadmHandler handler;
  const char* description;
  KivadmHelpFunction help;
  uint32_t supportMask;
};

extern const KivadmCommandEntry kivadmCommandTable[64];
extern const KivadmCommandEntry Kcs_Pt_CommandTable[51];
extern const KivadmCommandEntry kivadmCommandTableInternal[2];

// The table KivadmMain chose for this run (listing and help read it).
extern const KivadmCommandEntry* pCommandTableTemp;

// Pid file of the single-instance guard.
#define KIVADM_PID_FILE "/var/run/local_kivadm.pid"
// A marker file whose presence turns the connectivity note off.
#define KIVADM_STANDALONE_MARKER "/var/tmp/kiv_standalone"

// The NOTE printed for a row that is not supported here.
#define KIVADM_NOT_SUPPORTED_NOTE \
  "NOTE: The specified subcommand is not supported in the interface that is \ncurrently being used."

uint32_t LocalKivadmMain(int argc, char* argv[]);
// The printer of the remote usage text that LocalKivadmMain shows after the
// local one for a command line without a subcommand; the program's entry
// sets it (null: none shown).
void KivadmSetRemoteUsage(void (*printUsage)(void));
uint32_t KivadmMain(int argc, char* argv[], KivAuthContext* caller, uint32_t interfaceWord);

uint32_t KivadmGetExecutionContext(KivadmExecutionContext** context, uint32_t interfaceWord);
void KivadmFreeExecutionContext(KivadmExecutionContext* context);
uint32_t KivadmCheckBMCConnectivity(KivadmExecutionContext* context);
uint32_t KivadmShowSubcommands(KivadmExecutionContext* context);
uint32_t KivadmShowVersionInfo(void);
void KivadmUsage(void);

// Takes the single-instance lock on the pid file at path and writes this
// process's pid into it: 0 when this run may go on, KIVADM_IN_USE when another
// local instance holds it (message printed), KIVADM_INVALID_SYNTAX when the
// file cannot be created or written (message printed). The lock is held until
// the process ends.
uint32_t KivadmAcquireInstanceLock(const char* path);

// Support test of a row: the interface half and the controller-kind half.
int KivadmRowSupported(const KivadmCommandEntry* row, uint32_t interfaceWord);
int KivadmRowSupportedOnKind(const KivadmCommandEntry* row);

// Finds the row for a subcommand word (ignoring case) in the table, then in
// kivadmCommandTableInternal; null when neither has it.
const KivadmCommandEntry* KivadmFindCommand(const KivadmCommandEntry* table, const char* word);

void KivadmOsInit(void);
void KivadmControlHandler(int signalNumber);
void KivadmOsUninit(void);

// What main returns for a status: a non-zero status whose low 8 bits are 0
// would read as success to the shell, and becomes 1.
int KivadmExitStatus(uint32_t status);

#endif
