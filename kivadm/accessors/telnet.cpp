// Telnet service settings: fields of the 10-byte telnet group.
#include "accessors/telnet.h"

#include "accessors/groups.h"

// Each descriptor ties one setting to an offset in the telnet group and to a write-mask bit, and
// the numeric ones add a width, a conversion and one of these texts. The accessor macros at the
// end turn a descriptor into its public getter and setter.
const char szTelnetMaxConnections[64] = "4";
const char szTelnetActiveConnections[64] = "0";
const char szTelnetIdleTimeout[64] = "60";
const char szTelnetPortNumber[64] = "23";

namespace {

constexpr AccField kEnabled = accFlag(accTelnetGroup, 0, 0x01);
constexpr AccField kMaxSessions = accNumber(accTelnetGroup, 1, 1, 0x02, ACC_CONV_U8, szTelnetMaxConnections);
// Mask 0 gives this field no write bit, which fits its having a getter but no setter.
constexpr AccField kActiveSessions = accNumber(accTelnetGroup, 2, 1, 0, ACC_CONV_U32, szTelnetActiveConnections);
// Offsets and widths must keep tiling the group: 4 bytes from 3 end at 6, the port takes 7 and 8,
// the last flag sits at 9.
constexpr AccField kIdleTimeout = accNumber(accTelnetGroup, 3, 4, 0x08, ACC_CONV_U32, szTelnetIdleTimeout);
constexpr AccField kPort = accNumber(accTelnetGroup, 7, 2, 0x10, ACC_CONV_U16, szTelnetPortNumber);
constexpr AccField kBackspace7f = accFlag(accTelnetGroup, 9, 0x20);

}  // namespace

ACC_GETTER(TelnetEnabled, kEnabled)
ACC_SETTER(TelnetEnable, kEnabled)
ACC_GETTER(TelnetGetMaxConnections, kMaxSessions)
ACC_SETTER(TelnetSetMaxConnections, kMaxSessions)
ACC_GETTER(TelnetGetActiveConnections, kActiveSessions)
ACC_GETTER(TelnetGetIdleTimeout, kIdleTimeout)
ACC_SETTER(TelnetSetIdleTimeout, kIdleTimeout)
ACC_GETTER(TelnetGetPortNumber, kPort)
ACC_SETTER(TelnetSetPortNumber, kPort)
ACC_GETTER(Telnet7fBackspaceEnabled, kBackspace7f)
ACC_SETTER(Telnet7fBackspaceEnable, kBackspace7f)
