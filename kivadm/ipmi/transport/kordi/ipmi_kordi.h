// The binding of the host IPMI library libqzhipm.so.9: its 54 entry points,
// looked up by name at start, and the call convention of the typed calls.
#pragma once

#include "common/kordi_cmd_buffer.h"
#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// The file name the library is opened by (the loader's own search, no path).
#define KORDI_LIBRARY_NAME "libqzhipm.so.9"

// The constant last argument of the typed entry points.
enum : uint32_t { KORDI_TYPED_FLAG = 320 };

// loadKordi's result when one of the 54 names is missing.
enum : KivIpmiStatus { KORDI_SYMBOL_MISSING = 5 };

// Library status values of the typed calls.
enum : uint32_t {
  KORDI_STATUS_TIMEOUT = 0x10C3,
  KORDI_STATUS_TIMEOUT_SHORT = 3,
  KORDI_STATUS_NO_CHANNEL = 0x10CC,
  KORDI_STATUS_NO_OBJECT = 0x10CB,
};

// Entry points of the library that no operation calls: looked up with the
// others, never called, so their argument lists are not declared.
typedef void (*KordiUntypedFn)(void);

struct KordiEntryTable {
  void* libHandle;
  void (*QZHIPMIFreeGeneric)(void* block);
  KordiUntypedFn QZHIPMCommandRetry;
  int16_t (*QZHIPMCommand)(KordiCmdBuffer* request, KordiCmdBuffer* response);
  uint8_t* (*QZHIPMGetWatchdogTimer)(uint8_t zero, uint32_t* status, uint32_t flag);
  uint8_t (*QZHIPMGetBMCSlaveAddress)(void);
  KordiUntypedFn QZHIPMGetIPMIVersion;
  uint8_t* (*QZHIPMGetDeviceID)(uint8_t rsSA, uint8_t channel, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMSDRCacheAttach)(void);
  uint32_t (*QZHIPMSDRCacheDetach)(void);
  void* (*QZHIPMGetSDRHandleList)(void);
  void* (*QZHIPMGetSDR)(uint32_t handle);
  uint32_t (*QZHIPMGetNumSDREntries)(void);
  void* (*QZHIPMGetSDRByIndex)(uint32_t index);
  uint32_t (*QZHIPMSELCacheAttach)(void);
  uint32_t (*QZHIPMSELCacheDetach)(void);
  uint32_t (*QZHIPMGetNumSELEntries)(void);
  void* (*QZHIPMGetSELEntryByIndex)(uint32_t index);
  KordiUntypedFn QZHIPMSetSELTime;
  uint8_t* (*QZHIPMGetSELTime)(uint8_t zero, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMClearSEL)(uint8_t action, uint8_t* completion);
  uint8_t* (*QZHIPMGetSensorReading)(uint8_t rsSA, uint8_t channel, uint8_t sensor, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMChassisControl)(uint8_t zero, uint8_t control, uint32_t flag);
  uint8_t* (*QZHIPMGetChassisStatus)(uint8_t zero, uint32_t* status, uint32_t flag);
  uint8_t* (*QZHIPMReadFRUData)(uint8_t rsSA, uint8_t channel, uint8_t device, uint8_t areaType, uint8_t recordId,
                                uint32_t* status, uint32_t flag);
  uint8_t* (*QZHIPMGetSerialConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                                    uint8_t block, uint32_t* status, uint32_t length, uint32_t flag);
  uint32_t (*QZHIPMSetSerialConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter,
                                                    const uint8_t* data, uint32_t length, uint32_t flag);
  uint8_t* (*QZHIPMGetLANConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                                 uint8_t block, uint32_t* status, uint32_t length, uint32_t flag);
  uint32_t (*QZHIPMSetLANConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                                 uint32_t length, uint32_t flag);
  uint8_t* (*QZHIPMGetUserName)(uint8_t zero, uint8_t user, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMSetUserName)(uint8_t zero, uint8_t user, const uint8_t* name16, uint32_t flag);
  uint32_t (*QZHIPMSetUserPassword)(uint8_t zero, uint8_t user, uint8_t operation, uint8_t length,
                                    const uint8_t* password, uint32_t flag);
  uint8_t* (*QZHIPMGetUserAccessInfo)(uint8_t zero, uint8_t channel, uint8_t user, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMSetUserAccessInfo)(uint8_t zero, uint8_t request1, uint8_t user, uint8_t limits, uint32_t flag);
  uint8_t* (*QZHIPMGetChannelAccessInfo)(uint8_t zero, uint8_t channel, uint8_t selector, uint32_t* status,
                                         uint32_t flag);
  uint8_t* (*QZHIPMGetChannelInfo)(uint8_t zero, uint8_t channel, uint32_t* status, uint32_t flag);
  KordiUntypedFn QZHIPMGetSystemGUID;
  uint32_t (*QZHIPMSetChannelAccessInfo)(uint8_t zero, uint8_t channel, uint8_t access, uint8_t limits, uint32_t flag);
  uint8_t* (*QZHIPMGetSessionInfo)(uint8_t zero, uint8_t index, const uint8_t* additional, uint32_t additionalLength,
                                   uint32_t* status, uint32_t infoLength, uint32_t flag);
  KordiUntypedFn QZHIPMGetPEFCapabilities;
  uint8_t* (*QZHIPMGetPEFConfiguration)(uint8_t zero, uint8_t parameter, uint8_t set, uint8_t block, uint32_t* status,
                                        uint32_t length, uint32_t flag);
  uint32_t (*QZHIPMSetPEFConfiguration)(uint8_t zero, uint8_t parameter, uint8_t* data, uint32_t length, uint32_t flag);
  uint8_t* (*QZHIPMGetSOLConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                                 uint8_t block, uint32_t* status, uint32_t length, uint32_t flag);
  uint32_t (*QZHIPMSetSOLConfigurationParameter)(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                                 uint32_t length, uint32_t flag);
  KordiUntypedFn QZHIPMGetOEMSOLConfigurationParameter;
  KordiUntypedFn QZHIPMSetOEMSOLConfigurationParameter;
  KordiUntypedFn QZHIPMResetToDefaultConfig;
  uint8_t* (*QZHIPMGetKIVExtendedConfigParameter)(uint8_t zero, uint8_t rsSA, uint8_t channel, uint8_t netfnByte,
                                                  const uint8_t* iana, uint16_t reservation, uint8_t token,
                                                  uint8_t index, uint16_t offset, uint8_t count, uint32_t* status,
                                                  uint32_t flag);
  // The write's first four arguments stand in another order than the read's.
  uint32_t (*QZHIPMSetKIVExtendedConfigParameter)(uint8_t zero, uint8_t channel, uint8_t netfnByte, uint8_t rsSA,
                                                  const uint8_t* iana, uint16_t reservation, uint8_t token,
                                                  uint8_t index, uint16_t offset, uint16_t length, uint16_t* unused,
                                                  uint32_t zero2, const uint8_t* image, uint32_t flag);
  // The system information read takes the response length before the status.
  uint8_t* (*QZHIPMGetSystemInfoParameter)(uint8_t zero, uint8_t getRevision, uint8_t parameter, uint8_t set,
                                           uint8_t block, uint32_t length, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMSetSystemInfoParameter)(uint8_t zero, uint8_t parameter, uint32_t length, const uint8_t* block,
                                           uint32_t flag);
  // The key write has no leading 0 and hands back a block (released unread).
  uint8_t* (*QZHIPMSetChannelSecurityKeys)(uint8_t channel, uint8_t operation, uint8_t keyId, const uint8_t* key,
                                           uint32_t length, uint32_t* status, uint32_t flag);
  uint8_t* (*QZHIPMGetUserPayloadAccessData)(uint8_t channel, uint8_t user, uint32_t* status, uint32_t flag);
  uint32_t (*QZHIPMSetUserPayloadAccessData)(uint8_t channel, uint8_t operationAndUser, const uint8_t* data4,
                                             uint32_t flag);
  uint32_t (*QZHIPMAlertImmediate)(uint8_t channel, uint8_t destination, uint8_t alertString, uint8_t* out,
                                   uint32_t flag);
};

static_assert(sizeof(KordiEntryTable) == 55 * sizeof(void*), "handle and 54 entry points");

// Opens the library and resolves the 54 names: 0, 3 (not loadable), 4 (null
// record) or 5 (a name missing; the library is closed again).
KivIpmiStatus loadKordi(KordiEntryTable* kordi);
// Each typed write entry point of a loaded record counts as a write request
// (kordiWriteRequestsSent, ipmi/raw/ipmi_raw.h).
// Closes the library if it is open; the handle becomes null.
void unloadKordi(KordiEntryTable* kordi);

// The order in which loadKordi looks the names up (54 names).
extern const char* const g_kordiResolutionOrder[54];

// True for the two time-out statuses of the typed calls.
inline bool kordiIsTimeout(uint32_t status) {
  return status == KORDI_STATUS_TIMEOUT || status == KORDI_STATUS_TIMEOUT_SHORT;
}

// The typed-call convention: `call()` makes one call and returns its library
// status; `traceArgs()` traces the entry point and its arguments. A time-out
// is retried after 1 second, at most 4 calls in all; after the fourth
// time-out it sleeps once more and returns that status.
void kordiRetryPause(int retriesLeft);
template <typename Call, typename TraceArgs>
uint32_t kordiCallWithRetry(Call call, TraceArgs traceArgs) {
  uint32_t status = 0;
  for (int left = 3; left >= 0; --left) {
    traceArgs();
    status = call();
    if (!kordiIsTimeout(status)) break;
    kordiRetryPause(left);
  }
  return status;
}

// The closing error trace of a failed operation: "KivIpmi::<op> Return Code".
void kivIpmiTraceReturn(const char* file, int line, const char* prefix, const char* op, KivIpmiStatus code);
#define KIV_IPMI_CLOSE(op, code) kivIpmiTraceReturn(KIV_FILE, __LINE__, "KivIpmi::", op, code)
#define KIV_EXT_CLOSE(op, code) kivIpmiTraceReturn(KIV_FILE, __LINE__, "KivExt::", op, code)
