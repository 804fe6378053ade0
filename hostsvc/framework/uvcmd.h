// The host-service command framework: one program entry for every host-service
// tool, dispatch through the tool's command table, help and parameter checks,
// writers with redirection and timestamps, scripts, worker threads and exit
// listeners. A tool supplies `cdt`, `NVPCmdGetCDT` and its handlers.
#ifndef HOSTSVC_UVCMD_H
#define HOSTSVC_UVCMD_H

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/platform/qzsupt.h"

#define UVCMD_EXPORT extern "C" __attribute__((visibility("default")))

// Status of handlers, framework calls and the program.
enum UVCmdStatus : int32_t {
  UVCMD_STATUS_SUCCESS = 0,
  UVCMD_STATUS_INVALID_PARAMETER = 271,
  UVCMD_STATUS_NO_MEMORY = 272,
  UVCMD_STATUS_FAILED = -1,
  UVCMD_STATUS_NO_OUTPUT = -2,
};

// Flags of a run.
enum : uint32_t {
  UVCMD_FLAG_LIST_COMMANDS = 0x01,
  UVCMD_FLAG_HELP = 0x02,
  UVCMD_FLAG_ERR_APPEND = 0x04,
  UVCMD_FLAG_OUT_APPEND = 0x08,
  UVCMD_FLAG_TS_MASK = 0xF0,
};

// Message levels (UVCmdOutputLevel): timestamp bits and verbosity bits.
enum UVCmdOutputLevel : uint32_t {
  UVCMD_LEVEL_RESERVED = 0x10,
  UVCMD_LEVEL_HIGH = 0x20,
  UVCMD_LEVEL_MEDIUM = 0x40,
  UVCMD_LEVEL_LOW = 0x80,
  UVCMD_LEVEL_VERBOSITY_MASK = 0xF00,
};

// Parameter type codes shown in help (low 16 bits of a parameter's type).
enum SMNativeVType : uint32_t {
  SMNATIVE_BOOLN = 0,
  SMNATIVE_s8 = 1,
  SMNATIVE_s16 = 2,
  SMNATIVE_s32 = 3,
  SMNATIVE_s64 = 4,
  SMNATIVE_u8 = 5,
  SMNATIVE_u16 = 6,
  SMNATIVE_u32 = 7,
  SMNATIVE_u64 = 8,
  SMNATIVE_d64 = 9,
  SMNATIVE_STRING = 13,
  SMNATIVE_USTRING = 14,
  SMNATIVE_S16 = 33,
  SMNATIVE_S32 = 34,
  SMNATIVE_S64 = 35,
  SMNATIVE_U16 = 37,
  SMNATIVE_U32 = 38,
  SMNATIVE_U64 = 39,
  SMNATIVE_D64 = 40,
};

// The record of one run.
struct UVCmdControl {
  FILE* pOutStream;
  FILE* pErrStream;
  SMSSUTF8Str errList;
  uint32_t flags;
  char outPath[256];
  char errPath[256];
  char cmdName[256];
};

typedef int32_t (*UVCmdHandler)(UVCmdControl* pCtl, int32_t argc, char** argv);

// One row of a tool's dispatch table.
struct UVCmdCDTEntry {
  const char* pCmdName;
  UVCmdHandler pHandler;
};

struct UVCmdParamDesc {
  const char* pName;
  uint32_t type;
  uint32_t reserved;
  const char* pHelp;
};

struct UVCmdHelpDesc {
  const char* pSummary;
  const char* pComments;
  const UVCmdParamDesc* pParams;
  uint32_t numParams;
};

struct UVCmdExitListener {
  void (*pCallback)(void* pArg);
  void* pArg;
};

// The module's global context.
struct UVCmdGlobalContextData {
  void* hExitSem;
  void* hTermSem;
  UVCmdExitListener* pListeners;
  uintptr_t savedECI;
  std::atomic<int32_t> listenerCount;
  std::atomic<int32_t> waiterCount;
  std::atomic<int32_t> running;
  std::atomic<int32_t> term;
};

// Worker function of the thread and iterator loads: (argument, index, total).
typedef int32_t (*UVCmdWorkerFn)(void* pArg, int32_t index, int32_t total);

struct UVCmdNThreadCtrl;
struct UVCmdNThreadEntry {
  UVCmdNThreadCtrl* pNTC;
  UVCmdWorkerFn pFn;
  void* pArg;
  void* hThread;
  int32_t index;
  int32_t total;
};
struct UVCmdNThreadCtrl {
  UVCmdControl* pOwner;
  void* hMutex;
  void* pThreadCtrlExitEvt;
  int32_t liveCount;
  int32_t threadCount;
  UVCmdNThreadEntry entries[1];  // threadCount entries
};

UVCMD_EXPORT UVCmdGlobalContextData gCD;

// Tool side.
UVCMD_EXPORT UVCmdCDTEntry cdt[];
UVCMD_EXPORT UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount);
UVCMD_EXPORT int32_t CUSTOM_MODULE_ATTACH(void) __attribute__((weak));
UVCMD_EXPORT void CUSTOM_MODULE_DETACH(void) __attribute__((weak));
// Version text of the banner; a tool may define its own.
UVCMD_EXPORT const char* const UVCmdBannerVersion;

// One run.
UVCMD_EXPORT int32_t ModuleMain(int32_t argc, char** argv);
UVCMD_EXPORT int32_t UVCmdModuleAttach(void);
UVCMD_EXPORT void UVCmdModuleDetach(void);
UVCMD_EXPORT int32_t UVCmdRunCommandLine(int32_t argc, char** argv, UVCmdControl* pCtl);
UVCMD_EXPORT int32_t UVCmdControlAttach(int32_t argc, char** argv, UVCmdControl* pCtl, int32_t* pConsumed);
UVCMD_EXPORT int32_t UVCmdSendCmd(UVCmdControl* pCtl, int32_t argc, char** argv);
UVCMD_EXPORT void UVCmdControlDetach(UVCmdControl* pCtl);
UVCMD_EXPORT int32_t UVCmdSortCmdDispatchTable(void);
UVCMD_EXPORT int UVCmdCDTEntryCmdNameCompare(const void* a, const void* b);
UVCMD_EXPORT int UVCmdCDTCmdNameCompare(const void* name, const void* row);
// The exit status of a program for a run's status: a nonzero status that the
// shell would see as 0 (a multiple of 256) gives 1.
UVCMD_EXPORT int UVCmdExitCode(int32_t status);

// Help and parameter checks.
UVCMD_EXPORT int32_t UVCmdPrintHelpCmdParamList(UVCmdControl* pCtl, const UVCmdHelpDesc* pHelp);
UVCMD_EXPORT int32_t UVCmdPrintHelpCmdParamListForce(UVCmdControl* pCtl, const UVCmdHelpDesc* pHelp, int32_t force);
UVCMD_EXPORT int32_t UVCmdValidateInputParameter(UVCmdControl* pCtl, int32_t argc, char** argv,
                                                 const UVCmdHelpDesc* pHelp);
// As UVCmdValidateInputParameter; an invalid word that begins (in any letter
// case) with one of the secret names is reported by that name only, so a
// password is never echoed.
UVCMD_EXPORT int32_t UVCmdValidateInputParameterSecret(UVCmdControl* pCtl, int32_t argc, char** argv,
                                                       const UVCmdHelpDesc* pHelp, const char* const* secretNames,
                                                       int32_t numSecrets);
UVCMD_EXPORT const char* UVCmdSMNativeVTypeToStr(uint32_t type);
UVCMD_EXPORT void UVCmdPrintHelpHeader(UVCmdControl* pCtl);
UVCMD_EXPORT void UVCmdPrintHelpUsage(UVCmdControl* pCtl, int32_t argc, char** argv);
UVCMD_EXPORT void UVCmdPrintHelpFooter(UVCmdControl* pCtl);
UVCMD_EXPORT void UVCmdPrintHelpHeaderUsage(UVCmdControl* pCtl, int32_t argc, char** argv);
UVCMD_EXPORT int32_t UVCmdPrintHelp(UVCmdControl* pCtl, int32_t argc, char** argv);
UVCMD_EXPORT char* UVCmdGetArgKeyValue(int32_t argc, char** argv, const char* key, int32_t flag);
UVCMD_EXPORT int32_t UVCmdNVPIsUTF8ParamPresent(int32_t argc, char** argv, const char* text, int32_t ignoreCase);
UVCMD_EXPORT int32_t NNSVContainsString(const char* list, const char* text, int32_t ignoreCase);
UVCMD_EXPORT int32_t CMDHello(UVCmdControl* pCtl, int32_t argc, char** argv);

// Output, errors and redirection.
UVCMD_EXPORT int32_t UVCmdOutErrf(UVCmdControl* pCtl, int32_t selector, uint32_t level, uint32_t mask, const char* fmt,
                                  va_list ap);
UVCMD_EXPORT int32_t UVCmdOutf(UVCmdControl* pCtl, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
UVCMD_EXPORT int32_t UVCmdErrf(UVCmdControl* pCtl, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
UVCMD_EXPORT int32_t UVCmdOutfv(UVCmdControl* pCtl, uint32_t level, uint32_t mask, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
UVCMD_EXPORT int32_t UVCmdErrfv(UVCmdControl* pCtl, uint32_t level, uint32_t mask, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
UVCMD_EXPORT int32_t UVCmdOutNVLinef(UVCmdControl* pCtl, const char* name, uint32_t column, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
UVCMD_EXPORT int32_t UVCmdDumpBufOutf(UVCmdControl* pCtl, const void* data, uint32_t size);
UVCMD_EXPORT void UVCmdControlAddErrorMssgf(UVCmdControl* pCtl, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));
UVCMD_EXPORT void UVCmdPrintParamErrMssg(UVCmdControl* pCtl);
UVCMD_EXPORT uintptr_t* UVCmdModGetOrigECI(void);

// Scripts.
UVCMD_EXPORT int32_t CmdScriptParseLine(const char* progName, const char* line, int32_t* pCount, char*** ppWords);
UVCMD_EXPORT int32_t UVCmdRunScript(int32_t argc, char** argv, int32_t scriptIndex, UVCmdControl* pCtl);

// Signals, exit listeners, worker threads and iterators.
UVCMD_EXPORT void UVCmdModInstallSigHandler(void);
UVCMD_EXPORT void UVCmdModSignalHandler(int sig);
UVCMD_EXPORT int32_t ModExitSignalListenerAdd(void (*pCallback)(void*), void* pArg);
UVCMD_EXPORT void UVCmdModExitListenerWait(void);
UVCMD_EXPORT void UVCmdModExitListenerPause(uint32_t msecs);
UVCMD_EXPORT int32_t UVCmdIsModuleExiting(void);
UVCMD_EXPORT UVCmdGlobalContextData* GlobalContextDataInit(void);
UVCMD_EXPORT void GlobalContextDataDestroy(void);
UVCMD_EXPORT UVCmdNThreadCtrl* UVCmdNThreadCreate(UVCmdControl* pCtl, int32_t argc, char** argv, UVCmdWorkerFn fn,
                                                  void* pArg, int32_t* pStatus, int32_t minThreads, int32_t maxThreads,
                                                  int32_t defThreads);
UVCMD_EXPORT UVCmdNThreadCtrl* UVCmdNThreadCreateNum(UVCmdControl* pCtl, UVCmdWorkerFn fn, void* pArg, int32_t* pStatus,
                                                     int32_t n);
UVCMD_EXPORT void UVCmdNThreadRunner(void* pEntry);
UVCMD_EXPORT void UVCmdNThreadJoin(UVCmdNThreadCtrl* pNTC, uint32_t msecs);
UVCMD_EXPORT void UVCmdNThreadDestroy(UVCmdNThreadCtrl* pNTC);
UVCMD_EXPORT int32_t UVCmdFunctionIterator(UVCmdControl* pCtl, int32_t argc, char** argv, UVCmdWorkerFn fn, void* pArg,
                                           int32_t* pStatus, int32_t minCount, int32_t maxCount, int32_t defCount);
UVCMD_EXPORT int32_t UVCmdFunctionIteratorNum(UVCmdControl* pCtl, UVCmdWorkerFn fn, void* pArg, int32_t* pStatus,
                                              int32_t count, int32_t pauseMsecs);

#endif
