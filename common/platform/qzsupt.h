// Interface of the host service's support library libqzsupt.so.8, as the
// host-service tools call it. The library is the maker's; this header only
// declares what the tools use.
#ifndef KIV_PLATFORM_QZSUPT_H
#define KIV_PLATFORM_QZSUPT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Statuses the tools rely on.
enum {
  SM_STATUS_SUCCESS = 0,
  SM_STATUS_INVALID_PARAMETER = 2,  // bad argument (also CR/LF in an INI name or value)
  SM_STATUS_DATA_NOT_FOUND = 7,     // INI section or key missing on a value read
  SM_STATUS_PREP_FAILED = 11,       // file preparation failed
  SM_STATUS_BUFFER_TOO_SMALL = 16,  // the size word holds the size needed
  SM_STATUS_NO_MORE_DATA = 256,
  SM_STATUS_FILE_NOT_FOUND = 260,     // INI file missing
  SM_STATUS_SECTION_NOT_FOUND = 262,  // list of a section that is not there / no sections
  SM_STATUS_SECTION_EMPTY = 263,      // list of a section without keys
  SM_STATUS_NOTHING_TO_REMOVE = 264,  // removal of a key or section that is not there
  SM_STATUS_ACCESS_DENIED = 270,      // insufficient rights
  SM_STATUS_NO_MEMORY = 272,
};

// Product ids and path types.
enum {
  SM_PRODUCT_ID_BVROOT = -1,
  SM_PRODUCT_ID_STORAGE_SVC = 33,
  SM_PRODUCT_ID_ULVANE = 34,
  SM_PRODUCT_ID_INST_SVC = 35,
  SM_PRODUCT_ID_KORDI = 44,
  SM_PRODUCT_ID_SUPTLIB = 45,
};
enum {
  SM_PATH_TYPE_INST = 2,
  SM_PATH_TYPE_VDAT = 4,
  SM_PATH_TYPE_PLOG = 8,
  SM_PATH_TYPE_CFGT = 16,
  SM_PATH_TYPE_LOG = 32,
  SM_PATH_TYPE_INI = 64,
};

// INI value types.
enum {
  SM_INI_TYPE_UTF8 = 1,
  SM_INI_TYPE_BOOLEAN = 4,  // 16-bit
  SM_INI_TYPE_U32 = 5,
  SM_INI_TYPE_S32 = 6,
};

// Typed value codes of the name=value and XLT calls (SMNativeVType); 0x400 asks
// for the "0x" hexadecimal form.
enum {
  SM_VTYPE_BOOLEAN = 0,
  SM_VTYPE_S8 = 1,
  SM_VTYPE_S16 = 2,
  SM_VTYPE_S32 = 3,
  SM_VTYPE_S64 = 4,
  SM_VTYPE_U8 = 5,
  SM_VTYPE_U16 = 6,
  SM_VTYPE_U32 = 7,
  SM_VTYPE_U64 = 8,
  SM_VTYPE_D64 = 9,
  SM_VTYPE_LANGID = 10,    // language identifier (u32)
  SM_VTYPE_TIME = 11,      // 32-bit seconds
  SM_VTYPE_HEX_TEXT = 12,  // hexadecimal text, two characters a byte (0x40C: list form)
  SM_VTYPE_UCS2 = 14,      // UCS-2 text; as a value's size, a count of 16-bit characters
  SM_VTYPE_STRING = 13,
  SM_VTYPE_BINARY = 268,  // a byte buffer, shown as a hexadecimal dump
  SM_VTYPE_HEX_FLAG = 0x400,
  // Either form: decimal or "0x" hexadecimal (the tools' fallback after 0x400).
  SM_VTYPE_ANY_RADIX_FLAG = 0x300,
};

// Statuses of the name=value lookup.
enum {
  SM_STATUS_NVP_NOT_FOUND = 256,  // no word of that name
  SM_STATUS_NVP_INVALID = 271,    // the word's value does not convert
};

// Memory.
void* SMAllocMem(uint32_t size);
void* SMReAllocMem(void* p, uint32_t size);
void SMFreeMem(void* p);
void SMFreeGeneric(void* p);

// Growable text: text, allocated size, used length.
typedef struct SMSSUTF8Str {
  char* pStr;
  uint32_t strBufSize;
  uint32_t strCurLen;
} SMSSUTF8Str;
char* SMSSUTF8StrAlloc(SMSSUTF8Str* s, uint32_t size);
char* SMSSUTF8StrNCatUTF8Str(SMSSUTF8Str* s, const char* text, uint32_t count);
void SMSSUTF8StrFree(SMSSUTF8Str* s);

// name=value words.
const char* SMNVPGetUTF8ParamValueByUTF8Name(int32_t count, char** words, const char* name, int32_t ignoreCase);
int32_t SMNVPUTF8ToTypeValue(int32_t count, char** words, const char* name, int32_t ignoreCase, void* value,
                             uint32_t size, int32_t type);
typedef struct SMEnum32Map {
  const char* name;
  int32_t value;
  int32_t reserved;
} SMEnum32Map;
int32_t SMNVPGetEnums32Value(int32_t count, char** words, const char* name, int32_t ignoreCase,
                             const SMEnum32Map* table, uint32_t rows, int32_t orList);

// Typed text.
int32_t SMXLTUTF8ToTypeValue(const char* text, void* value, uint32_t size, int32_t type);
int32_t SMXLTTypeValueToUTF8(const void* data, uint32_t size, char* buf, uint32_t* pBufSize, int32_t type);
int SMsnprintf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int sprintf_s(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int SMvsnprintf(char* buf, size_t size, const char* fmt, va_list ap);
char* SMUTF8Strdup(const char* text);
// Characters of a UCS-2 text before its terminator.
uint32_t SMUCS2Strlen(const void* text);
// A UCS-2 text as UTF-8 into buf of *pSize bytes: 0 and the bytes written
// (NUL included); 16 and the size needed when the buffer is short.
int32_t SMUCS2StrToUTF8Str(char* buf, uint32_t* pSize, const void* text);
// Appends one record for a data object to the XML log file of that name (in
// the log folder); 0 on success.
int32_t SMAppendToXMLLog(const char* logName, int32_t r1, int32_t r2, uint32_t oid, const char* userInfo,
                         const char* label1, const char* label2, int32_t r3, const void* obj, uint32_t objSize,
                         uint32_t flags);
// Lower-cases the text in place and returns it.
char* SMUTF8StrLowerCase(char* text);
// Upper-cases the text in place and returns it.
char* SMUTF8StrUpperCase(char* text);
// Removes leading and trailing blanks in place and returns the text.
char* SMUTF8trim(char* text);
// A copy of an environment variable's value (free with SMFreeGeneric), or null.
char* SMEnvDup(const char* name, int32_t reserved);
char* SMUTF8ConvertXSVToYSV(const char* text, int32_t xsep, int32_t ysep, int32_t r1, int32_t r2);

// INI files. A null key lists the keys of the section and a null section the
// sections (double-NUL lists); on writes a null value removes the key and a null
// key the section.
int32_t SMReadINIPathFileValue(const char* section, const char* key, int32_t type, void* value, uint32_t* pSize,
                               const void* defValue, uint32_t defSize, const char* pathFile, int32_t flags);
int32_t SMWriteINIPathFileValue(const char* section, const char* key, int32_t type, const void* value, uint32_t size,
                                const char* pathFile, int32_t flags);

// An INI text value (a null key: the section's keys; null section and key:
// the file's sections, as double-NUL lists), allocated; null when missing.
char* SMReadINISectionKeyUTF8Value(const char* section, const char* key, int32_t r1, int32_t r2, const char* pathFile,
                                   int32_t flags);

// Product paths.
char* SMMakePathFileNameByPIDAndType(int32_t productId, int32_t pathType, const char* subDir, const char* fileName);
int32_t SMGetPathByProductIDandType(int32_t productId, int32_t pathType, char* buf, uint32_t* pSize);
int32_t SMExpandBvInstallPathString(const char* text, char* buf, uint32_t size);
char* SMProductIDToSID(int32_t productId);
int32_t SMProductSIDToID(const char* sid);

// Export context.
typedef struct SMECISaveArea {
  uintptr_t saved;
} SMECISaveArea;
int32_t SMGetExportContext(uintptr_t* pECI);
void SMSetExportContext(SMECISaveArea* pSave, uintptr_t eci);
void SMResetExportContext(SMECISaveArea* pSave);

// Synchronisation and threads. A wait of -1 milliseconds waits forever.
void* SMMutexCreate(const char* name);
int32_t SMMutexLock(void* mutex, int32_t msecs);
int32_t SMMutexUnLock(void* mutex);
void SMMutexDestroy(void* mutex);
void* SMSemaphoreCreate(const char* name, int32_t initialCount);
int32_t SMSemaphoreAcquireWait(void* sem, int32_t msecs);  // nonzero on timeout
int32_t SMSemaphoreRelease(void* sem, int32_t count, int32_t* pPrevCount);
void SMSemaphoreDestroy(void* sem);
// Named objects (a name) are shared between processes; access is an
// attribute word of the _s forms. Open finds an object another holder created.
void* SMSemaphoreCreate_s(const char* name, int32_t initialCount, uint32_t access);
void* SMSemaphoreOpen(const char* name);
void* SMMutexCreate_s(const char* name, uint32_t access);
void* SMMutexOpen(const char* name);
// Events: manual or automatic reset; wait 0 when signalled, 3 on time-out.
void* SMEventCreate(const char* name, int32_t manualReset, int32_t initialState);
void* SMEventOpen(const char* name);
int32_t SMEventWait(void* event, int32_t msecs);
int32_t SMEventSet(void* event);
int32_t SMEventReset(void* event);
void SMEventDestroy(void* event);
// Read/write locks.
void* SMRWLCreate(int32_t reserved);
int32_t SMRWLReadLockGet(void* lock, int32_t msecs);
int32_t SMRWLWriteLockGet(void* lock, int32_t msecs);
int32_t SMRWLReadLockRelease(void* lock);
int32_t SMRWLWriteLockRelease(void* lock);
void SMRWLDestroy(void* lock);
typedef void (*SMThreadFunc)(void* arg);
void* SMThreadStart(SMThreadFunc fn, void* arg);
int32_t SMThreadStop(void* thread);  // waits for the thread to end
void SMThreadYield(void);
// Starts a thread nobody joins; 0 on success.
int32_t SMThreadStartAndRelease(SMThreadFunc fn, void* arg);
// The calling thread's identifier (opaque).
void* SMThreadGetID(void);

// Millisecond reference ticks (monotonic).
uint64_t SMRefTicksGet(void);
// Milliseconds from start to now into *pElapsed; 0 on success.
int32_t SMRefTicksDiffCheckTimer(uint64_t start, uint64_t now, int32_t r1, int32_t r2, uint64_t* pElapsed, int32_t r3,
                                 int32_t r4);

// Network and OS functions. Families: 0 any, 1 IPv4, 2 IPv6. 16 with the size
// or count needed when a buffer or entry array is short.
enum { SM_INET_ADDR_ENTRY_SIZE = 260, SM_IP_ADDR_ENTRY_SIZE = 16 };
int32_t SMGetInetAddrStrList(int32_t family, uint32_t* pCount, void* entries);
int32_t SMGetIPAddrStrList(const char* hostName, uint32_t* pCount, void* entries);
int32_t SMInetAddrNetworkToUTF8(int32_t family, const void* addr, uint32_t addrSize, char* buf, uint32_t* pSize);
int32_t SMInetAddrUTF8ToNetwork(int32_t family, const char* text, void* buf, uint32_t* pSize);
int32_t SMIPAddrNetworkToASCII(uint32_t addr, char* buf, uint32_t* pSize);
int32_t SMIPAddrASCIIToNetwork(const char* text, uint32_t* pAddr);
int32_t SMGetDNSSuffixNameName(char* buf, uint32_t* pSize);
int32_t SMGetIPHostName(char* buf, uint32_t* pSize);
int32_t SMUCS2GetIPHostName(void* buf, uint32_t* pSize);
// 1 when the shutdown was started.
int16_t SMOSShutdown(int32_t force, int32_t restart);

// Hash IDs: a table of one bit per ID from 1 to the highest ID, owned by the
// caller. Acquire: type 0 the lowest free ID, type 1 one above the highest ID
// in use; 0 when none can be had. Find first/next walk the IDs in use.
enum { SM_HASH_TYPE_LOWEST_AVAILABLE = 0, SM_HASH_TYPE_HIGHEST_AVAILABLE = 1 };
uint32_t SMHashTableBytesNeeded(uint32_t highestID);
int32_t SMClearHashTable(void* table, uint32_t size);
uint32_t SMAcquireHashID(void* table, uint32_t size, int32_t type);
int32_t SMVerifyHashID(const void* table, uint32_t size, uint32_t id);
int32_t SMReleaseHashID(void* table, uint32_t size, uint32_t id);
uint32_t SMFindFirstHashID(const void* table, uint32_t size, uint32_t* pPos, uint32_t* pPos2);
uint32_t SMFindNextHashID(const void* table, uint32_t size, uint32_t* pPos, uint32_t* pPos2);
uint32_t SMGetMinInUseID(const void* table, uint32_t size);
uint32_t SMGetMaxInUseID(const void* table, uint32_t size);

// Libraries loaded by name.
void* SMLibLoad(const char* name);
void* SMLibLinkToExportFN(void* lib, const char* name);
void SMLibUnLinkFromExportFN(void* lib, const char* name);
void SMLibUnLoad(void* lib);
// Libraries loaded on first use under an owner tag and unloaded by that tag.
void* SMFLibLinkToExportFN(const char* ownerTag, const char* libFile, const char* fnName);
int32_t SMFLibUnLoad(const char* ownerTag, const char* libFile);

// XML buffers: the first field is the XML text built so far.
typedef struct SMXGBuf {
  char* pText;
  uint32_t size;
  uint32_t len;
  uint32_t flags;
} SMXGBuf;
// Value options of an attribute or value: 0x400 in the first word asks for the
// "0x" hexadecimal form of numbers.
typedef struct SMXGValOpts {
  uint16_t flags;
  uint16_t reserved;
} SMXGValOpts;
SMXGBuf* SMXGBufAlloc(uint32_t initSize, int32_t flag);
void SMXGBufFree(SMXGBuf* buf);
// Empties the buffer and gives it size bytes again.
int32_t SMXGBufReInit(SMXGBuf* buf, uint32_t size);
int32_t SMXGBufCatAttribute(SMXGBuf* attr, const char* name, const void* value, uint32_t size, int32_t type,
                            const SMXGValOpts* opts);
int32_t SMXGBufCatBeginNode(SMXGBuf* buf, const char* name, const SMXGBuf* attr);
int32_t SMXGBufCatEndNode(SMXGBuf* buf, const char* name);
int32_t SMXGBufCatNodeValue(SMXGBuf* buf, const void* value, uint32_t size, int32_t type, int32_t reserved);
int32_t SMXGBufCatNode(SMXGBuf* buf, const char* name, const SMXGBuf* attr, const void* value, uint32_t size,
                       int32_t type, int32_t reserved);
int32_t SMXGBufCatEmptyNode(SMXGBuf* buf, const char* name, int32_t reserved);

#ifdef __cplusplus
}
#endif

#endif
