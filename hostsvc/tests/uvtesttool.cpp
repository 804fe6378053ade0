// A tool on the framework for the framework's tests, never installed: a command
// with parameters of each type, an iterator command, a thread command and a
// few commands that show statuses, writers and waits.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "hostsvc/framework/uvcmd.h"

namespace {

// CMDTyped looks its values up by these names, so a renamed row needs the same change there. The
// last row is only declared: no read in CMDTyped asks for it.
const UVCmdParamDesc kTypedParams[] = {
    {"flag", SMNATIVE_BOOLN, 0, "a boolean"},
    {"count", SMNATIVE_s32, 0, "a signed number"},
    {"size", SMNATIVE_u32, 0, "an unsigned number"},
    {"name", SMNATIVE_STRING, 0, "a text"},
    {"averyveryverylongname", SMNATIVE_U64, 0, "name and type pass 19 columns"},
};
// The closing 5 is the row count of kTypedParams, written by hand like the counts in the other
// help records. Adding a row without raising it leaves the new row outside the described list.
const UVCmdHelpDesc kTypedHelp = {"Shows its typed parameters", "Values are read by type.", kTypedParams, 5};

// Each value is read on its own and printed only when its read answers 0, so an absent parameter
// leaves no line and does not stop the others. The help and validation steps come first, and every
// command here repeats them: 0 after help, 271 for refused input.
int32_t CMDTyped(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kTypedHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kTypedHelp)) return 271;
  // The variable's width, the sizeof and the type tag must change together. A boolean is read into
  // 16 bits here, while the numbers take 32.
  int16_t flag = 0;
  int32_t count = 0;
  uint32_t size = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "flag", 1, &flag, sizeof flag, SM_VTYPE_BOOLEAN) == 0)
    UVCmdOutf(pCtl, "flag=%d\n", flag);
  if (SMNVPUTF8ToTypeValue(argc, argv, "count", 1, &count, sizeof count, SM_VTYPE_S32) == 0)
    UVCmdOutf(pCtl, "count=%d\n", count);
  if (SMNVPUTF8ToTypeValue(argc, argv, "size", 1, &size, sizeof size, SM_VTYPE_U32) == 0)
    UVCmdOutf(pCtl, "size=%u\n", size);
  const char* name = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "name", 1);
  if (name) UVCmdOutf(pCtl, "name=[%s]\n", name);
  UVCmdOutf(pCtl, "words=%d\n", argc);
  return 0;
}

const UVCmdParamDesc kIterParams[] = {
    {"numiterate", SMNATIVE_s32, 0, "number of iterations, negative runs forever"},
    {"pausemsecs", SMNATIVE_s32, 0, "pause between iterations"},
    {"failat", SMNATIVE_s32, 0, "iteration that returns 5"},
};
const UVCmdHelpDesc kIterHelp = {"Runs an iterator", nullptr, kIterParams, 3};

// Lives on CMDIterate's stack and reaches the worker as a bare pointer, so it must not be kept
// after that command returns.
struct IterCtx {
  UVCmdControl* pCtl;
  int32_t failAt;
};

// Casts its argument without a check, so every registration must pass the control pointer, as
// CMDIterate and CMDWait do.
void ListenerCalled(void* arg) { UVCmdOutf(static_cast<UVCmdControl*>(arg), "listener called\n"); }

// With failat=2 the call whose index is 2 returns 5, after printing its line, and calls with
// another index return 0.
int32_t IterWorker(void* arg, int32_t index, int32_t total) {
  IterCtx* c = static_cast<IterCtx*>(arg);
  UVCmdOutf(c->pCtl, "iteration %d of %d\n", index, total);
  return index == c->failAt ? 5 : 0;
}

int32_t CMDIterate(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kIterHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kIterHelp)) return 271;
  // The result of the failat read is not checked, so -1 is the default for a run without that
  // parameter.
  IterCtx c{pCtl, -1};
  SMNVPUTF8ToTypeValue(argc, argv, "failat", 1, &c.failAt, 4, SM_VTYPE_S32);
  if (ModExitSignalListenerAdd(ListenerCalled, pCtl) != 0) UVCmdErrf(pCtl, "listener refused\n");
  // A starting value that shows up in the "iterator ended" line if the iterator returns without
  // storing a status.
  int32_t st = -7;
  int32_t r = UVCmdFunctionIterator(pCtl, argc, argv, IterWorker, &c, &st, 0, 1000, 3);
  UVCmdOutf(pCtl, "iterator ended %d %d\n", r, st);
  // A listener added once the module is exiting is refused.
  if (UVCmdIsModuleExiting()) UVCmdOutf(pCtl, "late listener %d\n", ModExitSignalListenerAdd(ListenerCalled, pCtl));
  return r;
}

const UVCmdParamDesc kThreadParams[] = {
    {"numthreads", SMNATIVE_s32, 0, "number of threads, negative for the maximum"},
    {"sleepms", SMNATIVE_s32, 0, "time each worker sleeps"},
};
const UVCmdHelpDesc kThreadHelp = {"Runs worker threads", nullptr, kThreadParams, 2};

// One record serves all workers at once. They only read it, and it sits on the stack of
// CMDThreads, which joins the workers before returning.
struct ThreadCtx {
  UVCmdControl* pCtl;
  int32_t sleepMs;
};

int32_t ThreadWorker(void* arg, int32_t index, int32_t total) {
  ThreadCtx* c = static_cast<ThreadCtx*>(arg);
  // The test keeps a negative value from turning into a huge unsigned sleep. A sleepms of 250
  // becomes 250000 microseconds.
  if (c->sleepMs > 0) usleep(static_cast<useconds_t>(c->sleepMs) * 1000);
  UVCmdOutf(c->pCtl, "worker %d of %d\n", index, total);
  return 0;
}

int32_t CMDThreads(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kThreadHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kThreadHelp)) return 271;
  ThreadCtx c{pCtl, 0};
  SMNVPUTF8ToTypeValue(argc, argv, "sleepms", 1, &c.sleepMs, 4, SM_VTYPE_S32);
  int32_t st = -7;
  UVCmdNThreadCtrl* p = UVCmdNThreadCreate(pCtl, argc, argv, ThreadWorker, &c, &st, 1, 6, 2);
  // Without a thread control there is nothing to join or destroy, and st carries the reason, or
  // still -7 if none was stored.
  if (p == nullptr) return st;
  UVCmdNThreadJoin(p, 100);
  // The counts are fields of p, so they must be printed before the destroy call.
  UVCmdOutf(pCtl, "joined %d threads, %d live\n", p->threadCount, p->liveCount);
  UVCmdNThreadDestroy(p);
  return st;
}

const UVCmdParamDesc kStatusParams[] = {{"value", SMNATIVE_s32, 0, "status to return"}};
const UVCmdHelpDesc kStatusHelp = {"Returns a status", nullptr, kStatusParams, 1};

int32_t CMDStatus(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kStatusHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kStatusHelp)) return 271;
  int32_t v = 0;
  // A missing value ends like refused input, with 271, so this parameter is required in practice.
  // The message below is added for each value that is read, 0 included.
  if (SMNVPUTF8ToTypeValue(argc, argv, "value", 1, &v, 4, SM_VTYPE_S32) != 0) return 271;
  UVCmdControlAddErrorMssgf(pCtl, "status %d asked", v);
  return v;
}

const UVCmdHelpDesc kWritersHelp = {"Writes on both sides", nullptr, nullptr, 0};

int32_t CMDWriters(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kWritersHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kWritersHelp)) return 271;
  UVCmdOutf(pCtl, "out line\n");
  UVCmdErrf(pCtl, "err line\n");
  UVCmdOutfv(pCtl, 0x20, 0x20, "high line\n");
  // The first byte is zero, so the length must be passed along: string handling would stop before
  // the first byte.
  static const unsigned char kBytes[] = {0x00, 0x41, 0xFF};
  UVCmdDumpBufOutf(pCtl, kBytes, 3);
  return 0;
}

const UVCmdHelpDesc kWaitHelp = {"Waits until the module exits", nullptr, nullptr, 0};

int32_t CMDWait(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kWaitHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kWaitHelp)) return 271;
  ModExitSignalListenerAdd(ListenerCalled, pCtl);
  // Printed after the listener was added and before the blocking wait, so whoever sees this line
  // knows the registration has already been tried.
  UVCmdOutf(pCtl, "waiting\n");
  UVCmdModExitListenerWait();
  UVCmdOutf(pCtl, "woken\n");
  return 0;
}

}  // namespace

UVCmdCDTEntry cdt[] = {
    {"typed", CMDTyped},     {"iterate", CMDIterate}, {"threads", CMDThreads}, {"status", CMDStatus},
    {"writers", CMDWriters}, {"wait", CMDWait},       {"hello", CMDHello},
};

// Returns the static table itself, which the caller must not free. The count, 7 now, comes from
// the array size and follows new entries by itself; a null pCount is accepted.
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof cdt / sizeof cdt[0]);
  return cdt;
}
