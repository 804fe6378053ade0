// Memory device failure modes through the host libraries loaded by name.
#include <cstring>
#include <strings.h>

#include "hostsvc/qzicfg32/qzicfg32.h"
#include "hostsvc/registry/cmdargs.h"

// Lists or clears the failure modes of memory devices through two host libraries that are loaded
// at run time. DynamicLibraryObjCreate loads a library and binds a list of function names,
// DLOGetSymbolHandle looks a bound function up, and DynamicLibraryObjDestroy releases everything
// again. The command handler binds both libraries, checks that the data manager is ready, and then
// walks from the chassis to its memory arrays, their connectors and the device in each connector.
// Objects and lists obtained on that walk are released with the library's own free function.
extern "C" __attribute__((visibility("default")))
const char* const pGSymListQZSGEN[] = {"SMILIsDataManagerReady", "SMILFreeGeneric", "SMILDOGetByOffsetUTF8Str",
                                       "SMILGetObjByOID", "SMILListChildOIDByType"};
extern "C" __attribute__((visibility("default")))
const char* const pGSymListQZSHIP[] = {"HIPSetObjMemDevFailModeClear"};

namespace {

// Each single mode has its own bit, so modes combine without overlap: 0x01, 0x02, 0x04, 0x08 and
// 0x10 together make the 0x1F of "all", and sbwe with ddvs makes 0x11.
const SMEnum32Map kFailureModes[] = {
    {"invalid", 0, 0}, {"default", 0x1F, 0}, {"all", 0x1F, 0},  {"sbwe", 0x01, 0},
    {"sbfe", 0x02, 0}, {"mbee", 0x04, 0},    {"sbel", 0x08, 0}, {"ddvs", 0x10, 0},
};

const UVCmdParamDesc kParams[] = {
    {"listonly", SMNATIVE_BOOLN, 0, "(opt.) list all occupied memory connectors"},
    {"connectors", SMNATIVE_STRING, 0, "(opt.) memory device connector name (default=all)"},
    {"failures", SMNATIVE_STRING, 0, "(opt.) failure type to clear (default=all)"}};
const UVCmdHelpDesc kHelp = {"Clear memory device failure mode",
                             "If connectors is not specified, all memory device connectors will be scanned\n"
                             "to clear errors (same as specifying \"all\"). Example of connectors is \"DIMM_A\".\n"
                             "If failures is not specified, all failure modes in the selected memory\n"
                             "device connector will be cleared (same as specifying \"all\"). A list of \n"
                             "values may be specified for connectors and failures. For example,\n"
                             "\"connectors=DIMM_A,DIMM_B\" or \"failures=sbwe,ddvs\". All failures on all\n"
                             "occupied memory connectors will be cleared if no parameters specified.\n"
                             "Possible values for failures are:\n"
                             "  all  = select all failures defined below\n"
                             "  sbwe = single bit warning error rate exceeded\n"
                             "  sbfe = single bit failure error rate exceeded\n"
                             "  mbee = multi bit error encountered\n"
                             "  sbel = single bit error logging disabled\n"
                             "  ddvs = DIMM disabled via spare memory activation",
                             kParams, 3};

typedef int16_t (*IsReadyFn)(void);
typedef void (*FreeFn)(void*);
typedef char* (*ByOffsetFn)(const void*, uint32_t);
typedef void* (*GetObjFn)(const uint32_t*);
typedef void* (*ListByTypeFn)(const uint32_t*, uint16_t);
typedef int32_t (*ClearFn)(const uint32_t*, uint32_t);

uint32_t Le32(const void* p, size_t off) {
  // Assembling the value byte by byte works at any alignment and on any host byte order. The bytes
  // 10 02 00 00 (hexadecimal) give 0x210, or 528.
  const uint8_t* b = static_cast<const uint8_t*>(p) + off;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// A u32 field of a data-manager object, 0 when the object is too small.
uint32_t Field(const void* obj, size_t off) { return obj != nullptr && Le32(obj, 0) >= off + 4 ? Le32(obj, off) : 0; }

// Unloads the libraries on every return of the handler, including the one where the second failed
// to load. Function pointers taken from them must not be used after that.
struct Libs {
  DynamicLibraryObj* gen = nullptr;
  DynamicLibraryObj* hip = nullptr;
  ~Libs() {
    DynamicLibraryObjDestroy(gen);
    DynamicLibraryObjDestroy(hip);
  }
};

}  // namespace

DynamicLibraryObj* DynamicLibraryObjCreate(const char* libName, const char* const* names, uint32_t count) {
  if (libName == nullptr || names == nullptr) return nullptr;
  // The struct already declares one entry, so the size is counted from the start of the array: a
  // count of 5 gives the header and five entries, and a count of 0 still gives one.
  size_t size = offsetof(DynamicLibraryObj, entries) + (count ? count : 1) * sizeof(DynamicLibraryObjEntry);
  DynamicLibraryObj* o = static_cast<DynamicLibraryObj*>(SMAllocMem(static_cast<uint32_t>(size)));
  if (o == nullptr) return nullptr;
  // The zeroed count lets DynamicLibraryObjDestroy work on an object that is only partly filled.
  memset(o, 0, size);
  o->hLib = SMLibLoad(libName);
  if (o->hLib == nullptr) {
    SMFreeMem(o);
    return nullptr;
  }
  for (uint32_t i = 0; i < count; i++) {
    void* fn = SMLibLinkToExportFN(o->hLib, names[i]);
    char* copy = SMUTF8Strdup(names[i]);
    // One name that can't be bound fails the whole object, so callers may use each requested
    // function without a null check.
    if (fn == nullptr || copy == nullptr) {
      // This copy is not in the table yet, so the destroy call below would not free it.
      SMFreeGeneric(copy);
      DynamicLibraryObjDestroy(o);
      return nullptr;
    }
    o->entries[i].pFn = fn;
    o->entries[i].pName = copy;
    // Raised only after the entry is complete, because DynamicLibraryObjDestroy unlinks and frees
    // exactly count entries.
    o->count = i + 1;
  }
  return o;
}

void DynamicLibraryObjDestroy(DynamicLibraryObj* o) {
  if (o == nullptr) return;
  for (uint32_t i = 0; i < o->count; i++) {
    // The order matters: unlinking needs the name, so the name is freed after it, and the library
    // is unloaded once all entries are unlinked.
    SMLibUnLinkFromExportFN(o->hLib, o->entries[i].pName);
    SMFreeGeneric(o->entries[i].pName);
  }
  if (o->hLib) SMLibUnLoad(o->hLib);
  SMFreeMem(o);
}

// Finds a function by comparing names without regard to case. Null means an unknown name or an
// unusable object.
void* DLOGetSymbolHandle(DynamicLibraryObj* o, const char* name) {
  if (o == nullptr || name == nullptr || o->hLib == nullptr) return nullptr;
  for (uint32_t i = 0; i < o->count; i++)
    if (strcasecmp(o->entries[i].pName, name) == 0) return o->entries[i].pFn;
  return nullptr;
}

int32_t CMDClearMemDevFailure(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kHelp);
  // listonly: "true" lists, "false" or absent clears; any other text is refused
  // before anything is touched.
  bool listOnly = false;
  const char* lo = ArgText(argc, argv, "listonly");
  if (lo != nullptr) {
    if (strcasecmp(lo, "true") == 0)
      listOnly = true;
    else if (strcasecmp(lo, "false") != 0)
      return 271;
  }
  const char* conn = ArgText(argc, argv, "connectors");
  // A missing connectors word becomes "all", so the selection below has a single form to deal
  // with.
  SMText connectors(SMUTF8ConvertXSVToYSV(conn ? conn : "all", ',', 0, 0, 0));
  uint32_t mask = static_cast<uint32_t>(SMNVPGetEnums32Value(argc, argv, "failures", 1, kFailureModes, 8, 1));
  Libs libs;
  libs.gen = DynamicLibraryObjCreate("libqzsgen.so", pGSymListQZSGEN, 5);
  if (libs.gen == nullptr) {
    UVCmdErrf(pCtl, "failed to load libqzsgen.so\n");
    return -1;
  }
  libs.hip = DynamicLibraryObjCreate("libqzship.so", pGSymListQZSHIP, 1);
  if (libs.hip == nullptr) {
    UVCmdErrf(pCtl, "failed to load libqzship.so\n");
    return -1;
  }
  auto isReady = reinterpret_cast<IsReadyFn>(DLOGetSymbolHandle(libs.gen, "SMILIsDataManagerReady"));
  auto freeIt = reinterpret_cast<FreeFn>(DLOGetSymbolHandle(libs.gen, "SMILFreeGeneric"));
  auto byOffset = reinterpret_cast<ByOffsetFn>(DLOGetSymbolHandle(libs.gen, "SMILDOGetByOffsetUTF8Str"));
  auto getObj = reinterpret_cast<GetObjFn>(DLOGetSymbolHandle(libs.gen, "SMILGetObjByOID"));
  auto listByType = reinterpret_cast<ListByTypeFn>(DLOGetSymbolHandle(libs.gen, "SMILListChildOIDByType"));
  auto clear = reinterpret_cast<ClearFn>(DLOGetSymbolHandle(libs.hip, "HIPSetObjMemDevFailModeClear"));
  // Asked before the first query, since the walk below depends on the data manager's answers.
  if (!isReady()) {
    UVCmdErrf(pCtl, "failed to connect to Data Manager, try later\n");
    return -1;
  }
  if (listOnly)
    UVCmdOutf(pCtl, "List of occupied memory connectors:\n");
  else
    UVCmdOutf(pCtl, "Clearing failures using mask: %u\n", mask);
  const bool all = connectors.p != nullptr && strcasecmp(connectors.p, "all") == 0;
  // 256 stands for "no device handled yet". Listing or clearing a device replaces it, and if it
  // survives the walk the closing message is printed.
  int32_t status = 256;
  bool stop = false;
  uint32_t chassis = 2;
  void* arrays = listByType(&chassis, 224);
  // A list starts with its count, followed by four-byte identifiers, so entry 2 is at offset 4 + 4
  // * 2 = 12.
  for (uint32_t a = 0; arrays != nullptr && !stop && a < Le32(arrays, 0); a++) {
    uint32_t arrayOid = Le32(arrays, 4 + 4 * a);
    void* conns = listByType(&arrayOid, 197);
    for (uint32_t c = 0; conns != nullptr && !stop && c < Le32(conns, 0); c++) {
      uint32_t connOid = Le32(conns, 4 + 4 * c);
      void* connObj = getObj(&connOid);
      if (connObj == nullptr) continue;
      char* name = byOffset(connObj, Field(connObj, 28));
      const char* cname = name ? name : "";
      // Listing ignores the connectors word and takes every connector found.
      bool selected = listOnly || all || (connectors.p != nullptr && NNSVContainsString(connectors.p, cname, 1));
      void* devs = selected ? listByType(&connOid, 225) : nullptr;
      // A selected connector without a device is passed over silently and leaves status as it was.
      // Where there are devices, the first one is used.
      if (devs != nullptr && Le32(devs, 0) > 0) {
        uint32_t devOid = Le32(devs, 4);
        if (listOnly) {
          void* dev = getObj(&devOid);
          UVCmdOutf(pCtl, "%s failure mode: %u\n", cname, Field(dev, 76));
          if (dev) freeIt(dev);
          status = 0;
        } else {
          UVCmdOutf(pCtl, "%s: ", cname);
          int32_t r = clear(&devOid, mask);
          if (r == 0) {
            UVCmdOutf(pCtl, "ok\n");
            status = 0;
          } else {
            UVCmdErrf(pCtl, "failed status: %d\n", r);
            status = r;
            // A failed clear ends both loops through their conditions and not by a jump, so the
            // frees below still run. Its status is the command's result, though devices cleared
            // earlier stay cleared.
            stop = true;
          }
        }
      }
      if (devs) freeIt(devs);
      if (name) freeIt(name);
      freeIt(connObj);
    }
    if (conns) freeIt(conns);
  }
  if (arrays) freeIt(arrays);
  if (status == 256)
    UVCmdErrf(pCtl, listOnly ? "none found\n" : "failed to find any memory connector based on the names provided\n");
  return status;
}
