// OEM_ORVO_VirtualMedia: writes and methods under the virtual media lock.
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/provider_calls.h"
#include "objects/provider/tapvol_providers.h"

namespace {

// Property writes and methods wait equally long for the lock.
const uint32_t kLockWait = 5;

}  // namespace

// The lock is given back whatever the write returned, and not touched when it was never taken. A
// return added between the two calls would leave it held.
CIM_STATUS MeVirtMedSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  if (g_meCalls.virtMedAcquireLock(kLockWait) != 0) {
    TRACE_ERROR("virtual media lock not taken\n");
    return ME_VIRTMED_LOCK_FAILED;
  }
  const CIM_STATUS status = MeSetProperty(record, path, property, value);
  g_meCalls.virtMedReleaseLock();
  return status;
}

// These methods take no arguments and give no output, so a caller that passes either is refused.
CIM_STATUS MeVirtMedInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                 uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (record == nullptr || path == nullptr || method == nullptr || methodStatus == nullptr || arguments != nullptr ||
      outputSize != 0 || output != nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Rights are tested before the lock, so a refused caller never waits for it or holds up others.
  if (record->rights == nullptr || (record->rights->privilegeMask & ME_RIGHT_VIRTUAL_MEDIA) == 0) {
    return CIM_STATUS_ACCESS_DENIED;
  }
  if (g_meCalls.virtMedAcquireLock(kLockWait) != 0) {
    TRACE_ERROR("virtual media lock not taken\n");
    return ME_VIRTMED_LOCK_FAILED;
  }
  *methodStatus = 0;
  // Two results go back: status says whether the method could be run, *methodStatus how it ended.
  // A failed ConnectImageServer therefore still returns CIM_STATUS_SUCCESS.
  CIM_STATUS status = CIM_STATUS_SUCCESS;
  if (StrEqual(method, "ConnectImageServer")) {
    *methodStatus = g_meCalls.virtMedImageServerConnect();
  } else if (StrEqual(method, "DisconnectImageServer")) {
    *methodStatus = g_meCalls.virtMedImageServerDisconnect();
  } else if (StrEqual(method, "DisconnectDevices")) {
    *methodStatus = g_meCalls.virtMedDisconnectDevices();
  } else if (StrEqual(method, "ResetKey")) {
    // The one method whose call supplies both results.
    status = g_meCalls.virtMedResetKey(methodStatus);
  } else {
    TRACE_ERROR("virtual media method %s not supported\n", method);
    // No return here, as the lock still has to be released below.
    status = CIM_STATUS_NOT_SUPPORTED;
  }
  g_meCalls.virtMedReleaseLock();
  return status;
}
