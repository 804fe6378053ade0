// Web server settings: one field of the 11-byte web server group per property.
#include "accessors/webserv.h"

#include "accessors/groups.h"

// Describes each web server setting as a field of one group and generates its text accessors from
// that description. The default texts are handed to the numeric fields, so they must be defined
// before them.
const char szWebserverMaxConnections[64] = "4";
const char szWebserverActiveConnections[64] = "0";
const char szWebserverIdleTimeout[64] = "60";
const char szWebserverHttpPortNumber[64] = "80";
const char szWebserverHttpsPortNumber[64] = "443";

namespace {

constexpr AccField kEnabled = accFlag(accWebServerGroup, 0, 0x01);
// The range matches the single byte the field occupies.
constexpr AccField kMaxSessions =
    accNumber(accWebServerGroup, 1, 1, 0x02, ACC_CONV_U32, szWebserverMaxConnections).range(0, 255);
// Has a getter only, and passes 0 in place of a bit of its own.
constexpr AccField kActiveSessions = accNumber(accWebServerGroup, 2, 1, 0, ACC_CONV_U32, szWebserverActiveConnections);
// Takes four bytes, 3 to 6, although its conversion is 16 bits wide; the HTTP port follows at 7.
constexpr AccField kIdleTimeout = accNumber(accWebServerGroup, 3, 4, 0x08, ACC_CONV_U16, szWebserverIdleTimeout);
// The lower bound keeps out port 0; the upper one is the most two bytes hold.
constexpr AccField kHttpPort =
    accNumber(accWebServerGroup, 7, 2, 0x10, ACC_CONV_U32, szWebserverHttpPortNumber).range(1, 65535);
constexpr AccField kHttpsPort =
    accNumber(accWebServerGroup, 9, 2, 0x20, ACC_CONV_U32, szWebserverHttpsPortNumber).range(1, 65535);

}  // namespace

ACC_GETTER(WebserverEnabled, kEnabled)
ACC_SETTER(WebserverEnable, kEnabled)
ACC_GETTER(WebserverGetMaxConnections, kMaxSessions)
ACC_SETTER(WebserverSetMaxConnections, kMaxSessions)
ACC_GETTER(WebserverGetActiveConnections, kActiveSessions)
ACC_GETTER(WebserverGetIdleTimeout, kIdleTimeout)
ACC_SETTER(WebserverSetIdleTimeout, kIdleTimeout)
ACC_GETTER(WebserverGetHttpPortNumber, kHttpPort)
ACC_SETTER(WebserverSetHttpPortNumber, kHttpPort)
ACC_GETTER(WebserverGetHttpsPortNumber, kHttpsPort)
ACC_SETTER(WebserverSetHttpsPortNumber, kHttpsPort)
