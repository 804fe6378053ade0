// The data-accessor test: a data accessor bound by name and sent the words of
// the command line from one or more threads.
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "hostsvc/qzetst32/qzetst32.h"

// Binds a data accessor library by name and sends it the command line's words from one or more
// threads, measuring response times. CMDDATest fills one DATestRun, binds the library through
// DAPluginImportsAlloc and starts DATestThread, which lets UVCmdFunctionIterator call DATest for
// the single requests. The threads share that DATestRun, whose times and status change only under
// its lock. Binding comes before the threads start, and DAPluginImportsFree comes last. The path
// helper turns the prefix /opt/da and the name virod into /opt/da/libvirod.so, or into the bare
// file name without a prefix.
std::string DALibraryFile(const char* pathPrefix, const char* name) {
  std::string file = std::string("lib") + name + ".so";
  return pathPrefix ? std::string(pathPrefix) + "/" + file : file;
}

// Returns 1 when the library is loaded and both sendCmd and freeData were found, otherwise 0 with
// nothing left to release. The destroy export is optional and its pointer may stay null. The
// structure is overwritten at the start, so one that is still bound has to be freed first.
int32_t DAPluginImportsAlloc(DAPluginImports* p, const char* pathPrefix, const char* name) {
  if (p == nullptr || name == nullptr) return 0;
  // Clearing first lets any later failure call DAPluginImportsFree, which looks at the pointers to
  // see what was acquired.
  memset(p, 0, sizeof *p);
  p->pName = SMUTF8Strdup(name);
  if (p->pName == nullptr) return 0;
  // The lower-case name is the base of both the file and the exports: "QZEDA" leads to libqzeda.so
  // and qzeda_sendCmd.
  SMUTF8StrLowerCase(p->pName);
  std::string file = DALibraryFile(pathPrefix, p->pName);
  p->hLib = SMLibLoad(file.c_str());
  if (p->hLib == nullptr) {
    DAPluginImportsFree(p);
    return 0;
  }
  std::string base(p->pName);
  p->pSendCmdName = SMUTF8Strdup((base + "_sendCmd").c_str());
  p->pFreeDataName = SMUTF8Strdup((base + "_freeData").c_str());
  p->pDestroyName = SMUTF8Strdup((base + "_destroy").c_str());
  if (p->pSendCmdName == nullptr || p->pFreeDataName == nullptr || p->pDestroyName == nullptr) {
    DAPluginImportsFree(p);
    return 0;
  }
  p->sendCmd = reinterpret_cast<DASendCmdFn>(SMLibLinkToExportFN(p->hLib, p->pSendCmdName));
  p->freeData = reinterpret_cast<DAFreeDataFn>(SMLibLinkToExportFN(p->hLib, p->pFreeDataName));
  p->destroy = reinterpret_cast<DADestroyFn>(SMLibLinkToExportFN(p->hLib, p->pDestroyName));
  // Without sendCmd there is nothing to test, and without freeData the answers could not be given
  // back.
  if (p->sendCmd == nullptr || p->freeData == nullptr) {
    DAPluginImportsFree(p);
    return 0;
  }
  return 1;
}

// Copes with a partly filled structure, so the failure paths of DAPluginImportsAlloc use it too.
// Exports are unlinked while the library is still loaded and their names still exist; only then
// are the names freed.
void DAPluginImportsFree(DAPluginImports* p) {
  if (p == nullptr) return;
  if (p->hLib) {
    if (p->sendCmd) SMLibUnLinkFromExportFN(p->hLib, p->pSendCmdName);
    if (p->freeData) SMLibUnLinkFromExportFN(p->hLib, p->pFreeDataName);
    if (p->destroy) SMLibUnLinkFromExportFN(p->hLib, p->pDestroyName);
    SMLibUnLoad(p->hLib);
  }
  SMFreeGeneric(p->pName);
  SMFreeGeneric(p->pSendCmdName);
  SMFreeGeneric(p->pFreeDataName);
  SMFreeGeneric(p->pDestroyName);
  // With all pointers cleared, a second call finds no library to unload and no name to free twice.
  memset(p, 0, sizeof *p);
}

namespace {

const char kXmlDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

const UVCmdParamDesc kDAParams[] = {
    {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
    {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
    {"pausemsecs", SMNATIVE_u32, 0, "(opt.) pause in milliseconds"},
    {"verbose", SMNATIVE_u32, 0, "(opt.) verbose level; default=1"},
    {"libpath", SMNATIVE_STRING, 0, "(opt.) path prefix to DA binary"},
    {"daname", SMNATIVE_STRING, 0, "(req.) the name of the DA; example \"virod\""},
    {"bvacmd", SMNATIVE_STRING, 0, "(req.) the DA command name; example \"getsummary\""},
    {"daoutpfn", SMNATIVE_STRING, 0, "(opt.) file to redirect XML result"},
    {"daoutpfna", SMNATIVE_STRING, 0, "(opt.) file to redirect (append) XML result"},
    {"[NVP]*", 255, 0, "DA name-value pairs; example \"details=true ...\""},
};
// The trailing 10 is the number of entries in kDAParams and has to follow changes to that table.
const UVCmdHelpDesc kDAHelp = {"Command (CMD) driven Data Accessor (DA) tester",
                               "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
                               "Range for numthreads [1...64], default (1), and (-N) indicates maximum.\n"
                               "Verbose level: 1=minimal 2=busy 3=verybusy 4=maximum.",
                               kDAParams, 10};

// One run, shared by its threads and living on the stack of CMDDATest. After the threads start,
// the code here changes only the times and the status; request holds borrowed pointers to argv and
// to static words.
struct DATestRun {
  UVCmdControl* pCtl;
  const char* daname;
  const char* bvacmd;
  const char* libpath;
  const char* daoutpfn;
  const char* mode;
  std::vector<char*> request;
  int32_t argc;
  char** argv;
  DAPluginImports imports;
  int64_t lowMs;
  int64_t highMs;
  int32_t status;
  uint32_t verboseMask;
  std::mutex lock;  // guards the times and the status
};

// Belongs to a single thread and lives on the stack of DATestThread, which hands it to each DATest
// call as the untyped argument.
struct DAThread {
  void* id;
  DATestRun* pRun;
  int32_t index;
};

// Wraps the answer in an element named after the lower-case library name. A file that cannot be
// opened is reported but does not change the status of the test.
void WriteResult(DATestRun* r, const char* xml) {
  const char* name = r->imports.pName;
  if (r->daoutpfn) {
    FILE* f = fopen(r->daoutpfn, r->mode);
    if (f == nullptr) {
      UVCmdOutf(r->pCtl, "failed to open file: %s\n", r->daoutpfn);
      return;
    }
    fputs(kXmlDecl, f);
    fprintf(f, "<%s>%s</%s>\n", name, xml, name);
    fclose(f);
    return;
  }
  // One write, so that other threads' lines do not fall inside the result.
  UVCmdOutf(r->pCtl, "%s<%s>%s</%s>\n", kXmlDecl, name, xml, name);
}

}  // namespace

// Sends one request and returns 0, or -1 when no answer comes back. The time is taken before the
// result is written, so file and console output do not count as response time. A failed request
// leaves the times as they were.
UVCMD_EXPORT int32_t DATest(void* pThread, int32_t iteration, int32_t count) {
  DAThread* t = static_cast<DAThread*>(pThread);
  DATestRun* r = t->pRun;
  if (count > 1) UVCmdOutfv(r->pCtl, 0xF00, r->verboseMask, "DATest: enter iteration: %d id: %p\n", iteration, t->id);
  uint64_t start = SMRefTicksGet();
  int32_t n = static_cast<int32_t>(r->request.size());
  // The words are listed only if the line before them was really printed, which ties the list to
  // the same verbose level.
  if (UVCmdOutfv(r->pCtl, 0x700, r->verboseMask, "DATest: numNVP: %d\n", n) != UVCMD_STATUS_NO_OUTPUT)
    for (int32_t i = 0; i < n; i++)
      UVCmdOutf(r->pCtl, "DATest: ppCmdArgv[%d] %s\n", i, r->request[static_cast<size_t>(i)]);
  char* xml = r->imports.sendCmd(n, r->request.data());
  if (xml == nullptr) {
    UVCmdOutf(r->pCtl, "DATest: failed iteration: %d id: %p status: %d\n", iteration, t->id, -1);
    return -1;
  }
  uint64_t elapsed = 0;
  SMRefTicksDiffCheckTimer(start, SMRefTicksGet(), -1, -1, &elapsed, 0, 0);
  {
    std::lock_guard<std::mutex> g(r->lock);
    int64_t ms = static_cast<int64_t>(elapsed);
    // The first answer normally sets both limits, because low starts at INT64_MAX and high at 0.
    // After 40 ms both are 40; a following 25 ms lowers only low to 25.
    if (ms > r->highMs) r->highMs = ms;
    if (ms < r->lowMs) r->lowMs = ms;
  }
  // Only the first request of the first thread shows its answer, so the result appears at most
  // once and no two threads open the file together. If that request failed, no later one takes its
  // place.
  if (iteration == 0 && t->index == 0) WriteResult(r, xml);
  r->imports.freeData(xml);
  if (count > 1)
    UVCmdOutfv(r->pCtl, 0xF00, r->verboseMask, "DATest: exit iteration: %d id: %p status: %d\n", iteration, t->id, 0);
  return 0;
}

// Runs the iterations of one thread and returns that thread's own status.
UVCMD_EXPORT int32_t DATestThread(void* pRun, int32_t index, int32_t count) {
  DATestRun* r = static_cast<DATestRun*>(pRun);
  DAThread t = {SMThreadGetID(), r, index};
  if (count >= 2) UVCmdOutf(r->pCtl, "DATestThread: enter thread: %d id: %p\n", index, t.id);
  int32_t st = 0;
  UVCmdFunctionIterator(r->pCtl, r->argc, r->argv, DATest, &t, &st, 1, 0, 1);
  int32_t shared;
  {
    std::lock_guard<std::mutex> g(r->lock);
    // The first nonzero status stays; later ones do not replace it. The exit message prints this
    // shared value, so a thread that succeeded can report the failure of another.
    if (st != 0 && r->status == 0) r->status = st;
    shared = r->status;
  }
  if (count >= 2) UVCmdOutf(r->pCtl, "DATestThread: exit thread: %d id: %p status: %d\n", index, t.id, shared);
  return st;
}

int32_t CMDDATest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kDAHelp)) return 0;
  DATestRun r;
  r.pCtl = pCtl;
  r.argc = argc;
  r.argv = argv;
  int32_t level = 1;
  if (SMNVPUTF8ToTypeValue(argc, argv, "verbose", 1, &level, 4, SM_VTYPE_S32) != 0) level = 1;
  // Levels 2, 3 and 4 give 0x300, 0x700 and 0xF00, each adding bits to the one below; any other
  // level falls back to 0x100.
  r.verboseMask = level == 2 ? 0x300 : level == 3 ? 0x700 : level == 4 ? 0xF00 : 0x100;
  r.libpath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "libpath", 1);
  // daoutpfna names the result file, opened for appending, when daoutpfn
  // does not name one.
  const char* append = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "daoutpfna", 1);
  r.daoutpfn = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "daoutpfn", 1);
  if (r.daoutpfn == nullptr) r.daoutpfn = append;
  r.mode = append ? "a" : "w";
  r.daname = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "daname", 1);
  r.bvacmd = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "bvacmd", 1);
  // Both names are required. This return comes before the library is bound, so there is nothing to
  // release.
  if (r.daname == nullptr || r.bvacmd == nullptr) return 271;
  static char kUser[] = "bvausrinfo=qzetstuser";
  static char kMask[] = "bvausrmask=7";
  // The whole command line is forwarded, including options meant for this tester such as daname or
  // libpath, and the two user words follow it.
  for (int32_t i = 0; i < argc; i++) r.request.push_back(argv[i]);
  r.request.push_back(kUser);
  r.request.push_back(kMask);
  r.lowMs = INT64_MAX;
  r.highMs = 0;
  r.status = 0;
  // A failed bind has already cleaned up after itself, so returning directly leaks nothing.
  if (!DAPluginImportsAlloc(&r.imports, r.libpath, r.daname)) return -1;
  int32_t st = 0;
  UVCmdNThreadCtrl* threads = UVCmdNThreadCreate(pCtl, argc, argv, DATestThread, &r, &st, 1, 64, 1);
  if (threads == nullptr) {
    UVCmdErrf(pCtl, "Failed to create thread\n");
  } else {
    UVCmdNThreadJoin(threads, 60000);
    UVCmdNThreadDestroy(threads);
    int32_t shared;
    int64_t low, high;
    {
      // The figures are copied together under the lock, which is then released before the slower
      // printing.
      std::lock_guard<std::mutex> g(r.lock);
      shared = r.status;
      low = r.lowMs;
      high = r.highMs;
    }
    // Times are kept in milliseconds, so 250 is printed as 0.250000 secs.
    UVCmdOutf(pCtl, "LowResponseTime: %f secs\nHighResponseTime: %f secs\nStatus: %d\n",
              static_cast<double>(low) / 1000.0, static_cast<double>(high) / 1000.0, shared);
    // The exact status is only printed; the command itself returns -1 for any nonzero one.
    st = shared == 0 ? 0 : -1;
  }
  DAPluginImportsFree(&r.imports);
  return st;
}
