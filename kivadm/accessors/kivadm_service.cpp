// Remote command-line service settings: fields of the miscellaneous group.
#include "accessors/kivadm_service.h"

#include "accessors/groups.h"

// Binds each exported getter and setter to a compile-time field descriptor that gives its place
// and mask bit in one group record, so the functions hold no logic of their own. The active
// session count has a getter but no setter.
const char szKivadmMaxConnections[64] = "4";
const char szKivadmIdleTimeout[64] = "60";

namespace {

constexpr const AccGroup& kMisc = accMiscGroup;

constexpr AccField kEnabled = accFlag(kMisc, 0, 0x01);
// One byte at offset 5, directly before the four-byte idle time-out at offset 6.
constexpr AccField kMaxSessions = accNumber(kMisc, 5, 1, 0x04, ACC_CONV_U8, szKivadmMaxConnections);
constexpr AccField kActiveSessions = accFixed(ACCESSOR_BAD_ARGUMENT);
constexpr AccField kIdleTimeout = accNumber(kMisc, 6, 4, 0x08, ACC_CONV_U32, szKivadmIdleTimeout);

}  // namespace

ACC_GETTER(KivadmEnabled, kEnabled)
ACC_SETTER(KivadmEnable, kEnabled)
ACC_GETTER(KivadmGetMaxConnections, kMaxSessions)
ACC_SETTER(KivadmSetMaxConnections, kMaxSessions)
ACC_GETTER(KivadmGetActiveConnections, kActiveSessions)
ACC_GETTER(KivadmGetIdleTimeout, kIdleTimeout)
ACC_SETTER(KivadmSetIdleTimeout, kIdleTimeout)
