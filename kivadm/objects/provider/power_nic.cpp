// OEM_ORVO_System (server power) and OEM_ORVO_NIC (controller NIC
// diagnostics) methods.
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// The mask is met when the caller has at least one of its bits, so a mask of two privileges admits
// a holder of either. A record without rights holds nothing. The record itself is dereferenced, so
// callers test it for null first.
bool holds(const ProviderRecord* record, uint32_t mask) {
  return record->rights != nullptr && (record->rights->privilegeMask & mask) != 0;
}

// Folds every nonzero accessor status into one failure code, so the accessor's own number does not
// reach the caller.
CIM_STATUS powerResult(AccessorStatus status) { return status == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED; }

}  // namespace

// The outcome travels in the return value; methodStatus is only set to 0, and a call refused by
// the checks leaves it untouched.
CIM_STATUS MeSystemInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                                uint32_t, char*, uint32_t* methodStatus) {
  if (record == nullptr || methodStatus == nullptr || method == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!holds(record, ME_PRIV_SERVER_ACTIONS)) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  if (StrEqual(method, "Reset")) {
    // A missing or empty argument asks for a plain reboot, passed on as 0.
    if (arguments == nullptr || arguments[0] == '\0') return powerResult(g_meCalls.systemReboot(0));
    // Any argument that contains PowerCycle in this exact case selects 1, so Type=PowerCycle
    // matches as well.
    if (strstr(arguments, "PowerCycle") != nullptr) return powerResult(g_meCalls.systemReboot(1));
    // Nothing would be done: that is no success.
    TRACE_ERROR("Reset: unknown argument %s\n", arguments);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (StrEqual(method, "Stop")) return powerResult(g_meCalls.systemShutdown());
  if (StrEqual(method, "Start")) return powerResult(g_meCalls.systemStart());
  TRACE_ERROR("server power method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}

CIM_STATUS MeNicInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (record == nullptr || methodStatus == nullptr || method == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *methodStatus = 0;
  struct NicMethod {
    const char* name;
    uint32_t mask;
    AccessorStatus (*read)(char*, uint32_t);
  };
  // Built anew on each call so that it picks up the pointers g_meCalls holds now; a static table
  // would keep those of the first call and miss entries replaced later.
  const NicMethod methods[] = {
      {"GetInterfaceInfo", ME_PRIV_CONFIGURE | ME_PRIV_DIAGNOSTICS, g_meCalls.nicGetInterfaceInfo},
      {"GetArpInfo", ME_PRIV_DIAGNOSTICS, g_meCalls.nicGetArpInfo},
      {"GetNetworkInfo", ME_PRIV_DIAGNOSTICS, g_meCalls.nicGetNetStat},
      {"GetTeamingInfo", ME_PRIV_LOGIN, g_meCalls.nicGetTeamInfo},
  };
  // Handled outside the table because its accessor also takes the caller's arguments.
  if (StrEqual(method, "SendPing")) {
    if (!holds(record, ME_PRIV_CONFIGURE | ME_PRIV_DIAGNOSTICS)) return CIM_STATUS_ACCESS_DENIED;
    if (arguments == nullptr) {
      TRACE_ERROR("Required input parameter missing for ping\n");
      return CIM_STATUS_NOT_SUPPORTED;
    }
    *methodStatus = g_meCalls.nicSendPing(arguments, output, outputSize);
    // Success means only that the accessor was called. Its own result is in methodStatus, so an
    // accessor answer of 2 gives a successful return with methodStatus 2.
    return CIM_STATUS_SUCCESS;
  }
  if (StrEqual(method, "Reset")) {
    if (!holds(record, ME_PRIV_LOGIN)) return CIM_STATUS_ACCESS_DENIED;
    // No NIC reset is performed: that is no success.
    TRACE_ERROR("NIC Reset is not supported\n");
    return CIM_STATUS_NOT_SUPPORTED;
  }
  for (const NicMethod& m : methods) {
    if (!StrEqual(m.name, method)) continue;
    // The privilege is tested after the name has matched, so an unknown method is reported as not
    // supported whatever the caller's rights.
    if (!holds(record, m.mask)) return CIM_STATUS_ACCESS_DENIED;
    *methodStatus = m.read(output, outputSize);
    return CIM_STATUS_SUCCESS;
  }
  TRACE_ERROR("NIC method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}
