// Random controller answers to the NIC, teaming, DNS, access policy, SOL, IPMI-over-LAN, IPv6, IPsec, IKE,
// serial console shell, console redirection, directory service, generic LDAP, controller settings, virtual media, key management
// profile and PCIe power allocation getters (the last two over text commands) and random texts
// to their setters and to the list splitter, over an in-process table whose read slots answer bytes of
// the input. A getter must never write past the caller's length, and writes
// only a terminated text on success (the OEM status getters may leave
// "Unknown" on a failed request); no accessor crashes.
#include "accessors/consred.h"
#include "accessors/directory.h"
#include "accessors/dns.h"
#include "accessors/ipmi_lan.h"
#include "accessors/ipsec.h"
#include "accessors/ipv6.h"
#include "accessors/kiv.h"
#include "accessors/kmsprofile.h"
#include "accessors/nic.h"
#include "accessors/power.h"
#include "accessors/sec.h"
#include "accessors/serial.h"
#include "accessors/teaming.h"
#include "accessors/util.h"
#include "accessors/vm.h"
#include "accessors/sol.h"
#include "accessors/syscore.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bytes the read slots hand out in the current run. The slots' lambdas capture nothing, so the
// answer and the failure flag have to live at namespace scope.
std::vector<uint8_t> g_answer;
// One flag for the whole run: while it is set, every slot that returns through rc() reports a
// failed command, reads and writes alike.
bool g_fail = false;

// Aborts directly instead of using assert, so the check also holds in builds with NDEBUG. The
// fuzzer takes the abort as a crash and keeps the input.
void check(bool ok) {
  if (!ok) std::abort();
}
// Repeats the answer until n bytes are written: an answer of 1 2 3 over six bytes gives 1 2 3 1 2
// 3. An empty answer gives zeros, which also avoids a remainder by zero. The target's size is not
// known here, so n must not exceed it.
void fill(void* p, size_t n) {
  uint8_t* b = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) b[i] = g_answer.empty() ? 0 : g_answer[i % g_answer.size()];
}
// The read slots fill their target before they return this, so a failed request still leaves input
// bytes behind. An accessor that used the record without looking at the status would work on them.
KivIpmiStatus rc() { return KivIpmiStatus(g_fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS); }

// Builds the table the accessors call through. Slots not assigned here stay null from the empty
// initializer, so an accessor added to the lists below needs its slots set here first. The write
// slots drop what they are given and return only the status.
KivIpmi makeTable() {
  KivIpmi t{};
  t.getKivNicLinkSetGroup = [](KivIpmi*, NicLinkSetGroupRecord* r) {
    // The literal is the number of record bytes overwritten. It has to follow the record type when
    // that changes: too large writes past the record, too small leaves its tail out of the
    // fuzzing.
    fill(r, 6);
    return rc();
  };
  t.setKivNicLinkSetGroup = [](KivIpmi*, uint16_t, NicLinkSetGroupRecord*) { return rc(); };
  t.getKivLanTuneGroup = [](KivIpmi*, LanTuneGroupRecord* r) {
    fill(r, 36);
    return rc();
  };
  t.setKivLanTuneGroup = [](KivIpmi*, uint16_t, LanTuneGroupRecord*) { return rc(); };
  t.getKivNicTeamingGroup = [](KivIpmi*, NicTeamingGroupRecord* r) {
    // Every byte of the record comes from the input, including any length or flag bytes and the
    // ends of texts, so nothing in it can be assumed terminated or in range.
    fill(r, 277);
    return rc();
  };
  t.setKivNicTeamingGroup = [](KivIpmi*, uint16_t, NicTeamingGroupRecord*) { return rc(); };
  t.getKivOobSecurity = [](KivIpmi*, OobSecurityRecord* r) {
    fill(r, 19);
    return rc();
  };
  t.setKivOobSecurity = [](KivIpmi*, uint16_t, OobSecurityRecord*) { return rc(); };
  // The accessor gets any 32-bit pattern here, not just 0 and 1. Because the answer repeats, the
  // single byte 1 reads as 0x01010101; a plain 1 takes the four bytes 1 0 0 0 on a little-endian
  // machine.
  t.getLanChanState = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setLanChanState = [](KivIpmi*, uint32_t) { return rc(); };
  t.getLanChanPrivLimit = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setLanChanPrivLimit = [](KivIpmi*, uint32_t) { return rc(); };
  t.getPetState = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setPetState = [](KivIpmi*, uint32_t) { return rc(); };
  t.getLanPetCommunityName = [](KivIpmi*, char* c) {
    // The slot is told no capacity, so the caller's array must hold at least these 19 bytes.
    fill(c, 19);
    return rc();
  };  // unterminated at worst
  t.setLanPetCommunityName = [](KivIpmi*, const char*) { return rc(); };
  t.getKivAdCfg = [](KivIpmi*, AdCfgRecord* r) {
    fill(r, 2324);
    return rc();
  };
  t.setKivAdCfg = [](KivIpmi*, uint16_t, AdCfgRecord*) { return rc(); };
  t.getKivAdSrvLookUp = [](KivIpmi*, AdSrvLookUpRecord* r) {
    fill(r, 517);
    return rc();
  };
  t.setKivAdSrvLookUp = [](KivIpmi*, uint16_t, AdSrvLookUpRecord*) { return rc(); };
  t.getKivLDAPCfg = [](KivIpmi*, LDAPCfgRecord* r) {
    // The largest record in the table. Repetition lets a short input cover it: a 10-byte answer is
    // laid down 334 times, and its first 4 bytes once more.
    fill(r, 3344);
    return rc();
  };
  t.setKivLDAPCfg = [](KivIpmi*, uint16_t, LDAPCfgRecord*) { return rc(); };
  t.getKivDnsDdnsGroup = [](KivIpmi*, DnsDdnsGroupRecord* r) {
    fill(r, 333);
    return rc();
  };
  t.setKivDnsDdnsGroup = [](KivIpmi*, uint16_t, DnsDdnsGroupRecord*) { return rc(); };
  t.getNicIpAddr = [](KivIpmi*, uint8_t* a) {
    // Addresses cross the table as raw bytes, so the conversion to text and the check against the
    // caller's length are left to the getter under test.
    fill(a, 4);
    return rc();
  };
  t.setNicIpAddr = [](KivIpmi*, const uint8_t*) { return rc(); };
  t.getNicSubnetMask = [](KivIpmi*, uint8_t* a) {
    fill(a, 4);
    return rc();
  };
  t.setNicSubnetMask = [](KivIpmi*, const uint8_t*) { return rc(); };
  t.getNicGateway = [](KivIpmi*, uint8_t* a) {
    fill(a, 4);
    return rc();
  };
  t.setNicGateway = [](KivIpmi*, const uint8_t*) { return rc(); };
  // The MAC address has a read slot only, in step with kSetters, which has no entry for it.
  t.getNicMacAddr = [](KivIpmi*, uint8_t* a) {
    fill(a, 6);
    return rc();
  };
  t.getNicUseDhcpState = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setNicUseDhcpState = [](KivIpmi*, uint32_t) { return rc(); };
  t.getNicVlanState = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setNicVlanState = [](KivIpmi*, uint32_t) { return rc(); };
  t.getNicVlanID = [](KivIpmi*, uint16_t* v) {
    fill(v, 2);
    return rc();
  };
  t.setNicVlanID = [](KivIpmi*, uint16_t) { return rc(); };
  t.getNicVlanPriority = [](KivIpmi*, uint8_t* v) {
    fill(v, 1);
    return rc();
  };
  // The priority is read into one byte but written as a 32-bit value. The lambda has to keep the
  // slot's own parameter types, which differ between the two directions.
  t.setNicVlanPriority = [](KivIpmi*, uint32_t) { return rc(); };
  t.getNicSelection = [](KivIpmi*, uint8_t* v) {
    fill(v, 1);
    return rc();
  };
  t.getLOMStatus = [](KivIpmi*, uint8_t* v) {
    fill(v, 1);
    return rc();
  };
  t.getSolState = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setSolState = [](KivIpmi*, uint32_t) { return rc(); };
  t.getSolBaudRate = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setSolBaudRate = [](KivIpmi*, uint32_t) { return rc(); };
  t.getSolMinReqPriv = [](KivIpmi*, uint32_t* v) {
    fill(v, 4);
    return rc();
  };
  t.setSolMinReqPriv = [](KivIpmi*, uint32_t) { return rc(); };
  t.getSolAccumInterval = [](KivIpmi*, uint8_t* v) {
    fill(v, 1);
    return rc();
  };
  t.setSolAccumInterval = [](KivIpmi*, uint32_t) { return rc(); };
  t.getSolSendThld = [](KivIpmi*, uint8_t* v) {
    fill(v, 1);
    return rc();
  };
  t.setSolSendThld = [](KivIpmi*, uint32_t) { return rc(); };
  t.getKivIPv6ExtGroup = [](KivIpmi*, IPv6ExtGroupRecord* r) {
    fill(r, 812);
    return rc();
  };
  t.setKivIPv6ExtGroup = [](KivIpmi*, uint16_t, IPv6ExtGroupRecord*) { return rc(); };
  t.getKivIPv6URLGroup = [](KivIpmi*, IPv6URLGroupRecord* r) {
    fill(r, 82);
    return rc();
  };
  t.setKivIPv6URLGroup = [](KivIpmi*, uint16_t, IPv6URLGroupRecord*) { return rc(); };
  // The policy number is ignored, so instance 0 and instance 17 read the same 123 bytes. What
  // varies with the instance is the accessor's own handling of it.
  t.getKivIPSecGroup = [](KivIpmi*, uint8_t, IPSecGroupRecord* r) {
    fill(r, 123);
    return rc();
  };
  t.setKivIPSecGroup = [](KivIpmi*, uint8_t, uint16_t, IPSecGroupRecord*) { return rc(); };
  t.getKivIkeGroup = [](KivIpmi*, uint8_t, IkeGroupRecord* r) {
    fill(r, 70);
    return rc();
  };
  t.setKivIkeGroup = [](KivIpmi*, uint8_t, uint16_t, IkeGroupRecord*) { return rc(); };
  // This record is only read; the name, description and version getters that the lists hold have
  // no setters beside them.
  t.getKivInfo = [](KivIpmi*, KivInfoRecord* r) {
    fill(r, 377);
    return rc();
  };
  t.getKivFwUpdate = [](KivIpmi*, FwUpdateRecord* r) {
    fill(r, 387);
    return rc();
  };
  t.setKivFwUpdate = [](KivIpmi*, uint16_t, FwUpdateRecord*) { return rc(); };
  t.getKivTimeZoneGroup = [](KivIpmi*, TimeZoneGroupRecord* r) {
    fill(r, 5);
    return rc();
  };
  t.setKivTimeZoneGroup = [](KivIpmi*, uint16_t, TimeZoneGroupRecord*) { return rc(); };
  t.getKivCrCfg = [](KivIpmi*, CrCfgRecord* r) {
    fill(r, 12);
    return rc();
  };
  t.setKivCrCfg = [](KivIpmi*, uint16_t, CrCfgRecord*) { return rc(); };
  // The two console redirection switches use the same two-byte record type but separate slots, so
  // each pair of accessors can be run against its own.
  t.KivGetKivPostConsRedDisable = [](KivIpmi*, ConsredDisableRecord* r) {
    fill(r, 2);
    return rc();
  };
  t.KivSetKivPostConsRedDisable = [](KivIpmi*, uint16_t, ConsredDisableRecord*) { return rc(); };
  t.KivGetKivLocalConsredDisable = [](KivIpmi*, ConsredDisableRecord* r) {
    fill(r, 2);
    return rc();
  };
  t.KivSetKivLocalConsredDisable = [](KivIpmi*, uint16_t, ConsredDisableRecord*) { return rc(); };
  t.getKivSerialShell = [](KivIpmi*, SerialShellRecord* r) {
    fill(r, 179);
    return rc();
  };
  t.setKivSerialShell = [](KivIpmi*, uint16_t, SerialShellRecord*) { return rc(); };
  t.getKivVmCfg = [](KivIpmi*, VmCfgRecord* r) {
    fill(r, 526);
    return rc();
  };
  t.setKivVmCfg = [](KivIpmi*, uint16_t, VmCfgRecord*) { return rc(); };
  t.getKivMisc = [](KivIpmi*, MiscRecord* r) {
    fill(r, 525);
    return rc();
  };
  t.setKivMisc = [](KivIpmi*, uint16_t, MiscRecord*) { return rc(); };
  // The SD card's flags and its key request: the value and the card's status word.
  t.getKivTapvolSDEnabled = [](KivIpmi*, uint32_t* v, uint32_t* status) {
    // Only the flag varies in this slot and the next. The card's status word is held at zero, so
    // failures come through the returned status alone.
    fill(v, 4);
    *status = 0;
    return rc();
  };
  t.getKivTapvolSDWriteProtect = [](KivIpmi*, uint32_t* v, uint32_t* status) {
    fill(v, 4);
    *status = 0;
    return rc();
  };
  t.setKivTapvolSDEnable = [](KivIpmi*, uint32_t*, uint32_t* status) {
    // Here the card's status word does come from the input, apart from the returned status, so a
    // call that succeeds can still carry a nonzero card status.
    fill(status, 4);
    return rc();
  };
  t.kivVmDisconnect = [](KivIpmi*) { return rc(); };
  // Text commands: the service present unless the answer's first byte is odd,
  // the reply the answer's bytes as text (cut to the capacity, terminated).
  t.KcsPtKivCheckMw = [](KivIpmi*, uint32_t* absent) {
    *absent = g_answer.empty() ? 0 : g_answer[0] & 1;
    return rc();
  };
  t.KcsPtKivProcessCmd = [](KivIpmi*, const char*, char* reply, uint32_t capacity) {
    // One byte is kept for the terminator, so the capacity must be at least 1. With a capacity of
    // 16 and a 40-byte answer, 15 bytes are copied and the terminator lands at index 15.
    size_t n = g_answer.size() < capacity - 1 ? g_answer.size() : capacity - 1;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The first byte serves the presence check as well: a reply starting with '0' (0x30)
    // means present, one starting with '1' (0x31) absent.
    if (n) std::memcpy(reply, g_answer.data(), n);
    reply[n] = '\0';
    return rc();
  };
  return t;
}

// A getter receives the caller's buffer and its length in bytes, terminator included; the checks
// in the entry point rest on that meaning.
typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// The second input byte picks the entry, modulo the list's size, so at most 256 entries can be
// reached. Adding or moving one makes saved inputs run other getters. The signature decides the
// list, not the name: IPv6Enable stands here and IPv6Enabled among the setters.
const Getter kGetters[] = {
    NicIsEnabled,
    IPv4IsEnabled,
    NicGetIpAddress,
    NicGetSubnetMask,
    NicGetGatewayAddress,
    NicGetMacAddress,
    NicIsDhcpEnabled,
    NicGetSpeed,
    NicGetDuplex,
    NicGetMtu,
    NicGetOperatingMode,
    NicGetAutoNeg,
    NicGetTcpRetransmitMin,
    NicGetTcpRetransmitMax,
    NicGetTcpMsl,
    NicGetIpTtl,
    NicGetIpReassTtl,
    NicGetTcpSrttBase,
    NicGetTcpSrttDefault,
    NicGetIpLocalSubnets,
    NicVLanEnabled,
    NicGetVLanId,
    NicGetVLanPriority,
    NicGetNicSelection,
    NicGetActiveLOM,
    NicGetLOMLinkStatus,
    NicGetLOMLinkSpeed,
    NicGetLOMLinkMode,
    DnsEnabled,
    DnsFromDhcp,
    DnsGetPrimaryServerAddress,
    DnsGetSecondaryServerAddress,
    DnsGetKivName,
    DnsDomainNameFromDhcp,
    DnsGetDomainName,
    SolEnabled,
    SolGetBaudRate,
    SolGetChannelPrivilegeLimit,
    SolGetAccumulateInterval,
    SolGetSendThreshold,
    NicGetTeamingMode,
    NicGetTeamingPollMode,
    NicGetTeamingArpInterval,
    NicGetTeamingArpIpTarget,
    NicGetTeamingLacpRate,
    NicGetTeamingDownDelay,
    NicGetTeamingUpDelay,
    NicGetTeamingMiiMon,
    NicGetTeamingPrimary,
    SecEnforcedClientIpEnabled,
    SecGetEnforcedClientIp,
    SecGetEnforcedClientIpMask,
    SecGetEnforcedIpBlockEnabled,
    SecGetEnforcedIpBlockFailcount,
    SecGetEnforcedIpBlockFailWindow,
    SecGetEnforcedIpBlockPenaltyTime,
    IpmiLanEnabled,
    IpmiLanGetPrivilege,
    IpmiLanGetPetCommunityName,
    IpmiLanAlertsEnabled,
    IPv6Enable,
    IPv6GetIPAddress,
    IPv6GetIPGateway,
    IPv6GetPrefixLen,
    IPv6GetAutoConfig,
    IPv6GetAutoDns,
    IPv6GetDnsSr1Address,
    IPv6GetDnsSr2Address,
    IPv6GetLinkAddress,
    IPv6GetLinkLocalPrefixLen,
    IPv6GetExtAddr2,
    IPv6GetExtAddr2PrefixLen,
    IPv6GetExtAddr9,
    IPv6GetExtAddr9PrefixLen,
    IPv6GetExtAddr15,
    IPv6GetExtAddr15PrefixLen,
    IPv6URLGet,
    KivGetName,
    KivGetDescription,
    KivGetProductInfo,
    KivGetHardwareVersion,
    KivGetType,
    KivGetFirmwareVersion,
    KivGetFirmwareBuildVersion,
    KivGetFirmwareLastUpdate,
    KivGetFwUpdateTftpIpAddress,
    KivGetFwUpdateTftpPath,
    KivFwUpdateTftpEnabled,
    KivAsrEnabled,
    KivGetTimezoneOffset,
    KivGetDaylightSavingsOffset,
    SerialEnabled,
    SerialGetShellType,
    SerialRedirectEnabled,
    SerialGetMaxSessions,
    SerialGetIdleTimeout,
    SerialGetBaudRate,
    SerialAuthDisabled,
    SerialGetEscKey,
    SerialGetHistBufferSize,
    SerialGetConsoleLoginCommand,
    ConsredEnabled,
    ConsredGetMaxConnections,
    ConsredGetActiveConnections,
    ConsredGetKMPortNumber,
    ConsredGetVideoPortNumber,
    ConsredEncryptionEnabled,
    ConsredLocalServerVideoEnabled,
    ConsredIEConsoleUsesJavaEnabled,
    PostConsredDisabled,
    LocalConsredDisabled,
    ConsredGetAccessPriv,
    AdEnabled,
    AdGetKivName,
    AdGetTimeout,
    AdGetKivDomain,
    AdGetType,
    AdGetDcFilter1,
    AdGetDcFilter2,
    AdGetDcFilter3,
    AdGetGcFilter1,
    AdGetGcFilter2,
    AdGetGcFilter3,
    AdCertValidationEnabled,
    AdSSOEnabled,
    AdLookUpEnabled,
    AdUserDomainLookUpEnabled,
    AdGetLookUpDomainName,
    AdGlbLookUpEnabled,
    AdGetRootDomainName,
    LDAPEnabled,
    LDAPGetServerName,
    LDAPGetPort,
    LDAPGetBaseDN,
    LDAPGetUserAttribute,
    LDAPGetGroupAttribute,
    LDAPGetGroupAttrIsDN,
    LDAPGetBindDN,
    LDAPGetFilter,
    LDAPGetCertValidationEnabled,
    IPv6GetExtAddr3,
    IPv6GetExtAddr3PrefixLen,
    IPv6GetExtAddr4,
    IPv6GetExtAddr4PrefixLen,
    IPv6GetExtAddr5,
    IPv6GetExtAddr5PrefixLen,
    IPv6GetExtAddr6,
    IPv6GetExtAddr6PrefixLen,
    IPv6GetExtAddr7,
    IPv6GetExtAddr7PrefixLen,
    IPv6GetExtAddr8,
    IPv6GetExtAddr8PrefixLen,
    IPv6GetExtAddr10,
    IPv6GetExtAddr10PrefixLen,
    IPv6GetExtAddr11,
    IPv6GetExtAddr11PrefixLen,
    IPv6GetExtAddr12,
    IPv6GetExtAddr12PrefixLen,
    IPv6GetExtAddr13,
    IPv6GetExtAddr13PrefixLen,
    IPv6GetExtAddr14,
    IPv6GetExtAddr14PrefixLen,
    PowerGetPCIeAllocation,
    VirtMedAttached,
    VirtMedGetMaxConnections,
    VirtMedGetActiveConnections,
    VirtMedGetPortNumber,
    VirtMediaGetSslPortNumber,
    VirtMedEncryptionEnabled,
    VirtMedKeyEnabled,
    VirtMedGetImagePath,
    VirtMedGetImageFileName,
    VirtMedGetImageType,
    VirtMedBootOnceEnabled,
    VirtMedFloppyEmulEnabled,
    VirtMedSDCardRWStatus,
    LCDriveEnabled,
};
// Picked in the same way as the getters, but the lists do not run in parallel, so the same byte
// does not name a matching pair. LDAPSetBindPassword, for one, has no getter opposite it.
const Setter kSetters[] = {
    NicEnable,
    IPv4Enable,
    NicSetIpAddress,
    NicSetSubnetMask,
    NicSetGatewayAddress,
    NicEnableDhcp,
    NicSetSpeed,
    NicSetDuplex,
    NicSetMtu,
    NicSetOperatingMode,
    NicSetAutoNeg,
    NicSetTcpRetransmitMin,
    NicSetTcpRetransmitMax,
    NicSetTcpMsl,
    NicSetIpTtl,
    NicSetIpReassTtl,
    NicSetTcpSrttBase,
    NicSetTcpSrttDefault,
    NicSetIpLocalSubnets,
    NicVLanEnable,
    NicSetVLanId,
    NicSetVLanPriority,
    DnsEnable,
    DnsEnableDhcp,
    DnsSetPrimaryServerAddress,
    DnsSetSecondaryServerAddress,
    DnsSetKivName,
    DnsDomainNameEnableDhcp,
    DnsSetDomainName,
    SolEnable,
    SolSetBaudRate,
    SolSetChannelPrivilegeLimit,
    SolSetAccumulateInterval,
    SolSetSendThreshold,
    NicSetTeamingMode,
    NicSetTeamingPollMode,
    NicSetTeamingArpInterval,
    NicSetTeamingArpIpTarget,
    NicSetTeamingLacpRate,
    NicSetTeamingDownDelay,
    NicSetTeamingUpDelay,
    NicSetTeamingMiiMon,
    NicSetTeamingPrimary,
    SecEnforcedClientIpEnable,
    SecSetEnforcedClientIp,
    SecSetEnforcedClientIpMask,
    SecSetEnforcedIpBlockEnable,
    SecSetEnforcedIpBlockFailcount,
    SecSetEnforcedIpBlockFailWindow,
    SecSetEnforcedIpBlockPenaltyTime,
    IpmiLanEnable,
    IpmiLanSetPrivilege,
    IpmiLanSetPetCommunityName,
    IpmiLanAlertsEnable,
    IPv6Enabled,
    IPv6SetIPAddress,
    IPv6SetIPGateway,
    IPv6SetPrefixLen,
    IPv6SetAutoConfig,
    IPv6SetAutoDns,
    IPv6SetDnsSr1Address,
    IPv6SetDnsSr2Address,
    IPv6URLSet,
    KivFwUpdateTftpEnable,
    KivSetFwUpdateTftpPath,
    KivSetFwUpdateTftpIpAddress,
    KivSetTimezoneOffset,
    KivSetDaylightSavingsOffset,
    KivAsrEnable,
    SerialEnable,
    SerialSetShellType,
    SerialRedirectEnable,
    SerialSetIdleTimeout,
    SerialSetBaudRate,
    SerialAuthDisable,
    SerialSetEscKey,
    SerialSetHistBufferSize,
    SerialSetConsoleLoginCommand,
    ConsredEnable,
    ConsredSetMaxConnections,
    ConsredSetKMPortNumber,
    ConsredSetVideoPortNumber,
    ConsredEncryptionEnable,
    ConsredLocalServerVideoEnable,
    ConsredIEConsoleUsesJavaEnable,
    PostConsredDisable,
    LocalConsredDisable,
    ConsredSetAccessPriv,
    AdEnable,
    AdSetKivName,
    AdSetTimeout,
    AdSetKivDomain,
    AdSetType,
    AdSetDcFilter1,
    AdSetDcFilter2,
    AdSetDcFilter3,
    AdSetGcFilter1,
    AdSetGcFilter2,
    AdSetGcFilter3,
    AdCertValidationEnable,
    AdSSOEnable,
    AdLookUpEnable,
    AdUserDomainLookUpEnable,
    AdSetLookUpDomainName,
    AdGlbLookUpEnable,
    AdSetRootDomainName,
    LDAPEnable,
    LDAPSetServerName,
    LDAPSetPort,
    LDAPSetBaseDN,
    LDAPSetUserAttribute,
    LDAPSetGroupAttribute,
    LDAPSetGroupAttrIsDN,
    LDAPSetBindDN,
    LDAPSetBindPassword,
    LDAPSetFilter,
    LDAPSetCertValidationEnable,
    PowerSetPCIeAllocation,
    // The list splitter of the accessors' values: every token non-empty and
    // free of the separator.
    [](const char* text) {
      // Zeroed so that FreeTokens below gets a defined list even when the splitter fails before
      // storing anything.
      TokenList list{};
      AccessorStatus st = TokenizeString(text, ',', &list);
      // The status is part of the loop condition, so the tokens are looked at only after success.
      // For "a,,b" the gap between the commas must not come back as an empty token.
      for (uint32_t i = 0; st == ACCESSOR_SUCCESS && i < list.count; ++i)
        check(list.tokens[i] && *list.tokens[i] && !std::strchr(list.tokens[i], ','));
      // Runs on success and on failure alike; otherwise each such input would leave its tokens
      // allocated, and memory would grow over a long fuzzing run.
      FreeTokens(&list);
      return st;
    },
    VirtMedAttach,
    VirtMedSetMaxConnections,
    VirtMedSetPortNumber,
    VirtMediaSetSslPortNumber,
    VirtMedEncryptionEnable,
    VirtMedKeyEnable,
    VirtMedSetImagePath,
    VirtMedSetImageFileName,
    VirtMedSetImageType,
    VirtMedBootOnceEnable,
    VirtMedFloppyEmulEnable,
    LCDriveEnable,
    // The virtual media actions (the text is not theirs).
    [](const char*) { return VirtMedDisconnectDevices(); },
    [](const char*) {
      // Only a place for the action to write the card's status; its value is not checked.
      uint32_t status = 0;
      return VirtMedResetKey(&status);
    },
};

// These accessors take an instance number ahead of the usual arguments, so they need their own
// types and lists.
typedef AccessorStatus (*IndexedGetter)(uint32_t, char*, uint16_t);
typedef AccessorStatus (*IndexedSetter)(uint32_t, const char*);
// 29 entries against 27 setters, since the two instance ID getters have no counterpart. A second
// input byte of 1 therefore picks IPSecGetFrPlyName here but IPSecSetRemoteAddr in the setter
// list, and 29 wraps round to the first getter.
const IndexedGetter kIndexedGetters[] = {
    IPSecGetInstanceID,
    IPSecGetFrPlyName,
    IPSecGetRemoteAddr,
    IPSecGetRemotePrefix,
    IPSecGetProtocolPort,
    IPSecGetProtocolPortDir,
    IPSecGetLocalPort,
    IPSecGetLocalPortDir,
    IPSecGetRemotePort,
    IPSecGetRemotePortDir,
    IPSecGetTrnfmGrp,
    IPSecGetTrnfmGrpSet,
    IPSecGetTunnelAddr,
    IPSecGetTunnelTrnfmGrp,
    IPSecGetTunnelTrnfmGrpSet,
    IkeGetInstanceID,
    IkeGetFrPlyName,
    IkeGetRemoteAddr,
    IkeGetRemotePrefix,
    IkeGetSaLifetime,
    IkeGetPfsMode,
    IkeGetDhGrp,
    IkeGetAuth,
    IkeGetEncryption,
    IkeGetHash,
    KMSProfileGetIPAddress,
    KMSProfileGetPortNumber,
    KMSProfileGetTimeout,
    KMSProfileGetDevGroup,
};
const IndexedSetter kIndexedSetters[] = {
    IPSecSetFrPlyName,
    IPSecSetRemoteAddr,
    IPSecSetRemotePrefix,
    IPSecSetProtocolPort,
    IPSecSetProtocolPortDir,
    IPSecSetLocalPort,
    IPSecSetLocalPortDir,
    IPSecSetRemotePort,
    IPSecSetRemotePortDir,
    IPSecSetTrnfmGrp,
    IPSecSetTrnfmGrpSet,
    IPSecSetTunnelAddr,
    IPSecSetTunnelTrnfmGrp,
    IPSecSetTunnelTrnfmGrpSet,
    IkeSetFrPlyName,
    IkeSetRemoteAddr,
    IkeSetRemotePrefix,
    IkeSetSaLifetime,
    IkeSetPfsMode,
    IkeSetDhGrp,
    IkeSetAuth,
    IkeSetEncryption,
    IkeSetHash,
    KMSProfileSetIPAddress,
    KMSProfileSetPortNumber,
    KMSProfileSetTimeout,
    KMSProfileSetDevGroup,
};

}  // namespace

// Byte 0 holds the switches: bit 0 chooses getter or setter, bit 7 makes the requests fail. Byte 1
// picks the accessor. A getter takes its buffer length from byte 2 and its answer from the rest; a
// setter's text starts at byte 2. So 0x07 runs a policy getter on instance 1 with requests that
// succeed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and kept, because the global pointer set below must still point to a
  // live table after this function returns.
  static KivIpmi table = makeTable();
  g_pKivIpmi = &table;
  // The getter path reads data[2], so three bytes are the least it can work with. A setter then
  // has at least one byte of text, which may be zero and so give an empty string.
  if (size < 3) return 0;
  const size_t nGet = sizeof kGetters / sizeof kGetters[0], nSet = sizeof kSetters / sizeof kSetters[0];
  // Has to be set before an accessor runs, since the slots read it through rc() during the call.
  g_fail = data[0] & 0x80;
  // Bit 1: a policy accessor, its instance (0 to 17) from the low bits of the first byte.
  const bool indexed = data[0] & 2;
  // The mask drops the failure bit, which the shift has moved to bit 5. The five bits left give 0
  // to 31, and 18 to 31 wrap to 0 to 13: a first byte of 0x4B yields 18 and so instance 0.
  const uint32_t index = uint32_t(data[0] >> 2 & 0x1F) % 18;
  const size_t nIndexedGet = sizeof kIndexedGetters / sizeof kIndexedGetters[0];
  const size_t nIndexedSet = sizeof kIndexedSetters / sizeof kIndexedSetters[0];
  if (data[0] & 1) {
    // A single byte, so lengths run from 0 to 255. Zero is wanted too: it leaves no room even for
    // a terminator.
    uint16_t length = data[2];
    // An input of exactly three bytes leaves the answer empty, and fill then hands out zeros.
    g_answer.assign(data + 3, data + size);
    // Sixteen bytes beyond the stated length act as a guard zone. The filler is deliberately not
    // zero: a terminator found later must have been written by the getter.
    std::vector<char> buffer(size_t(length) + 16, 'Q');
    AccessorStatus st = indexed ? kIndexedGetters[data[1] % nIndexedGet](index, buffer.data(), length)
                                : kGetters[data[1] % nGet](buffer.data(), length);
    // With a length of 8, positions 8 to 23 must still hold the filler, even when the getter
    // reported a failure.
    for (size_t i = length; i < buffer.size(); ++i) check(buffer[i] == 'Q');
    // Success promises a terminator inside the caller's length. With length 0 there is nowhere for
    // one, so a getter that reports success there aborts the run. After a failure the bytes within
    // the length are not checked.
    if (st == 0) check(std::memchr(buffer.data(), 0, length) != nullptr);
  } else {
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // Cuts the text at its first zero byte, so the string is exactly what a setter sees through
    // its C pointer: the bytes '1' '2' 0 'x' become "12".
    text = text.c_str();
    if (indexed) {
      // The returned status is ignored, because a setter may accept or refuse a random text; the
      // run fails only on a crash or an abort.
      kIndexedSetters[data[1] % nIndexedSet](index, text.c_str());
    } else {
      kSetters[data[1] % nSet](text.c_str());
    }
  }
  return 0;
}
