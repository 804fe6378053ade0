// The library's interface table, its start and stop, the transport
// selection, the session record, the retry wrapper of the object and
// command operations and the status texts.
#include "legacy/libkiv.h"

#include <cstdio>
#include <cstring>

#include "legacy/message/spcmp.h"
#include "legacy/os/okivos.h"
#include "legacy/os/oscommon.h"
#include "legacy/service/spcmpservice.h"
#include "legacy/transports.h"

namespace kivlegacy {

namespace {

// Successful libkivInit calls not yet matched by libkivUninit; changed under refCountLock. Zero
// makes the object and command operations refuse to run.
uint32_t u32InitializeCount = 0;
// The number behind libkivTransport. libkivSetTransport writes both together, and libkivInit
// selects from this number again before it starts the transport.
uint32_t u32TransportType = LIBKIV_TRANSPORT_SERVICE;
OSCommonCriticalSection refCountLock;
uint32_t libkivOutputEnable = 1;
// Set by a transport once a byte of the current request went out.
bool g_requestWritten = false;

// Counts every call, the first included, so a request is resent at most twice.
constexpr int kCalls = 3;

// SPCMP frames over the local controller service (service/).
const LIBKIV_TRANSPORT kServiceTransport = {
    spcmpSerialInit,        spcmpSerialUninit, spcmpSerialObjectName, spcmpSerialObjectIdGet,
    spcmpSerialObjectIdSet, okivSpcmpGetFile,  okivSpcmpPutFile,
};
// SPCMP frames over TCP with a CHAP login, files by FTP (message/).
const LIBKIV_TRANSPORT kSpcmpTcpTransport = {
    spcmpTcpInit,        spcmpTcpUninit,  spcmpTcpObjectName, spcmpTcpObjectIdGet,
    spcmpTcpObjectIdSet, spcmpTcpGetFile, spcmpTcpPutFile,
};
// XML documents over HTTPS (xml/).
const LIBKIV_TRANSPORT kXmlTransport = {
    xmlTcpInit, xmlTcpUninit, xmlTcpObjectName, xmlTcpObjectIdGet, xmlTcpObjectIdSet, xmlTcpGetFile, xmlTcpPutFile,
};

// The transports by their numbers.
struct TransportRow {
  uint32_t number;
  const LIBKIV_TRANSPORT* operations;
};
constexpr TransportRow kTransportRows[] = {
    {LIBKIV_TRANSPORT_SERVICE, &kServiceTransport},
    {LIBKIV_TRANSPORT_SPCMP_TCP, &kSpcmpTcpTransport},
    {LIBKIV_TRANSPORT_XML, &kXmlTransport},
};

// The operations of a transport number, null for one the library lacks.
const LIBKIV_TRANSPORT* transportOperations(uint32_t transport) {
  for (const TransportRow& row : kTransportRows)
    if (row.number == transport) return row.operations;
  return nullptr;
}

// Calls a transport operation up to three times while it fails with a
// library status. A request that may have reached the controller (a byte
// of it went out) is resent only when `idempotent` (object reads).
template <typename F>
int retried(bool idempotent, F call) {
  int st = 0;
  for (int n = 1; n <= kCalls; ++n) {
    // Cleared before each call, so that a byte sent by an earlier attempt does not count against
    // this one.
    g_requestWritten = false;
    st = call();
    if (st == 0) break;
    // Say a command's first call fails to connect: the flag is still false and call 2 follows. If
    // call 2 sends the request and then loses the reply, the flag is true and its status is
    // returned, because the controller may already have run the command. An object read in the
    // same place would go on to call 3.
    if (!idempotent && g_requestWritten) break;
  }
  g_requestWritten = false;
  return st;
}

}  // namespace

// A copy of the selected table, not a pointer to it, so a change of transport replaces all seven
// operations. It starts as the service's table, matching the initial u32TransportType.
LIBKIV_TRANSPORT libkivTransport = kServiceTransport;

// A transport has to call this as soon as a byte is out; otherwise retried takes a failed command
// for one that was not sent and may run it twice.
void libkivNoteRequestWritten() { g_requestWritten = true; }

OKIV_TRANSPORT_INFO libkivDefaultSessionInfo() {
  OKIV_TRANSPORT_INFO info;
  std::memset(&info, 0, sizeof info);
  info.loginKind = 1;
  return info;
}

int libkivCopySessionInfo(OKIV_TRANSPORT_INFO* dst, const OKIV_TRANSPORT_INFO* src) {
  if (!dst || !src) return LIBKIV_INVALID_PARAMETER;
  std::memcpy(dst, src, sizeof *dst);
  // The fields are copied as raw bytes and may arrive without a terminator. The last byte of each
  // is forced to zero, so a name that fills its whole field loses its last character.
  dst->hostName[sizeof dst->hostName - 1] = '\0';
  dst->userName[sizeof dst->userName - 1] = '\0';
  dst->password[sizeof dst->password - 1] = '\0';
  return 0;
}

// ------------------------------------------------------------------ start and stop

int libkivSetTransport(uint32_t transport) {
  // Looked up before anything is stored, so an unknown number leaves the earlier selection in
  // force.
  const LIBKIV_TRANSPORT* operations = transportOperations(transport);
  if (!operations) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid transport type [%d]\n", static_cast<int>(transport));
    return LIBKIV_INVALID_TRANSPORT;
  }
  // Selecting neither starts nor stops a transport; libkivInit and libkivUninit do that with
  // whichever table is selected when they run.
  libkivTransport = *operations;
  u32TransportType = transport;
  return 0;
}

uint32_t libkivSelectedTransport() { return u32TransportType; }
uint32_t libkivInitializeCount() { return u32InitializeCount; }
int libkivOutputEnabled() { return libkivOutputEnable != 0; }

int libkivInit() {
  // Held across the first-start test and the transport start, so that two
  // callers never start the transport twice.
  refCountLock.lock();
  // Only the first caller starts anything; later ones just raise the count, and each owes a
  // libkivUninit. On a failed start the count stays zero, so the next call tries the start again.
  if (u32InitializeCount == 0) {
    libkivOsInit();
    int s = libkivSetTransport(u32TransportType);
    if (s != 0) {
      refCountLock.unlock();
      LIBKIV_TRACE_WARN(TRACE_COMP_LIBKIV, "Failed to setup the transport, status = %d\n", s);
      return s;
    }
    int r = libkivTransport.transportInit();
    if (r != 0) {
      refCountLock.unlock();
      LIBKIV_TRACE_WARN(TRACE_COMP_LIBKIV, "Transport init failed, status = %d\n", r);
      return r;
    }
  }
  ++u32InitializeCount;
  refCountLock.unlock();
  return 0;
}

void libkivUninit() {
  refCountLock.lock();
  // A call too many is ignored; without this test the unsigned count would wrap from 0 to its
  // maximum and the library would look started.
  if (u32InitializeCount != 0) {
    // After two libkivInit calls the first libkivUninit only takes the count from 2 to 1, and the
    // second stops the library. The transport goes before the OS layer, the reverse of the start.
    if (--u32InitializeCount == 0) {
      libkivTransport.transportUninit();
      libkivOsUninit();
    }
  }
  refCountLock.unlock();
}

// ------------------------------------------------------------------ session record

int okivSetTransportSessionInfo(const OKIV_TRANSPORT_INFO* info) {
  if (!info) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid Session Info\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  // The record's type numbers are a separate set from the LIBKIV_TRANSPORT numbers, so each is
  // mapped by hand. The service has no branch here and is selected through libkivSetTransport. The
  // selection comes first and stays even when the transport then refuses the record.
  if (info->transportType == OKIV_TRANSPORT_TYPE_XML) {
    int s = libkivSetTransport(LIBKIV_TRANSPORT_XML);
    if (s != 0) return s;
    return xmlTcpSetSessionInfo(info);
  }
  if (info->transportType == OKIV_TRANSPORT_TYPE_TCP) {
    int s = libkivSetTransport(LIBKIV_TRANSPORT_SPCMP_TCP);
    if (s != 0) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "libkivSetTransport failed\n");
      return s;
    }
    return spcmpTcpSetSessionInfo(info);
  }
  LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid transport type [%d]\n", static_cast<int>(info->transportType));
  return LIBKIV_INVALID_TRANSPORT;
}

// ------------------------------------------------------------------ retried operations

int spcmpObjectName(int family, const char* command, char* out, int outSize, int* fwStatus) {
  // Tested before the parameters, so a call before libkivInit gets this status even with null
  // pointers.
  if (u32InitializeCount == 0) return LIBKIV_NOT_INITIALIZED;
  if (!command || !out || outSize == 0 || !fwStatus) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid parameters\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  // A command may change the controller, so it is not resent once part of it went out.
  return retried(false, [&] { return libkivTransport.transportObjectName(family, command, out, outSize, fwStatus); });
}

int spcmpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus) {
  if (u32InitializeCount == 0) return LIBKIV_NOT_INITIALIZED;
  if (!out || outSize == 0 || !fwStatus) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid parameters\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  // Reading an object twice does no harm, so a failed read is repeated even after its request was
  // sent.
  return retried(
      true, [&] { return libkivTransport.transportObjectIdGet(family, group, object, index, out, outSize, fwStatus); });
}

int spcmpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus) {
  if (u32InitializeCount == 0) return LIBKIV_NOT_INITIALIZED;
  if (!value || !fwStatus) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid parameters\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  // After a lost reply the value may already be set, so a write is resent only if no byte of it
  // left.
  return retried(false,
                 [&] { return libkivTransport.transportObjectIdSet(family, group, object, index, value, fwStatus); });
}

// ------------------------------------------------------------------ other slots

int okivGetFile(int family, const char* localPath, const char* kivFile) {
  // File transfers go straight to the selected transport in a single call, outside retried and
  // without a test of the start count.
  return libkivTransport.transportGetFile(family, localPath, kivFile);
}

int okivPutFile(int family, const char* localPath, const char* kivFile) {
  return libkivTransport.transportPutFile(family, localPath, kivFile);
}

int okivFwUpdate(uint32_t, const char*, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }

int okivGetErrorMessage(int code, char* out, uint32_t outSize) {
  if (!out || outSize < 128) return LIBKIV_INVALID_PARAMETER;
  std::memset(out, 0, outSize);
  // Codes 512 to 767 are the library's own; everything else is worded as a firmware status. A
  // negative code lands here too: -1 is printed as 0xffffffff.
  if (code < 512 || code >= 768) {
    std::snprintf(out, outSize, "Firmware: [0x%08x] %s", static_cast<uint32_t>(code),
                  GetFirmwareErrorString(static_cast<uint32_t>(code)));
    return 0;
  }
  // The table ends at a row with code -1, which cannot be mistaken for a match because the code is
  // within 512 to 767 here.
  for (const LibkivErrorRow* row = libkivErrorTable; row->code != -1; ++row) {
    if (row->code == code) {
      std::snprintf(out, outSize, "%s", row->text);
      return 0;
    }
  }
  std::snprintf(out, outSize, "Unknown transport error code [0x%08x]", static_cast<uint32_t>(code));
  return 0;
}

int okivEscapeValue(const char* value, char* out, size_t outSize) {
  if (!value || !out || outSize == 0) return LIBKIV_INVALID_PARAMETER;
  size_t n = 0;
  for (const char* p = value; *p; ++p) {
    // The backslash is escaped as well as the quotes, so that one at the end of a value cannot
    // swallow the quote that closes it.
    const bool escape = *p == '"' || *p == '\'' || *p == '\\';
    // Keeps one byte for the terminator. With outSize 4, a letter and then a quote take 1 + 2
    // bytes and the zero goes to index 3; a further character gives 3 + 1 >= 4 and fails.
    if (n + (escape ? 2 : 1) >= outSize) {
      // Leaves an empty string rather than a value cut short, in case the caller overlooks the
      // status.
      out[0] = '\0';
      return LIBKIV_INVALID_PARAMETER;
    }
    if (escape) out[n++] = '\\';
    out[n++] = *p;
  }
  out[n] = '\0';
  return 0;
}

int libkivEnableTracelogDebugMessages(int on) {
  tracelog.SetTraceLevel(on ? 0xFFFFFFFFu : 0);
  tracelog.SetComponent(on ? 0xFFFFFFFFu : 0);
  tracelog.SetLogTarget(on ? 1u : 0);
  return 0;
}

// Any nonzero flag counts as on: libkivOutputEnabled reduces it to 0 or 1.
void libkivSetOutputEnable(int flag) { libkivOutputEnable = static_cast<uint32_t>(flag); }

// ------------------------------------------------------------------ the table

namespace {
// Filled by position, so the order must follow LIBKIV_INTERFACE. Neighbours of the same signature,
// such as okivGetFile and okivPutFile, could be swapped without the compiler noticing.
const LIBKIV_INTERFACE libkivInterface = {
    4,
    0,
    104,
    libkivInit,
    libkivUninit,
    spcmpObjectName,
    spcmpObjectIdGet,
    spcmpObjectIdSet,
    okivSetTimeOnKiv,
    okivSetHostnameOnKiv,
    okivSetOsNameOnKiv,
    okivSetOsTypeOnKiv,
    okivGetInBandIpAddress,
    okivGetOsTime,
    okivGetOsHostname,
    okivGetOsName,
    okivGetOsType,
    okivGetFile,
    okivPutFile,
    okivFwUpdate,
    okivGetKivStatus,
    okivSetTransportSessionInfo,
    okivGetErrorMessage,
    spcmpTcpGetSupportedTransport,
    libkivEnableTracelogDebugMessages,
    libkivSetOutputEnable,
};
}  // namespace

const LIBKIV_INTERFACE* libkivGetInterface(uint32_t signature) {
  // A caller with another signature gets null and must test for it. The table returned is constant
  // and lives as long as the program, so it is not to be freed.
  if (signature != LIBKIV_SIGNATURE) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Invalid Libkiv user signature\n");
    return nullptr;
  }
  return &libkivInterface;
}

}  // namespace kivlegacy
