// The legacy access library: one interface table over the transports that
// reach the older controller generation (local controller service, SPCMP
// messages over TCP, XML over HTTPS). Callers reach it only through the
// table that libkivGetInterface hands out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivlegacy {

constexpr uint32_t LIBKIV_SIGNATURE = 0x39864901u;

// Library statuses (texts in libkivErrorTable).
enum : int {
  LIBKIV_OK = 0,
  LIBKIV_UNKNOWN_FAILURE = 512,
  LIBKIV_NOT_INITIALIZED = 513,
  LIBKIV_INVALID_PARAMETER = 514,
  LIBKIV_INVALID_TRANSPORT = 517,
  LIBKIV_NO_MEMORY = 519,  // no text row
  LIBKIV_CONNECT_FAILED = 520,
  LIBKIV_READ_FAILED = 521,
  LIBKIV_WRITE_FAILED = 522,
  LIBKIV_INVALID_MESSAGE_ID = 523,
  LIBKIV_INVALID_MESSAGE_TYPE = 524,
  LIBKIV_INVALID_RESPONSE = 525,
  LIBKIV_BUFFER_TOO_SMALL = 526,
  LIBKIV_AUTH_FAILED = 527,
  LIBKIV_CHAP_INVALID = 528,
  LIBKIV_CHAP_BUFFER = 529,
  LIBKIV_TIMEOUT = 530,
  LIBKIV_KIV_RESETTING = 569,
};

// Transport numbers and the session record's transport types.
enum : uint32_t { LIBKIV_TRANSPORT_SERVICE = 0, LIBKIV_TRANSPORT_SPCMP_TCP = 1, LIBKIV_TRANSPORT_XML = 2 };
enum : uint32_t { OKIV_TRANSPORT_TYPE_SERVICE = 1, OKIV_TRANSPORT_TYPE_TCP = 3, OKIV_TRANSPORT_TYPE_XML = 4 };

// The session record the shell fills and hands over whole.
struct OKIV_TRANSPORT_INFO {
  uint32_t qelType;        // controller family word (the shell puts 3)
  uint32_t transportType;  // 1 local service, 3 SPCMP over TCP, 4 XML over HTTPS
  uint32_t loginKind;      // 1 no credentials, 3 user name and password
  char hostName[22];       // host name or dotted address, no port
  char userName[256];
  char password[256];
  int32_t port;               // HTTPS port of the XML transport; -1 means 443
  uint32_t certificateCheck;  // set by the shell's -S
};

struct LIBKIV_INTERFACE {
  uint32_t version;   // 4
  uint32_t reserved;  // 0
  uint32_t size;      // 104: the table's size in its original 32-bit layout
  int (*libkivInit)();
  void (*libkivUninit)();
  int (*spcmpObjectName)(int family, const char* command, char* out, int outSize, int* fwStatus);
  int (*spcmpObjectIdGet)(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
  int (*spcmpObjectIdSet)(int family, int group, int object, int index, const char* value, int* fwStatus);
  int (*okivSetTimeOnKiv)(int family, uint32_t utcSeconds, int offset);
  int (*okivSetHostnameOnKiv)(int family, const char* hostName);
  int (*okivSetOsNameOnKiv)(int family, const char* osName);
  int (*okivSetOsTypeOnKiv)(int family, int osType);
  int (*okivGetInBandIpAddress)(uint32_t family, char* out32);
  int (*okivGetOsTime)(uint32_t* utcSeconds, int* offset);
  int (*okivGetOsHostname)(char* out255);
  int (*okivGetOsName)(char* out255);
  int (*okivGetOsType)(int* type);
  int (*okivGetFile)(int family, const char* localPath, const char* kivFile);
  int (*okivPutFile)(int family, const char* localPath, const char* kivFile);
  int (*okivFwUpdate)(uint32_t, const char*, const char*, const char*);
  int (*okivGetKivStatus)();
  int (*okivSetTransportSessionInfo)(const OKIV_TRANSPORT_INFO* info);
  int (*okivGetErrorMessage)(int code, char* out, uint32_t outSize);
  int (*spcmpTcpGetSupportedTransport)(const char* host, uint32_t* kind);
  int (*libkivEnableTracelogDebugMessages)(int on);
  void (*libkivSetOutputEnable)(int flag);
};

// The table, for LIBKIV_SIGNATURE only (null otherwise).
const LIBKIV_INTERFACE* libkivGetInterface(uint32_t signature);

// ---- the slot functions ----
int libkivInit();
void libkivUninit();
int spcmpObjectName(int family, const char* command, char* out, int outSize, int* fwStatus);
int spcmpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
int spcmpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus);
int okivGetFile(int family, const char* localPath, const char* kivFile);
int okivPutFile(int family, const char* localPath, const char* kivFile);
int okivFwUpdate(uint32_t, const char*, const char*, const char*);
int okivSetTransportSessionInfo(const OKIV_TRANSPORT_INFO* info);
int okivGetErrorMessage(int code, char* out, uint32_t outSize);
int libkivEnableTracelogDebugMessages(int on);
void libkivSetOutputEnable(int flag);

// Copies a value for the controller's text commands, a backslash before
// every '"', '\'' and '\\' (the controller reads a backslash as an escape in
// every value): 0, or 514 when it does not fit in outSize bytes.
int okivEscapeValue(const char* value, char* out, size_t outSize);

// ---- state and selection ----
int libkivSetTransport(uint32_t transport);
uint32_t libkivSelectedTransport();
uint32_t libkivInitializeCount();
int libkivOutputEnabled();

// Copies a session record whole into a transport's private copy, making
// sure its texts are terminated: 0, or 514 for a null pointer.
int libkivCopySessionInfo(OKIV_TRANSPORT_INFO* dst, const OKIV_TRANSPORT_INFO* src);
// The record each private copy holds before any copy.
OKIV_TRANSPORT_INFO libkivDefaultSessionInfo();

// A transport calls this as soon as any byte of a request went out; the
// retry wrapper then never sends a write or a text command again (it may
// have reached the controller). The wrapper clears it before every call.
void libkivNoteRequestWritten();

// ---- status texts ----
struct LibkivErrorRow {
  int32_t code;
  const char* text;
};
struct FirmwareErrorRow {
  uint32_t code;
  const char* text;
};
extern const LibkivErrorRow libkivErrorTable[];  // ends with code -1
extern const FirmwareErrorRow err_list[];        // ends with code 0xFFFFFFFF
const char* GetFirmwareErrorString(uint32_t code);

// The selected transport's operations (filled by libkivSetTransport).
struct LIBKIV_TRANSPORT {
  int (*transportInit)();
  int (*transportUninit)();
  int (*transportObjectName)(int family, const char* command, char* out, int outSize, int* fwStatus);
  int (*transportObjectIdGet)(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
  int (*transportObjectIdSet)(int family, int group, int object, int index, const char* value, int* fwStatus);
  int (*transportGetFile)(int family, const char* localPath, const char* kivFile);
  int (*transportPutFile)(int family, const char* localPath, const char* kivFile);
};
extern LIBKIV_TRANSPORT libkivTransport;

}  // namespace kivlegacy
