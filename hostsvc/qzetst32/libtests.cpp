// Library tests: suptflibtest (the file-library interface, with a guard that
// reports a crash inside the loaded code) and svclibtest (the host service's
// three service libraries).
#include <csignal>
#include <cstring>
#include <utility>
#include <strings.h>
#include <unistd.h>

#include "hostsvc/framework/safecrt.h"
#include "hostsvc/qzetst32/qzetst32.h"

namespace {

const UVCmdParamDesc kFLibParams[] = {{"librarypfn", SMNATIVE_STRING, 0, "(req.) The library to test load"},
                                      {"symbolname", SMNATIVE_STRING, 0, "(req.) An exported symbol in the library"},
                                      {"suptautounload", SMNATIVE_BOOLN, 0, "(opt.) Let SUPT unload the library"}};
const UVCmdHelpDesc kFLibHelp = {"SUPT FLib API tester",
                                 "The symbol must have the prototype \"void (__cdecl *PFNTESTVOIDFUNC)(void);\"",
                                 kFLibParams, 3};
const UVCmdHelpDesc kSvcHelp = {"Service Library Test", "None.", nullptr, 0};

// The same library is linked once under each tag, and each unload names the tag it belongs to.
// This lets the test hold three separate uses of one library and give them up one at a time.
const char* const kTags[] = {"qzetst32.exe_FLIBTEST1", "qzetst32.exe_FLIBTEST2", "qzetst32.exe_FLIBTEST3"};
typedef void (*PFNTESTVOIDFUNC)(void);

// Holds the action that was in force before the test. It sits outside the command because the
// handler gets nothing but the signal number and must still be able to put the old action back.
struct sigaction gPrevSegv;

}  // namespace

extern "C" {
// The column where the open test line stands, stored just before the loaded function is called, so
// that the handler knows how many dots are left to fill.
__attribute__((visibility("default"))) uint32_t gFLibTestFillCounter = 0;
}

// Only calls that are safe in a signal handler: the fault may have hit
// inside the allocator or the standard output's lock. The open test line gets
// its dots and FAILED tag as FTestEndOutf would write them; every test line
// is flushed as it is written, so write(2) keeps the output's order.
UVCMD_EXPORT void FLibTestSignalHandler(int sig) {
  if (sig != SIGSEGV) return;
  char line[80];
  // Column 15 gives 54 dots, so the tag starts at column 69. From column 69 on there are no dots,
  // and the comparison keeps the unsigned subtraction from wrapping. The longest result is 69 + 9
  // = 78 bytes, which fits in line.
  const uint32_t dots = gFLibTestFillCounter < 69 ? 69 - gFLibTestFillCounter : 0;
  memset(line, '.', dots);
  memcpy(line + dots, "[FAILED]\n", 9);
  static const char kRethrow[] = "FLibTestSignalHandler: error: SIGSEGV, rethrowing SIGINT\n";
  for (const auto& [text, length] : {std::pair<const char*, size_t>{line, dots + 9},
                                     std::pair<const char*, size_t>{kRethrow, sizeof kRethrow - 1}}) {
    // write may accept only part of the text, so the loop goes on from where it stopped. An error
    // or a zero result gives up on this text and moves to the next.
    for (size_t done = 0; done < length;) {
      ssize_t n = write(STDOUT_FILENO, text + done, length - done);
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  // The framework's signal thread takes SIGINT: send it to the process and
  // give it a bounded moment to mark the module as exiting.
  kill(getpid(), SIGINT);
  // At most 100 sleeps of 10,000 microseconds, so about one second.
  for (int i = 0; i < 100 && !UVCmdIsModuleExiting(); i++) usleep(10000);
  sigaction(SIGSEGV, &gPrevSegv, nullptr);
  // Returning lets the fault recur under the previous action.
}

// Links the symbol three times under different tags, then runs and unloads in reverse order: 3, 2,
// 1. Running Try2 after Try3 has been unloaded shows whether the library is still usable while
// other tags hold it. The SIGSEGV handler is in place from before the first load until the end.
int32_t CMDSuptFLibTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kFLibHelp);
  const char* lib = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "librarypfn", 1);
  const char* sym = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "symbolname", 1);
  if (lib == nullptr || sym == nullptr) return 271;
  const char* au = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "suptautounload", 1);
  // Only the word "true", in upper or lower case, turns this on; "1" or a missing parameter leaves
  // it off.
  const bool autoUnload = au && strcasecmp(au, "true") == 0;
  FTestData ft;
  FTestDataInit(&ft, pCtl);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = FLibTestSignalHandler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, &gPrevSegv);
  PFNTESTVOIDFUNC fn[3] = {nullptr, nullptr, nullptr};
  int32_t status = 0;
  auto unloadStep = [&](int i, const char* title) {
    FTestBeginOutf(&ft, "%s", title);
    int32_t st = SMFLibUnLoad(kTags[i], lib) == 0 ? 0 : -1;
    FTestEndOutf(&ft, st);
    return st;
  };
  auto runStep = [&](int i, const char* title) {
    FTestBeginOutf(&ft, "%s", title);
    // Must come after the title is written and before the call. If the function crashes, the
    // FTestEndOutf below isn't reached and the handler finishes the line from this column.
    gFLibTestFillCounter = ft.column;
    fn[i]();
    FTestEndOutf(&ft, 0);
  };
  bool ok = true;
  for (int i = 0; i < 3 && ok; i++) {
    FTestBeginOutf(&ft, "Try%d: load library: %s symbol: %s", i + 1, lib, sym);
    fn[i] = reinterpret_cast<PFNTESTVOIDFUNC>(SMFLibLinkToExportFN(kTags[i], lib, sym));
    ok = fn[i] != nullptr;
    FTestEndOutf(&ft, ok ? 0 : -1);
  }
  if (ok) {
    runStep(2, "Try3: executing");
    // Counts as a passed step although nothing is unloaded under the third tag here.
    if (autoUnload) {
      FTestBeginOutf(&ft, "Try3: unload skipped! SUPT is expected to autounload");
      FTestEndOutf(&ft, 0);
    } else {
      ok = unloadStep(2, "Try3: unloading") == 0;
    }
  }
  if (ok) {
    runStep(1, "Try2: executing");
    ok = unloadStep(1, "Try2: unloading") == 0;
  }
  if (ok) runStep(0, "Try1: executing");
  // Runs whether or not the earlier steps passed, but its result only counts when they did.
  int32_t last = unloadStep(0, "Try1: unloading");
  status = ok ? last : -1;
  sigaction(SIGSEGV, &gPrevSegv, nullptr);
  return status;
}

// ---- service libraries ----

namespace {

// Two kinds of string live here: pathFile is released with SMFreeGeneric and the two API names
// with SMFreeMem. loaded becomes 1 only after the attach call has succeeded, and it decides
// whether an unload does anything.
struct SvcLibTestEntry {
  const char* name;
  char* pathFile;
  char* attachName;
  char* detachName;
  void* hLib;
  int16_t (*attach)(void);
  int16_t (*detach)(void);
  int32_t loaded;
};

SvcLibTestEntry gSvcLibTable[] = {
    {"kep_tr_datamgr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"kep_tr_eventmgr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"kep_tr_snmp", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// The upper-casing happens before the suffix is added, so the suffix keeps its case: "kep_tr_snmp"
// with "_SMSvcLibAttach" becomes "KEP_TR_SNMP_SMSvcLibAttach". The caller owns the string; null
// means the allocation failed.
char* SvcLibTestGetSvcLibAPIName(const char* name, const char* suffix) {
  size_t n = strlen(name) + strlen(suffix) + 1;
  char* p = static_cast<char*>(SMAllocMem(static_cast<uint32_t>(n)));
  if (p == nullptr) return nullptr;
  strcpy_s(p, n, name);
  SMUTF8StrUpperCase(p);
  strcat_s(p, n, suffix);
  return p;
}

void FreeNames(SvcLibTestEntry* e) {
  SMFreeGeneric(e->pathFile);
  SMFreeMem(e->attachName);
  SMFreeMem(e->detachName);
  e->pathFile = e->attachName = e->detachName = nullptr;
}

// Takes back whatever part of a load was done, so it serves failed loads and normal unloads alike.
// The order matters: unlinking needs the API names and the library handle, so the names are freed
// last.
void Undo(SvcLibTestEntry* e) {
  if (e->hLib) {
    if (e->detach) SMLibUnLinkFromExportFN(e->hLib, e->detachName);
    if (e->attach) SMLibUnLinkFromExportFN(e->hLib, e->attachName);
    SMLibUnLoad(e->hLib);
  }
  e->hLib = nullptr;
  e->attach = e->detach = nullptr;
  FreeNames(e);
}

}  // namespace

// Builds the names, loads the library, links both functions and calls attach. Failing to get a
// name returns 272, and failing to load, link or attach returns -1. From the first API name on,
// each failure passes through Undo, which leaves the entry empty.
UVCMD_EXPORT int32_t SvcLibTestLoadSvcLib(UVCmdControl* pCtl, SvcLibTestEntry* e) {
  UVCmdOutf(pCtl, "Loading service library: %s\n", e->name);
  char file[256];
  sprintf_s(file, sizeof file, "%s%s%s", "lib", e->name, ".so");
  e->pathFile = SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INST, "lib/brovane", file);
  if (e->pathFile == nullptr) {
    UVCmdErrf(pCtl, "Failed to get pathfilename for service library: %s\n", e->name);
    return 272;
  }
  UVCmdOutf(pCtl, "PathFileName: %s\n", e->pathFile);
  e->attachName = SvcLibTestGetSvcLibAPIName(e->name, "_SMSvcLibAttach");
  if (e->attachName == nullptr) {
    UVCmdErrf(pCtl, "Failed to get attach API name for service library: %s\n", e->name);
    Undo(e);
    return 272;
  }
  e->detachName = SvcLibTestGetSvcLibAPIName(e->name, "_SMSvcLibDetach");
  if (e->detachName == nullptr) {
    UVCmdErrf(pCtl, "Failed to get detach API name for service library: %s\n", e->name);
    Undo(e);
    return 272;
  }
  UVCmdOutf(pCtl, "AttachAPIName: %s\n", e->attachName);
  UVCmdOutf(pCtl, "DetachAPIName: %s\n", e->detachName);
  e->hLib = SMLibLoad(e->pathFile);
  if (e->hLib == nullptr) {
    UVCmdErrf(pCtl, "SMLibLoad failed for file: %s\n", e->pathFile);
    Undo(e);
    return -1;
  }
  e->attach = reinterpret_cast<int16_t (*)(void)>(SMLibLinkToExportFN(e->hLib, e->attachName));
  if (e->attach == nullptr) {
    UVCmdErrf(pCtl, "SMLibLinkToExportFN failed for API: %s\n", e->attachName);
    Undo(e);
    return -1;
  }
  e->detach = reinterpret_cast<int16_t (*)(void)>(SMLibLinkToExportFN(e->hLib, e->detachName));
  if (e->detach == nullptr) {
    UVCmdErrf(pCtl, "SMLibLinkToExportFN failed for API: %s\n", e->detachName);
    Undo(e);
    return -1;
  }
  // The attach and detach functions report failure with 0, the reverse of the status codes used
  // elsewhere here.
  if (e->attach() == 0) {
    UVCmdErrf(pCtl, "Attach API failed for service library: %s\n", e->name);
    Undo(e);
    return -1;
  }
  e->loaded = 1;
  UVCmdOutf(pCtl, "Loaded service library: %s\n", e->name);
  return 0;
}

UVCMD_EXPORT void SvcLibTestUnLoadSvcLib(UVCmdControl* pCtl, SvcLibTestEntry* e) {
  if (e->loaded != 1) return;
  UVCmdOutf(pCtl, "Unloading service library: %s\n", e->name);
  // detach has to run before Undo, which unloads the code it points to. A failed detach is
  // reported, but the library is unloaded all the same.
  if (e->detach() == 0) UVCmdErrf(pCtl, "Detach API failed for service library: %s\n", e->name);
  Undo(e);
  e->loaded = 0;
  UVCmdOutf(pCtl, "Unloaded service library: %s\n", e->name);
}

// One loaded library is enough to go on and wait for the exit. The unload then runs from the last
// table entry to the first, the reverse of loading, and skips the entries that didn't load.
int32_t CMDSvcLibTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSvcHelp);
  int loaded = 0;
  for (SvcLibTestEntry& e : gSvcLibTable)
    if (SvcLibTestLoadSvcLib(pCtl, &e) == 0) loaded++;
  if (loaded == 0) {
    UVCmdOutf(pCtl, "Failed to load any service libraries\n");
    return -1;
  }
  UVCmdOutf(pCtl, "\nPress Ctrl-C to unload service libraries and terminate...\n\n");
  UVCmdModExitListenerWait();
  for (int i = 2; i >= 0; i--) SvcLibTestUnLoadSvcLib(pCtl, &gSvcLibTable[i]);
  return 0;
}
