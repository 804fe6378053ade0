// The object dictionary of the older controllers: the static group and
// object tables of the message-protocol cards, the lists the XML generation
// reports ("getoid -t", "getoid -g"), and the list functions over both.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "legacy/shell/spadm.h"

namespace kivlegacy {

// Serves the object model of the older controllers from two sources. With XML generation off,
// groups and object names come from the static tables and values from a library call; with it on,
// both come from the text replies to "getoid". Group lists and object lists each have a matching
// free function, and both object paths return heap copies so that one function can release them.
// Every request clears and refills this one buffer, so a reply lasts only until the next request,
// and the parsers copy what they keep.
char g_spadmOutput[SPADM_REPLY_SIZE];
// Holds the text for the last failure reported here. Success does not clear it, so it means
// something only right after a nonzero return code.
char getcfgMsg[2048];
// While true, a failed library call in staticGroupObjects returns 14 without passing the code to
// spadm_tp_err_msg. Errors reported through the firmware status are still passed on.
bool g_spadmGeneratingConfigFile = false;
// Tells a caller which side failed: true means the request went through but came back with a
// nonzero firmware status. getconfigGetGroupObjects resets it at the start of each valid call.
bool g_spadmFetchFirmwareStatus = false;

namespace {

// Short aliases that keep the table rows below narrow; they are local to this source and map
// straight to the OBJ_KIND constants.
constexpr uint8_t V = OBJ_KIND_VALUE, Ac = OBJ_KIND_ACTION, F = OBJ_KIND_FIXED, I = OBJ_KIND_INDEX;
constexpr uint8_t ro = 0x02, rw = 0x03;

// The macro takes its arguments in a different order from the fields: the name comes second here
// but fifth in the entry. The value is an empty literal because the tables describe objects only;
// real values arrive with a reply.
#define OBJ(id, name, kind, access, attr) \
  { id, kind, access, attr, name, "" }
// Every walk over a table stops at id 0, not at a size, so each table must end with this row and
// no real object may use id 0.
#define END \
  { 0, 0, 0, 0, nullptr, nullptr }

// Ids run from 1 without gaps, and the row order matters: staticGroupObjects hands the first value
// of a reply to the first row, the second to the second, and so on. The unnamed rows 8 to 13 hold
// their places, and without them object 14 would receive the value meant for object 8.
const SpcmpObjectEntry kIdKivInfo[] = {OBJ(1, "idKivCapabilities", F, ro, 0x00),
                                       OBJ(2, "idKivType", F, ro, 0x01),
                                       OBJ(3, "idKivProductInfo", V, ro, 0x01),
                                       OBJ(4, "idKivDescriptionInfo", V, ro, 0x01),
                                       OBJ(5, "idKivVersionInfo", V, ro, 0x01),
                                       OBJ(6, "idKivName", V, rw, 0x61),
                                       OBJ(7, "idPcmciaInfo", V, ro, 0x01),
                                       OBJ(8, "", F, ro, 0x00),
                                       OBJ(9, "", F, ro, 0x00),
                                       OBJ(10, "", F, ro, 0x00),
                                       OBJ(11, "", F, ro, 0x00),
                                       OBJ(12, "", F, ro, 0x00),
                                       OBJ(13, "", F, ro, 0x00),
                                       OBJ(14, "idKivMisc", V, rw, 0x91),
                                       END};
// No object here has a name, so spcmpGetColumnIdByName finds none of them. The group itself can
// still be found by name and listed, with empty object names.
const SpcmpObjectEntry kMngKivControl[] = {OBJ(1, "", F, ro, 0x00),  OBJ(2, "", Ac, rw, 0x00), OBJ(3, "", Ac, rw, 0x00),
                                           OBJ(4, "", Ac, rw, 0x00), OBJ(5, "", Ac, rw, 0x00), OBJ(6, "", Ac, rw, 0x00),
                                           OBJ(7, "", Ac, rw, 0x00), OBJ(8, "", Ac, rw, 0x00), END};
const SpcmpObjectEntry kCfgMonitor[] = {OBJ(1, "cfgMonitorCapabilities", F, ro, 0x00),
                                        OBJ(2, "cfgMonitorExtPwrScrRule", V, rw, 0x31),
                                        OBJ(3, "cfgMonitorBatteryRule", V, rw, 0x31), END};
const SpcmpObjectEntry kCfgLanNetworking[] = {OBJ(1, "cfgNicCapabilities", F, ro, 0x00),
                                              OBJ(2, "cfgNicEnable", V, rw, 0x21),
                                              OBJ(3, "cfgNicIpAddress", V, rw, 0x11),
                                              OBJ(4, "cfgNicNetmask", V, rw, 0x11),
                                              OBJ(5, "cfgNicGateway", V, rw, 0x11),
                                              OBJ(6, "cfgNicUseDhcp", V, rw, 0x21),
                                              END};
// The read-only counterpart of the preceding group: apart from the capabilities row, its objects
// are values without write access.
const SpcmpObjectEntry kCfgCurrentLanNetworking[] = {
    OBJ(1, "cfgNicCurrentCapabilities", F, ro, 0x00), OBJ(2, "cfgNicCurrentIpAddress", V, ro, 0x01),
    OBJ(3, "cfgNicCurrentNetmask", V, ro, 0x01),      OBJ(4, "cfgNicCurremtGateway", V, ro, 0x01),
    OBJ(5, "cfgNicCurrentDhcpWasUsed", V, ro, 0x01),  END};
const SpcmpObjectEntry kCfgDialupNetworking[] = {OBJ(1, "cfgDialupCapabilities", F, ro, 0x00),
                                                 OBJ(2, "cfgDialupDialInEnable", V, rw, 0x21),
                                                 OBJ(3, "cfgDialupDialOutEnable", V, rw, 0x21),
                                                 OBJ(4, "cfgDialupDialInDhcpEnable", V, rw, 0x21),
                                                 OBJ(5, "cfgDialupDialInBaseIpAddr", V, rw, 0x11),
                                                 OBJ(6, "cfgDialupDialInDfltIpAddr", V, rw, 0x11),
                                                 OBJ(7, "cfgDialupDiIdleTimeout", V, rw, 0x41),
                                                 OBJ(8, "cfgDialupDiMaxConnectTime", V, rw, 0x41),
                                                 OBJ(9, "cfgDialupDialType", V, rw, 0x31),
                                                 OBJ(10, "cfgDialupModemInitString", V, rw, 0x91),
                                                 OBJ(11, "cfgDialupModemBaudRate", V, rw, 0x41),
                                                 OBJ(12, "cfgDialupModemPort", V, rw, 0x41),
                                                 OBJ(13, "cfgDialupDialInAuthType", V, rw, 0x31),
                                                 OBJ(14, "cfgDialupDialOutModemConnectTimeout", V, rw, 0x41),
                                                 END};
const SpcmpObjectEntry kCfgRemoteHosts[] = {
    OBJ(1, "cfgRhostsCapabilities", F, ro, 0x00),     OBJ(2, "cfgRhostsSmtpEmailEnable", V, rw, 0x21),
    OBJ(3, "cfgRhostsFloppyTftpEnable", V, rw, 0x21), OBJ(4, "cfgRhostsFwUpdateTftpEnable", V, rw, 0x21),
    OBJ(5, "cfgRhostsSmtpServerIpAddr", V, rw, 0x11), OBJ(6, "cfgRhostsFloppyTftpIpAddr", V, rw, 0x11),
    OBJ(7, "cfgRhostsFloppyTftpPath", V, rw, 0xb1),   OBJ(8, "cfgRhostsFwUpdateIpAddr", V, rw, 0x11),
    OBJ(9, "cfgRhostsFwUpdatePath", V, rw, 0xb1),     END};
// In a group with several instances, object 1 is the index and object 2 the capabilities; in the
// single-instance tables that have a capabilities row, it is object 1. The filter in
// xmlGroupObjects relies on the same layout. Rows 6, 9 and 10 also have "Capabilities" in their
// names but sit at other ids.
const SpcmpObjectEntry kCfgUserAdmin[] = {OBJ(1, "cfgUserAdminIndex", I, ro, 0x01),
                                          OBJ(2, "cfgUserAdminCapabilities", F, ro, 0x00),
                                          OBJ(3, "cfgUserAdminUserName", V, rw, 0x71),
                                          OBJ(4, "cfgUserAdminPassword", V, rw, 0xbd),
                                          OBJ(5, "cfgUserAdminPrivilege", V, rw, 0x81),
                                          OBJ(6, "cfgUserAdminPrivilegeCapabilities", F, ro, 0x00),
                                          OBJ(7, "cfgUserAdminAlertFilterKivEventMask", V, rw, 0x41),
                                          OBJ(8, "cfgUserAdminAlertFilterSysEventMask", V, rw, 0x41),
                                          OBJ(9, "cfgUserAdminAlertFilterKivCapabilities", F, ro, 0x00),
                                          OBJ(10, "cfgUserAdminAlertFilterSysCapabilities", F, ro, 0x00),
                                          OBJ(11, "cfgUserAdminPageNumericEnable", V, rw, 0x21),
                                          OBJ(12, "cfgUserAdminPageNumericNumber", V, rw, 0xa1),
                                          OBJ(13, "cfgUserAdminPageNumericMessage", V, rw, 0x81),
                                          OBJ(14, "cfgUserAdminPageNumericHangupDelay", V, rw, 0x41),
                                          OBJ(15, "cfgUserAdminPageAlphaEnable", V, rw, 0x21),
                                          OBJ(16, "cfgUserAdminPageAlphaNumber", V, rw, 0xa1),
                                          OBJ(17, "cfgUserAdminPageAlphaProtocol", V, rw, 0x51),
                                          OBJ(18, "cfgUserAdminPageAlphaBaudRate", V, rw, 0x41),
                                          OBJ(19, "cfgUserAdminPageAlphaCustomMsg", V, rw, 0x81),
                                          OBJ(20, "cfgUserAdminPageAlphaModemConnectTimeout", V, rw, 0x41),
                                          OBJ(21, "cfgUserAdminPageAlphaPagerId", V, rw, 0x81),
                                          OBJ(22, "cfgUserAdminPageAlphaPassword", V, rw, 0x83),
                                          OBJ(23, "cfgUserAdminEmailEnable", V, rw, 0x21),
                                          OBJ(24, "cfgUserAdminEmailAddress", V, rw, 0x91),
                                          OBJ(25, "cfgUserAdminEmailCustomMsg", V, rw, 0x81),
                                          OBJ(26, "cfgUserAdminPageModemInitString", V, rw, 0x81),
                                          OBJ(27, "cfgUserAdminPageModemPort", V, rw, 0x41),
                                          OBJ(28, "", Ac, rw, 0x00),
                                          OBJ(29, "", Ac, rw, 0x00),
                                          OBJ(30, "", Ac, rw, 0x00),
                                          OBJ(31, "cfgUserAdminType", V, rw, 0x31),
                                          END};
// Laid out like the user table, with the index first and the capabilities second. The unnamed
// action at the end still counts as a position when a reply is matched to the rows.
const SpcmpObjectEntry kCfgTraps[] = {OBJ(1, "cfgTrapsIndex", I, ro, 0x01),
                                      OBJ(2, "cfgTrapsCapabilities", F, ro, 0x00),
                                      OBJ(3, "cfgTrapsDestIpAddr", V, rw, 0x11),
                                      OBJ(4, "cfgTrapsEnable", V, rw, 0x21),
                                      OBJ(5, "cfgTrapsSnmpCommunity", V, rw, 0x81),
                                      OBJ(6, "cfgTrapsFilterKivEventMask", V, rw, 0x41),
                                      OBJ(7, "cfgTrapsFilterSysEventMask", V, rw, 0x41),
                                      OBJ(8, "cfgTrapsFilterKivCapabilities", F, ro, 0x00),
                                      OBJ(9, "cfgTrapsFilterSysCapabilities", F, ro, 0x00),
                                      OBJ(10, "", Ac, rw, 0x00),
                                      END};
const SpcmpObjectEntry kCfgDemandDial[] = {OBJ(1, "cfgDemainDialIndex", I, ro, 0x01),
                                           OBJ(2, "cfgDemandDialCapabilities", F, ro, 0x00),
                                           OBJ(3, "cfgDemandDialIpAddr", V, rw, 0x11),
                                           OBJ(4, "cfgDemandDialPhoneNumber", V, rw, 0xa1),
                                           OBJ(5, "cfgDemandDialPppUserName", V, rw, 0x81),
                                           OBJ(6, "cfgDemandDialPppPassword", V, rw, 0x83),
                                           OBJ(7, "cfgAuthType", V, rw, 0x31),
                                           END};
const SpcmpObjectEntry kCfgDialinUsers[] = {OBJ(1, "cfgDialinUsrIndex", I, ro, 0x01),
                                            OBJ(2, "cfgDialinUsrCapabilities", F, ro, 0x00),
                                            OBJ(3, "cfgDialinUsrPppUserName", V, rw, 0x61),
                                            OBJ(4, "cfgDialinUsrPppUserPassword", V, rw, 0x63),
                                            OBJ(5, "cfgDialinUsrCallbackType", V, rw, 0x31),
                                            OBJ(6, "cfgDialinUsrCallbackNumber", V, rw, 0xa1),
                                            END};
const SpcmpObjectEntry kCfgSessionManagement[] = {
    OBJ(1, "cfgSsnMgtCapabilities", F, ro, 0x00), OBJ(2, "cfgSsnMgtMaxConRedirSessions", V, rw, 0x41),
    OBJ(3, "cfgSsnMgtMaxSessions", V, rw, 0x41), OBJ(4, "cfgSsnMgtMaxSessionsPerUser", V, rw, 0x41), END};
const SpcmpObjectEntry kCfgSerial[] = {OBJ(1, "cfgSerialCapabilities", F, ro, 0x00),
                                       OBJ(2, "cfgSerialBaudRate", V, rw, 0x61),
                                       OBJ(3, "cfgSerialConsoleEnable", V, rw, 0x21),
                                       OBJ(4, "cfgSerialConsoleQuitKey", V, rw, 0x91),
                                       OBJ(5, "cfgSerialConsoleIdleTimeout", V, rw, 0x41),
                                       OBJ(6, "cfgSerialConsoleShellType", V, rw, 0x31),
                                       OBJ(7, "cfgSerialConsoleNoAuth", V, rw, 0x21),
                                       OBJ(8, "cfgSerialConsoleCommand", V, rw, 0xa1),
                                       OBJ(9, "cfgSerialTelnetEnable", V, rw, 0x21),
                                       OBJ(10, "cfgSerialConsoleColor", V, rw, 0x21),
                                       OBJ(11, "cfgSerialConsoleAnsi", V, rw, 0x21),
                                       OBJ(12, "cfgSerialTelnetColor", V, rw, 0x21),
                                       OBJ(13, "cfgSerialTelnetAnsi", V, rw, 0x21),
                                       OBJ(14, "cfgSerialCom2RedirEnable", V, rw, 0x21),
                                       END};
const SpcmpObjectEntry kCfgNetTuning[] = {OBJ(1, "cfgNetTuningCapabilities", F, ro, 0x00),
                                          OBJ(2, "cfgNetTuningNicMtu", V, rw, 0x41),
                                          OBJ(3, "cfgNetTuningIpTtl", V, rw, 0x41),
                                          OBJ(4, "cfgNetTuningTcpSrttBase", V, rw, 0x41),
                                          OBJ(5, "cfgNetTuningTcpSrttDflt", V, rw, 0x41),
                                          OBJ(6, "cfgNetTuningTcpReXmtMin", V, rw, 0x41),
                                          OBJ(7, "cfgNetTuningTcpReXmtMax", V, rw, 0x41),
                                          OBJ(8, "cfgNetTuningIpSubnetsAreLocal", V, rw, 0x41),
                                          OBJ(9, "cfgNetTuningIpReassTtl", V, rw, 0x41),
                                          OBJ(10, "cfgNetTuningTcpMsl", V, rw, 0x41),
                                          END};
const SpcmpObjectEntry kCfgOobSnmp[] = {OBJ(1, "cfgOobSnmpCapabilities", F, ro, 0x00),
                                        OBJ(2, "cfgOobSnmpTrapsEnable", V, rw, 0x21),
                                        OBJ(3, "cfgOobSnmpAgentEnable", V, rw, 0x21), END};
const SpcmpObjectEntry kCfgKivTuning[] = {OBJ(1, "cfgKivTuneCapabilities", F, ro, 0x00),
                                          OBJ(2, "cfgKivTuneMnNwIpAddrBase", V, rw, 0x11),
                                          OBJ(3, "cfgKivTuneHostVncPasswdType", V, rw, 0x00),
                                          OBJ(4, "cfgKivTuneHostVncPasswd", V, rw, 0x00),
                                          OBJ(5, "cfgKivTuneHostVncPort", V, rw, 0x41),
                                          OBJ(6, "cfgKivTuneGenericFtpUser", V, rw, 0x61),
                                          OBJ(7, "cfgKivTuneGenericFtpPasswdType", V, rw, 0xb1),
                                          OBJ(8, "cfgKivTuneGenericFtpPasswd", V, rw, 0x63),
                                          OBJ(9, "cfgKivTuneRemoteCrsPort", V, rw, 0x41),
                                          OBJ(10, "cfgKivTuneFwUpdateResetDelay", V, rw, 0x41),
                                          OBJ(11, "cfgKivTuneDialOutIdleTime", V, rw, 0x41),
                                          OBJ(12, "cfgKivTuneDialOutMaxConnectTime", V, rw, 0x41),
                                          OBJ(13, "cfgKivTuneO3debugEnable", V, rw, 0x21),
                                          OBJ(14, "cfgKivTuneRemoteKivadmEnable", V, rw, 0x21),
                                          OBJ(15, "cfgKivTuneMnConsoleDisableAllowed", V, rw, 0x21),
                                          OBJ(16, "cfgKivTuneMnConsoleNoDisableKeys", V, rw, 0xb1),
                                          OBJ(17, "cfgKivTuneHostCom2BaudRate", V, rw, 0x61),
                                          OBJ(18, "cfgKivTuneFtpSettings", V, rw, 0x41),
                                          END};
// The unnamed rows 5 to 7 are not all alike: two are actions and the last is of the value kind. An
// empty name therefore does not imply an action.
const SpcmpObjectEntry kIfcKivManagedNodeOs[] = {OBJ(1, "ifcKivMnOsCapabilities", F, ro, 0x00),
                                                 OBJ(2, "ifcKivMnOsHostname", V, rw, 0xb1),
                                                 OBJ(3, "ifcKivMnOsOsName", V, rw, 0xb1),
                                                 OBJ(4, "ifcKivMnOsOsType", V, rw, 0x01),
                                                 OBJ(5, "", Ac, rw, 0x00),
                                                 OBJ(6, "", Ac, rw, 0x00),
                                                 OBJ(7, "", V, rw, 0x00),
                                                 END};
// Object 12 is a fixed read-only entry between writable neighbours, so access has to be taken from
// each row and not assumed for the whole group.
const SpcmpObjectEntry kCfgKivSecurity[] = {
    OBJ(1, "cfgKivSecCapabilities", F, ro, 0x00),        OBJ(2, "cfgKivSecCsrKeySize", V, rw, 0x41),
    OBJ(3, "cfgKivSecCsrCommonName", V, rw, 0xb1),       OBJ(4, "cfgKivSecCsrOrganizationName", V, rw, 0xb1),
    OBJ(5, "cfgKivSecCsrOrganizationUnit", V, rw, 0xb1), OBJ(6, "cfgKivSecCsrLocalityName", V, rw, 0xb1),
    OBJ(7, "cfgKivSecCsrStateName", V, rw, 0xb1),        OBJ(8, "cfgKivSecCsrCountryCode", V, rw, 0x51),
    OBJ(9, "cfgKivSecCsrEmailAddr", V, rw, 0xb1),        OBJ(10, "cfgKivSecSslEnable", V, rw, 0x21),
    OBJ(11, "cfgKivSecVncInEncryptEnable", V, rw, 0x21), OBJ(12, "cfgKivSecAuthLocalKivEnable", F, ro, 0x21),
    OBJ(13, "cfgKivSecAuthLocalOsEnable", V, rw, 0x21),  END};

#undef OBJ
#undef END

}  // namespace

// Group rows hold the id, the instance count, the name, the object table and the key object. A
// count of 0 marks a group with a single instance, and getGroupIndexMax turns it into 1. The four
// groups with 16 instances have key object 3, which in their tables is a user name or an address.
// Rows are not sorted by id (12 follows 15), so look a group up by scanning, never by using its id
// as a subscript. The id 0 row ends the scan.
const SpcmpGroupEntry groupTbl[] = {
    {1, 0, "idKivInfo", kIdKivInfo, 0},
    {2, 0, "mngKivControl", kMngKivControl, 0},
    {3, 0, "cfgMonitor", kCfgMonitor, 0},
    {4, 0, "cfgLanNetworking", kCfgLanNetworking, 0},
    {5, 0, "cfgCurrentLanNetworking", kCfgCurrentLanNetworking, 0},
    {6, 0, "cfgDialupNetworking", kCfgDialupNetworking, 0},
    {7, 0, "cfgRemoteHosts", kCfgRemoteHosts, 0},
    {8, 16, "cfgUserAdmin", kCfgUserAdmin, 3},
    {9, 16, "cfgTraps", kCfgTraps, 3},
    {10, 16, "cfgDemandDial", kCfgDemandDial, 3},
    {11, 16, "cfgDialinUsers", kCfgDialinUsers, 3},
    {13, 0, "cfgSessionManagement", kCfgSessionManagement, 0},
    {14, 0, "cfgSerial", kCfgSerial, 0},
    {15, 0, "cfgNetTuning", kCfgNetTuning, 0},
    {12, 0, "cfgOobSnmp", kCfgOobSnmp, 0},
    {16, 0, "cfgKivTuning", kCfgKivTuning, 0},
    {17, 0, "ifcKivManagedNodeOs", kIfcKivManagedNodeOs, 0},
    {18, 0, "cfgKivSecurity", kCfgKivSecurity, 0},
    {0, 0, nullptr, nullptr, 0},
};

// ---------------------------------------------------------------- lookups

int spcmpGetGroupIdByName(const char* name, uint32_t* groupId, const SpcmpObjectEntry** objects) {
  // A missing name gives the same code as an unknown one, 254; object lookups use 255, so a caller
  // can tell which of the two steps failed.
  if (!name) return 254;
  for (const SpcmpGroupEntry* g = groupTbl; g->id; ++g) {
    // The comparison is exact and case-sensitive, so the spelling in the table is the only one
    // accepted.
    if (std::strcmp(g->name, name) == 0) {
      // Both outputs are optional: a caller that needs just the id passes null for the table. On
      // failure neither is written.
      if (groupId) *groupId = g->id;
      if (objects) *objects = g->objects;
      return 0;
    }
  }
  return 254;
}

// Looks a group up by id in the static table only, whatever the XML mode. It returns 1 for an
// unknown id and leaves the count alone.
int getGroupIndexMax(uint32_t* count, uint32_t groupId) {
  for (const SpcmpGroupEntry* g = groupTbl; g->id; ++g) {
    if (g->id == groupId) {
      // A single-instance group is reported as having one index: idKivInfo, stored as 0, gives 1,
      // while cfgUserAdmin gives 16.
      if (count) *count = g->indexCount ? g->indexCount : 1;
      return 0;
    }
  }
  return 1;
}

int spcmpGetColumnIdByName(const SpcmpObjectEntry* objects, const char* name, uint32_t* objectId) {
  // The unnamed objects (actions and constants) have no name to be found by.
  if (!objects || !name || !name[0]) return 255;
  // Needs a table closed by an id 0 row. Lists returned by getconfigGetGroupObjects have no such
  // row and come with a count instead, so they must not be passed here.
  for (const SpcmpObjectEntry* o = objects; o->id; ++o) {
    if (o->name && std::strcmp(o->name, name) == 0) {
      if (objectId) *objectId = o->id;
      return 0;
    }
  }
  return 255;
}

// ---------------------------------------------------------------- reply parsers

namespace {

// One hexadecimal field and the blanks after it; false when none is there.
bool hexField(const char*& p, const char* end, uint32_t* out) {
  while (p < end && *p == ' ') ++p;
  // Remembering where the digits begin lets the code tell a real 0 from a field with no digits,
  // since both leave the value at 0.
  const char* start = p;
  uint64_t v = 0;
  while (p < end && std::isxdigit(static_cast<unsigned char>(*p))) {
    // Accumulation stops once the value has passed 32 bits, but the remaining digits are still
    // consumed. The 64-bit variable thus cannot wrap round to a small number that looks valid:
    // "100000000" ends as 0x100000000 and is refused below.
    if (v <= 0xffffffffULL)
      v = v * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(*p))
                                             ? *p - '0'
                                             : (std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10));
    ++p;
  }
  if (p == start || v > 0xffffffffULL) return false;
  // The number must be followed by a blank, a carriage return or the end of the line. "1f" is read
  // as 31, while "1g" and "0x1f" are refused. The pointer stays on the delimiter, and the next
  // call skips the blanks.
  if (p < end && *p != ' ' && *p != '\r') return false;
  *out = static_cast<uint32_t>(v);
  // On success the caller's pointer has moved past the digits, which is how successive calls walk
  // along a line. A failed call may have moved it as well, so the same field cannot simply be
  // tried again.
  return true;
}

// Copies [from, to) without carriage returns, at most `limit` characters.
char* copyText(const char* from, const char* to, size_t limit, size_t bufferSize) {
  // The caller must keep the limit below the buffer size, because the terminator is written after
  // up to that many characters. The result belongs to the caller, who releases it with delete[].
  char* out = new (std::nothrow) char[bufferSize];
  if (!out) return nullptr;
  size_t n = 0;
  // Only characters actually kept count towards the limit; skipped carriage returns do not use it
  // up. Longer text is cut without an error.
  for (const char* p = from; p < to && n < limit; ++p)
    if (*p != '\r') out[n++] = *p;
  out[n] = '\0';
  return out;
}

}  // namespace

// Reads one line of the group report: three hexadecimal numbers, then a name. "8 10 3
// cfgUserAdmin" gives id 8, 16 instances (hexadecimal 10) and key object 3. It returns 0 or -1,
// and the output entry is written only on success. Anything after the name is ignored.
int spadmParseGroupLine(const char* line, size_t length, SpcmpGroupEntry* out) {
  const char* p = line;
  const char* end = line + length;
  uint32_t id = 0, count = 0, key = 0;
  if (!hexField(p, end, &id) || !hexField(p, end, &count) || !hexField(p, end, &key)) return -1;
  while (p < end && *p == ' ') ++p;
  const char* nameStart = p;
  while (p < end && *p != ' ' && *p != '\r') ++p;
  // The id and the count must fit the one-byte fields they are stored in, or the casts below would
  // quietly shorten them. Id 0 is refused because it marks the end of a table.
  if (p == nameStart || id == 0 || id > 0xff || count > 0xff) return -1;
  // The name is a heap copy owned by the entry, unlike the literals in the static table. Names
  // over 127 characters are cut.
  char* name = copyText(nameStart, p, 127, 128);
  if (!name) return -1;
  out->id = static_cast<uint8_t>(id);
  out->indexCount = static_cast<uint8_t>(count);
  out->name = name;
  // The report carries no object table, so groups from this path have none; their objects must be
  // fetched by group name.
  out->objects = nullptr;
  out->keyObject = key;
  return 0;
}

// Returns how many fields were read, and 8 means a complete record: six hexadecimal numbers, a
// name and a value. Any smaller result leaves both outputs untouched, so there is nothing to free.
// A result of 7 also covers a number out of range and a failed allocation.
int spadmParseObjectLine(const char* line, size_t length, uint32_t* entryFlag, SpcmpObjectEntry* out) {
  const char* p = line;
  const char* end = line + length;
  uint32_t f[6];
  int fields = 0;
  // The count doubles as the result: if the third number is malformed, two were read and 2 is
  // returned.
  for (; fields < 6; ++fields)
    if (!hexField(p, end, &f[fields])) return fields;
  while (p < end && *p == ' ') ++p;
  const char* nameStart = p;
  while (p < end && *p != ' ') ++p;
  const char* nameEnd = p;
  if (nameEnd == nameStart) return 6;
  // The value is the rest of the line after the blank that ends the name
  // (an empty value still is a field); without that blank it is missing.
  if (p == end) return 7;
  // For a line ending in "name  x", with two blanks, the value is " x". With one blank and nothing
  // after it the value is an empty string and the record is still complete.
  ++p;  // only that blank: the value keeps its own leading blanks
  // These four numbers go into one-byte fields, so larger ones are refused before anything is
  // allocated. The first two are not limited this way.
  if (f[2] == 0 || f[2] > 0xff || f[3] > 0xff || f[4] > 0xff || f[5] > 0xff) return 7;
  char* name = copyText(nameStart, nameEnd, 256, 257);
  char* value = name ? copyText(p, end, 512, 513) : nullptr;
  // If only the second allocation failed, the name already exists and has to be released here.
  // Deleting a null name is harmless.
  if (!name || !value) {
    delete[] name;
    return 7;
  }
  *entryFlag = f[1];
  out->id = static_cast<uint8_t>(f[2]);
  out->kind = static_cast<uint8_t>(f[3]);
  // The line gives the attributes before the access, the reverse of the order in the OBJ rows.
  // Assigning by field name keeps the two from being swapped.
  out->attributes = static_cast<uint8_t>(f[4]);
  out->access = static_cast<uint8_t>(f[5]);
  out->name = name;
  out->value = value;
  return 8;
}

// ---------------------------------------------------------------- lists

int getconfigGetGroupList(const SpcmpGroupEntry** list, int* capacityAndCount) {
  if (!list || !capacityAndCount || *capacityAndCount <= 0) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: Invalid internal parameters\n");
    if (capacityAndCount) *capacityAndCount = 0;
    return 39;
  }
  const int capacity = *capacityAndCount;
  if (!spadmIsXmlGeneration()) {
    int n = 0;
    // The capacity limits only the count here. The list returned is the static table itself, not a
    // copy, so a caller must stop at the count and not change the entries.
    for (const SpcmpGroupEntry* g = groupTbl; g->id && n < capacity; ++g)
      if (g->objects) ++n;
    *list = groupTbl;
    *capacityAndCount = n;
    return 0;
  }
  *capacityAndCount = 0;
  char* reply = g_spadmOutput;
  // Clearing first means that a short or failed reply cannot be followed by leftovers of an
  // earlier one, which would otherwise be parsed as further lines.
  std::memset(reply, 0, SPADM_REPLY_SIZE);
  int fw = 0;
  int st = send_rec_cmd("getoid -t", reply, &fw);
  // Two separate failures: the first code says the request did not get through, the second that
  // the controller answered with an error. In both cases the count is already 0 and the list
  // pointer has not been set.
  if (st != 0) return spadm_tp_err_msg(st);
  if (fw != 0) return spadm_tp_err_msg(fw);
  SpcmpGroupEntry* records = new (std::nothrow) SpcmpGroupEntry[static_cast<size_t>(capacity)];
  if (!records) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "Failed to allocate memory");
    return 37;
  }
  // The bounded length keeps the scan inside the buffer even if the reply fills it with no
  // terminator.
  const size_t total = ::strnlen(reply, SPADM_REPLY_SIZE);
  int n = 0;
  for (size_t at = 0; at < total && n < capacity;) {
    const char* nl = static_cast<const char*>(std::memchr(reply + at, '\n', total - at));
    if (!nl) break;  // a line without its line feed is not counted
    const size_t len = static_cast<size_t>(nl - (reply + at));
    // A malformed line ends the list but is not an error: the groups read before it are returned
    // with code 0. A short list can therefore mean a bad line as well as a full array.
    if (spadmParseGroupLine(reply + at, len, &records[n]) != 0) break;
    ++n;
    at += len + 1;
  }
  *list = records;
  *capacityAndCount = n;
  return 0;
}

void getconfigGetGroupListFree(const SpcmpGroupEntry* list, int count) {
  // The static table is recognised by its address and left alone, since its names are literals
  // that must not be deleted. Callers can thus free any list without knowing the mode.
  if (!list || list == groupTbl) return;
  // The count must be the one returned with the list: entries beyond it were never filled in, and
  // a smaller count would leak names.
  for (int i = 0; i < count; ++i) delete[] list[i].name;
  delete[] list;
}

// Gives the number of instances of a named group. In XML mode it asks the controller for the whole
// group list each time, which overwrites the shared reply buffer. An unknown group gives 40 in
// both modes, and the output is written only on success.
int getconfigGetGroupIndexMax(const char* groupName, uint32_t* indexCount) {
  if (spadmIsXmlGeneration()) {
    const SpcmpGroupEntry* list = nullptr;
    // At most 64 groups are read, so a group listed after those would be reported as not valid.
    int count = 64;
    int st = getconfigGetGroupList(&list, &count);
    if (st != 0) return st;
    // Starts as "not found" and becomes 0 only on a match, so an empty list also ends as 40.
    st = 40;
    for (int i = 0; i < count; ++i) {
      if (groupName && std::strcmp(list[i].name, groupName) == 0) {
        *indexCount = list[i].indexCount;
        st = 0;
        break;
      }
    }
    if (st != 0)
      std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: specified group \"%s\" is not valid",
                    groupName ? groupName : "");
    // The message is written before this and the count was copied out as a number, so nothing
    // still refers to the list when it is released.
    getconfigGetGroupListFree(list, count);
    return st;
  }
  uint32_t id = 0;
  if (spcmpGetGroupIdByName(groupName, &id, nullptr) != 0) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: group \"%s\" is not found", groupName ? groupName : "");
    return 40;
  }
  uint32_t count = 0;
  int rc = getGroupIndexMax(&count, id);
  if (rc != 0) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: getting getGroupIndexMax, rc = %d", rc);
    return 12;
  }
  *indexCount = count < 1 ? 1 : count;
  return 0;
}

// Releases the array and the strings of each entry. It suits only lists built by the functions
// below, never the static object tables, whose names and values are literals.
void getconfigGetGroupObjectsFree(SpcmpObjectEntry* list, int count) {
  if (!list) return;
  for (int i = 0; i < count; ++i) {
    delete[] list[i].name;
    delete[] list[i].value;
  }
  delete[] list;
}

namespace {

// Fetches one group's objects as text from the controller. The outputs are set only at the end, so
// on any failure they keep the null and 0 given by the caller.
int xmlGroupObjects(const char* groupName, int index, SpcmpObjectEntry** list, int capacity, int* count) {
  char command[300];
  // Index 0 means no instance is asked for, and the -i option is left out altogether; index 3 of
  // cfgTraps becomes "getoid -g cfgTraps -i 3".
  if (index == 0)
    std::snprintf(command, sizeof command, "getoid -g %s", groupName);
  else
    std::snprintf(command, sizeof command, "getoid -g %s -i %d", groupName, index);
  char* reply = g_spadmOutput;
  std::memset(reply, 0, SPADM_REPLY_SIZE);
  int fw = 0;
  int st = send_rec_cmd(command, reply, &fw);
  if (st != 0 || fw != 0) {
    spadm_progress(SPADM_CLEAR_LINE);
    // Becomes true only if the request itself went through and the controller then returned an
    // error.
    g_spadmFetchFirmwareStatus = st == 0;
    return spadm_tp_err_msg(st != 0 ? st : fw);
  }
  const size_t total = ::strnlen(reply, SPADM_REPLY_SIZE);
  // An empty reply is a success with a null list and a count of 0, so callers must check the count
  // before using the list.
  if (total == 0) return 0;
  SpcmpObjectEntry* records = new (std::nothrow) SpcmpObjectEntry[static_cast<size_t>(capacity)];
  if (!records) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "Failed to allocate memory");
    return 37;
  }
  int n = 0;
  for (size_t at = 0; at < total && n < capacity;) {
    const char* nl = static_cast<const char*>(std::memchr(reply + at, '\n', total - at));
    // The last line is accepted without a line feed, unlike in the group list, where such a line
    // is dropped.
    const size_t len = nl ? static_cast<size_t>(nl - (reply + at)) : total - at;
    uint32_t entry = 0;
    SpcmpObjectEntry rec;
    // The record is filled only when the result is 8, so stopping here leaves no strings to free.
    // Objects read earlier are kept and returned as a success.
    if (spadmParseObjectLine(reply + at, len, &entry, &rec) != 8) break;
    // Leaves out the group's own capabilities entry: object 1 when the entry number is 0, object 2
    // when it is not, because there object 1 is the index. cfgUserAdminPrivilegeCapabilities,
    // object 6, passes the name test but not the id test and stays in the list.
    const bool capability = std::strstr(rec.name, "Capabilities") != nullptr &&
                            ((rec.id == 1 && entry == 0) || (rec.id == 2 && entry != 0));
    if (capability) {
      // The parser has already allocated both strings, and a record that is not stored has no
      // other owner. Skipped records do not use up capacity either.
      delete[] rec.name;
      delete[] rec.value;
    } else {
      records[n++] = rec;
    }
    if (!nl) break;
    at += len + 1;
  }
  *list = records;
  *count = n;
  return 0;
}

// Builds the same kind of list from the static table and one library call that returns the values
// of the whole group. The reply holds values only, so names, kinds and access come from the table.
// Capabilities objects stay in the list here, unlike on the XML path.
int staticGroupObjects(const char* groupName, int index, SpcmpObjectEntry** list, int capacity, int* count) {
  uint32_t id = 0;
  const SpcmpObjectEntry* objects = nullptr;
  if (spcmpGetGroupIdByName(groupName, &id, &objects) != 0) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: group \"%s\" is not found", groupName);
    return 11;
  }
  char* reply = g_spadmOutput;
  std::memset(reply, 0, SPADM_REPLY_SIZE);
  int fw = 0;
  // Without a loaded library the call is replaced by a failure code, so that case takes the same
  // error path as a failed call.
  int st = pLibkiv ? pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), static_cast<int>(id), 0, index, reply,
                                               SPADM_REPLY_SIZE, &fw)
                   : LIBKIV_UNKNOWN_FAILURE;
  if (st != 0) {
    spadm_progress(SPADM_CLEAR_LINE);
    if (!g_spadmGeneratingConfigFile) spadm_tp_err_msg(st);
    return 14;
  }
  if (fw != 0) {
    spadm_progress(SPADM_CLEAR_LINE);
    g_spadmFetchFirmwareStatus = true;
    return spadm_tp_err_msg(fw);
  }
  SpcmpObjectEntry* records = new (std::nothrow) SpcmpObjectEntry[static_cast<size_t>(capacity)];
  if (!records) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "Failed to allocate memory");
    return 37;
  }
  const size_t total = ::strnlen(reply, SPADM_REPLY_SIZE);
  int n = 0;
  size_t at = 0;
  // Table and reply advance together, one value per row, each value ended by a carriage return:
  // "a\rb\r" gives "a" to the first object and "b" to the second. The walk ends at whichever runs
  // out first, so a short reply gives a shorter list, not an error.
  for (const SpcmpObjectEntry* o = objects; o->id && n < capacity && at < total; ++o) {
    const char* cr = static_cast<const char*>(std::memchr(reply + at, '\r', total - at));
    // A final piece without its carriage return is dropped as incomplete.
    if (!cr) break;
    const size_t len = static_cast<size_t>(cr - (reply + at));
    const size_t nameLen = std::strlen(o->name);
    // One value over 511 characters or one name over 255 fails the whole call, where the XML
    // parser would cut the text. The entries built so far are released first, as the caller has
    // not been given the array yet.
    if (len > 511 || nameLen > 255) {
      getconfigGetGroupObjectsFree(records, n);
      return 37;
    }
    char* name = new (std::nothrow) char[nameLen + 1];
    char* value = name ? new (std::nothrow) char[len + 1] : nullptr;
    if (!name || !value) {
      delete[] name;
      getconfigGetGroupObjectsFree(records, n);
      return 37;
    }
    // The table's name is copied even though the literal would outlive the list, because the free
    // function deletes every name it finds. The extra byte is the terminator.
    std::memcpy(name, o->name, nameLen + 1);
    std::memcpy(value, reply + at, len);
    value[len] = '\0';
    records[n++] = {o->id, o->kind, o->access, o->attributes, name, value};
    // Steps over the value and its carriage return. An empty value moves on by one and still takes
    // its row, so later values stay with the right objects.
    at += len + 1;
  }
  *list = records;
  *count = n;
  return 0;
}

}  // namespace

// Single entry point for both sources. On success the caller owns the list and releases it with
// getconfigGetGroupObjectsFree and the returned count, since there is no closing id 0 entry. The
// capacity is the largest number of objects returned; more than that are left out without an
// error.
int getconfigGetGroupObjects(const char* groupName, int index, SpcmpObjectEntry** list, int capacity, int* count) {
  if (!groupName || !list || !count || capacity <= 0) {
    std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: Internal parameter invalid\n");
    if (count) *count = 0;
    return 39;
  }
  *list = nullptr;
  *count = 0;
  // Reset before the request so that a true value afterwards belongs to this call. The parameter
  // check above returns before this point and leaves the old value.
  g_spadmFetchFirmwareStatus = false;
  int st = spadmIsXmlGeneration() ? xmlGroupObjects(groupName, index, list, capacity, count)
                                  : staticGroupObjects(groupName, index, list, capacity, count);
  if (st != 0) {
    // After a failure the caller always sees a null list and a count of 0. Both helpers publish a
    // list only on success, so this normally gets null, which the free function accepts.
    getconfigGetGroupObjectsFree(*list, *count);
    *list = nullptr;
    *count = 0;
  }
  return st;
}

}  // namespace kivlegacy
