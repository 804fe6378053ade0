// SSH service settings: fields of the 9-byte SSH group.
#include "accessors/ssh.h"

#include "accessors/groups.h"

// The size 64 is repeated in the extern declarations of accessors/ssh.h and must be changed in
// both places.
const char szSshMaxConnections[64] = "4";
const char szSshActiveConnections[64] = "0";
const char szSshIdleTimeout[64] = "60";
const char szSshPortNumber[64] = "22";

namespace {

// Offsets and widths tile the 9-byte group: 0, 1, 2, 3 to 6, and 7 to 8.
constexpr AccField kEnabled = accFlag(accSshGroup, 0, 0x01);
constexpr AccField kMaxSessions = accNumber(accSshGroup, 1, 1, 0x02, ACC_CONV_U8, szSshMaxConnections);
// Read only: the mask is 0 and no setter is made from this field.
constexpr AccField kActiveSessions = accNumber(accSshGroup, 2, 1, 0, ACC_CONV_U32, szSshActiveConnections);
constexpr AccField kIdleTimeout = accNumber(accSshGroup, 3, 4, 0x08, ACC_CONV_U32, szSshIdleTimeout);
// The one field here that adds overflow() to its description.
constexpr AccField kPort = accNumber(accSshGroup, 7, 2, 0x10, ACC_CONV_U16, szSshPortNumber).overflow();

}  // namespace

ACC_GETTER(SshEnabled, kEnabled)
ACC_SETTER(SshEnable, kEnabled)
ACC_GETTER(SshGetMaxConnections, kMaxSessions)
ACC_SETTER(SshSetMaxConnections, kMaxSessions)
ACC_GETTER(SshGetActiveConnections, kActiveSessions)
ACC_GETTER(SshGetIdleTimeout, kIdleTimeout)
ACC_SETTER(SshSetIdleTimeout, kIdleTimeout)
ACC_GETTER(SshGetPortNumber, kPort)
ACC_SETTER(SshSetPortNumber, kPort)
