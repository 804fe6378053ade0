/*
 * Lets tests reach the typed getter and setter slots of the operation table through one uniform
 * signature. Each row pairs a token with two lambdas that cast the caller's byte buffer to the
 * group's record type and call the slot of the table passed in. The lambdas capture nothing, which
 * is what lets them convert to the plain function pointers of GroupSlots. The slots are looked up
 * at call time, so the table must be filled before a row is used.
 */
#include "group_slots.h"

// For groups with a single instance: the index is accepted to fit the common signature and then
// dropped. The buffer behind r must be at least as large as Rec, since the slot sees it as a whole
// record.
#define PLAIN(token, getter, setter, Rec)                                                                      \
  {                                                                                                            \
    token, [](KivIpmi* t, uint8_t, uint8_t* r) { return t->getter(t, reinterpret_cast<Rec*>(r)); },            \
        [](KivIpmi* t, uint8_t, uint16_t m, uint8_t* r) { return t->setter(t, m, reinterpret_cast<Rec*>(r)); } \
  }
// For groups with several instances: the index goes on to the slot, ahead of the mask in the
// setter.
#define INDEXED(token, getter, setter, Rec)                                                                         \
  {                                                                                                                 \
    token, [](KivIpmi* t, uint8_t i, uint8_t* r) { return t->getter(t, i, reinterpret_cast<Rec*>(r)); },            \
        [](KivIpmi* t, uint8_t i, uint16_t m, uint8_t* r) { return t->setter(t, i, m, reinterpret_cast<Rec*>(r)); } \
  }

// A const array at namespace scope is local to its source file unless declared extern, so the
// declaration is what lets the other tests link to it.
extern const GroupSlots kGroupSlots[];
// 34 rows, the same number of groups that layouts_test.cpp expects from kivExtGroups. The rows are
// not strictly in token order, so find a group by its token and not by its position.
const GroupSlots kGroupSlots[] = {
    PLAIN(0x01, getKivIpv6Group, setKivIpv6Group, IPv6GroupRecord),
    PLAIN(0x02, getKivNicLinkSetGroup, setKivNicLinkSetGroup, NicLinkSetGroupRecord),
    PLAIN(0x03, getKivLanTuneGroup, setKivLanTuneGroup, LanTuneGroupRecord),
    PLAIN(0x05, getKivSnmpGroup, setKivSnmpGroup, SnmpGroupRecord),
    PLAIN(0x06, getKivDnsDdnsGroup, setKivDnsDdnsGroup, DnsDdnsGroupRecord),
    PLAIN(0x07, getKivAdCfg, setKivAdCfg, AdCfgRecord),
    INDEXED(0x08, getKivEmailAlertCfg, setKivEmailAlertCfg, EmailAlertCfgRecord),
    PLAIN(0x09, getKivSslCfg, setKivSslCfg, SslCfgRecord),
    PLAIN(0x0A, getKivSshCfg, setKivSshCfg, SshCfgRecord),
    PLAIN(0x0B, getKivTelnetCfg, setKivTelnetCfg, TelnetCfgRecord),
    PLAIN(0x0C, getKivWebServerCfg, setKivWebServerCfg, WebServerCfgRecord),
    PLAIN(0x0D, getKivCrCfg, setKivCrCfg, CrCfgRecord),
    PLAIN(0x0E, getKivVmCfg, setKivVmCfg, VmCfgRecord),
    PLAIN(0x10, getKivFwUpdate, setKivFwUpdate, FwUpdateRecord),
    PLAIN(0x11, getKivSerialShell, setKivSerialShell, SerialShellRecord),
    PLAIN(0x12, getKivMisc, setKivMisc, MiscRecord),
    PLAIN(0x13, getKivOobSecurity, setKivOobSecurity, OobSecurityRecord),
    PLAIN(0x18, getKivNicTeamingGroup, setKivNicTeamingGroup, NicTeamingGroupRecord),
    PLAIN(0x19, getKivTimeZoneGroup, setKivTimeZoneGroup, TimeZoneGroupRecord),
    INDEXED(0x1B, getKivSsadCfg, setKivSsadCfg, SsadCfgRecord),
    PLAIN(0x1E, KivGetKivPostConsRedDisable, KivSetKivPostConsRedDisable, ConsredDisableRecord),
    PLAIN(0x20, getKivIPv6ExtGroup, setKivIPv6ExtGroup, IPv6ExtGroupRecord),
    INDEXED(0x21, getKivIPSecGroup, setKivIPSecGroup, IPSecGroupRecord),
    INDEXED(0x22, getKivIkeGroup, setKivIkeGroup, IkeGroupRecord),
    PLAIN(0x23, getKivIPv6URLGroup, setKivIPv6URLGroup, IPv6URLGroupRecord),
    INDEXED(0x24, getKivUdCfg, setKivUdCfg, UdCfgRecord),
    PLAIN(0x25, getKivSmartCardCfg, setKivSmartCardCfg, SmartCardCfgRecord),
    PLAIN(0x27, getKivVMediaSharingGroup, setKivVMediaSharingGroup, VMediaSharingGroupRecord),
    PLAIN(0x28, getKivRemoteSysLogGroup, setKivRemoteSysLogGroup, RemoteSysLogGroupRecord),
    PLAIN(0x29, getKivLDAPCfg, setKivLDAPCfg, LDAPCfgRecord),
    INDEXED(0x2A, getKivLDAPRoleGroupCfg, setKivLDAPRoleGroupCfg, LDAPRoleGroupCfgRecord),
    PLAIN(0x2D, getKivAdSrvLookUp, setKivAdSrvLookUp, AdSrvLookUpRecord),
    // A setter that sends one switch twice, and a group without a setter.
    PLAIN(0x1D, KivGetKivLocalConfigDisable, KivSetKivLocalConfigDisable, CfgDisableRecord),
    {0x0F, [](KivIpmi* t, uint8_t, uint8_t* r) { return t->getKivInfo(t, reinterpret_cast<KivInfoRecord*>(r)); },
     nullptr},
};
#undef PLAIN
#undef INDEXED

// Counted here because the header declares the array without a size, where sizeof cannot be
// applied to it.
const size_t kGroupSlotCount = sizeof kGroupSlots / sizeof kGroupSlots[0];
