// qzetst32: test tool of the host service's support, data-manager and converter
// libraries. Handlers, shell helpers and the pieces the tests call directly.
#ifndef HOSTSVC_QZETST32_QZETST32_H
#define HOSTSVC_QZETST32_QZETST32_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/platform/qzeda.h"
#include "common/platform/qzsmil.h"
#include "hostsvc/framework/uvcmd.h"

#define QZETST_HANDLER(name) UVCMD_EXPORT int32_t name(UVCmdControl* pCtl, int32_t argc, char** argv)

QZETST_HANDLER(CMDOIDView);
QZETST_HANDLER(CMDListChildOID);
QZETST_HANDLER(CMDListParentOID);
QZETST_HANDLER(CMDNDXTest);
QZETST_HANDLER(CMDSMILGetObjTimingTest);
QZETST_HANDLER(CMDSTEventListener);
QZETST_HANDLER(CMDSTReqStressTest);
QZETST_HANDLER(CMDSTReqSegFault);
QZETST_HANDLER(CMDDirList);
QZETST_HANDLER(CMDSMGetDNSSuffixName);
QZETST_HANDLER(CMDSMGetInetAddrList);
QZETST_HANDLER(CMDSMGetIPAddrList);
QZETST_HANDLER(CMDSMGetIPHostName);
QZETST_HANDLER(CMDSMInetAddrUTF8ToNetwork);
QZETST_HANDLER(CMDSMInetAddrNetworkToUTF8);
QZETST_HANDLER(CMDSMIPAddrASCIIToNetwork);
QZETST_HANDLER(CMDSMIPAddrNetworkToASCII);
QZETST_HANDLER(CMDSMOSShutdown);
QZETST_HANDLER(CMDSMUCS2GetIPHostName);
QZETST_HANDLER(CMDSuptINIListSections);
QZETST_HANDLER(CMDSuptINIListSecKeys);
QZETST_HANDLER(CMDSuptINITest);
QZETST_HANDLER(CMDSuptSDOTest);
QZETST_HANDLER(CMDSuptGetPathTest);
QZETST_HANDLER(CMDSuptXMLBufTest);
QZETST_HANDLER(CMDSuptHashID);
QZETST_HANDLER(CMDSuptMemoryTest);
QZETST_HANDLER(CMDSuptThreadTest);
QZETST_HANDLER(CMDSuptThreadStartAndReleaseTest);
QZETST_HANDLER(CMDSuptThreadYield);
QZETST_HANDLER(CMDSuptLibTest);
QZETST_HANDLER(CMDDataTypeInfo);
QZETST_HANDLER(CMDSysDebugSet);
QZETST_HANDLER(CMDSuptFLibTest);
QZETST_HANDLER(CMDSvcLibTest);
QZETST_HANDLER(CMDSuptXLTConvertTest);
QZETST_HANDLER(CMDSuptXMLLogTest);
QZETST_HANDLER(CMDSuptMtxCreate);
QZETST_HANDLER(CMDSuptMtxOpen);
QZETST_HANDLER(CMDSuptMTXTest);
QZETST_HANDLER(CMDSuptGlobalSMPTest);
QZETST_HANDLER(CMDSuptSemCreate);
QZETST_HANDLER(CMDSuptSemOpen);
QZETST_HANDLER(CMDSuptEVTTest);
QZETST_HANDLER(CMDSuptRWLTest);

// The opening of every handler: help answered, or a bad word refused.
#define QZETST_OPENING(help)                               \
  if (UVCmdPrintHelpCmdParamList(pCtl, &(help))) return 0; \
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &(help))) return 271

// ---- data-manager readiness ----
UVCMD_EXPORT int32_t UVCmdIsDataManagerReady(UVCmdControl* pCtl, int32_t argc, char** argv);
UVCMD_EXPORT int16_t DTModIsDataManagerReady(int32_t timeoutMs, int32_t pingMs);
UVCMD_EXPORT int32_t ProcHelpRequest_ValidateInput_CheckDataManager(UVCmdControl* pCtl, int32_t argc, char** argv,
                                                                    const UVCmdHelpDesc* pHelp, int32_t* pStatus);
// smiltimeout and smilping of the words (type 3; absent or invalid: 0).
void DTReadSmilWait(int32_t argc, char** argv, int32_t* pTimeout, int32_t* pPing);
extern const char kDMConnectFailed[];
// The OIDs of a data-manager list, which is then freed (empty for null).
std::vector<uint32_t> DTTakeOIDList(void* list);
// The oid word: "0x" hexadecimal first, then decimal or hexadecimal; 0 when read.
int32_t DTReadOID(int32_t argc, char** argv, uint32_t* pOID);

// ---- framed test output ----
struct FTestData {
  FILE* out;
  uint32_t column;
  uint32_t flags;  // bit 1 (2): next message unwrapped
};
enum { FTEST_FLAG_RAW = 2 };
UVCMD_EXPORT FILE* FTestDataInit(FTestData* pFT, UVCmdControl* pCtl);
UVCMD_EXPORT int32_t FTestOutf(FTestData* pFT, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
UVCMD_EXPORT int32_t FTestBeginOutf(FTestData* pFT, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
UVCMD_EXPORT int32_t FTestEndOutf(FTestData* pFT, int32_t status);

// ---- self-describing object test ----
// The dump context: the run, the result file and the framed output.
struct SDOTestDisplay {
  UVCmdControl* pCtl;
  FILE* file;
  FTestData ft;
};
UVCMD_EXPORT void DisplaySDODataHeader(FILE* file, uint16_t fid, uint8_t type, uint32_t size, int32_t index);
// One value by the type code of its type byte: 0, or -1.
UVCMD_EXPORT int32_t DisplaySDODataTypeValue(SDOTestDisplay* pD, uint8_t type, const void* value, uint32_t size);
// Every field of a configuration (a 32-bit handle) or binary: 0, 271 for a null argument, 272 out of memory,
// -1 or the library's status on failure.
UVCMD_EXPORT int32_t DisplaySDOConfig(SDOTestDisplay* pD, uint32_t config, uint32_t* pTotal, int32_t* pCount);
UVCMD_EXPORT int32_t DisplaySDOBinary(SDOTestDisplay* pD, const void* binary, uint32_t binarySize, uint32_t* pTotal,
                                      int32_t* pCount);
UVCMD_EXPORT int32_t SDOConfigArrayAddTest(SDOTestDisplay* pD);
UVCMD_EXPORT int32_t SDOConfigReplaceBinaryTest(SDOTestDisplay* pD);

// ---- hexadecimal dump text ----
// The support library's dump text (code 268) of a block in a buffer of
// (size / 16) * perLine + perLine bytes, "\r\n" made "\n"; retried once with the
// size the library asks for when retry is set. Null on failure; free with
// SMFreeMem.
char* DTDumpText(const void* data, uint32_t size, uint32_t perLine, bool retry);
UVCMD_EXPORT char* DumpDataBufferToNTListUTF8(const void* data, uint32_t size);

// ---- OID viewer ----
typedef uint64_t LevelFlags;
UVCMD_EXPORT LevelFlags LevelFlagsInit(void);
UVCMD_EXPORT LevelFlags LevelFlagsLevelOn(LevelFlags mask, uint32_t level);
UVCMD_EXPORT LevelFlags LevelFlagsLevelOff(LevelFlags mask, uint32_t level);
UVCMD_EXPORT int32_t LevelFlagsIsOn(LevelFlags mask, uint32_t level);

struct OIDViewLevel {
  uint32_t oid;
  LevelFlags mask;
  uint32_t level;
  int16_t more;
};

struct VUVLibrary;
struct BinObjDumpIO;
struct OIDPath;  // the OIDs of the current walk path

enum : uint16_t {
  OIDV_RECURSE = 0x02,
  OIDV_GETCHILDREN = 0x04,
  OIDV_OBJTYPE = 0x08,
  OIDV_OID = 0x10,
  OIDV_INSTANCE = 0x20,
  OIDV_SHOWHEADER = 0x40,
  OIDV_SHOWBODY = 0x80,
  OIDV_SHOWPARENTS = 0x100,
  OIDV_XMLBODY = 0x200,
};

struct OIDView {
  VUVLibrary* pVUV;
  BinObjDumpIO* pDump;
  SMXGBuf* pXml;
  SMXGBuf* pXmlAttr;
  FILE* pXmlOut;
  char* pPopAlias;
  SMXGValOpts valOpts;
  uint32_t startOID;
  uint32_t instance;
  uint32_t nodeCount;
  uint16_t objType;
  uint16_t flags;
  OIDPath* pPath;
};

UVCMD_EXPORT void DisplayTreeConnectors(UVCmdControl* pCtl, LevelFlags mask, uint32_t level, int16_t more);
UVCMD_EXPORT void DisplayNodeData(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel, void* pObj,
                                  const uint32_t* pOID);
UVCMD_EXPORT int32_t RecurseGetChildren(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel);
UVCMD_EXPORT int32_t RecurseGetChildrenByType(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel);
UVCMD_EXPORT int32_t ListGetChildren(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel);
UVCMD_EXPORT int32_t GetSingleOIDInfo(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel);
UVCMD_EXPORT int32_t RecurseGetParentsTree(UVCmdControl* pCtl, OIDView* pView, OIDViewLevel* pLevel);
UVCMD_EXPORT int32_t DisplaySDOBinaryObj(UVCmdControl* pCtl, const void* pBinary);
UVCMD_EXPORT int32_t DisplaySDOBinaryObjEntry(UVCmdControl* pCtl, uint16_t fieldId, uint8_t type, const void* data,
                                              uint32_t size);
UVCMD_EXPORT void DisplayRedundancyObj(UVCmdControl* pCtl, const void* pObj);
UVCMD_EXPORT void DisplayRefreshInterval(UVCmdControl* pCtl, const void* pObj);
UVCMD_EXPORT const char* DataObjStatusToUTF8(uint8_t status);
// A view with its path record, for callers outside oidview (tests, fuzzers).
OIDView* OIDViewCreate(void);
void OIDViewDestroy(OIDView* pView);

// ---- object dump file ----
struct BinObjDumpIO {
  FILE* fp;
  char tag[13];
  int32_t lastError;  // 0 at the end of the file, else why reading stopped
  char errText[96];
};
enum { BINOBJDUMP_FIXED = 12, BINOBJDUMP_TAG = 13 };
UVCMD_EXPORT BinObjDumpIO* BinObjDumpIOWriteOpen(const char* path, const char* tag);
UVCMD_EXPORT int32_t BinObjDumpIOWrite(BinObjDumpIO* h, const char* name, uint16_t objType, const void* data,
                                       uint32_t length);
UVCMD_EXPORT BinObjDumpIO* BinObjDumpIOReadOpen(const char* path, const char* tag);
UVCMD_EXPORT void* BinObjDumpIORead(BinObjDumpIO* h);
UVCMD_EXPORT void BinObjDumpIOReadWriteClose(BinObjDumpIO* h);
UVCMD_EXPORT const char* BinObjDumpGetObjectName(const void* record);
UVCMD_EXPORT const void* BinObjDumpGetBinary(const void* record, uint32_t* pSize);

// ---- converter binding ----
struct VUVLibrary {
  char libName[64];
  NDXchangeCObjToSDOFn NDXchangeCObjToSDO;
  NDXchangeCObjTypedToSDOFn NDXchangeCObjTypedToSDO;
  NDXchangeDOHToSDOFn NDXchangeDOHToSDO;
  NDXchangeCObjToXMLFn NDXchangeCObjToXML;
  NDXchangeCObjTypedToXMLFn NDXchangeCObjTypedToXML;
  NDXchangeDOHToXMLFn NDXchangeDOHToXML;
  NDXchangeSDOToXMLFn NDXchangeSDOToXML;
  VUVNamespaceFreeFn VUVNamespaceFree;
  NDXchangeOIDToONSFn NDXchangeOIDToONS;
  NDXchangeONSToOIDFn NDXchangeONSToOID;
};
extern const char kVUVLibName[];
UVCMD_EXPORT VUVLibrary* VUVLibraryAlloc(void);
UVCMD_EXPORT void VUVLibraryFree(VUVLibrary* p);

// ---- data-manager events ----
UVCMD_EXPORT int32_t SamConEventListener(const void* pEvent);
// The listener's text of one event record, written to out.
void SamConPrintEvent(FILE* out, const void* pEvent);
UVCMD_EXPORT const char* GetEventSourceString(uint16_t type);

// ---- data accessors ----
typedef char* (*DASendCmdFn)(int32_t count, char** words);
typedef void (*DAFreeDataFn)(char* text);
typedef void (*DADestroyFn)(void);
struct DAPluginImports {
  void* hLib;
  char* pName;  // lower case
  DASendCmdFn sendCmd;
  DAFreeDataFn freeData;
  DADestroyFn destroy;
  char* pSendCmdName;
  char* pFreeDataName;
  char* pDestroyName;
};
UVCMD_EXPORT int32_t DAPluginImportsAlloc(DAPluginImports* p, const char* pathPrefix, const char* name);
UVCMD_EXPORT void DAPluginImportsFree(DAPluginImports* p);
// The library file of a data accessor: [prefix "/"] "lib" name ".so" (the name
// as given; callers pass it in lower case).
std::string DALibraryFile(const char* pathPrefix, const char* name);
QZETST_HANDLER(CMDDATest);
QZETST_HANDLER(CMDDAConfTest);

// The hold of the event and mutex tests in iteration i: 7 x i ms, at least 7, at most 1000.
uint32_t DTObjTestSleepMs(int32_t iteration);
// One second of a named object's sleepsecs, in microseconds (the tests' build
// of the tool divides it).
uint32_t SyncSleepSecondUs();
// The fixed pauses of the tool's tests (pauses.cpp; the tests' build of the
// tool divides them), in milliseconds: between the readiness queries of a wait
// for the data manager without end, of a thread test thread per its index,
// between the thread starts of the start-and-release test, and of each thread
// it releases.
int32_t DTForeverPingMs();
uint32_t DTThreadTestPauseMs();
uint32_t DTThreadStartPauseMs();
uint32_t DTReleasedThreadHoldMs();

// Thread ids print as the low 32 bits of the support library's id.
inline uint32_t DTThreadIdLow32(void) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(SMThreadGetID())); }

#endif
