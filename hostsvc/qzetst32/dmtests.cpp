// Data-manager request, stress and event tests: smilgetobjtimingtest,
// streqstresstest, steventlistener, streqsegfault.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "common/byteorder.h"
#include "hostsvc/qzetst32/qzetst32.h"

namespace {

// Gives the untyped pointers from the SMIL calls a byte type, so that fields are read at fixed
// byte offsets through the wire helpers and not through a struct laid over the memory.
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// ---- smilgetobjtimingtest ----

const UVCmdParamDesc kTimingParams[] = {
    {"oid", SMNATIVE_u32, 0, "target OID"},
    {"numreqs", SMNATIVE_u32, 0, "number of requests"},
    {"smiltimeout", SMNATIVE_s32, 0, "wait in millisecs for DataManager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "ping in millisecs while timeout < smiltimeout"},
};
// The last number is the length of kTimingParams and isn't derived from the array, so adding a
// parameter means raising it too. The stress, listener and segfault help entries below are built
// the same way.
const UVCmdHelpDesc kTimingHelp = {"SMIL Get Object Timing Test", "None.", kTimingParams, 4};

// ---- streqstresstest ----

const UVCmdParamDesc kStressParams[] = {
    {"smiltimeout", SMNATIVE_s32, 0, "wait in millisecs for DataManager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "ping in millisecs while timeout, < smiltimeout"},
    {"verbose", SMNATIVE_BOOLN, 0, "turn on verbose display, default is FALSE"},
    {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
    {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
};
const UVCmdHelpDesc kStressHelp = {"Data Manager Request Stress Tester",
                                   "Range for numthreads [1...64], default (1)\n"
                                   "Range for numiterate [1...-1], default (1), and (-1) indicates infinite",
                                   kStressParams, 5};

// ---- steventlistener and streqsegfault ----

const UVCmdParamDesc kListenParams[] = {
    {"smiltimeout", SMNATIVE_s32, 0, "wait in millisecs for DataManager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "ping in millisecs while timeout, < smiltimeout"},
    {"listenmsecs", SMNATIVE_s32, 0, "milliseconds for listening duration"},
};
const UVCmdHelpDesc kListenHelp = {"Data Manager Event Listener Test",
                                   "Press Ctrl-C to exit or unload to terminate the test", kListenParams, 3};

const UVCmdParamDesc kSegParams[] = {
    {"smiltimeout", SMNATIVE_s32, 0, "wait in millisecs for Data Manager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "ping in millisecs while Data Manager wait time < smiltimeout"},
};
const UVCmdHelpDesc kSegHelp = {"Data Manager Request with Segmentation Fault",
                                "Generate segmentation fault after performing SMIL request", kSegParams, 2};

}  // namespace

// Fetches the object once, untimed, to prove that the OID exists and has a full header, then times
// numreqs pairs of get and free. Returns 271 for a missing parameter, 3 when the data manager
// isn't ready, -1 when a get fails or the object is malformed, and 0 otherwise. With numreqs at 0
// the timed loop doesn't run and the result is 0.
int32_t CMDSMILGetObjTimingTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kTimingHelp);
  uint32_t oid = 0, numreqs = 0;
  if (DTReadOID(argc, argv, &oid) != 0) {
    UVCmdErrf(pCtl, "Error! oid parameter not specified\n");
    return 271;
  }
  if (SMNVPUTF8ToTypeValue(argc, argv, "numreqs", 1, &numreqs, 4, SM_VTYPE_U32) != 0) {
    UVCmdErrf(pCtl, "Error! numreqs parameter not specified\n");
    return 271;
  }
  int32_t t = 0, p = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  if (!DTModIsDataManagerReady(t, p)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    return 3;
  }
  void* obj = SMILGetObjByOID(&oid);
  if (obj == nullptr) {
    UVCmdErrf(pCtl, "Error! SMILGetObjByOID returned NULL for OID: %08X\n", oid);
    return -1;
  }
  // The first four bytes of an object hold its size, little-endian. The size is checked before the
  // OID at offset 4 and the type at offset 8 are read, and the failing path frees the object as
  // well.
  uint32_t size = wire::getLe32(Bytes(obj));
  if (size < SMIL_OBJ_HEADER_SIZE) {
    UVCmdErrf(pCtl, "Error! SMILGetObjByOID returned a malformed object (size %u) for OID: %08X\n", size, oid);
    SMILFreeGeneric(obj);
    return -1;
  }
  UVCmdOutf(pCtl, "\nOID: 0x%08X objType: 0x%04X objSize: %u\n\n", wire::getLe32(Bytes(obj) + 4),
            wire::getLe16(Bytes(obj) + 8), size);
  SMILFreeGeneric(obj);
  UVCmdOutf(pCtl, "Performing test...\n\n");
  // time() counts whole seconds, so a short run can show 0 elapsed; numreqs has to be large enough
  // for the figure to mean something.
  time_t start = time(nullptr);
  uint32_t done = 0;
  int32_t status = 0;
  // Only completed pairs are counted. If the fourth get returns null, done stays at 3, status
  // becomes -1, and the summary is still printed, with 3 requests.
  for (; done < numreqs; done++) {
    void* o = SMILGetObjByOID(&oid);
    if (o == nullptr) {
      UVCmdErrf(pCtl, "Error! SMILGetObjByOID returned NULL for OID: %08X\n", oid);
      status = -1;
      break;
    }
    SMILFreeGeneric(o);
  }
  UVCmdOutf(pCtl, "Num requests: %u Elapsed time: %u sec(s)\n", done, static_cast<uint32_t>(time(nullptr) - start));
  return status;
}

// ---- the stress walk ----

struct ReqLCtx {
  UVCmdControl* pCtl;
  int32_t smiltimeout;
  int32_t smilping;
  std::atomic<uint16_t> marks;  // progress marks on the current line, shared by the threads
  int16_t verbose;
};

// One instance on the command's stack serves every thread of a run, so it must outlive them;
// CMDSTReqStressTest joins the threads before it reads the result. The arguments travel along
// because each thread hands them to UVCmdFunctionIterator.
struct ReqStressThreadData {
  UVCmdControl* pCtl;
  int32_t argc;
  char** argv;
  ReqLCtx* pReqLCtx;
  uint32_t startOID;
  std::mutex lock;
  int32_t status;  // -1 until a thread writes it; a success never replaces a failure
  bool written;
  // The written flag tells the initial -1 from a real failure. With threads reporting 0, 3 and 0
  // in that order, status goes from -1 to 0, then to 3, and stays 3 because the last write finds a
  // nonzero status.
  void Write(int32_t st) {
    std::lock_guard<std::mutex> g(lock);
    if (!written || status == 0) status = st;
    written = true;
  }
};

struct ReqStressIteration {
  ReqStressThreadData* pData;
  int32_t thread;
};

// Progress marks are for quiet runs on stdout. A verbose run prints full lines instead, and a
// control with another output stream gets neither marks nor the backspaces that erase them.
static bool MarksLine(const ReqLCtx* c) { return !c->verbose && c->pCtl->pOutStream == stdout; }

UVCMD_EXPORT void ReqLOutf(ReqLCtx* c, uint32_t depth, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
UVCMD_EXPORT void ReqLErrf(ReqLCtx* c, uint32_t depth, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// A verbose run prints the message behind one dash per level of depth, cut to 1023 characters. A
// quiet run drops the text and prints a single mark, so each call made during the walk shows as
// one step of progress.
void ReqLOutf(ReqLCtx* c, uint32_t depth, const char* fmt, ...) {
  if (c->verbose) {
    std::string dashes(depth, '-');
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    UVCmdOutf(c->pCtl, "%s%s", dashes.c_str(), buf);
    return;
  }
  if (!MarksLine(c)) return;
  uint16_t cur = c->marks.load();
  uint16_t next;
  // The exchange gives each caller its own position even when several threads print at once; on
  // failure it reloads cur and next is worked out again. Positions run from 1 to 41, and the call
  // after 41 starts again at 1.
  do {
    next = cur >= 41 ? 1 : static_cast<uint16_t>(cur + 1);
  } while (!c->marks.compare_exchange_weak(cur, next));
  UVCmdOutf(c->pCtl, "#");
  // Just one thread draws position 41, so the line is erased once per round: 41 backspaces, 41
  // spaces over the old marks, and 41 backspaces to return to the start.
  if (next == 41) {
    std::string erase = std::string(41, '\b') + std::string(41, ' ') + std::string(41, '\b');
    UVCmdOutf(c->pCtl, "%s", erase.c_str());
  }
}

void ReqLErrf(ReqLCtx* c, uint32_t depth, const char* fmt, ...) {
  (void)depth;
  // Ends a line of marks so the error starts on a fresh one, and resets the count so that the next
  // mark is number 1 of a new line. Without the reset, a later erase would back up over more marks
  // than the line holds.
  if (MarksLine(c)) {
    UVCmdOutf(c->pCtl, "\n");
    c->marks = 0;
  }
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  UVCmdErrf(c->pCtl, "%s", buf);
}

namespace {

// Is oid in the list (taken)?
bool ListHas(void* list, uint32_t oid, bool* pEmpty) {
  // DTTakeOIDList turns the list into a vector, and the callers don't touch the list afterwards.
  // An empty result is reported apart from a missing OID so that the two failures get different
  // messages.
  std::vector<uint32_t> v = DTTakeOIDList(list);
  *pEmpty = v.empty();
  return std::find(v.begin(), v.end(), oid) != v.end();
}

// Steps b and c: each ROOT parent lists the object among its children of the
// object's type. 1 when the module began exiting.
int32_t CheckRootChildren(ReqLCtx* c, uint32_t depth, const std::vector<uint32_t>& parents, uint32_t oid, uint16_t type,
                          bool byStatus) {
  const char* name = byStatus ? "SMILListChildOIDByStatus" : "SMILListChildOIDByType";
  // The first parent that fails ends the check with -1. A null list, an empty list and a list
  // without oid are all failures, since oid named this parent and must therefore appear among its
  // children.
  for (uint32_t parent : parents) {
    // The 1 keeps an interrupted check apart from a failed one; StressWalk turns it into 0, so
    // stopping the module isn't reported as an error.
    if (UVCmdIsModuleExiting()) return 1;
    void* list = byStatus ? SMILListChildOIDByStatus(&parent, type, 1, 0) : SMILListChildOIDByType(&parent, type);
    if (list == nullptr) {
      ReqLErrf(c, depth, "%s parent(0x%08X) returned NULL for OID(0x%08X)\n", name, parent, oid);
      return -1;
    }
    bool empty = false;
    bool has = ListHas(list, oid, &empty);
    if (empty) {
      ReqLErrf(c, depth, "%s parent(0x%08X) list is empty for OID(0x%08X)\n", name, parent, oid);
      return -1;
    }
    if (!has) {
      ReqLErrf(c, depth, "%s parent(0x%08X) list does not contain OID(0x%08X)\n", name, parent, oid);
      return -1;
    }
  }
  return 0;
}

// Checks one object, then its links to its children, and then walks each child depth first. A
// failed check ends the walk at once with -1. The result 3 can only come from the object the walk
// starts at, since a nonzero result from a child is passed up as -1. A module that is exiting ends
// the walk with 0.
int32_t StressWalk(ReqLCtx* c, uint32_t oid, uint32_t depth, std::vector<uint32_t>* path) {
  if (UVCmdIsModuleExiting()) return 0;
  // Readiness is tested again for each object, so a data manager that stops during a long walk is
  // reported as a lost connection and not as a bad object.
  if (!DTModIsDataManagerReady(c->smiltimeout, c->smilping)) {
    ReqLErrf(c, depth, "%s", kDMConnectFailed);
    return 3;
  }
  if (oid == 0) {
    ReqLErrf(c, depth, "Invalid OID(0x%08X) encountered\n", oid);
    return -1;
  }
  ReqLOutf(c, depth, "Processing object from OID(0x%08X)\n", oid);
  void* obj = SMILGetObjByOID(&oid);
  if (obj == nullptr) {
    ReqLErrf(c, depth, "SMILGetObjByOID returned NULL on OID(0x%08X)\n", oid);
    return -1;
  }
  uint32_t size = wire::getLe32(Bytes(obj));
  // 16 is the smallest size accepted, which keeps the type field read below inside the object. The
  // type is copied out before the object is freed because the queries on the ROOT parents need it
  // later.
  if (size <= 15) {
    ReqLErrf(c, depth, "SMILGetObjByOID obj size smaller than MIN for OID(0x%08X)\n", oid);
    SMILFreeGeneric(obj);
    return -1;
  }
  uint16_t type = wire::getLe16(Bytes(obj) + SMIL_OBJ_OFF_TYPE);
  SMILFreeGeneric(obj);
  ReqLOutf(c, depth, "Verifying populator name for given OID\n");
  char* alias = SMILDOGetCreatorAliasNameByOID(&oid);
  if (alias == nullptr) {
    ReqLErrf(c, depth, "Cannot get populator name for OID(0x%08X)\n", oid);
    return -1;
  }
  ReqLOutf(c, depth, "populator name(%s)\n", alias);
  SMILFreeGeneric(alias);
  // Only OIDs with a nonzero top byte get the ROOT parent checks and the two refusal tests. For
  // example, 0x01000005 >> 24 is 1 and enters the block, while the start OID 1 gives 0 and goes
  // straight to its children.
  if ((oid >> 24) != 0) {
    ReqLOutf(c, depth, "Verifying parents of ROOT type\n");
    void* plist = SMILListParentOIDByType(&oid, 1);
    if (plist == nullptr) {
      ReqLErrf(c, depth, "SMILListParentOIDByType returned NULL for OID(0x%08X)\n", oid);
      return -1;
    }
    std::vector<uint32_t> parents = DTTakeOIDList(plist);
    if (parents.empty()) {
      ReqLErrf(c, depth, "SMILListParentOIDByType list is empty for OID(0x%08X)\n", oid);
      return -1;
    }
    // ROOT is the object with OID 1, so a query for parents of type 1 may return nothing else.
    for (uint32_t p : parents)
      if (p != 1) {
        ReqLErrf(c, depth, "SMILListParentOIDByType entry(0x%08X) is not ROOT for OID(0x%08X)\n", p, oid);
        return -1;
      }
    ReqLOutf(c, depth, "Verifying ROOT parents query by objtype and status\n");
    int32_t r = CheckRootChildren(c, depth, parents, oid, type, true);
    if (r != 0) return r < 0 ? -1 : 0;
    ReqLOutf(c, depth, "Verifying ROOT parents query by objtype only\n");
    r = CheckRootChildren(c, depth, parents, oid, type, false);
    if (r != 0) return r < 0 ? -1 : 0;
    ReqLOutf(c, depth, "Performing pass thru test\n");
    uint8_t req[8];
    wire::putLe32(req, oid);
    wire::putLe32(req + 4, 0);
    uint32_t outSize = 0;
    // This request is meant to be refused: it holds just the OID and a zero word, and there is no
    // output buffer. The test passes when the status is nonzero and outSize is still 0.
    int32_t st = SMILPassThruObjByReq(req, 8, nullptr, 0, &outSize);
    if (st == 0 || outSize != 0) {
      ReqLErrf(c, depth, "SMILPassThruObjByReq size(%u) stat(%d) test failed for OID(0x%08X)\n", outSize, st, oid);
      return -1;
    }
    ReqLOutf(c, depth, "Performing invalid set test\n");
    st = SMILSetObjByReq(req, 8);
    // The same eight bytes are sent as a set request, where success is again the failure case. An
    // accepted request would mean that the data manager took a set without proper content.
    if (st == 0) {
      ReqLErrf(c, depth, "SMILSetObjByReq stat (%d) test failed for OID(0x%08X)\n", st, oid);
      return -1;
    }
  }
  ReqLOutf(c, depth, "Checking that each child of curOID has its parent the curOID\n");
  void* clist = SMILListChildOID(&oid);
  if (clist == nullptr) {
    ReqLErrf(c, depth, "SMILListChildOID returned NULL for OID(0x%08X)\n", oid);
    return -1;
  }
  std::vector<uint32_t> kids = DTTakeOIDList(clist);
  // An object without children is a leaf and ends this branch with success.
  if (kids.empty()) return 0;
  // The links of all children are verified before the walk goes down into the first one, so a
  // broken link at this level is reported ahead of faults deeper in the tree.
  for (uint32_t kid : kids) {
    void* plist = SMILListParentOID(&kid);
    if (plist == nullptr) {
      ReqLErrf(c, depth, "SMILListParentOID returned NULL on child(0x%08X) of OID(0x%08X)\n", kid, oid);
      return -1;
    }
    bool empty = false;
    bool has = ListHas(plist, oid, &empty);
    if (empty) {
      ReqLErrf(c, depth, "SMILListParentOID list is empty on child(0x%08X) of OID(0x%08X)\n", kid, oid);
      return -1;
    }
    if (!has) {
      ReqLErrf(c, depth, "SMILListParentOID current OID is not a parent of child(0x%08X) of OID(0x%08X)\n", kid, oid);
      return -1;
    }
    if (UVCmdIsModuleExiting()) return 0;
  }
  ReqLOutf(c, depth, "Now recursing through children of curOID\n");
  // path holds the objects from the start down to the current one. The returns above come before
  // this push, and the loop below leaves by break, so each push is matched by the pop at the end.
  path->push_back(oid);
  int32_t result = 0;
  for (uint32_t kid : kids) {
    // Guards against endless recursion through a cycle. With path 1, A, B, a child A of B is found
    // on the path and fails the walk. An object reached through two different parents isn't a
    // cycle: it has left the path by then and is simply walked twice.
    if (std::find(path->begin(), path->end(), kid) != path->end()) {
      ReqLErrf(c, depth, "OID(0x%08X) is already on the current path, child of OID(0x%08X)\n", kid, oid);
      result = -1;
      break;
    }
    if (StressWalk(c, kid, depth + 1, path) != 0) {
      result = -1;
      break;
    }
  }
  path->pop_back();
  return result;
}

}  // namespace

// Each call gets its own path, so threads that walk the same tree don't disturb each other. A null
// pOID becomes 0, which StressWalk rejects as an invalid OID once the data manager is ready.
UVCMD_EXPORT int32_t DMReqStressTest(ReqLCtx* c, const uint32_t* pOID, uint32_t depth) {
  std::vector<uint32_t> path;
  return StressWalk(c, pOID ? *pOID : 0, depth, &path);
}

UVCMD_EXPORT int32_t DMReqStressTestIteration(void* pIter, int32_t iteration, int32_t count) {
  ReqStressIteration* it = static_cast<ReqStressIteration*>(pIter);
  ReqStressThreadData* d = it->pData;
  UVCmdOutf(d->pCtl, "DMReqStressTestIteration: entry iteration: %d of %d, thread %d\n", iteration, count, it->thread);
  int32_t st = DMReqStressTest(d->pReqLCtx, &d->startOID, 1);
  UVCmdOutf(d->pCtl, "DMReqStressTestIteration: exit iteration: %d of %d, thread %d\n", iteration, count, it->thread);
  return st;
}

// Runs the iterations of one thread and records their outcome in the shared data through Write,
// which is where the command picks it up. The iteration record lives on this thread's stack and
// adds the thread's index for the messages.
UVCMD_EXPORT int32_t DMReqStressTestThread(void* pData, int32_t index, int32_t count) {
  ReqStressThreadData* d = static_cast<ReqStressThreadData*>(pData);
  UVCmdOutf(d->pCtl, "DMReqStressTestThread: entry thread: %d of %d\n", index, count);
  ReqStressIteration it = {d, index};
  int32_t st = 0;
  UVCmdFunctionIterator(d->pCtl, d->argc, d->argv, DMReqStressTestIteration, &it, &st, 1, 0, 1);
  d->Write(st);
  UVCmdOutf(d->pCtl, "DMReqStressTestThread: exit thread: %d of %d\n", index, count);
  return st;
}

// Checks the connection and one invalid request on the calling thread first, so a basic fault
// shows up before any threads exist. After that the threads all walk the tree from OID 1 and the
// command returns their combined status.
int32_t CMDSTReqStressTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kStressHelp);
  ReqLCtx ctx;
  ctx.pCtl = pCtl;
  ctx.marks = 0;
  ctx.verbose = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "verbose", 1, &ctx.verbose, 2, SM_VTYPE_BOOLEAN) != 0) ctx.verbose = 0;
  DTReadSmilWait(argc, argv, &ctx.smiltimeout, &ctx.smilping);
  UVCmdOutfv(pCtl, 0x10, 0x10, "ReqStressTest begin\n");
  if (!DTModIsDataManagerReady(ctx.smiltimeout, ctx.smilping)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    return 3;
  }
  ReqLOutf(&ctx, 0, "Checking get object on invalid OID\n");
  uint32_t zero = 0;
  // OID 0 must yield null. An object returned here fails the whole command, and it is freed first.
  void* bad = SMILGetObjByOID(&zero);
  if (bad != nullptr) {
    ReqLErrf(&ctx, 0, "SMILGetObjByOID returned an object on an invalid OID\n");
    SMILFreeGeneric(bad);
    UVCmdOutfv(pCtl, 0x10, 0x10, "CMDSTReqStressTest end: failed\n");
    return -1;
  }
  ReqStressThreadData data;
  data.pCtl = pCtl;
  data.argc = argc;
  data.argv = argv;
  data.pReqLCtx = &ctx;
  data.startOID = 1;
  // If no thread ever writes a result, this value stands and the command reports failure.
  data.status = -1;
  data.written = false;
  UVCmdOutf(pCtl, "CMDSTReqStressTest: Create threads\n");
  int32_t st = 0;
  UVCmdNThreadCtrl* threads = UVCmdNThreadCreate(pCtl, argc, argv, DMReqStressTestThread, &data, &st, 1, 64, 1);
  if (threads == nullptr) {
    // A 271 is handed back as it is, without the message about thread creation; any other failure
    // is reported and becomes -1.
    if (st == 271) return 271;
    UVCmdOutf(pCtl, "\nCMDSTReqStressTest:create thread failed\n");
    return -1;
  }
  UVCmdOutf(pCtl, "\nCMDSTReqStressTest:joining all threads ...\n");
  // ctx and data are locals that the threads use through pointers, so the join has to come before
  // the status is read and before this function returns.
  UVCmdNThreadJoin(threads, 0xFFFFFFFFu);
  UVCmdOutf(pCtl, "\nCMDSTReqStressTest:all threads joined\n");
  {
    std::lock_guard<std::mutex> g(data.lock);
    st = data.status;
  }
  UVCmdOutf(pCtl, "\nCMDSTReqStressTest:destroying thread group ...\n");
  UVCmdNThreadDestroy(threads);
  UVCmdOutf(pCtl, "\nCMDSTReqStressTest:thread group destroyed\n");
  UVCmdOutf(pCtl, "\nCMDSTReqStressTest: thread running %s", st == 0 ? "sucessful\n" : "failed\n");
  if (st == 0 && MarksLine(&ctx)) UVCmdOutf(pCtl, "\n");
  UVCmdOutfv(pCtl, 0x10, 0x10, st == 0 ? "CMDSTReqStressTest end: success\n" : "CMDSTReqStressTest end: failed\n");
  return st;
}

// ---- the event listener ----

const char* GetEventSourceString(uint16_t type) {
  // The three ranges hold 1023, 1024 and 1024 types: 1023 is still DataManager, 1024 is InstSvcs
  // and 2048 is StorageSvcs. Type 0 and types from 3072 up give an empty string, not null, so the
  // result can go straight to %s.
  if (type >= 1 && type <= 1023) return "DataManager";
  if (type >= 1024 && type <= 2047) return "InstSvcs";
  if (type >= 2048 && type <= 3071) return "StorageSvcs";
  return "";
}

namespace {

void PrintOID(FILE* out, const char* label, uint32_t oid) {
  char* alias = SMILDOGetCreatorAliasNameByOID(&oid);
  fprintf(out, "%s%08X created by: %s\n", label, oid, alias ? alias : "");
  SMILFreeGeneric(alias);
}

// An OID list inside the body; false when the count does not fit the body.
bool PrintObjList(FILE* out, const uint8_t* body, uint32_t size) {
  if (size < 4) return false;
  uint32_t count = wire::getLe32(body);
  // Dividing avoids an overflow that multiplying would allow: a count of 0x40000001 times 4 wraps
  // to 4 in 32 bits and would look small. With size 12 the limit is (12 - 4) / 4 = 2 OIDs. Nothing
  // has been printed when false is returned, so the caller can dump the body instead.
  if (count > (size - 4) / 4) return false;
  fprintf(out, "objCount: %u\n", count);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t oid = wire::getLe32(body + 4 + 4 * static_cast<size_t>(i));
    char* alias = SMILDOGetCreatorAliasNameByOID(&oid);
    fprintf(out, "objID[%u]: %08X created by: %s\n", i, oid, alias ? alias : "");
    SMILFreeGeneric(alias);
  }
  return true;
}

void PrintMemBuf(FILE* out, const uint8_t* body, uint32_t size) {
  if (size == 0) {
    fputs("None", out);
    return;
  }
  char* text = DTDumpText(body, size, 84, false);
  // The dump may be null, in which case nothing is printed. The "None" above has no line end of
  // its own, and callers rely on that when they add one.
  if (text) {
    if (text[0]) fputs(text, out);
    SMFreeMem(text);
  }
}

void Malformed(FILE* out, const uint8_t* body, uint32_t size) {
  fputs("malformed event body: ", out);
  PrintMemBuf(out, body, size);  // a dump ends its own lines
  if (size == 0) fputs("\n", out);
}

}  // namespace

// An event starts with a 16-byte header: size at 0, type at 4, flags at 6 and two time words at 8
// and 12. The type then decides how the body is read, and each case with fixed fields checks the
// body length before reading them.
void SamConPrintEvent(FILE* out, const void* pEvent) {
  if (pEvent == nullptr) return;
  const uint8_t* r = Bytes(pEvent);
  uint32_t size = wire::getLe32(r);
  // The size covers the header too. Rejecting anything below 16 keeps size - 16 from wrapping to a
  // huge body length; a size of 24 leaves a body of 8 bytes.
  if (size < 16) {
    fprintf(out, "SamConEventListener: Recieved malformed event of size %u\n\n", size);
    return;
  }
  uint16_t type = wire::getLe16(r + 4);
  char* when = SMILDOGetObjTimeUTF8Str(wire::getLe32(r + 8), wire::getLe32(r + 12));
  fprintf(out, "SamConEventListener: Recieved event\nType: %u Time: %s Flags: 0x%02X Source: %s\n", type,
          when ? when : "", r[6], GetEventSourceString(type));
  SMILFreeGeneric(when);
  const uint8_t* body = r + 16;
  const uint32_t bsize = size - 16;
  switch (type) {
    case 1:
      fputs("Data Consumer recieved obsolete event: DATA_EVENT_SINGLEPARENT_CREATE_OBJ_BY_OID\n", out);
      if (bsize < 8) {
        Malformed(out, body, bsize);
        break;
      }
      PrintOID(out, "parentID: ", wire::getLe32(body));
      PrintOID(out, "objID: ", wire::getLe32(body + 4));
      break;
    case 2:
      fputs("Data Consumer recieved obsolete event: DATA_EVENT_SINGLE_DESTROY_OBJTREE_BY_OID\n", out);
      if (bsize < 4) {
        Malformed(out, body, bsize);
        break;
      }
      PrintOID(out, "objID: ", wire::getLe32(body));
      break;
    case 4:
      fputs("Data Consumer recieved DATA_EVENT_OBJ_STATUS_CHG\n", out);
      // The last field read is the OID at offset 8, which ends at byte 12, so that is the shortest
      // body accepted.
      if (bsize < 12) {
        Malformed(out, body, bsize);
        break;
      }
      fprintf(out, "prevObjStatus: %02X prevRedStatus: %02X\n", body[0], body[1]);
      PrintOID(out, "objID: ", wire::getLe32(body + 8));
      break;
    case 5:
      fputs("Data Consumer attached to Data Manager\nData Manager started\n", out);
      break;
    case 6:
      fputs("Data Consumer detached from Data Manager\nData Manager stopped\n", out);
      break;
    case 11:
      fputs("Data Manager attached event\n", out);
      break;
    case 12:
      fputs("Data Manager detached event\n", out);
      break;
    case 14:
      fputs("Data Consumer recieved DATA_EVENT_POWER_SUSPEND\n", out);
      break;
    case 15:
      fputs("Data Consumer recieved DATA_EVENT_POWER_RESUME\n", out);
      break;
    case 3:
    case 7:
    case 8:
    case 9:
    case 10: {
      // Indexed by type - 3: type 3 uses entry 0 and types 7 to 10 use entries 4 to 7. The null
      // entries stand for types 4, 5 and 6, which have cases of their own and don't get here.
      static const char* const kList[] = {"Data Consumer recieved DATA_EVENT_DATA_OBJ_DIRTY_LIST\n",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "Data Consumer recieved DATA_EVENT_DATA_OBJ_CREATE\n",
                                          "Data Consumer recieved DATA_EVENT_DATA_OBJ_DESTROY\n",
                                          "Data Consumer recieved DATA_EVENT_DATA_OBJ_BRANCH_CREATE\n",
                                          "Data Consumer recieved DATA_EVENT_DATA_OBJ_BRANCH_DESTROY\n"};
      fputs(kList[type - 3], out);
      if (!PrintObjList(out, body, bsize)) Malformed(out, body, bsize);
      break;
    }
    case 16:
    case 17:
      fputs(type == 16 ? "Data Consumer recieved DATA_EVENT_DEVICE_ADD\n"
                       : "Data Consumer recieved DATA_EVENT_DEVICE_REMOVE\n",
            out);
      PrintMemBuf(out, body, bsize);
      break;
    // Types without a case, such as 13 or those from 18 up, have their body dumped without being
    // interpreted.
    default:
      fputs("Data Consumer recieved non-base event body: ", out);
      PrintMemBuf(out, body, bsize);
      break;
  }
  fputs("\n", out);
  fflush(out);
}

// The text of one event is written at once, so the handler's own lines never
// fall inside it.
int32_t SamConEventListener(const void* pEvent) {
  char* text = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&text, &len);
  if (mem == nullptr) {
    SamConPrintEvent(stdout, pEvent);
    return 0;
  }
  SamConPrintEvent(mem, pEvent);
  // The stream has to be closed before text and len are used, since only a flush or close brings
  // them up to date. The buffer then belongs to this function, which releases it with free.
  fclose(mem);
  fwrite(text, 1, len, stdout);
  fflush(stdout);
  free(text);
  return 0;
}

// Registers the listener once the data manager is ready, waits, and removes it again. Events are
// printed by SamConEventListener in the meantime, and this function only decides how long that
// goes on.
int32_t CMDSTEventListener(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kListenHelp);
  int32_t t = 0, p = 0, listen = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  if (SMNVPUTF8ToTypeValue(argc, argv, "listenmsecs", 1, &listen, 4, SM_VTYPE_S32) != 0) listen = 0;
  if (!DTModIsDataManagerReady(t, p)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    return 3;
  }
  int32_t st = SMILAddEventListener(SamConEventListener);
  if (st != 0) {
    UVCmdErrf(pCtl, "Failed to register event listener %d\n", st);
    return st;
  }
  UVCmdOutf(pCtl, "Connected to Data Manager, listening ... \n\n");
  // A missing, unreadable, zero or negative listenmsecs means listening until the module is told
  // to exit. A positive value sets a time limit, and the cast below keeps its value.
  if (listen <= 0) {
    UVCmdModExitListenerWait();
    UVCmdOutf(pCtl, "Command: %s\nUser interrupt recieved, exiting.\n", pCtl->cmdName);
  } else {
    UVCmdModExitListenerPause(static_cast<uint32_t>(listen));
    UVCmdOutf(pCtl, "Command: %s\n%d milliseconds expired, exit listening\n", pCtl->cmdName, listen);
  }
  SMILRemoveEventListener(SamConEventListener);
  return 0;
}

// Makes one ordinary request first and then ends the process on purpose, so the crash comes from a
// client that has already talked to the data manager. An unready data manager gives 17 here, where
// the other commands return 3.
int32_t CMDSTReqSegFault(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSegHelp);
  int32_t t = 0, p = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  if (!DTModIsDataManagerReady(t, p)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    return 17;
  }
  UVCmdOutf(pCtl, "Getting main chassis object\n");
  uint32_t chassis = 2;
  void* obj = SMILGetObjByOID(&chassis);
  if (obj == nullptr) {
    UVCmdErrf(pCtl, "Failed to get main chassis object\n");
    return 256;
  }
  UVCmdOutf(pCtl, "Got main chassis object\n");
  SMILFreeGeneric(obj);
  UVCmdOutf(pCtl, "Generating segmentation fault\n");
  // The default action, unblocked, raised: the process ends by SIGSEGV.
  signal(SIGSEGV, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGSEGV);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  // raise sends the signal to the calling thread, so it is this thread's mask that had to be
  // opened above. A blocked signal would stay pending and the code would run on to the next line.
  raise(SIGSEGV);
  UVCmdOutf(pCtl, "Shouldn't see this message\n");
  return -1;
}
