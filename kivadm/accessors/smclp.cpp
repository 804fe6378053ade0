// SM-CLP service settings: argument checks over a family without record.
#include "accessors/smclp.h"

#include "accessors/groups.h"

// The fields below take the addresses of these three texts as constants, so they must remain
// objects of static storage.
const char szSmclpMaxConnections[64] = "4";
const char szSmclpActiveConnections[64] = "0";
const char szSmclpIdleTimeout[64] = "60";

namespace {

constexpr const AccGroup& kSmclp = accSmclpGroup;

constexpr AccField kEnabled = accFlag(kSmclp, 0, 0x01);
// With no record behind the family, offset 0 and mask 0 place nothing, and the three number fields
// can share them without overlapping.
constexpr AccField kMaxSessions = accNumber(kSmclp, 0, 1, 0, ACC_CONV_U32, szSmclpMaxConnections);
// Gets a getter but no setter below, so callers can only read it.
constexpr AccField kActiveSessions = accNumber(kSmclp, 0, 1, 0, ACC_CONV_U32, szSmclpActiveConnections);
constexpr AccField kIdleTimeout = accNumber(kSmclp, 0, 4, 0, ACC_CONV_U32, szSmclpIdleTimeout);

}  // namespace

ACC_GETTER(SmclpEnabled, kEnabled)
ACC_SETTER(SmclpEnable, kEnabled)
ACC_GETTER(SmclpGetMaxConnections, kMaxSessions)
ACC_SETTER(SmclpSetMaxConnections, kMaxSessions)
ACC_GETTER(SmclpGetActiveConnections, kActiveSessions)
ACC_GETTER(SmclpGetIdleTimeout, kIdleTimeout)
ACC_SETTER(SmclpSetIdleTimeout, kIdleTimeout)
