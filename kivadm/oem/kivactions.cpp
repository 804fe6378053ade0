// Controller actions: each is the one action-code byte written to token 14h
// inside the slot operation frame; the firmware rollback writes token F1h,
// whose read is the firmware update status.
#include "oem/kivactions.h"

#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivextcfg.h"
#include "oem/kivlogcache.h"
#include "oem/kivoemframe.h"

#include <cstring>

namespace {

// These operations have no caller buffer, so t itself goes where kivOemEntry takes the buffer
// pointer.
KivIpmiStatus entry(const char* op, KivIpmi* t, bool readinessTest) { return kivOemEntry(op, t, t, readinessTest); }

KivIpmiStatus close(const char* op, KivIpmiStatus rc) { return kivOemClose(op, rc); }

// One entry holds what act needs for an operation: the name given to entry and close, the byte to
// send, and the flag passed on to the frame's entry.
struct Action {
  const char* op;
  uint8_t code;
  bool readinessTest;
};

// The write is sent only if entry returns zero, but close runs either way with whichever result
// came last. For kivHardReset the written image is 06 00 01 01 00 01: total length 6, header byte
// 1, field mask 1, then the action code.
KivIpmiStatus act(const Action& a, KivIpmi* t, uint8_t index) {
  KivIpmiStatus rc = entry(a.op, t, a.readinessTest);
  if (!rc) rc = setKivExtCfgParam(t->pPrivateData, KIV_TOKEN_ACTION, index, 1, 1, 1, &a.code);
  return close(a.op, rc);
}

// The action table: code, operation and whether the readiness test runs.
constexpr Action kHardReset{"kivHardReset", 0x01, true};
constexpr Action kSoftReset{"kivSoftReset", 0x02, true};
constexpr Action kGracefulReset{"kivGracefulReset", 0x03, true};
constexpr Action kResetCfgToDefault{"kivResetCfgToDefault", 0x04, true};
constexpr Action kClearKivlog{"kivClearKivlog", 0x05, true};
constexpr Action kClearCoredump{"kivClearCoredump", 0x06, true};
constexpr Action kStartFwupdatePhase1{"kivStartFwupdatePhase1", 0x07, true};
// The flag is false here and for kivResetVmkeySize, so these two actions enter the frame without
// the readiness test.
constexpr Action kStartFwUpdatePhase2{"kivStartFwUpdatePhase2", 0x08, false};
constexpr Action kTestEmailAlert{"kivTestEmailAlert", 0x09, true};
constexpr Action kGenerateCsr{"kivGenerateCsr", 0x0A, true};
constexpr Action kClrAsrScreen{"kivClrAsrScreen", 0x0B, true};
constexpr Action kVmDisconnect{"kivVmDisconnect", 0x0C, true};
constexpr Action kStartTftpFwUpdate{"kivStartTftpFwUpdate", 0x0E, true};
constexpr Action kResetVmkeySize{"kivResetVmkeySize", 0x0F, false};

// Binding the table entry as a template argument gives each action a plain function that fits a
// slot taking only t. The entries must therefore be objects with static storage.
template <const Action& A>
KivIpmiStatus plainAction(KivIpmi* t) {
  return act(A, t, 0);
}

// The controller log cache is dropped first, whether or not the clearing then succeeds.
KivIpmiStatus kivClearKivlog(KivIpmi* t) {
  // This runs before act has checked t, so both pointers are tested here before they are used.
  if (t && t->pPrivateData) clearLogCache(t->pPrivateData, KIV_LOG_CONTROLLER);
  return act(kClearKivlog, t, 0);
}

// The destination travels as the token index, not as data: destination 3 writes code 09h to token
// 14h index 3.
KivIpmiStatus kivTestEmailAlert(KivIpmi* t, uint8_t destination) {
  const Action& a = kTestEmailAlert;
  if (destination == 0 || destination > 4) {
    // The result of this call is dropped. A destination such as 0 or 5 ends with
    // KIV_IPMI_INVALID_INPUT, and no action byte is written.
    kivOemEntry(a.op, nullptr, nullptr, false);
    return close(a.op, KIV_IPMI_INVALID_INPUT);
  }
  return act(a, t, destination);
}

// Despite its name this is a write: value goes to index 0 of the same token that
// getKivFwUpdateStatus reads.
KivIpmiStatus getKivFwUpdateRollback(KivIpmi* t, uint8_t value) {
  const char* op = "getKivFwUpdateRollback";
  KivIpmiStatus rc = entry(op, t, false);
  if (!rc) rc = setKivExtCfgParam(t->pPrivateData, KIV_TOKEN_FW_UPDATE_STATUS, 0, 1, 1, 1, &value);
  if (!rc) TRACE_DEBUG("Firmware rolled back successfully !!\n");
  return close(op, rc);
}

// The token data lands in the caller's record as raw bytes. More than 16 bytes of data gives
// KIV_IPMI_BUFFER_TOO_SMALL before any of it is copied.
KivIpmiStatus getKivFwUpdateStatus(KivIpmi* t, FwUpdateStatusRecord* status) {
  const char* op = "getKivFwUpdateStatus";
  KivIpmiStatus rc = kivOemEntry(op, t, status, false);
  uint16_t got = 0;
  if (!rc)
    rc = getKivExtCfgParam(t->pPrivateData, KIV_TOKEN_FW_UPDATE_STATUS, 0, KIV_FW_UPDATE_STATUS_SIZE, &got,
                           reinterpret_cast<uint8_t*>(status));
  return close(op, rc);
}

KivIpmiStatus getKivPostResult(KivIpmi* t, uint8_t* result) {
  const char* op = "getKivPostResult";
  KivIpmiStatus rc = kivOemEntry(op, t, result, true);
  uint16_t got = 0;
  if (!rc) {
    // Clearing first means that an answer shorter than 251 bytes is followed by zeros, since the
    // received length is not handed to the caller.
    std::memset(result, 0, KIV_POST_RESULT_SIZE);
    rc = getKivExtCfgParam(t->pPrivateData, KIV_TOKEN_POST_RESULT, 0, KIV_POST_RESULT_SIZE, &got, result);
  }
  return close(op, rc);
}

}  // namespace

// Slots whose action is just a code get a plainAction instance; clearing the controller log and
// the test e-mail need an extra step or argument and have their own functions.
void fillActionOperations(KivIpmi* t) {
  t->getKivPostResult = getKivPostResult;
  t->kivStartTftpFwUpdate = plainAction<kStartTftpFwUpdate>;
  t->kivResetVmkeySize = plainAction<kResetVmkeySize>;
  t->kivGenerateCsr = plainAction<kGenerateCsr>;
  t->kivHardReset = plainAction<kHardReset>;
  t->kivSoftReset = plainAction<kSoftReset>;
  t->kivGracefulReset = plainAction<kGracefulReset>;
  t->kivResetCfgToDefault = plainAction<kResetCfgToDefault>;
  t->kivClearKivlog = kivClearKivlog;
  t->kivClearCoredump = plainAction<kClearCoredump>;
  t->kivStartFwupdatePhase1 = plainAction<kStartFwupdatePhase1>;
  t->kivStartFwUpdatePhase2 = plainAction<kStartFwUpdatePhase2>;
  t->getKivFwUpdateStatus = getKivFwUpdateStatus;
  t->getKivFwUpdateRollback = getKivFwUpdateRollback;
  t->kivTestEmailAlert = kivTestEmailAlert;
  t->kivClrAsrScreen = plainAction<kClrAsrScreen>;
  t->kivVmDisconnect = plainAction<kVmDisconnect>;
}
