// The provider property tables: per class each property with the getter and
// the setter of the accessor layer that read and write it, in table order;
// and the service ports that must not collide.
#include "objects/classes/provider_tables.h"

#include "accessors/alerting.h"
#include "accessors/bmc.h"
#include "accessors/certs.h"
#include "accessors/csrdata.h"
#include "accessors/directory.h"
#include "accessors/dns.h"
#include "accessors/group_accessors.h"
#include "accessors/ipmi_lan.h"
#include "accessors/ipmi_serial.h"
#include "accessors/ipsec.h"
#include "accessors/ipv6.h"
#include "accessors/kiv.h"
#include "accessors/kmsprofile.h"
#include "accessors/nic.h"
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "accessors/power.h"
#include "accessors/sec.h"
#include "accessors/serverinfo.h"
#include "accessors/sol.h"
#include "accessors/system.h"
#include "accessors/teaming.h"
#include "accessors/user_accessors.h"
#include "accessors/watchdog.h"

// A row is name, getter, setter. A null setter marks a property that cannot be written, as in all
// the rows here, and a null getter one that cannot be read. Either slot may be null in a live row,
// so only the null name can mark the end of a table. The names are plain strings: the compiler
// does not notice one that differs from the class definition. SystemRevision stands earlier here
// than in that definition, which shows that the two are matched by name.
const ProviderPropertyRow oemSystemPropertyTable[] = {
    {"Description", SystemGetDescription, nullptr},
    {"Reseller", SystemGetResellerName, nullptr},
    {"BiosVersion", SystemGetBiosVersion, nullptr},
    {"PowerStatus", SystemGetPowerStatus, nullptr},
    {"SystemTag", SystemGetSystemTag, nullptr},
    {"NumericTagCode", SystemGetNumTagCode, nullptr},
    {"HostName", SystemGetHostName, nullptr},
    {"OSName", SystemGetOsName, nullptr},
    {"NumberOfNics", SystemGetNumNics, nullptr},
    {"Oem", SystemGetOemStatus, nullptr},
    {"SystemRevision", SystemGetSysRevision, nullptr},
    {"Eth1Mac", SystemGetEth1Mac, nullptr},
    {"iSCSI1", SystemGetiSCSI1, nullptr},
    {"Eth2Mac", SystemGetEth2Mac, nullptr},
    {"iSCSI2", SystemGetiSCSI2, nullptr},
    {"Eth3Mac", SystemGetEth3Mac, nullptr},
    {"iSCSI3", SystemGetiSCSI3, nullptr},
    {"Eth4Mac", SystemGetEth4Mac, nullptr},
    {"iSCSI4", SystemGetiSCSI4, nullptr},
    {nullptr, nullptr, nullptr},
};

// The nine rows from Name to KivType can only be read; the six from TftpEnabled on can also be
// written. KivTime is in the first group although both offsets are in the second, so a client can
// shift the time zone through this table but cannot set the clock.
const ProviderPropertyRow oemKivPropertyTable[] = {
    {"Name", KivGetName, nullptr},
    {"Description", KivGetDescription, nullptr},
    {"ProductInfo", KivGetProductInfo, nullptr},
    {"HardwareVersion", KivGetHardwareVersion, nullptr},
    {"FirmwareVersion", KivGetFirmwareVersion, nullptr},
    {"BuildVersion", KivGetFirmwareBuildVersion, nullptr},
    {"FirmwareUpdated", KivGetFirmwareLastUpdate, nullptr},
    {"KivTime", KivGetTime, nullptr},
    {"KivType", KivGetType, nullptr},
    {"TftpEnabled", KivFwUpdateTftpEnabled, KivFwUpdateTftpEnable},
    {"TftpIpAddress", KivGetFwUpdateTftpIpAddress, KivSetFwUpdateTftpIpAddress},
    {"TftpPath", KivGetFwUpdateTftpPath, KivSetFwUpdateTftpPath},
    {"TimezoneOffset", KivGetTimezoneOffset, KivSetTimezoneOffset},
    {"DaylightOffset", KivGetDaylightSavingsOffset, KivSetDaylightSavingsOffset},
    {"AsrEnabled", KivAsrEnabled, KivAsrEnable},
    {nullptr, nullptr, nullptr},
};

// Six rows have no setter: MacAddress, NicSelection and the four about the LOM. Each setting has
// its own accessor pair, so a new address, mask and gateway arrive as three separate calls, as do
// Speed, Duplex and AutoNegotiation. LOMLinkSpeed and Speed are served by different getters and
// need not give the same answer.
const ProviderPropertyRow oemNicPropertyTable[] = {
    {"Enabled", NicIsEnabled, NicEnable},
    {"IPv4Enabled", IPv4IsEnabled, IPv4Enable},
    {"IpAddress", NicGetIpAddress, NicSetIpAddress},
    {"SubnetMask", NicGetSubnetMask, NicSetSubnetMask},
    {"Gateway", NicGetGatewayAddress, NicSetGatewayAddress},
    {"MacAddress", NicGetMacAddress, nullptr},
    {"DhcpEnabled", NicIsDhcpEnabled, NicEnableDhcp},
    {"Speed", NicGetSpeed, NicSetSpeed},
    {"Duplex", NicGetDuplex, NicSetDuplex},
    {"MTU", NicGetMtu, NicSetMtu},
    {"Mode", NicGetOperatingMode, NicSetOperatingMode},
    {"AutoNegotiation", NicGetAutoNeg, NicSetAutoNeg},
    {"TcpRetransmitMin", NicGetTcpRetransmitMin, NicSetTcpRetransmitMin},
    {"TcpRetransmitMax", NicGetTcpRetransmitMax, NicSetTcpRetransmitMax},
    {"TcpMsl", NicGetTcpMsl, NicSetTcpMsl},
    {"IpTtl", NicGetIpTtl, NicSetIpTtl},
    {"ReassTtl", NicGetIpReassTtl, NicSetIpReassTtl},
    {"SrttBase", NicGetTcpSrttBase, NicSetTcpSrttBase},
    {"SrttDefault", NicGetTcpSrttDefault, NicSetTcpSrttDefault},
    {"IpSubnetsLocal", NicGetIpLocalSubnets, NicSetIpLocalSubnets},
    {"VLanEnabled", NicVLanEnabled, NicVLanEnable},
    {"VLanId", NicGetVLanId, NicSetVLanId},
    {"VLanPriority", NicGetVLanPriority, NicSetVLanPriority},
    {"TeamingMode", NicGetTeamingMode, NicSetTeamingMode},
    {"TeamingPollMode", NicGetTeamingPollMode, NicSetTeamingPollMode},
    {"TeamingArpInterval", NicGetTeamingArpInterval, NicSetTeamingArpInterval},
    {"TeamingArpTarget", NicGetTeamingArpIpTarget, NicSetTeamingArpIpTarget},
    {"TeamingLacpRate", NicGetTeamingLacpRate, NicSetTeamingLacpRate},
    {"TeamingDownDelay", NicGetTeamingDownDelay, NicSetTeamingDownDelay},
    {"TeamingUpDelay", NicGetTeamingUpDelay, NicSetTeamingUpDelay},
    {"TeamingMiiMon", NicGetTeamingMiiMon, NicSetTeamingMiiMon},
    {"TeamingPrimary", NicGetTeamingPrimary, NicSetTeamingPrimary},
    {"NicSelection", NicGetNicSelection, nullptr},
    {"ActiveLOM", NicGetActiveLOM, nullptr},
    {"LOMLinkStatus", NicGetLOMLinkStatus, nullptr},
    {"LOMLinkSpeed", NicGetLOMLinkSpeed, nullptr},
    {"LOMLinkMode", NicGetLOMLinkMode, nullptr},
    {nullptr, nullptr, nullptr},
};

// LanEnabled is the only row that can be written. The count of open sessions is called
// NumActiveSessions here and not ActiveSessions as in the service tables, so code that looks for
// one name across classes will miss the other.
const ProviderPropertyRow oemBmcPropertyTable[] = {
    {"Name", BmcGetName, nullptr},
    {"IpmiVersion", BmcGetIpmiVersion, nullptr},
    {"MaxSessions", BmcGetMaxActiveSessions, nullptr},
    {"NumActiveSessions", BmcGetNumActiveSessions, nullptr},
    {"FirmwareVersion", BmcGetFirmwareVersion, nullptr},
    {"LanEnabled", BmcIsLanEnabled, BmcEnableLan},
    {nullptr, nullptr, nullptr},
};

// An indexed table: its accessors take the user's index as first argument, followed by the
// arguments of a plain accessor. UserID has no setter because it is the key; writing it would turn
// one account into another. Password has no getter, so code that reads all properties of a user
// must test the slot before calling it. The row order follows the class definition.
const IndexedPropertyRow meUserPropertyTable[] = {
    {"UserID", UserGetUserID, nullptr},
    {"Enabled", UserEnabled, UserEnable},
    {"UserName", UserGetName, UserSetName},
    {"Password", nullptr, UserSetPassword},
    {"KivPrivilege", UserGetKivPrivilege, UserSetKivPrivilege},
    {"LanPrivilege", UserGetLanPrivilege, UserSetLanPrivilege},
    {"SerialPrivilege", UserGetSerialPrivilege, UserSetSerialPrivilege},
    {"SOLEnabled", UserSolEnabled, UserSolEnable},
    {nullptr, nullptr, nullptr},
};

// All eighteen rows have both a getter and a setter. The three domain controllers and three global
// catalogues are fixed slots with a function pair each, so this table needs no index, and a fourth
// server would need a new row and new accessors. The row number must agree with the accessor
// number: DomainController2 goes with AdGetDcFilter2.
const ProviderPropertyRow oemAdPropertyTable[] = {
    {"Enabled", AdEnabled, AdEnable},
    {"KivName", AdGetKivName, AdSetKivName},
    {"Timeout", AdGetTimeout, AdSetTimeout},
    {"KivDomain", AdGetKivDomain, AdSetKivDomain},
    {"Type", AdGetType, AdSetType},
    {"DomainController1", AdGetDcFilter1, AdSetDcFilter1},
    {"DomainController2", AdGetDcFilter2, AdSetDcFilter2},
    {"DomainController3", AdGetDcFilter3, AdSetDcFilter3},
    {"GlobalCatalog1", AdGetGcFilter1, AdSetGcFilter1},
    {"GlobalCatalog2", AdGetGcFilter2, AdSetGcFilter2},
    {"GlobalCatalog3", AdGetGcFilter3, AdSetGcFilter3},
    {"CertValidEnabled", AdCertValidationEnabled, AdCertValidationEnable},
    {"SSOEnabled", AdSSOEnabled, AdSSOEnable},
    {"ADDSrvLookUpEnabled", AdLookUpEnabled, AdLookUpEnable},
    {"ADDSrvLookUpUserDomain", AdUserDomainLookUpEnabled, AdUserDomainLookUpEnable},
    {"ADDSrvLookUpDomainName", AdGetLookUpDomainName, AdSetLookUpDomainName},
    {"GSrvLookUpEnabled", AdGlbLookUpEnabled, AdGlbLookUpEnable},
    {"GSrvRootDomainName", AdGetRootDomainName, AdSetRootDomainName},
    {nullptr, nullptr, nullptr},
};

// Role groups are picked by index, and the id row is for reading only. The property strings are
// the names clients use, RoleGroupPrivilge included, so they have to be kept letter for letter
// even where the accessor is spelt differently.
const IndexedPropertyRow oemSsadPropertyTable[] = {
    {"RoleGroupId", SsadGetRoleGroupID, nullptr},
    {"RoleGroupName", SsadGetRoleGroupName, SsadSetRoleGroupName},
    {"RoleGroupDomain", SsadGetRoleGroupDomain, SsadSetRoleGroupDomain},
    {"RoleGroupPrivilge", SsadGetRoleGroupPrivilege, SsadSetRoleGroupPrivilege},
    {nullptr, nullptr, nullptr},
};

// MaxSessions can only be read, unlike in the network service tables, and there is no row for
// active sessions. AuthDisabled carries the opposite sense to Enabled: its accessors deal with the
// disabled state, so a true value here means that authentication is off.
const ProviderPropertyRow oemSerialPropertyTable[] = {
    {"Enabled", SerialEnabled, SerialEnable},
    {"ShellType", SerialGetShellType, SerialSetShellType},
    {"RedirectEnabled", SerialRedirectEnabled, SerialRedirectEnable},
    {"MaxSessions", SerialGetMaxSessions, nullptr},
    {"IdleTimeout", SerialGetIdleTimeout, SerialSetIdleTimeout},
    {"BaudRate", SerialGetBaudRate, SerialSetBaudRate},
    {"AuthDisabled", SerialAuthDisabled, SerialAuthDisable},
    {"EscapeKey", SerialGetEscKey, SerialSetEscKey},
    {"HistBufSize", SerialGetHistBufferSize, SerialSetHistBufferSize},
    {"LoginCommand", SerialGetConsoleLoginCommand, SerialSetConsoleLoginCommand},
    {nullptr, nullptr, nullptr},
};

// BaudRate exists in three classes, here, in the serial table and in the IPMI serial table, each
// with its own accessors. Setting one does not go through the setters of the other two.
const ProviderPropertyRow oemSolPropertyTable[] = {
    {"Enabled", SolEnabled, SolEnable},
    {"BaudRate", SolGetBaudRate, SolSetBaudRate},
    {"ChannelPrivLimit", SolGetChannelPrivilegeLimit, SolSetChannelPrivilegeLimit},
    {"AccumulateInterval", SolGetAccumulateInterval, SolSetAccumulateInterval},
    {"SendThreshold", SolGetSendThreshold, SolSetSendThreshold},
    {nullptr, nullptr, nullptr},
};

// Two separate switches deal with DHCP: DhcpEnabled has its accessors for DNS as a whole,
// DomainNameDhcp for the domain name alone. Server1 is the primary and Server2 the secondary
// address, so exchanging the two rows' accessors would exchange the servers. KivName is served by
// DNS accessors here and by directory accessors in oemAdPropertyTable.
const ProviderPropertyRow oemDnsPropertyTable[] = {
    {"Enabled", DnsEnabled, DnsEnable},
    {"DhcpEnabled", DnsFromDhcp, DnsEnableDhcp},
    {"Server1", DnsGetPrimaryServerAddress, DnsSetPrimaryServerAddress},
    {"Server2", DnsGetSecondaryServerAddress, DnsSetSecondaryServerAddress},
    {"KivName", DnsGetKivName, DnsSetKivName},
    {"DomainNameDhcp", DnsDomainNameFromDhcp, DnsDomainNameEnableDhcp},
    {"DomainName", DnsGetDomainName, DnsSetDomainName},
    {nullptr, nullptr, nullptr},
};

// This community name is separate from PetCommunityName in the IPMI LAN table, which has its own
// accessor pair. A client that wants both to be equal has to write both.
const ProviderPropertyRow oemSnmpPropertyTable[] = {
    {"Enabled", SnmpIsEnabled, SnmpEnable},
    {"CommunityName", SnmpGetCommunityNameForGet, SnmpSetCommunityNameForGet},
    {nullptr, nullptr, nullptr},
};

// AlertID only reports the index the caller already gave, so it has no setter. The other three
// rows can be written for each alert on its own.
const IndexedPropertyRow meAlertPropertyTable[] = {
    {"AlertID", AlertGetAlertID, nullptr},
    {"Enabled", AlertEnabled, AlertEnable},
    {"EmailAddress", AlertGetEmailAddress, AlertSetEmailAddress},
    {"CustomMessage", AlertGetCustomMessage, AlertSetCustomMessage},
    {nullptr, nullptr, nullptr},
};

// A single set of request fields, so the accessors take no index. The table below covers the same
// eight fields for numbered data sets, under longer names and through the CsrData accessors; a
// field added to one usually concerns the other as well.
const ProviderPropertyRow oemCsrPropertyTable[] = {
    {"KeySize", CsrGetKeySize, CsrSetKeySize},
    {"CommonName", CsrGetCommonName, CsrSetCommonName},
    {"OrgName", CsrGetOrgName, CsrSetOrgName},
    {"OrgUnit", CsrGetOrgUnit, CsrSetOrgUnit},
    {"Locality", CsrGetLocality, CsrSetLocality},
    {"StateName", CsrGetStateName, CsrSetStateName},
    {"CountryCode", CsrGetCountryCode, CsrSetCountryCode},
    {"Email", CsrGetEmailAddress, CsrSetEmailAddress},
    {nullptr, nullptr, nullptr},
};

// The accessors take the data set index (from the object path) first.
const IndexedPropertyRow oemCsrDataPropertyTable[] = {
    {"cfgKivSecCsrIndex", CsrDataGetIndex, nullptr},
    {"cfgKivSecCsrKeySize", CsrDataGetKeySize, CsrDataSetKeySize},
    {"cfgKivSecCsrCommonName", CsrDataGetCommonName, CsrDataSetCommonName},
    {"cfgKivSecCsrOrgName", CsrDataGetOrgName, CsrDataSetOrgName},
    {"cfgKivSecCsrOrgUnit", CsrDataGetOrgUnit, CsrDataSetOrgUnit},
    {"cfgKivSecCsrLocality", CsrDataGetLocality, CsrDataSetLocality},
    {"cfgKivSecCsrStateName", CsrDataGetStateName, CsrDataSetStateName},
    {"cfgKivSecCsrCountryCode", CsrDataGetCountryCode, CsrDataSetCountryCode},
    {"cfgKivSecCsrEmail", CsrDataGetEmailAddress, CsrDataSetEmailAddress},
    {nullptr, nullptr, nullptr},
};

// ActiveSessions is a live count and has no setter. The getter for PortNumber is also used in
// servicePortTable, so the collision list and this property report the same value.
const ProviderPropertyRow oemSshPropertyTable[] = {
    {"Enabled", SshEnabled, SshEnable},
    {"MaxSessions", SshGetMaxConnections, SshSetMaxConnections},
    {"ActiveSessions", SshGetActiveConnections, nullptr},
    {"IdleTimeout", SshGetIdleTimeout, SshSetIdleTimeout},
    {"PortNumber", SshGetPortNumber, SshSetPortNumber},
    {nullptr, nullptr, nullptr},
};

// MaxSessions has a setter although the class definition gives it a Read qualifier: the qualifiers
// and these slots are filled in separately, and neither can be worked out from the other. The name
// 7fBackspaceEnabled starts with a digit, which is possible because it is only a string; the
// accessors put Telnet in front to form a valid identifier.
const ProviderPropertyRow oemTelnetPropertyTable[] = {
    {"Enabled", TelnetEnabled, TelnetEnable},
    {"MaxSessions", TelnetGetMaxConnections, TelnetSetMaxConnections},
    {"ActiveSessions", TelnetGetActiveConnections, nullptr},
    {"IdleTimeout", TelnetGetIdleTimeout, TelnetSetIdleTimeout},
    {"PortNumber", TelnetGetPortNumber, TelnetSetPortNumber},
    {"7fBackspaceEnabled", Telnet7fBackspaceEnabled, Telnet7fBackspaceEnable},
    {nullptr, nullptr, nullptr},
};

// Two ports belong to this one class, and both getters return in servicePortTable. If another port
// property is added here, it needs a row there too, or it will be left out of the list of ports
// that must differ.
const ProviderPropertyRow oemWebServerPropertyTable[] = {
    {"Enabled", WebserverEnabled, WebserverEnable},
    {"MaxSessions", WebserverGetMaxConnections, WebserverSetMaxConnections},
    {"ActiveSessions", WebserverGetActiveConnections, nullptr},
    {"IdleTimeout", WebserverGetIdleTimeout, WebserverSetIdleTimeout},
    {"HttpPortNumber", WebserverGetHttpPortNumber, WebserverSetHttpPortNumber},
    {"HttpsPortNumber", WebserverGetHttpsPortNumber, WebserverSetHttpsPortNumber},
    {nullptr, nullptr, nullptr},
};

// Post_Disable and Local_disable hold the disabled state, while Enabled, EncryptionEnabled and
// LocalServerVideo hold the enabled state, so a true value switches the feature off in the first
// two and on in the others. The underscores and mixed case are part of the property names. The
// keyboard and mouse port and the video port are both listed in servicePortTable.
const ProviderPropertyRow meConsredPropertyTable[] = {
    {"Enabled", ConsredEnabled, ConsredEnable},
    {"MaxSessions", ConsredGetMaxConnections, ConsredSetMaxConnections},
    {"ActiveSessions", ConsredGetActiveConnections, nullptr},
    {"KMPortNumber", ConsredGetKMPortNumber, ConsredSetKMPortNumber},
    {"VideoPortNumber", ConsredGetVideoPortNumber, ConsredSetVideoPortNumber},
    {"EncryptionEnabled", ConsredEncryptionEnabled, ConsredEncryptionEnable},
    {"LocalServerVideo", ConsredLocalServerVideoEnabled, ConsredLocalServerVideoEnable},
    {"IEConsoleRedirectUsesJava", ConsredIEConsoleUsesJavaEnabled, ConsredIEConsoleUsesJavaEnable},
    {"Post_Disable", PostConsredDisabled, PostConsredDisable},
    {"Local_disable", LocalConsredDisabled, LocalConsredDisable},
    {"AccessPrivilege", ConsredGetAccessPriv, ConsredSetAccessPriv},
    {nullptr, nullptr, nullptr},
};

// ActiveSessions and SDCardReadWriteStatus are the two rows without a setter. Attached takes 0 to
// 2 by its class definition, so VirtMedAttach has to handle three values and not just on and off.
// Both port getters are shared with servicePortTable.
const ProviderPropertyRow oemVirtMedPropertyTable[] = {
    {"Attached", VirtMedAttached, VirtMedAttach},
    {"MaxSessions", VirtMedGetMaxConnections, VirtMedSetMaxConnections},
    {"ActiveSessions", VirtMedGetActiveConnections, nullptr},
    {"PortNumber", VirtMedGetPortNumber, VirtMedSetPortNumber},
    {"SslPortNumber", VirtMediaGetSslPortNumber, VirtMediaSetSslPortNumber},
    {"EncryptionEnabled", VirtMedEncryptionEnabled, VirtMedEncryptionEnable},
    {"KeyEnabled", VirtMedKeyEnabled, VirtMedKeyEnable},
    {"ImagePath", VirtMedGetImagePath, VirtMedSetImagePath},
    {"ImageFileName", VirtMedGetImageFileName, VirtMedSetImageFileName},
    {"ImageType", VirtMedGetImageType, VirtMedSetImageType},
    {"BootOnceEnabled", VirtMedBootOnceEnabled, VirtMedBootOnceEnable},
    {"FloppyEmulation", VirtMedFloppyEmulEnabled, VirtMedFloppyEmulEnable},
    {"SDCardReadWriteStatus", VirtMedSDCardRWStatus, nullptr},
    {"LCdriveEnable", LCDriveEnabled, LCDriveEnable},
    {nullptr, nullptr, nullptr},
};

// No port row, unlike SSH or Telnet, and so no entry in servicePortTable.
const ProviderPropertyRow oemKivadmPropertyTable[] = {
    {"Enabled", KivadmEnabled, KivadmEnable},
    {"MaxSessions", KivadmGetMaxConnections, KivadmSetMaxConnections},
    {"ActiveSessions", KivadmGetActiveConnections, nullptr},
    {"IdleTimeout", KivadmGetIdleTimeout, KivadmSetIdleTimeout},
    {nullptr, nullptr, nullptr},
};

// The same four properties as the table above, but with accessors of their own, so the limits and
// timeouts of the two services are set independently.
const ProviderPropertyRow oemSmclpPropertyTable[] = {
    {"Enabled", SmclpEnabled, SmclpEnable},
    {"MaxSessions", SmclpGetMaxConnections, SmclpSetMaxConnections},
    {"ActiveSessions", SmclpGetActiveConnections, nullptr},
    {"IdleTimeout", SmclpGetIdleTimeout, SmclpSetIdleTimeout},
    {nullptr, nullptr, nullptr},
};

// All seven rows can be read and written. They form two groups with a switch each: IpRangeEnabled
// for the address and mask, IpBlockEnabled for the failure count, window and penalty time. The
// members are set one call at a time, so it is best to write a group's values before turning its
// switch on, or the feature starts with the old ones.
const ProviderPropertyRow oemSecurityPropertyTable[] = {
    {"IpRangeEnabled", SecEnforcedClientIpEnabled, SecEnforcedClientIpEnable},
    {"IpRangeAddress", SecGetEnforcedClientIp, SecSetEnforcedClientIp},
    {"IpRangeMask", SecGetEnforcedClientIpMask, SecSetEnforcedClientIpMask},
    {"IpBlockEnabled", SecGetEnforcedIpBlockEnabled, SecSetEnforcedIpBlockEnable},
    {"IpBlockFailCount", SecGetEnforcedIpBlockFailcount, SecSetEnforcedIpBlockFailcount},
    {"IpBlockFailWindow", SecGetEnforcedIpBlockFailWindow, SecSetEnforcedIpBlockFailWindow},
    {"IpBlockPenaltyTime", SecGetEnforcedIpBlockPenaltyTime, SecSetEnforcedIpBlockPenaltyTime},
    {nullptr, nullptr, nullptr},
};

// Status only: no watchdog setting can be changed through this table.
const ProviderPropertyRow oemWatchdogPropertyTable[] = {
    {"RecoveryAction", WatchdogGetRecoveryAction, nullptr},
    {"InitialCountdown", WatchdogGetInitialCountdown, nullptr},
    {"PresentCountdown", WatchdogGetPresentCountdown, nullptr},
    {nullptr, nullptr, nullptr},
};

// Even a table of one property needs the closing null row, since the first row gives no hint that
// nothing follows.
const ProviderPropertyRow oemSmtpPropertyTable[] = {
    {"ServerIpAddress", SmtpGetServerIpAddress, SmtpSetServerIpAddress},
    {nullptr, nullptr, nullptr},
};

// The index selects the trap destination. The IPv6 destinations have a separate table with
// separate accessors, so index 1 here and index 1 in mePetIpv6PropertyTable are different entries.
const IndexedPropertyRow mePetPropertyTable[] = {
    {"EventIndex", PetGetEventIndex, nullptr},
    {"DestinationAddress", PetGetDestinationAddress, PetSetDestinationAddress},
    {"Enabled", PetGetAlertEnable, PetSetAlertEnable},
    {nullptr, nullptr, nullptr},
};

// The only indexed table whose first row is not an id: the filter's index is known from the call
// alone and cannot be read back as a property. Code must therefore not take the first row of an
// indexed table for its key. Action and enabled state can be written; the name, key value and
// displayable flag cannot.
const IndexedPropertyRow mePefPropertyTable[] = {
    {"FilterAction", PefGetEventFilterAction, PefSetEventFilterAction},
    {"FilterEnabled", PefGetFilterEnabled, PefSetFilterEnable},
    {"FilterName", PefGetFilterName, nullptr},
    {"FilterKeyValue", PefGetFilterKeyValue, nullptr},
    {"Displayable", PefGetFilterDisplayable, nullptr},
    {nullptr, nullptr, nullptr},
};

// All ten settings have both accessors. ConnectionMode, BaudRate and FlowControl are separate
// calls, so the two ends of a serial line can disagree for a moment while a client changes them
// one after another.
const ProviderPropertyRow oemIpmiSerialPropertyTable[] = {
    {"ConnectionMode", IpmiSerialGetConnectionMode, IpmiSerialSetConnectionMode},
    {"BaudRate", IpmiSerialGetBaudRate, IpmiSerialSetBaudRate},
    {"FlowControl", IpmiSerialGetFlowControl, IpmiSerialSetFlowControl},
    {"ChannelPrivLimit", IpmiSerialGetChannelPrivilegeLimit, IpmiSerialSetChannelPrivilegeLimit},
    {"LineEdit", IpmiSerialGetLineEditing, IpmiSerialSetLineEditing},
    {"DeleteControl", IpmiSerialGetDeleteControl, IpmiSerialSetDeleteControl},
    {"EchoControl", IpmiSerialGetEchoControl, IpmiSerialSetEchoControl},
    {"HandshakeControl", IpmiSerialGetHandshakeControl, IpmiSerialSetHandshakeControl},
    {"NewLineSequence", IpmiSerialGetNewlineSequence, IpmiSerialSetNewlineSequence},
    {"InputNLSequence", IpmiSerialGetInputNLSequence, IpmiSerialSetInputNLSequence},
    {nullptr, nullptr, nullptr},
};

// Enabled is served by the IpmiLan accessors, whereas LanEnabled in oemBmcPropertyTable uses the
// Bmc ones. They are two routes, and a change in how one is read or written has to be checked
// against the other.
const ProviderPropertyRow oemIpmiLanPropertyTable[] = {
    {"Enabled", IpmiLanEnabled, IpmiLanEnable},
    {"MinPrivilege", IpmiLanGetPrivilege, IpmiLanSetPrivilege},
    {"PetCommunityName", IpmiLanGetPetCommunityName, IpmiLanSetPetCommunityName},
    {"AlertsEnabled", IpmiLanAlertsEnabled, IpmiLanAlertsEnable},
    {nullptr, nullptr, nullptr},
};

// Everything here is reported by the power supply with the given index, so no row has a setter.
// PowerSupplyIpPower is served by PowerSupplyGetMaxInPow: it is the maximum input power and has
// nothing to do with a network address.
const IndexedPropertyRow oemPowerSupplyPropTable[] = {
    {"PowerSupplyIndex", PowerSupplyGetIndex, nullptr},
    {"PowerSupplyIpPower", PowerSupplyGetMaxInPow, nullptr},
    {"PowerSupplyOpPower", PowerSupplyGetMaxOpPow, nullptr},
    {"PowerSupplyStatus", PowerSupplyGetPowStatus, nullptr},
    {"PowerSupplyFwVer", PowerSupplyGetFwVer, nullptr},
    {"PowerSupplyCurrDraw", PowerSupplyGetCurrentDraw, nullptr},
    {"PowerSupplyType", PowerSupplyGetType, nullptr},
    {nullptr, nullptr, nullptr},
};

// The first address is the pair Address and PrefixLen, so the extended addresses are numbered from
// 2 to 15 and no row carries the number 1. Each of these fourteen has an address row and a prefix
// length row, 28 in all, and none of them can be written; the same holds for the two link-local
// rows. The number in the name must agree with the number in the getter: a slip there compiles and
// returns another slot's address.
const ProviderPropertyRow oemIpv6PropertyTable[] = {
    {"Enabled", IPv6Enable, IPv6Enabled},
    {"Address", IPv6GetIPAddress, IPv6SetIPAddress},
    {"Gateway", IPv6GetIPGateway, IPv6SetIPGateway},
    {"PrefixLen", IPv6GetPrefixLen, IPv6SetPrefixLen},
    {"AutoConfig", IPv6GetAutoConfig, IPv6SetAutoConfig},
    {"LinkLocalAddress", IPv6GetLinkAddress, nullptr},
    {"ExtendedAddress2", IPv6GetExtAddr2, nullptr},
    {"AutoDns", IPv6GetAutoDns, IPv6SetAutoDns},
    {"DnsServer1", IPv6GetDnsSr1Address, IPv6SetDnsSr1Address},
    {"DnsServer2", IPv6GetDnsSr2Address, IPv6SetDnsSr2Address},
    {"ExtAddr2PrefixLength", IPv6GetExtAddr2PrefixLen, nullptr},
    {"LinkLocalPrefixLength", IPv6GetLinkLocalPrefixLen, nullptr},
    {"ExtAddr3PrefixLength", IPv6GetExtAddr3PrefixLen, nullptr},
    {"ExtendedAddress3", IPv6GetExtAddr3, nullptr},
    {"ExtAddr4PrefixLength", IPv6GetExtAddr4PrefixLen, nullptr},
    {"ExtendedAddress4", IPv6GetExtAddr4, nullptr},
    {"ExtAddr5PrefixLength", IPv6GetExtAddr5PrefixLen, nullptr},
    {"ExtendedAddress5", IPv6GetExtAddr5, nullptr},
    {"ExtAddr6PrefixLength", IPv6GetExtAddr6PrefixLen, nullptr},
    {"ExtendedAddress6", IPv6GetExtAddr6, nullptr},
    {"ExtAddr7PrefixLength", IPv6GetExtAddr7PrefixLen, nullptr},
    {"ExtendedAddress7", IPv6GetExtAddr7, nullptr},
    {"ExtAddr8PrefixLength", IPv6GetExtAddr8PrefixLen, nullptr},
    {"ExtendedAddress8", IPv6GetExtAddr8, nullptr},
    {"ExtAddr9PrefixLength", IPv6GetExtAddr9PrefixLen, nullptr},
    {"ExtendedAddress9", IPv6GetExtAddr9, nullptr},
    {"ExtAddr10PrefixLength", IPv6GetExtAddr10PrefixLen, nullptr},
    {"ExtendedAddress10", IPv6GetExtAddr10, nullptr},
    {"ExtAddr11PrefixLength", IPv6GetExtAddr11PrefixLen, nullptr},
    {"ExtendedAddress11", IPv6GetExtAddr11, nullptr},
    {"ExtAddr12PrefixLength", IPv6GetExtAddr12PrefixLen, nullptr},
    {"ExtendedAddress12", IPv6GetExtAddr12, nullptr},
    {"ExtAddr13PrefixLength", IPv6GetExtAddr13PrefixLen, nullptr},
    {"ExtendedAddress13", IPv6GetExtAddr13, nullptr},
    {"ExtAddr14PrefixLength", IPv6GetExtAddr14PrefixLen, nullptr},
    {"ExtendedAddress14", IPv6GetExtAddr14, nullptr},
    {"ExtAddr15PrefixLength", IPv6GetExtAddr15PrefixLen, nullptr},
    {"ExtendedAddress15", IPv6GetExtAddr15, nullptr},
    {nullptr, nullptr, nullptr},
};

// Indexed by policy; only IPSecurityId lacks a setter. The protocol, local and remote ports each
// have a direction row beside them, and the transform groups each have a setting row. Such a pair
// is written in two calls, so between them a policy holds one new and one old value.
const IndexedPropertyRow oemIpSecPropertyTable[] = {
    {"IPSecurityId", IPSecGetInstanceID, nullptr},
    {"FilterPolicyName", IPSecGetFrPlyName, IPSecSetFrPlyName},
    {"RemoteAddress", IPSecGetRemoteAddr, IPSecSetRemoteAddr},
    {"RemotePrefix", IPSecGetRemotePrefix, IPSecSetRemotePrefix},
    {"ProtocolPort", IPSecGetProtocolPort, IPSecSetProtocolPort},
    {"ProtocolPortDirection", IPSecGetProtocolPortDir, IPSecSetProtocolPortDir},
    {"LocalPort", IPSecGetLocalPort, IPSecSetLocalPort},
    {"LocalPortDirection", IPSecGetLocalPortDir, IPSecSetLocalPortDir},
    {"RemotePort", IPSecGetRemotePort, IPSecSetRemotePort},
    {"RemotePortDirection", IPSecGetRemotePortDir, IPSecSetRemotePortDir},
    {"TransformGroup", IPSecGetTrnfmGrp, IPSecSetTrnfmGrp},
    {"TransformGroupSetting", IPSecGetTrnfmGrpSet, IPSecSetTrnfmGrpSet},
    {"TunnelAddress", IPSecGetTunnelAddr, IPSecSetTunnelAddr},
    {"TunnelTransformGroup", IPSecGetTunnelTrnfmGrp, IPSecSetTunnelTrnfmGrp},
    {"TunnelTransformGroupSetting", IPSecGetTunnelTrnfmGrpSet, IPSecSetTunnelTrnfmGrpSet},
    {nullptr, nullptr, nullptr},
};

// FilterPolicyName, RemoteAddress and RemotePrefix also occur in the table above, but here they
// lead to the Ike accessors. A name alone does not identify a setting; the class has to be known
// as well.
const IndexedPropertyRow oemIkePropertyTable[] = {
    {"IKeyExchangeId", IkeGetInstanceID, nullptr},
    {"FilterPolicyName", IkeGetFrPlyName, IkeSetFrPlyName},
    {"RemoteAddress", IkeGetRemoteAddr, IkeSetRemoteAddr},
    {"RemotePrefix", IkeGetRemotePrefix, IkeSetRemotePrefix},
    {"SAlifetime", IkeGetSaLifetime, IkeSetSaLifetime},
    {"PFSmode", IkeGetPfsMode, IkeSetPfsMode},
    {"DHgroup", IkeGetDhGrp, IkeSetDhGrp},
    {"Authentication", IkeGetAuth, IkeSetAuth},
    {"Encryption", IkeGetEncryption, IkeSetEncryption},
    {"Hash", IkeGetHash, IkeSetHash},
    {nullptr, nullptr, nullptr},
};

// The URL has its own class and table and is not among the rows of oemIpv6PropertyTable.
const ProviderPropertyRow oemIpv6URLPropertyTable[] = {
    {"URL", IPv6URLGet, IPv6URLSet},
    {nullptr, nullptr, nullptr},
};

// The index is the user domain number, which the class definition limits to 1 to 40. UserDomainId
// has no setter because it is the key.
const IndexedPropertyRow oemUdPropertyTable[] = {
    {"UserDomainId", UdGetDomainID, nullptr},
    {"UserDomainName", UdGetDomainName, UdSetDomainName},
    {nullptr, nullptr, nullptr},
};

// Clear, CumlPowerClear and PeakPowerClear are commands in the form of properties: writing one
// triggers its function, and with no getter there is nothing to read back. Code that lists all
// values must skip them. The cap can be given in watts, BTU or percent through three setters, with
// CapEnable as a separate switch. A peak value and its time are separate rows, so they are read in
// two calls and may belong to different peaks if a new one occurs in between.
const ProviderPropertyRow oemPowerPropertyTable[] = {
    {"Status", PowerStatus, nullptr},
    {"Available", PowerAvailable, nullptr},
    {"Consumption", PowerConsumption, nullptr},
    {"Remaining", PowerRemaining, nullptr},
    {"MaxDraw", PowerDrawMax, nullptr},
    {"PeakConsumption", PowerConsumptionPeak, nullptr},
    {"PeakConsumptionTimestamp", PowerConsumptionPeakTimestamp, nullptr},
    {"Clear", nullptr, PowerConsumptionClear},
    {"CapWatts", PowerGetCapWatts, PowerSetCapWatts},
    {"CapBtu", PowerGetCapBtu, PowerSetCapBtu},
    {"CapPercent", PowerGetCapPercent, PowerSetCapPercent},
    {"CapEnable", PowerGetCapEnabled, PowerSetCapEnable},
    {"LastMinAvg", PowerGetLastMinAvg, nullptr},
    {"LastHourAvg", PowerGetLastHourAvg, nullptr},
    {"LastDayAvg", PowerGetLastDayAvg, nullptr},
    {"LastWeekAvg", PowerGetLastWeekAvg, nullptr},
    {"LastHourMinPower", PowerGetLastHourMinPower, nullptr},
    {"LastHourMinTime", PowerGetLastHourMinTime, nullptr},
    {"LastHourMaxPower", PowerGetLastHourMaxPower, nullptr},
    {"LastHourMaxTime", PowerGetLastHourMaxTime, nullptr},
    {"LastDayMinPower", PowerGetLastDayMinPower, nullptr},
    {"LastDayMinTime", PowerGetLastDayMinTime, nullptr},
    {"LastDayMaxPower", PowerGetLastDayMaxPower, nullptr},
    {"LastDayMaxTime", PowerGetLastDayMaxTime, nullptr},
    {"LastWeekMinPower", PowerGetLastWeekMinPower, nullptr},
    {"LastWeekMinTime", PowerGetLastWeekMinTime, nullptr},
    {"LastWeekMaxPower", PowerGetLastWeekMaxPower, nullptr},
    {"LastWeekMaxTime", PowerGetLastWeekMaxTime, nullptr},
    {"InstHeadroom", PowerGetInstHeadroom, nullptr},
    {"PeakHeadroom", PowerGetPeakHeadroom, nullptr},
    {"ActualAmpere", PowerGetActualAmperage, nullptr},
    {"PeakAmp", PowerGetPeakAmperage, nullptr},
    {"PeakAmpTime", PowerGetPeakAmperageTimeStamp, nullptr},
    {"CumlPower", PowerGetCumulativePower, nullptr},
    {"CumlPowerTime", PowerGetCumulativePowerTimeStamp, nullptr},
    {"CumlPowerClear", nullptr, PowerSetCumulativePowerClear},
    {"PeakPowerClear", nullptr, PowerSetPeakPowerClear},
    {"PCIeAllocation", PowerGetPCIeAllocation, PowerSetPCIeAllocation},
    {nullptr, nullptr, nullptr},
};

// In both rows the getter has the same name as the property string; the setter drops the final d.
// The two slots take different function types, so swapping them does not compile.
const ProviderPropertyRow oemSmartCardPropertyTable[] = {
    {"SCLEnabled", SCLEnabled, SCLEnable},
    {"CRLEnabled", CRLEnabled, CRLEnable},
    {nullptr, nullptr, nullptr},
};

// The counterpart of mePetPropertyTable for IPv6 destinations. The property names begin with IPv6
// here, so a name from one table is not found in the other.
const IndexedPropertyRow mePetIpv6PropertyTable[] = {
    {"IPv6EventIndex", PetIpv6GetEventIndex, nullptr},
    {"IPv6DestinationAddress", PetIpv6GetDestinationAddress, PetIpv6SetDestinationAddress},
    {"IPv6Enabled", PetIpv6GetAlertEnable, PetIpv6SetAlertEnable},
    {nullptr, nullptr, nullptr},
};

// Password can be set but not read back. A client that copies this configuration has to get the
// password from somewhere else, since the row has a null getter.
const ProviderPropertyRow oemVMediaSharingPropertyTable[] = {
    {"Enabled", VMediaSharingGetEnable, VMediaSharingSetEnable},
    {"UserName", VMediaSharingGetUserName, VMediaSharingSetUserName},
    {"Password", nullptr, VMediaSharingSetPassword},
    {"ShareName", VMediaSharingGetShareName, VMediaSharingSetShareName},
    {nullptr, nullptr, nullptr},
};

// The server names contain a space, "Server 1" to "Server 3", unlike Server1 and Server2 in the
// DNS table, and a lookup without the space will not match. The three servers share the single
// Port property.
const ProviderPropertyRow oemRemoteSyslogPropertyTable[] = {
    {"Enabled", RemoteSysLogGetEnable, RemoteSysLogSetEnable},
    {"Port", RemoteSysLogGetPortNumber, RemoteSysLogSetPortNumber},
    {"Server 1", RemoteSysLogGetServer1, RemoteSysLogSetServer1},
    {"Server 2", RemoteSysLogGetServer2, RemoteSysLogSetServer2},
    {"Server 3", RemoteSysLogGetServer3, RemoteSysLogSetServer3},
    {nullptr, nullptr, nullptr},
};

// BindPassword has no getter, like the other passwords in these tables. Port is the port of the
// directory server that is contacted, not one this device listens on, and so it is not in
// servicePortTable.
const ProviderPropertyRow oemLDAPPropertyTable[] = {
    {"Enabled", LDAPEnabled, LDAPEnable},
    {"ServerName", LDAPGetServerName, LDAPSetServerName},
    {"Port", LDAPGetPort, LDAPSetPort},
    {"BaseDN", LDAPGetBaseDN, LDAPSetBaseDN},
    {"UserAttribute", LDAPGetUserAttribute, LDAPSetUserAttribute},
    {"GroupAttribute", LDAPGetGroupAttribute, LDAPSetGroupAttribute},
    {"GroupAttrIsDN", LDAPGetGroupAttrIsDN, LDAPSetGroupAttrIsDN},
    {"BindDN", LDAPGetBindDN, LDAPSetBindDN},
    {"BindPassword", nullptr, LDAPSetBindPassword},
    {"SearchFilter", LDAPGetFilter, LDAPSetFilter},
    {"CertValidationEnabled", LDAPGetCertValidationEnabled, LDAPSetCertValidationEnable},
    {nullptr, nullptr, nullptr},
};

// Works like oemSsadPropertyTable, with an index for the group and a fixed id, but a group is
// named by one distinguished name instead of a name and a domain.
const IndexedPropertyRow oemLDAPRoleGroupPropertyTable[] = {
    {"LDAPRoleGroupId", LDAPGetRoleGroupID, nullptr},
    {"LDAPRoleGroupDN", LDAPGetRoleGroupDN, LDAPSetRoleGroupDN},
    {"LDAPRoleGroupPrivilege", LDAPGetRoleGroupPrivilege, LDAPSetRoleGroupPrivilege},
    {nullptr, nullptr, nullptr},
};

// The device and the boot-once flag are set by separate calls, so choosing a device for a single
// boot takes both writes; writing only ServerBootDevice leaves the flag as it was.
const ProviderPropertyRow oemServerInfoPropertyTable[] = {
    {"ServerBootDevice", ServerInfoGetBootDevice, ServerInfoSetBootDevice},
    {"ServerBootOnce", ServerInfoGetBootOnce, ServerInfoSetBootOnce},
    {nullptr, nullptr, nullptr},
};

// Has an index property but plain accessors: RedundancyIndex is a value that is read, not an
// argument that selects an entry. Only the policy can be written.
const ProviderPropertyRow oemSensorRedundancyPropertyTable[] = {
    {"RedundancyIndex", SensorRedundancyGetIndex, nullptr},
    {"RedundancyPolicy", SensorRedundancyGetPolicy, SensorRedundancySetPolicy},
    {"RedundancyCapabilities", SensorRedundancyGetCapabilities, nullptr},
    {"RedundancyStatus", SensorRedundancyGetStatus, nullptr},
    {nullptr, nullptr, nullptr},
};

// Names only: the SD card and partition providers call their accessors
// through their own rows, which carry the card's status word.
const ProviderPropertyRow oemTapvolSDPropertyTable[] = {
    {"TapvolSDSize", nullptr, nullptr},   {"TapvolSDAvailableSize", nullptr, nullptr},
    {"TapvolSDHealth", nullptr, nullptr}, {"TapvolSDWriteLatch", nullptr, nullptr},
    {"TapvolSDEnable", nullptr, nullptr}, {nullptr, nullptr, nullptr},
};

// The profile index goes to each accessor as its first argument, and KmsProfileIndex itself cannot
// be changed. Address, port and timeout are separate writes, so a profile is moved to another
// server step by step.
const IndexedPropertyRow oemKMSProfileTable[] = {
    {"KmsProfileIndex", KMSProfileGetIndex, nullptr},
    {"KmsProfileIPAddress", KMSProfileGetIPAddress, KMSProfileSetIPAddress},
    {"KmsProfilePortNumber", KMSProfileGetPortNumber, KMSProfileSetPortNumber},
    {"KmsProfileTimeout", KMSProfileGetTimeout, KMSProfileSetTimeout},
    {"KmsProfileDevGroup", KMSProfileGetDevGroup, KMSProfileSetDevGroup},
    {nullptr, nullptr, nullptr},
};

// Names only, as the card's table above.
const IndexedPropertyRow oemTapvolPartitionPropTable[] = {
    {"TapvolPartitionIndex", nullptr, nullptr},       {"TapvolPartitionSize", nullptr, nullptr},
    {"TapvolEmulationType", nullptr, nullptr},        {"TapvolPartitionFlashOSVolLabel", nullptr, nullptr},
    {"TapvolPartitionFormatType", nullptr, nullptr},  {"TapvolPartitionAccessType", nullptr, nullptr},
    {"TapvolPartitionAttachState", nullptr, nullptr}, {nullptr, nullptr, nullptr},
};

// The accessor names do not resemble the property names: EventFilter goes to the SELOEF pair and
// CircularLogging to the SELSL pair. The function types are equal, so a mix-up between the rows
// would go unnoticed by the compiler.
const ProviderPropertyRow oemSELLoggingPropertyTable[] = {
    {"EventFilter", LoggingSELOEFEnabled, LoggingSELOEFEnable},
    {"CircularLogging", LoggingSELSLEnabled, LoggingSELSLEnable},
    {nullptr, nullptr, nullptr},
};

// Both properties hold the disabled state: a true value locks out that way of changing the
// configuration, and a false value allows it again.
const ProviderPropertyRow oemLocalConfigPropertyTable[] = {
    {"bbb_conf_Disable", BbbCfgDisabled, BbbCfgDisable},
    {"local_cfg_disable", LocalCfgDisabled, LocalCfgDisable},
    {nullptr, nullptr, nullptr},
};

// Classes that offer only methods carry an empty table.
const ProviderPropertyRow oemCertPropertyTable[] = {
    {nullptr, nullptr, nullptr},
};

// The closing row alone, so a walk ends at once and finds no property. The row cannot be dropped,
// because C++ has no empty arrays and a walk would run past the end.
const ProviderPropertyRow oemPKSSHPropertyTable[] = {
    {nullptr, nullptr, nullptr},
};

// Eight ports of five services. Class and property together identify a row: PortNumber occurs for
// Telnet, SSH and virtual media, and the web server has two rows. This matters when a new port is
// compared with the others, because the row being changed must be left out, or writing back the
// current number would count as a collision. The getters are the same functions as in the property
// tables, so the comparison uses the values clients see. A new listening service needs a row here.
const ServicePortEntry servicePortTable[] = {
    {"OEM_ORVO_Webserver", "HttpPortNumber", WebserverGetHttpPortNumber},
    {"OEM_ORVO_Webserver", "HttpsPortNumber", WebserverGetHttpsPortNumber},
    {"OEM_ORVO_Telnet", "PortNumber", TelnetGetPortNumber},
    {"OEM_ORVO_ConsoleRedirection", "KMPortNumber", ConsredGetKMPortNumber},
    {"OEM_ORVO_ConsoleRedirection", "VideoPortNumber", ConsredGetVideoPortNumber},
    {"OEM_ORVO_SSH", "PortNumber", SshGetPortNumber},
    {"OEM_ORVO_VirtualMedia", "PortNumber", VirtMedGetPortNumber},
    {"OEM_ORVO_VirtualMedia", "SslPortNumber", VirtMediaGetSslPortNumber},
    {nullptr, nullptr, nullptr},
};
