// The converter binding and ndxtest: every object of a dump file converted to
// XML from one or more threads, each thread checking that its iterations agree.
#include <cstring>
#include <mutex>

#include "hostsvc/qzetst32/qzetst32.h"

const char kVUVLibName[] = "libqzeda.so";
// Linking and unloading must use the same owner tag, which is why both VUVLibraryAlloc and
// VUVLibraryFree take it from here.
static const char kVUVOwner[] = "qzetst32.exe_NDXTEST";
static const char kDumpTag[] = "qzetst32.exe";

// Binds all ten functions or none: one missing symbol unloads the library, frees the record and
// returns null. Code that holds a VUVLibrary can therefore call its pointers without testing them.
VUVLibrary* VUVLibraryAlloc(void) {
  VUVLibrary* p = static_cast<VUVLibrary*>(SMAllocMem(sizeof(VUVLibrary)));
  if (p == nullptr) return nullptr;
  memset(p, 0, sizeof *p);
  snprintf(p->libName, sizeof p->libName, "%s", kVUVLibName);
  // The order is fixed by the casts below, which pick each function by its index; entry 3, for
  // example, must be NDXchangeCObjToXML. A name inserted in the middle means changing the casts
  // after it.
  static const char* const kNames[] = {"NDXchangeCObjToSDO", "NDXchangeCObjTypedToSDO", "NDXchangeDOHToSDO",
                                       "NDXchangeCObjToXML", "NDXchangeCObjTypedToXML", "NDXchangeDOHToXML",
                                       "NDXchangeSDOToXML",  "VUVNamespaceFree",        "NDXchangeOIDToONS",
                                       "NDXchangeONSToOID"};
  void* fns[10];
  for (int i = 0; i < 10; i++) {
    fns[i] = SMFLibLinkToExportFN(kVUVOwner, p->libName, kNames[i]);
    if (fns[i] == nullptr) {
      SMFLibUnLoad(kVUVOwner, p->libName);
      SMFreeMem(p);
      return nullptr;
    }
  }
  p->NDXchangeCObjToSDO = reinterpret_cast<NDXchangeCObjToSDOFn>(fns[0]);
  p->NDXchangeCObjTypedToSDO = reinterpret_cast<NDXchangeCObjTypedToSDOFn>(fns[1]);
  p->NDXchangeDOHToSDO = reinterpret_cast<NDXchangeDOHToSDOFn>(fns[2]);
  p->NDXchangeCObjToXML = reinterpret_cast<NDXchangeCObjToXMLFn>(fns[3]);
  p->NDXchangeCObjTypedToXML = reinterpret_cast<NDXchangeCObjTypedToXMLFn>(fns[4]);
  p->NDXchangeDOHToXML = reinterpret_cast<NDXchangeDOHToXMLFn>(fns[5]);
  p->NDXchangeSDOToXML = reinterpret_cast<NDXchangeSDOToXMLFn>(fns[6]);
  p->VUVNamespaceFree = reinterpret_cast<VUVNamespaceFreeFn>(fns[7]);
  p->NDXchangeOIDToONS = reinterpret_cast<NDXchangeOIDToONSFn>(fns[8]);
  p->NDXchangeONSToOID = reinterpret_cast<NDXchangeONSToOIDFn>(fns[9]);
  return p;
}

// The function pointers lead into the library, so this may run only after the last thread that
// uses them has finished. A null p is ignored.
void VUVLibraryFree(VUVLibrary* p) {
  if (p == nullptr) return;
  SMFLibUnLoad(kVUVOwner, p->libName);
  SMFreeMem(p);
}

namespace {

// One instance is shared by all threads. Apart from maxMean, status and statusSet, the fields are
// filled before the threads are created and only read afterwards, so they need no lock.
struct VUVTestCtx {
  UVCmdControl* pCtl;
  int32_t argc;
  char** argv;
  const char* bindumppfn;
  const char* ndxmappfn;
  const char* xmloutpfn;
  VUVLibrary* pVUV;
  uint64_t maxMean;
  int32_t status;
  bool statusSet;
  int16_t verbose;
  int16_t sdoconv;
  std::mutex lock;  // guards maxMean and status
  // The shared status: the first write sets it, later ones only replace a
  // success, so a failure is never lost.
  void SetStatus(int32_t st) {
    std::lock_guard<std::mutex> g(lock);
    if (!statusSet || status == 0) status = st;
    statusSet = true;
  }
};

struct VUVThread {
  VUVTestCtx* pCtx;
  // The XML of this thread's last good iteration, with length 0 while there is none. Each thread
  // has its own, so it is compared and replaced without the lock.
  SMSSUTF8Str prev;
  int32_t index;
  int32_t status;
};

const UVCmdParamDesc kNDXParams[] = {
    {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
    {"numthreads", SMNATIVE_s32, 0, "(opt.) number of threads to run"},
    {"pausemsecs", SMNATIVE_u32, 0, "(opt.) pause in milliseconds"},
    {"bindumppfn", SMNATIVE_STRING, 0, "(req) binary dump pathfilename to read"},
    {"ndxmappfn", SMNATIVE_STRING, 0, "(opt) VUV map pathfilename"},
    {"xmloutpfn", SMNATIVE_STRING, 0, "(opt) output the result XML into this pathfilename"},
    {"sdoconv", SMNATIVE_BOOLN, 0, "(opt) convert to SDO first then to XML"},
    {"verbose", SMNATIVE_BOOLN, 0, "(opt) verbose output if TRUE"},
};
const UVCmdHelpDesc kNDXHelp = {"VUV API tester",
                                "Range for numiterate [1...-1], default (1), and (-N) indicates infinite\n"
                                "Range for numthreads [1...64], default (1), and (-N) indicates maximum",
                                kNDXParams, 8};

// One pass over the dump file; *pMean gets the mean conversion time.
int32_t ConvertFile(VUVThread* t, SMXGBuf* xml, SMXGBuf* attr, uint8_t* work, uint64_t* pMean) {
  // Converts each record of the dump into xml, inside one "root" node, and averages the time per
  // record. Returns -1 when the file can't be opened or a record fails to convert, and 272 when
  // the root node can't be begun or ended.
  VUVTestCtx* c = t->pCtx;
  *pMean = 0;
  BinObjDumpIO* h = BinObjDumpIOReadOpen(c->bindumppfn, kDumpTag);
  if (h == nullptr) {
    UVCmdErrf(c->pCtl, "Failed to get file dump from: %s, may be corrupt or not present\n", c->bindumppfn);
    return -1;
  }
  VUVMap map = {c->ndxmappfn, 0};
  uint64_t sum = 0, counted = 0;
  int32_t st = SMXGBufCatBeginNode(xml, "root", nullptr);
  if (st != 0) st = 272;
  void* rec;
  while (st == 0 && (rec = BinObjDumpIORead(h)) != nullptr) {
    uint32_t size = 0;
    // The body and the name are obtained from rec, so rec is freed only after the converter has
    // finished with them.
    const void* body = BinObjDumpGetBinary(rec, &size);
    const char* name = BinObjDumpGetObjectName(rec);
    uint64_t before = SMRefTicksGet();
    if (c->sdoconv) {
      // Passed by pointer, so it is set to the full size of work again for each record.
      uint32_t workSize = 65535;
      (void)c->pVUV->NDXchangeCObjToSDO(body, size, name, &map, work, &workSize);
    }
    SMXGBufReInit(attr, 256);
    int32_t cs = c->pVUV->NDXchangeCObjToXML(body, size, name, &map, xml, attr);
    uint64_t after = SMRefTicksGet();
    SMFreeMem(rec);
    if (cs != 0) {
      UVCmdErrf(c->pCtl, "ERROR: NDXchangeCObjToXML failed status: %ld\n", static_cast<long>(cs));
      st = -1;
      break;
    }
    // Records whose tick count didn't advance are left out, which also keeps the unsigned
    // difference from wrapping. Times of 30, 0 and 50 ticks give a sum of 80 over 2 counted
    // records, a mean of 40.
    if (after > before) {
      sum += after - before;
      counted++;
    }
  }
  // A null record ends the loop both at the end of the file and on a read error, and lastError
  // tells them apart. An error is only a warning: what was read so far still counts as a good
  // pass.
  if (st == 0 && h->lastError != 0)
    UVCmdErrf(c->pCtl, "Warning: dump file %s: %s, reading stopped there\n", c->bindumppfn, h->errText);
  BinObjDumpIOReadWriteClose(h);
  if (st != 0) return st;
  if (SMXGBufCatEndNode(xml, "root") != 0) return 272;
  *pMean = counted ? sum / counted : 0;
  return 0;
}

// Converts the whole file once and compares the XML with this thread's previous result. A quiet
// run shows a start mark, "*" with sdoconv or "+" without, and a "-" at the end.
int32_t VUVTestIteratorImpl(VUVThread* t, int32_t iteration) {
  VUVTestCtx* c = t->pCtx;
  if (c->verbose)
    UVCmdOutf(c->pCtl, "VUVTestIterator: Enter iteration: 0x%04x tindex: 0x%04x\n", iteration, t->index);
  else
    UVCmdOutf(c->pCtl, "%s", c->sdoconv ? "*" : "+");
  SMXGBuf* xml = SMXGBufAlloc(256, 1);
  SMXGBuf* attr = SMXGBufAlloc(256, 0);
  uint8_t* work = static_cast<uint8_t*>(SMAllocMem(65535));
  int32_t st = 0;
  uint64_t mean = 0;
  if (xml == nullptr || attr == nullptr || work == nullptr) {
    st = 272;
  } else {
    memset(work, 0, 65535);
    st = ConvertFile(t, xml, attr, work, &mean);
  }
  if (st == 0) {
    {
      std::lock_guard<std::mutex> g(c->lock);
      if (mean > c->maxMean) c->maxMean = mean;
    }
    const char* cur = xml->pText ? xml->pText : "";
    size_t curLen = xml->len;
    // The first iteration has nothing to compare with. Lengths are compared before contents, so
    // memcmp only runs over text of equal size; 1200 bytes against 1180 is already a mismatch.
    if (t->prev.strCurLen != 0) {
      if (t->prev.strCurLen != curLen) {
        UVCmdErrf(c->pCtl, "XML result mismatch: previous size: %d current size: %d\n",
                  static_cast<int>(t->prev.strCurLen), static_cast<int>(curLen));
        st = -1;
      } else if (memcmp(t->prev.pStr, cur, curLen) != 0) {
        UVCmdErrf(c->pCtl, "XML result mismatch: previous and current values:\n=======\n%s\n=======\n%s", t->prev.pStr,
                  cur);
        st = -1;
      }
    }
    if (st == 0) {
      SMSSUTF8StrFree(&t->prev);
      if (SMSSUTF8StrAlloc(&t->prev, 256) == nullptr ||
          SMSSUTF8StrNCatUTF8Str(&t->prev, cur, static_cast<uint32_t>(curLen)) == nullptr)
        st = 272;
    }
    // Only the first iteration of the first thread writes the file, so no two threads open it at
    // once. The write comes after the result has been stored for the next comparison.
    if (st == 0 && iteration == 0 && t->index == 0 && c->xmloutpfn && c->xmloutpfn[0]) {
      FILE* f = fopen(c->xmloutpfn, "w");
      if (f == nullptr) {
        UVCmdErrf(c->pCtl, "Failed to open file %s for writing\n", c->xmloutpfn);
        st = -1;
      } else {
        fwrite(cur, 1, curLen, f);
        fclose(f);
      }
    }
  }
  SMXGBufFree(xml);
  SMXGBufFree(attr);
  SMFreeMem(work);
  if (c->verbose)
    UVCmdOutf(c->pCtl, "VUVTestIterator: Exit  iteration: 0x%04x tindex: 0x%04x mean reponse time: %u\n", iteration,
              t->index, static_cast<uint32_t>(mean));
  else
    UVCmdOutf(c->pCtl, "-");
  return st;
}

}  // namespace

UVCMD_EXPORT int32_t VUVTestIterator(void* pThread, int32_t iteration, int32_t) {
  return VUVTestIteratorImpl(static_cast<VUVThread*>(pThread), iteration);
}

// Runs the iterations of one thread and reports through SetStatus; its own return value is 0 in
// either case. Any nonzero result is recorded as -1, so a 272 from an iteration doesn't reach the
// command.
UVCMD_EXPORT int32_t VUVTestThread(void* pCtxArg, int32_t index, int32_t) {
  VUVTestCtx* c = static_cast<VUVTestCtx*>(pCtxArg);
  if (c->verbose) UVCmdOutf(c->pCtl, "VUVTestThread: Enter tindex: 0x%04x tid: 0x%08x\n", index, DTThreadIdLow32());
  VUVThread t;
  // Zeroed before the allocation so that the free at the end works on defined contents even when
  // the allocation fails.
  memset(&t.prev, 0, sizeof t.prev);
  t.pCtx = c;
  t.index = index;
  t.status = -1;
  if (SMSSUTF8StrAlloc(&t.prev, 256) == nullptr) {
    c->SetStatus(-1);
  } else {
    UVCmdFunctionIterator(c->pCtl, c->argc, c->argv, VUVTestIterator, &t, &t.status, 1, 0, 1);
    c->SetStatus(t.status != 0 ? -1 : 0);
  }
  if (c->verbose) UVCmdOutf(c->pCtl, "VUVTestThread: Exit  tindex: 0x%04x\n", index);
  SMSSUTF8StrFree(&t.prev);
  return 0;
}

// Needs only bindumppfn; a missing one returns 271 before the converter library is bound. The
// library is bound once for all threads and released after they are done.
int32_t CMDNDXTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kNDXHelp);
  VUVTestCtx c;
  c.pCtl = pCtl;
  c.argc = argc;
  c.argv = argv;
  c.bindumppfn = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "bindumppfn", 1);
  if (c.bindumppfn == nullptr) {
    UVCmdControlAddErrorMssgf(pCtl, "bindumppfn parameter not specified");
    return 271;
  }
  c.ndxmappfn = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "ndxmappfn", 1);
  c.xmloutpfn = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "xmloutpfn", 1);
  c.verbose = 0;
  c.sdoconv = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "verbose", 1, &c.verbose, 2, SM_VTYPE_BOOLEAN) != 0) c.verbose = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "sdoconv", 1, &c.sdoconv, 2, SM_VTYPE_BOOLEAN) != 0) c.sdoconv = 0;
  c.maxMean = 0;
  c.status = 0;
  c.statusSet = false;
  c.pVUV = VUVLibraryAlloc();
  if (c.pVUV == nullptr) {
    UVCmdErrf(pCtl, "Error! Unable to bind the converter library %s\n", kVUVLibName);
    return -1;
  }
  UVCmdOutf(pCtl, "Begin Test\n");
  int32_t st = 0;
  UVCmdNThreadCtrl* threads = UVCmdNThreadCreate(pCtl, argc, argv, VUVTestThread, &c, &st, 1, 64, 1);
  if (threads == nullptr) {
    VUVLibraryFree(c.pVUV);
    // Thread creation can fail without setting st, and -1 then keeps the command from reporting
    // success.
    return st != 0 ? st : -1;
  }
  // The threads use c and the bound library, so they are joined before the status is read and
  // before VUVLibraryFree.
  UVCmdNThreadJoin(threads, 0xFFFFFFFFu);
  UVCmdNThreadDestroy(threads);
  {
    std::lock_guard<std::mutex> g(c.lock);
    // Without a single report from a thread the result is -1, although status itself starts at 0.
    st = c.statusSet ? c.status : -1;
  }
  if (!c.verbose) UVCmdOutf(pCtl, "\n");
  UVCmdOutf(pCtl, "End Test");
  if (st == 0) UVCmdOutf(pCtl, ": maximum mean response time: %u", static_cast<uint32_t>(c.maxMean));
  UVCmdOutf(pCtl, "\n");
  VUVLibraryFree(c.pVUV);
  return st;
}
