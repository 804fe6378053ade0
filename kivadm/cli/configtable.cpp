// The configuration group model: the group table, the object mapping table,
// their lookups and the support rules of groups and objects.
#include <cstdio>

#include "cli/kivadmconfig.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"

// The groups the commands treat in their own way.
const KivadmConfigGroupTraits kUserAdminTraits = {true,     0,          0,       false,   true,    "OEM_ORVO_User",
                                                  "UserID", "UserName", nullptr, nullptr, nullptr, nullptr};
// Shared by cfgEmailAlert and cfgIpmiPet, so a change here alters both groups. The values are
// filled in by position: a field added or moved in KivadmConfigGroupTraits shifts them in each of
// these objects, and neighbouring fields of the same type would swap without a compile error.
const KivadmConfigGroupTraits kUnusedLeftOutTraits = {false,   0,       0,       false,   true,    nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Used by cfgIpmiPef alone. The two numbers are limits that differ from the 22 in the group's
// table row; the one stored as specificKindOneEnd replaces that 22 in KivadmConfigIndexRangeEnd
// when getSpecificKivType() answers 1. Both are nonzero, and zero in that field would mean that no
// other end applies.
const KivadmConfigGroupTraits kPefTraits = {false,   15,      9,       false,   false,   nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Shared by cfgLDAP, cfgLdapRoleGroup and cfgSensorRedundancy. It differs from
// kUnusedLeftOutTraits only in which of the two neighbouring flags is set, so take care not to mix
// up their positions when editing.
const KivadmConfigGroupTraits kFirstFirmwareLeftOutTraits = {false,   0,       0,       true,    false,   nullptr,
                                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Names the class and properties of cfgTapvolPartition by their model names, not by the cfg object
// names. They have to stay spelled as in the OEM_ORVO_TapvolPartition rows of the mapping table.
// The last two slots both hold TapvolPartitionSize, because a partition row has just that one size
// property.
const KivadmConfigGroupTraits kPartitionTraits = {false,
                                                  0,
                                                  0,
                                                  false,
                                                  false,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  "OEM_ORVO_TapvolPartition",
                                                  "TapvolPartitionIndex",
                                                  "TapvolPartitionSize",
                                                  "TapvolPartitionSize"};
// The counterpart of kPartitionTraits for the cfgTapvolSD group. The index slot is null since this
// group has no entries to number, and the last two slots name different properties here: the whole
// size and the available size, each of which also has its own mapping row.
const KivadmConfigGroupTraits kSdTraits = {false,
                                           0,
                                           0,
                                           false,
                                           false,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           "OEM_ORVO_TapvolSD",
                                           nullptr,
                                           "TapvolSDSize",
                                           "TapvolSDAvailableSize"};

// One row for each group, searched from the top until a null groupName, so the closing row must
// stay last and no row before it may lack a name. Rows without an index have null index, key and
// empty value and a maxIndex of 0; rows with an index have all of these set, where "" is a real
// empty value and differs from null. Group names must stay unique even when case is ignored,
// because the lookup stops at the first match.
const KivadmConfigGroupEntry kivadmConfigGroupTable[KIVADM_CONFIG_GROUP_ROWS + 1] = {
    {"cfgActiveDirectory", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgEmailAlert", "AlertID", "AlertID", "", 4, 0x0FFF, &kUnusedLeftOutTraits},
    {"cfgIpmiLan", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgIpmiPef", "FilterIndex", "FilterIndex", "0", 22, 0x0FFF, &kPefTraits},
    {"cfgIpmiPet", "EventIndex", "EventIndex", "0.0.0.0", 4, 0x0FFF, &kUnusedLeftOutTraits},
    {"cfgIpmiPetIPv6", "IPv6EventIndex", "IPv6EventIndex", "", 4, 0x0FFF, nullptr},
    {"cfgIpmiSerial", nullptr, nullptr, nullptr, 0, 0x0001, nullptr},
    {"cfgIpmiSol", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgIPv6LanNetworking", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgIPv6URL", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgLanNetworking", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgLDAP", nullptr, nullptr, nullptr, 0, 0x0FFF, &kFirstFirmwareLeftOutTraits},
    {"cfgLdapRoleGroup", "LDAPRoleGroupId", "LDAPRoleGroupId", "", 5, 0x0FFF, &kFirstFirmwareLeftOutTraits},
    {"cfgNetTuning", nullptr, nullptr, nullptr, 0, 0x0001, nullptr},
    {"cfgOobSnmp", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgKivSecurity", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgKivTuning", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgKivVirtual", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgRemoteHosts", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgSensorRedundancy", "RedundancyIndex", "RedundancyIndex", "0", 1, 0x0001, &kFirstFirmwareLeftOutTraits},
    {"cfgLogging", nullptr, nullptr, nullptr, 0, 0x8003, nullptr},
    {"cfgSerial", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgServerInfo", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgServerPower", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgServerPowerSupply", "PowerSupplyIndex", "PowerSupplyIndex", "0", 8, 0x0001, nullptr},
    {"cfgSessionManagement", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgSmartCard", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"cfgStandardSchema", "RoleGroupId", "RoleGroupId", "", 5, 0x0FFF, nullptr},
    {"cfgUserAdmin", "UserID", "UserID", "", 16, 0x0FFF, &kUserAdminTraits},
    {"cfgUserDomain", "UserDomainId", "UserDomainId", "", 40, 0x0FFF, nullptr},
    {"cfgTapvolPartition", "TapvolPartitionIndex", "TapvolPartitionIndex", "0", 16, 0x0FFF, &kPartitionTraits},
    {"cfgTapvolSD", nullptr, nullptr, nullptr, 0, 0x0FFF, &kSdTraits},
    {"nokivInfo", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {"ifcKivManagedNodeOs", nullptr, nullptr, nullptr, 0, 0x0FFF, nullptr},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

// The plain row: it has the mask 4095, no roles and no label. 4095 is 0x0FFF, the same value that
// most rows of the group table carry. The row macros are undefined again after the table.
#define ROW(g, o, c, p) \
  { g, o, c, p, 4095, 0, nullptr }
// A row whose support mask differs from 4095. The mask is what the listing and access rules
// further down compare, so choosing ROW instead would change where the object is offered.
#define ROWM(g, o, c, p, m) \
  { g, o, c, p, m, 0, nullptr }
// A row with roles (and a label of the labelled display).
#define ROWR(g, o, c, p, m, r) \
  { g, o, c, p, m, r, nullptr }
// A row with a label and roles. It takes no mask argument, so a labelled object has the mask 4095
// unless its row is written out in full. Pass 0 as the role when the object has none, as the
// Gateway row does.
#define ROWL(g, o, c, p, r, l) \
  { g, o, c, p, 4095, r, l }
// Makes two rows from one number, using the # operator and the joining of adjacent string
// literals. V6PAIR(2) gives cfgIPv6Address2 with ExtendedAddress2 and the label "IP Address 2",
// then cfgIPv6PrefixLength2 with ExtAddr2PrefixLength. Keep that order: each row marked
// KIVADM_KEY_PREFIX_FOLLOWS in the table stands directly before its prefix length row. Address 1
// can't use the macro, as its properties are named Address and PrefixLen and its length object has
// no number.
#define V6PAIR(n)                                                                                       \
  ROWL("cfgIPv6LanNetworking", "cfgIPv6Address" #n, "OEM_ORVO_IPv6LanNetworking", "ExtendedAddress" #n, \
       KIVADM_KEY_PREFIX_FOLLOWS, "IP Address " #n),                                                    \
      ROW("cfgIPv6LanNetworking", "cfgIPv6PrefixLength" #n, "OEM_ORVO_IPv6LanNetworking", "ExtAddr" #n "PrefixLength")
// Makes the four minimum and maximum rows of one period. PWRPERIOD(LastHour) starts with
// cfgServerPowerLastHourMinPower, mapped to the property LastHourMinPower. The argument becomes
// part of both names, so it has to be spelled exactly as the property spells it. The averages are
// separate rows, one of them for LastMin, which has no such set of four.
#define PWRPERIOD(p)                                                                          \
  ROW("cfgServerPower", "cfgServerPower" #p "MinPower", "OEM_ORVO_POWER", #p "MinPower"),     \
      ROW("cfgServerPower", "cfgServerPower" #p "MinTime", "OEM_ORVO_POWER", #p "MinTime"),   \
      ROW("cfgServerPower", "cfgServerPower" #p "MaxPower", "OEM_ORVO_POWER", #p "MaxPower"), \
      ROW("cfgServerPower", "cfgServerPower" #p "MaxTime", "OEM_ORVO_POWER", #p "MaxTime")

// Ties each group and object name to a class and property, with the support mask, role bits and
// label. Row order carries meaning: the first row of a group decides the class that
// KivadmObjTableGetClassNameFromGroupName returns, and the first of several equal property names
// in a group wins the reverse lookup. The rows of a group stand together, so insert a new one
// inside its group's block and not in front of it. The null row at the end stops the searches.
const KivadmConfigMappingEntry kivadmConfigMappingTable[KIVADM_CONFIG_MAPPING_ROWS + 1] = {
    ROW("cfgActiveDirectory", "cfgADEnable", "OEM_ORVO_ActiveDirectory", "Enabled"),
    ROW("cfgActiveDirectory", "cfgADKivDomain", "OEM_ORVO_ActiveDirectory", "KivDomain"),
    ROW("cfgActiveDirectory", "cfgADKivName", "OEM_ORVO_ActiveDirectory", "KivName"),
    ROW("cfgActiveDirectory", "cfgADAuthTimeout", "OEM_ORVO_ActiveDirectory", "Timeout"),
    ROW("cfgActiveDirectory", "cfgADType", "OEM_ORVO_ActiveDirectory", "Type"),
    ROW("cfgActiveDirectory", "cfgADDomainController1", "OEM_ORVO_ActiveDirectory", "DomainController1"),
    ROW("cfgActiveDirectory", "cfgADDomainController2", "OEM_ORVO_ActiveDirectory", "DomainController2"),
    ROW("cfgActiveDirectory", "cfgADDomainController3", "OEM_ORVO_ActiveDirectory", "DomainController3"),
    ROW("cfgActiveDirectory", "cfgADGlobalCatalog1", "OEM_ORVO_ActiveDirectory", "GlobalCatalog1"),
    ROW("cfgActiveDirectory", "cfgADGlobalCatalog2", "OEM_ORVO_ActiveDirectory", "GlobalCatalog2"),
    ROW("cfgActiveDirectory", "cfgADGlobalCatalog3", "OEM_ORVO_ActiveDirectory", "GlobalCatalog3"),
    ROW("cfgActiveDirectory", "cfgADCertValidationEnable", "OEM_ORVO_ActiveDirectory", "CertValidEnabled"),
    ROW("cfgActiveDirectory", "cfgADSSOEnable", "OEM_ORVO_ActiveDirectory", "SSOEnabled"),
    ROW("cfgActiveDirectory", "cfgADDcSRVLookupEnable", "OEM_ORVO_ActiveDirectory", "ADDSrvLookUpEnabled"),
    ROW("cfgActiveDirectory", "cfgADDcSRVLookupbyUserdomain", "OEM_ORVO_ActiveDirectory", "ADDSrvLookUpUserDomain"),
    ROW("cfgActiveDirectory", "cfgADDcSRVLookupDomainName", "OEM_ORVO_ActiveDirectory", "ADDSrvLookUpDomainName"),
    ROW("cfgActiveDirectory", "cfgADGcSRVLookupEnable", "OEM_ORVO_ActiveDirectory", "GSrvLookUpEnabled"),
    ROW("cfgActiveDirectory", "cfgADGcRootDomain", "OEM_ORVO_ActiveDirectory", "GSrvRootDomainName"),

    ROW("cfgEmailAlert", "cfgEmailAlertIndex", "OEM_ORVO_Alert", "AlertID"),
    ROW("cfgEmailAlert", "cfgEmailAlertEnable", "OEM_ORVO_Alert", "Enabled"),
    ROW("cfgEmailAlert", "cfgEmailAlertAddress", "OEM_ORVO_Alert", "EmailAddress"),
    ROW("cfgEmailAlert", "cfgEmailAlertCustomMsg", "OEM_ORVO_Alert", "CustomMessage"),

    ROWR("cfgIpmiLan", "cfgIpmiLanEnable", "OEM_ORVO_IPMILan", "Enabled", 4095, KIVADM_KEY_LOCAL_LOCK),
    ROW("cfgIpmiLan", "cfgIpmiLanPrivilegeLimit", "OEM_ORVO_IPMILan", "MinPrivilege"),
    ROW("cfgIpmiLan", "cfgIpmiLanAlertEnable", "OEM_ORVO_IPMILan", "AlertsEnabled"),
    ROWR("cfgIpmiLan", "cfgIpmiEncryptionKey", "OEM_ORVO_IPMILan", "EncryptionKey", 4095, KIVADM_KEY_SECRET),
    ROW("cfgIpmiLan", "cfgIpmiPetCommunityName", "OEM_ORVO_IPMILan", "PetCommunityName"),

    ROW("cfgIpmiPef", "cfgIpmiPefIndex", "OEM_ORVO_PEF", "FilterIndex"),
    ROW("cfgIpmiPef", "cfgIpmiPefEnable", "OEM_ORVO_PEF", "FilterEnabled"),
    ROW("cfgIpmiPef", "cfgIpmiPefName", "OEM_ORVO_PEF", "FilterName"),
    ROW("cfgIpmiPef", "cfgIpmiPefAction", "OEM_ORVO_PEF", "FilterAction"),

    ROW("cfgIpmiPet", "cfgIpmiPetIndex", "OEM_ORVO_PET", "EventIndex"),
    ROW("cfgIpmiPet", "cfgIpmiPetAlertDestIpAddr", "OEM_ORVO_PET", "DestinationAddress"),
    ROW("cfgIpmiPet", "cfgIpmiPetAlertEnable", "OEM_ORVO_PET", "Enabled"),

    ROW("cfgIpmiPetIPv6", "cfgIpmiPetIPv6Index", "OEM_ORVO_PETIpv6", "IPv6EventIndex"),
    ROW("cfgIpmiPetIPv6", "cfgIpmiPetIPv6AlertDestIpAddr", "OEM_ORVO_PETIpv6", "IPv6DestinationAddress"),
    ROW("cfgIpmiPetIPv6", "cfgIpmiPetIPv6AlertEnable", "OEM_ORVO_PETIpv6", "IPv6Enabled"),

    ROWM("cfgIpmiSerial", "cfgIpmiSerialConnectionMode", "OEM_ORVO_IPMISerial", "ConnectionMode", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialBaudRate", "OEM_ORVO_IPMISerial", "BaudRate", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialFlowControl", "OEM_ORVO_IPMISerial", "FlowControl", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialChanPrivLimit", "OEM_ORVO_IPMISerial", "ChannelPrivLimit", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialLineEdit", "OEM_ORVO_IPMISerial", "LineEdit", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialDeleteControl", "OEM_ORVO_IPMISerial", "DeleteControl", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialEchoControl", "OEM_ORVO_IPMISerial", "EchoControl", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialHandshakeControl", "OEM_ORVO_IPMISerial", "HandshakeControl", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialNewLineSequence", "OEM_ORVO_IPMISerial", "NewLineSequence", 1),
    ROWM("cfgIpmiSerial", "cfgIpmiSerialInputNewLineSequence", "OEM_ORVO_IPMISerial", "InputNLSequence", 1),

    ROW("cfgIpmiSol", "cfgIpmiSolEnable", "OEM_ORVO_SOL", "Enabled"),
    ROW("cfgIpmiSol", "cfgIpmiSolBaudRate", "OEM_ORVO_SOL", "BaudRate"),
    ROW("cfgIpmiSol", "cfgIpmiSolMinPrivilege", "OEM_ORVO_SOL", "ChannelPrivLimit"),
    ROW("cfgIpmiSol", "cfgIpmiSolAccumulateInterval", "OEM_ORVO_SOL", "AccumulateInterval"),
    ROW("cfgIpmiSol", "cfgIpmiSolSendThreshold", "OEM_ORVO_SOL", "SendThreshold"),

    ROWL("cfgIPv6LanNetworking", "cfgIPv6Enable", "OEM_ORVO_IPv6LanNetworking", "Enabled", KIVADM_KEY_HEADING,
         "IPv6 Enabled"),
    ROWL("cfgIPv6LanNetworking", "cfgIPv6Address1", "OEM_ORVO_IPv6LanNetworking", "Address", 0, "IP Address 1"),
    ROWL("cfgIPv6LanNetworking", "cfgIPv6Gateway", "OEM_ORVO_IPv6LanNetworking", "Gateway", 0, "Gateway"),
    ROWL("cfgIPv6LanNetworking", "cfgIPv6PrefixLength", "OEM_ORVO_IPv6LanNetworking", "PrefixLen", 0, "Prefix Length"),
    ROWL("cfgIPv6LanNetworking", "cfgIPv6AutoConfig", "OEM_ORVO_IPv6LanNetworking", "AutoConfig", 0, "DHCP6 Enabled"),
    ROWL("cfgIPv6LanNetworking", "cfgIPv6LinkLocalAddress", "OEM_ORVO_IPv6LanNetworking", "LinkLocalAddress",
         KIVADM_KEY_PREFIX_FOLLOWS, "Link Local Address"),
    ROW("cfgIPv6LanNetworking", "cfgIPv6LinkLocationPrefixLength", "OEM_ORVO_IPv6LanNetworking",
        "LinkLocalPrefixLength"),
    V6PAIR(2),
    V6PAIR(3),
    V6PAIR(4),
    V6PAIR(5),
    V6PAIR(6),
    V6PAIR(7),
    V6PAIR(8),
    V6PAIR(9),
    V6PAIR(10),
    V6PAIR(11),
    V6PAIR(12),
    V6PAIR(13),
    V6PAIR(14),
    V6PAIR(15),
    ROW("cfgIPv6LanNetworking", "cfgIPv6DNSServersFromDHCP6", "OEM_ORVO_IPv6LanNetworking", "AutoDns"),
    ROW("cfgIPv6LanNetworking", "cfgIPv6DNSServer1", "OEM_ORVO_IPv6LanNetworking", "DnsServer1"),
    ROW("cfgIPv6LanNetworking", "cfgIPv6DNSServer2", "OEM_ORVO_IPv6LanNetworking", "DnsServer2"),

    ROW("cfgIPv6URL", "cfgIPv6URLString", "OEM_ORVO_IPv6URL", "URL"),

    ROW("cfgLanNetworking", "cfgNicEnable", "OEM_ORVO_NIC", "Enabled"),
    ROW("cfgLanNetworking", "cfgNicIPv4Enable", "OEM_ORVO_NIC", "IPv4Enabled"),
    ROW("cfgLanNetworking", "cfgNicIpAddress", "OEM_ORVO_NIC", "IpAddress"),
    ROW("cfgLanNetworking", "cfgNicNetmask", "OEM_ORVO_NIC", "SubnetMask"),
    ROW("cfgLanNetworking", "cfgNicGateway", "OEM_ORVO_NIC", "Gateway"),
    ROW("cfgLanNetworking", "cfgNicUseDhcp", "OEM_ORVO_NIC", "DhcpEnabled"),
    ROW("cfgLanNetworking", "cfgNicMacAddress", "OEM_ORVO_NIC", "MacAddress"),
    ROW("cfgLanNetworking", "cfgNicVLanEnable", "OEM_ORVO_NIC", "VLanEnabled"),
    ROW("cfgLanNetworking", "cfgNicVLanID", "OEM_ORVO_NIC", "VLanId"),
    ROW("cfgLanNetworking", "cfgNicVLanPriority", "OEM_ORVO_NIC", "VLanPriority"),
    ROWM("cfgLanNetworking", "cfgNicSelection", "OEM_ORVO_NIC", "Mode", 1),
    ROW("cfgLanNetworking", "cfgDNSServersFromDHCP", "OEM_ORVO_DNS", "DhcpEnabled"),
    ROW("cfgLanNetworking", "cfgDNSServer1", "OEM_ORVO_DNS", "Server1"),
    ROW("cfgLanNetworking", "cfgDNSServer2", "OEM_ORVO_DNS", "Server2"),
    ROW("cfgLanNetworking", "cfgDNSKivName", "OEM_ORVO_DNS", "KivName"),
    ROW("cfgLanNetworking", "cfgDNSDomainName", "OEM_ORVO_DNS", "DomainName"),
    ROW("cfgLanNetworking", "cfgDNSDomainNameFromDHCP", "OEM_ORVO_DNS", "DomainNameDhcp"),
    ROW("cfgLanNetworking", "cfgDNSRegisterKiv", "OEM_ORVO_DNS", "Enabled"),

    ROW("cfgLDAP", "cfgLdapEnable", "OEM_ORVO_LDAP", "Enabled"),
    ROW("cfgLDAP", "cfgLdapServer", "OEM_ORVO_LDAP", "ServerName"),
    ROW("cfgLDAP", "cfgLdapPort", "OEM_ORVO_LDAP", "Port"),
    ROW("cfgLDAP", "cfgLdapBaseDN", "OEM_ORVO_LDAP", "BaseDN"),
    ROW("cfgLDAP", "cfgLdapUserAttribute", "OEM_ORVO_LDAP", "UserAttribute"),
    ROW("cfgLDAP", "cfgLdapGroupAttribute", "OEM_ORVO_LDAP", "GroupAttribute"),
    ROW("cfgLDAP", "cfgLdapGroupAttributeIsDN", "OEM_ORVO_LDAP", "GroupAttrIsDN"),
    ROW("cfgLDAP", "cfgLdapBindDN", "OEM_ORVO_LDAP", "BindDN"),
    ROWR("cfgLDAP", "cfgLdapBindPassword", "OEM_ORVO_LDAP", "BindPassword", 4095, KIVADM_KEY_SECRET),
    ROW("cfgLDAP", "cfgLdapSearchFilter", "OEM_ORVO_LDAP", "SearchFilter"),
    ROW("cfgLDAP", "cfgLdapCertValidationEnable", "OEM_ORVO_LDAP", "CertValidationEnabled"),

    ROW("cfgLdapRoleGroup", "cfgLdapRoleGroupIndex", "OEM_ORVO_LDAP_ROLE", "LDAPRoleGroupId"),
    ROW("cfgLdapRoleGroup", "cfgLdapRoleGroupDN", "OEM_ORVO_LDAP_ROLE", "LDAPRoleGroupDN"),
    ROW("cfgLdapRoleGroup", "cfgLdapRoleGroupPrivilege", "OEM_ORVO_LDAP_ROLE", "LDAPRoleGroupPrivilege"),

    ROW("cfgLogging", "cfgLoggingSELOEMEventFilterEnable", "OEM_ORVO_SELLogging", "EventFilter"),

    ROWM("cfgNetTuning", "cfgNetTuningNic100MB", "OEM_ORVO_NIC", "Speed", 1),
    ROWM("cfgNetTuning", "cfgNetTuningNicFullDuplex", "OEM_ORVO_NIC", "Duplex", 1),
    ROWM("cfgNetTuning", "cfgNetTuningNicMtu", "OEM_ORVO_NIC", "MTU", 1),
    ROWM("cfgNetTuning", "cfgNetTuningNicAutoneg", "OEM_ORVO_NIC", "AutoNegotiation", 1),

    ROW("cfgOobSnmp", "cfgOobSnmpAgentEnable", "OEM_ORVO_SNMP", "Enabled"),
    ROW("cfgOobSnmp", "cfgOobSnmpAgentCommunity", "OEM_ORVO_SNMP", "CommunityName"),

    ROW("cfgKivSecurity", "cfgKivSecCsrKeySize", "OEM_ORVO_CSR", "KeySize"),
    ROW("cfgKivSecurity", "cfgKivSecCsrCommonName", "OEM_ORVO_CSR", "CommonName"),
    ROW("cfgKivSecurity", "cfgKivSecCsrOrganizationName", "OEM_ORVO_CSR", "OrgName"),
    ROW("cfgKivSecurity", "cfgKivSecCsrOrganizationUnit", "OEM_ORVO_CSR", "OrgUnit"),
    ROW("cfgKivSecurity", "cfgKivSecCsrLocalityName", "OEM_ORVO_CSR", "Locality"),
    ROW("cfgKivSecurity", "cfgKivSecCsrStateName", "OEM_ORVO_CSR", "StateName"),
    ROW("cfgKivSecurity", "cfgKivSecCsrCountryCode", "OEM_ORVO_CSR", "CountryCode"),
    ROW("cfgKivSecurity", "cfgKivSecCsrEmailAddr", "OEM_ORVO_CSR", "Email"),

    ROW("cfgKivTuning", "cfgKivTuneRemoteKivadmEnable", "OEM_ORVO_Kivadm", "Enabled"),
    ROW("cfgKivTuning", "cfgKivTuneWebserverEnable", "OEM_ORVO_Webserver", "Enabled"),
    ROW("cfgKivTuning", "cfgKivTuneHttpPort", "OEM_ORVO_Webserver", "HttpPortNumber"),
    ROW("cfgKivTuning", "cfgKivTuneHttpsPort", "OEM_ORVO_Webserver", "HttpsPortNumber"),
    ROW("cfgKivTuning", "cfgKivTuneTelnetPort", "OEM_ORVO_Telnet", "PortNumber"),
    ROW("cfgKivTuning", "cfgKivTuneSshPort", "OEM_ORVO_SSH", "PortNumber"),
    ROW("cfgKivTuning", "cfgKivTuneConRedirEnable", "OEM_ORVO_ConsoleRedirection", "Enabled"),
    ROW("cfgKivTuning", "cfgKivTuneConRedirPort", "OEM_ORVO_ConsoleRedirection", "KMPortNumber"),
    ROWM("cfgKivTuning", "cfgKivTuneConRedirVideoPort", "OEM_ORVO_ConsoleRedirection", "VideoPortNumber", 2),
    ROW("cfgKivTuning", "cfgKivTuneConRedirEncryptEnable", "OEM_ORVO_ConsoleRedirection", "EncryptionEnabled"),
    ROWR("cfgKivTuning", "cfgKivTuneLocalServerVideo", "OEM_ORVO_ConsoleRedirection", "LocalServerVideo", 4095,
         KIVADM_KEY_VIDEO_NOTE),
    ROW("cfgKivTuning", "cfgKivTuneIpRangeEnable", "OEM_ORVO_Security", "IpRangeEnabled"),
    ROW("cfgKivTuning", "cfgKivTuneIpRangeAddr", "OEM_ORVO_Security", "IpRangeAddress"),
    ROW("cfgKivTuning", "cfgKivTuneIpRangeMask", "OEM_ORVO_Security", "IpRangeMask"),
    ROW("cfgKivTuning", "cfgKivTuneIpBlkEnable", "OEM_ORVO_Security", "IpBlockEnabled"),
    ROW("cfgKivTuning", "cfgKivTuneIpBlkFailCount", "OEM_ORVO_Security", "IpBlockFailCount"),
    ROW("cfgKivTuning", "cfgKivTuneIpBlkFailWindow", "OEM_ORVO_Security", "IpBlockFailWindow"),
    ROW("cfgKivTuning", "cfgKivTuneIpBlkPenaltyTime", "OEM_ORVO_Security", "IpBlockPenaltyTime"),
    ROW("cfgKivTuning", "cfgKivTuneTimezoneOffset", "OEM_ORVO_KIV", "TimezoneOffset"),
    ROW("cfgKivTuning", "cfgKivTuneDaylightOffset", "OEM_ORVO_KIV", "DaylightOffset"),
    ROW("cfgKivTuning", "cfgKivTuneAsrEnable", "OEM_ORVO_KIV", "AsrEnabled"),
    ROWM("cfgKivTuning", "cfgKivTuneCtrlEConfigDisable", "OEM_ORVO_LocalConfig", "bbb_conf_Disable", 1),
    ROW("cfgKivTuning", "cfgKivTuneLocalConfigDisable", "OEM_ORVO_LocalConfig", "local_cfg_disable"),
    ROW("cfgKivTuning", "cfgKivTunePluginType", "OEM_ORVO_ConsoleRedirection", "IEConsoleRedirectUsesJava"),
    ROWM("cfgKivTuning", "cfgKivTuneVirtualConsoleAuthorizeMultipleSessions", "OEM_ORVO_ConsoleRedirection",
         "AccessPrivilege", 1),

    ROW("cfgKivVirtual", "cfgVirMediaAttached", "OEM_ORVO_VirtualMedia", "Attached"),
    ROW("cfgKivVirtual", "cfgVirtualBootOnce", "OEM_ORVO_VirtualMedia", "BootOnceEnabled"),
    ROWM("cfgKivVirtual", "cfgVirMediaKeyEnable", "OEM_ORVO_VirtualMedia", "KeyEnabled", 4096),
    ROW("cfgKivVirtual", "cfgVirMediaFloppyEmulation", "OEM_ORVO_VirtualMedia", "FloppyEmulation"),
    ROWM("cfgKivVirtual", "cfgSDWriteProtect", "OEM_ORVO_VirtualMedia", "SDCardReadWriteStatus", 4096),
    ROW("cfgKivVirtual", "cfgLCdriveEnable", "OEM_ORVO_VirtualMedia", "LCdriveEnable"),

    ROW("cfgRemoteHosts", "cfgRhostsSyslogEnable", "OEM_ORVO_RemoteSyslog", "Enabled"),
    ROW("cfgRemoteHosts", "cfgRhostsSyslogPort", "OEM_ORVO_RemoteSyslog", "Port"),
    ROW("cfgRemoteHosts", "cfgRhostsSyslogServer1", "OEM_ORVO_RemoteSyslog", "Server 1"),
    ROW("cfgRemoteHosts", "cfgRhostsSyslogServer2", "OEM_ORVO_RemoteSyslog", "Server 2"),
    ROW("cfgRemoteHosts", "cfgRhostsSyslogServer3", "OEM_ORVO_RemoteSyslog", "Server 3"),
    ROW("cfgRemoteHosts", "cfgRhostsFwUpdateTftpEnable", "OEM_ORVO_KIV", "TftpEnabled"),
    ROW("cfgRemoteHosts", "cfgRhostsFwUpdateIpAddr", "OEM_ORVO_KIV", "TftpIpAddress"),
    ROW("cfgRemoteHosts", "cfgRhostsFwUpdatePath", "OEM_ORVO_KIV", "TftpPath"),
    ROW("cfgRemoteHosts", "cfgRhostsSmtpServerIpAddr", "OEM_ORVO_SMTP", "ServerIpAddress"),

    ROWM("cfgSensorRedundancy", "cfgSensorRedundancyIndex", "OEM_ORVO_SensorRedundancy", "RedundancyIndex", 1),
    ROWM("cfgSensorRedundancy", "cfgSensorRedundancyPolicy", "OEM_ORVO_SensorRedundancy", "RedundancyPolicy", 1),
    ROWM("cfgSensorRedundancy", "cfgSensorRedundancyCapabilities", "OEM_ORVO_SensorRedundancy",
         "RedundancyCapabilities", 1),
    ROWM("cfgSensorRedundancy", "cfgSensorRedundancyStatus", "OEM_ORVO_SensorRedundancy", "RedundancyStatus", 1),

    ROWM("cfgSerial", "cfgSerialBaudRate", "OEM_ORVO_Serial", "BaudRate", 1),
    ROWR("cfgSerial", "cfgSerialConsoleEnable", "OEM_ORVO_Serial", "Enabled", 1, KIVADM_KEY_LOCAL_LOCK),
    ROWM("cfgSerial", "cfgSerialConsoleQuitKey", "OEM_ORVO_Serial", "EscapeKey", 1),
    ROWM("cfgSerial", "cfgSerialConsoleIdleTimeout", "OEM_ORVO_Serial", "IdleTimeout", 1),
    ROWM("cfgSerial", "cfgSerialConsoleNoAuth", "OEM_ORVO_Serial", "AuthDisabled", 1),
    ROWM("cfgSerial", "cfgSerialConsoleCommand", "OEM_ORVO_Serial", "LoginCommand", 1),
    ROWM("cfgSerial", "cfgSerialHistorySize", "OEM_ORVO_Serial", "HistBufSize", 1),
    ROWM("cfgSerial", "cfgSerialCom2RedirEnable", "OEM_ORVO_Serial", "RedirectEnabled", 1),
    ROWR("cfgSerial", "cfgSerialTelnetEnable", "OEM_ORVO_Telnet", "Enabled", 4095, KIVADM_KEY_LOCAL_LOCK),
    ROWR("cfgSerial", "cfgSerialSshEnable", "OEM_ORVO_SSH", "Enabled", 4095, KIVADM_KEY_LOCAL_LOCK),

    ROWR("cfgServerInfo", "cfgServerBootOnce", "OEM_ORVO_ServerInfo", "ServerBootOnce", 4095, KIVADM_KEY_ACTING),
    ROWR("cfgServerInfo", "cfgServerFirstBootDevice", "OEM_ORVO_ServerInfo", "ServerBootDevice", 4095,
         KIVADM_KEY_ACTING | KIVADM_KEY_BOOT_DEVICE),

    ROW("cfgServerPower", "cfgServerPowerStatus", "OEM_ORVO_POWER", "Status"),
    ROW("cfgServerPower", "cfgServerPowerAllocation", "OEM_ORVO_POWER", "Available"),
    ROW("cfgServerPower", "cfgServerActualPowerConsumption", "OEM_ORVO_POWER", "Consumption"),
    ROWR("cfgServerPower", "cfgServerMinPowerCapacity", "OEM_ORVO_POWER", "Remaining", 4095, KIVADM_KEY_CAP_MIN),
    ROWR("cfgServerPower", "cfgServerMaxPowerCapacity", "OEM_ORVO_POWER", "MaxDraw", 4095, KIVADM_KEY_CAP_MAX),
    ROW("cfgServerPower", "cfgServerPeakPowerConsumption", "OEM_ORVO_POWER", "PeakConsumption"),
    ROW("cfgServerPower", "cfgServerPeakPowerConsumptionTimestamp", "OEM_ORVO_POWER", "PeakConsumptionTimestamp"),
    ROWR("cfgServerPower", "cfgServerPowerConsumptionClear", "OEM_ORVO_POWER", "Clear", 4095, KIVADM_KEY_SECRET),
    ROWR("cfgServerPower", "cfgServerPowerCapWatts", "OEM_ORVO_POWER", "CapWatts", 4095,
         KIVADM_KEY_ACTING | KIVADM_KEY_CAP_WATTS),
    ROWR("cfgServerPower", "cfgServerPowerCapBtuhr", "OEM_ORVO_POWER", "CapBtu", 4095,
         KIVADM_KEY_ACTING | KIVADM_KEY_EMPTY_KEPT | KIVADM_KEY_CAP_BTU),
    ROWR("cfgServerPower", "cfgServerPowerCapPercent", "OEM_ORVO_POWER", "CapPercent", 4095,
         KIVADM_KEY_ACTING | KIVADM_KEY_EMPTY_KEPT | KIVADM_KEY_CAP_PERCENT),
    ROWM("cfgServerPower", "cfgServerPowerCapEnable", "OEM_ORVO_POWER", "CapEnable", 1),
    ROW("cfgServerPower", "cfgServerPowerLastMinAvg", "OEM_ORVO_POWER", "LastMinAvg"),
    ROW("cfgServerPower", "cfgServerPowerLastHourAvg", "OEM_ORVO_POWER", "LastHourAvg"),
    ROW("cfgServerPower", "cfgServerPowerLastDayAvg", "OEM_ORVO_POWER", "LastDayAvg"),
    ROW("cfgServerPower", "cfgServerPowerLastWeekAvg", "OEM_ORVO_POWER", "LastWeekAvg"),
    PWRPERIOD(LastHour),
    PWRPERIOD(LastDay),
    PWRPERIOD(LastWeek),
    ROWM("cfgServerPower", "cfgServerPowerInstHeadroom", "OEM_ORVO_POWER", "InstHeadroom", 1),
    ROWM("cfgServerPower", "cfgServerPowerPeakHeadroom", "OEM_ORVO_POWER", "PeakHeadroom", 1),
    ROW("cfgServerPower", "cfgServerActualAmperageConsumption", "OEM_ORVO_POWER", "ActualAmpere"),
    ROW("cfgServerPower", "cfgServerPeakAmperage", "OEM_ORVO_POWER", "PeakAmp"),
    ROW("cfgServerPower", "cfgServerPeakAmperageTimeStamp", "OEM_ORVO_POWER", "PeakAmpTime"),
    ROW("cfgServerPower", "cfgServerCumulativePowerConsumption", "OEM_ORVO_POWER", "CumlPower"),
    ROW("cfgServerPower", "cfgServerCumulativePowerConsumptionTimeStamp", "OEM_ORVO_POWER", "CumlPowerTime"),
    ROWR("cfgServerPower", "cfgServerCumulativePowerClear", "OEM_ORVO_POWER", "CumlPowerClear", 4095,
         KIVADM_KEY_SECRET),
    ROWR("cfgServerPower", "cfgServerPeakPowerClear", "OEM_ORVO_POWER", "PeakPowerClear", 4095, KIVADM_KEY_SECRET),
    ROWR("cfgServerPower", "cfgServerPowerPCIeAllocation", "OEM_ORVO_POWER", "PCIeAllocation", 2,
         KIVADM_KEY_MIDDLEWARE_WRITE),

    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyIndex", "OEM_ORVO_PowerSupply", "PowerSupplyIndex"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyMaxInputPower", "OEM_ORVO_PowerSupply", "PowerSupplyIpPower"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyMaxOutputPower", "OEM_ORVO_PowerSupply", "PowerSupplyOpPower"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyOnlineStatus", "OEM_ORVO_PowerSupply", "PowerSupplyStatus"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyFwVer", "OEM_ORVO_PowerSupply", "PowerSupplyFwVer"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyCurrentDraw", "OEM_ORVO_PowerSupply", "PowerSupplyCurrDraw"),
    ROW("cfgServerPowerSupply", "cfgServerPowerSupplyType", "OEM_ORVO_PowerSupply", "PowerSupplyType"),

    ROW("cfgSessionManagement", "cfgSsnMgtWebserverTimeout", "OEM_ORVO_Webserver", "IdleTimeout"),
    ROW("cfgSessionManagement", "cfgSsnMgtTelnetIdleTimeout", "OEM_ORVO_Telnet", "IdleTimeout"),
    ROW("cfgSessionManagement", "cfgSsnMgtSshIdleTimeout", "OEM_ORVO_SSH", "IdleTimeout"),
    ROWM("cfgSessionManagement", "cfgSsnMgtKivadmTimeout", "OEM_ORVO_Kivadm", "IdleTimeout", 1),
    ROW("cfgSessionManagement", "cfgSsnMgtConsRedirMaxSessions", "OEM_ORVO_ConsoleRedirection", "MaxSessions"),

    ROW("cfgSmartCard", "cfgSmartCardLogonEnable", "OEM_ORVO_SmartCard", "SCLEnabled"),
    ROWM("cfgSmartCard", "cfgSmartCardCRLEnable", "OEM_ORVO_SmartCard", "CRLEnabled", 1),

    ROWR("cfgStandardSchema", "cfgSSADRoleGroupIndex", "OEM_ORVO_SSAD", "RoleGroupId", 4095, KIVADM_KEY_NOT_FROM_FILE),
    ROW("cfgStandardSchema", "cfgSSADRoleGroupName", "OEM_ORVO_SSAD", "RoleGroupName"),
    ROW("cfgStandardSchema", "cfgSSADRoleGroupDomain", "OEM_ORVO_SSAD", "RoleGroupDomain"),
    ROW("cfgStandardSchema", "cfgSSADRoleGroupPrivilege", "OEM_ORVO_SSAD", "RoleGroupPrivilge"),

    ROW("cfgUserAdmin", "cfgUserAdminIndex", "OEM_ORVO_User", "UserID"),
    ROWR("cfgUserAdmin", "cfgUserAdminUserName", "OEM_ORVO_User", "UserName", 4095, KIVADM_KEY_USER_NAME),
    ROWR("cfgUserAdmin", "cfgUserAdminPassword", "OEM_ORVO_User", "Password", 4095, KIVADM_KEY_SECRET),
    ROW("cfgUserAdmin", "cfgUserAdminEnable", "OEM_ORVO_User", "Enabled"),
    ROW("cfgUserAdmin", "cfgUserAdminPrivilege", "OEM_ORVO_User", "KivPrivilege"),
    ROW("cfgUserAdmin", "cfgUserAdminIpmiLanPrivilege", "OEM_ORVO_User", "LanPrivilege"),
    ROWM("cfgUserAdmin", "cfgUserAdminIpmiSerialPrivilege", "OEM_ORVO_User", "SerialPrivilege", 1),
    ROW("cfgUserAdmin", "cfgUserAdminSolEnable", "OEM_ORVO_User", "SOLEnabled"),

    ROWR("cfgUserDomain", "cfgUserDomainIndex", "OEM_ORVO_UserDomain", "UserDomainId", 4095, KIVADM_KEY_QUIET_CHECK),
    ROW("cfgUserDomain", "cfgUserDomainName", "OEM_ORVO_UserDomain", "UserDomainName"),

    ROW("cfgTapvolPartition", "cfgTapvolPartitionIndex", "OEM_ORVO_TapvolPartition", "TapvolPartitionIndex"),
    ROW("cfgTapvolPartition", "cfgTapvolPartitionSize", "OEM_ORVO_TapvolPartition", "TapvolPartitionSize"),
    ROWR("cfgTapvolPartition", "cfgTapvolPartitionFlashOSVolLabel", "OEM_ORVO_TapvolPartition",
         "TapvolPartitionFlashOSVolLabel", 4095, KIVADM_KEY_PARTITION_LABEL),
    ROW("cfgTapvolPartition", "cfgTapvolPartitionFormatType", "OEM_ORVO_TapvolPartition", "TapvolPartitionFormatType"),
    ROW("cfgTapvolPartition", "cfgTapvolPartitionEmulationType", "OEM_ORVO_TapvolPartition", "TapvolEmulationType"),
    ROW("cfgTapvolPartition", "cfgTapvolPartitionAccessType", "OEM_ORVO_TapvolPartition", "TapvolPartitionAccessType"),
    ROW("cfgTapvolPartition", "cfgTapvolPartitionAttachState", "OEM_ORVO_TapvolPartition",
        "TapvolPartitionAttachState"),

    ROW("cfgTapvolSD", "cfgTapvolSDSize", "OEM_ORVO_TapvolSD", "TapvolSDSize"),
    ROW("cfgTapvolSD", "cfgTapvolSDAvailableSize", "OEM_ORVO_TapvolSD", "TapvolSDAvailableSize"),
    ROW("cfgTapvolSD", "cfgTapvolSDHealth", "OEM_ORVO_TapvolSD", "TapvolSDHealth"),
    ROW("cfgTapvolSD", "cfgTapvolSDWriteProtect", "OEM_ORVO_TapvolSD", "TapvolSDWriteLatch"),
    ROW("cfgTapvolSD", "cfgTapvolSDEnable", "OEM_ORVO_TapvolSD", "TapvolSDEnable"),

    ROW("nokivInfo", "nokivType", "OEM_ORVO_KIV", "KivType"),
    ROW("nokivInfo", "nokivProductInfo", "OEM_ORVO_KIV", "ProductInfo"),
    ROW("nokivInfo", "nokivDescriptionInfo", "OEM_ORVO_KIV", "Description"),
    ROW("nokivInfo", "nokivVersionInfo", "OEM_ORVO_KIV", "FirmwareVersion"),
    ROW("nokivInfo", "nokivBuildInfo", "OEM_ORVO_KIV", "BuildVersion"),
    ROW("nokivInfo", "nokivName", "OEM_ORVO_KIV", "Name"),

    ROW("ifcKivManagedNodeOs", "ifcKivMnOsHostname", "OEM_ORVO_System", "HostName"),
    ROW("ifcKivManagedNodeOs", "ifcKivMnOsOsName", "OEM_ORVO_System", "OSName"),

    {nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

#undef ROW
#undef ROWM
#undef ROWR
#undef ROWL
#undef V6PAIR
#undef PWRPERIOD

// Finds a group in whatever case the name is typed and returns its table row, or null for an
// unknown name. The row belongs to the constant table, so it is neither freed nor changed by the
// caller, and its groupName holds the table's own spelling. The getters for maximum index, index
// name, key name, empty value and group mask all build on this.
const KivadmConfigGroupEntry* KivadmConfigFindGroup(const char* group) {
  // The null name is the only stop; the row count isn't checked here.
  for (const KivadmConfigGroupEntry* row = kivadmConfigGroupTable; row->groupName != nullptr; ++row) {
    if (StrEqualNoCase(row->groupName, group)) return row;
  }
  return nullptr;
}

// Both names have to match in the same row, ignoring case. cfgKivTuneSshPort is found under
// cfgKivTuning but not under cfgSerial, although cfgSerial also has an object of the SSH class. A
// null result covers an unknown group, an unknown object and an object of another group alike.
const KivadmConfigMappingEntry* KivadmConfigFindObject(const char* group, const char* object) {
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    if (StrEqualNoCase(row->groupName, group) && StrEqualNoCase(row->objectName, object)) return row;
  }
  return nullptr;
}

// Gives the row where a group's block begins. As the rows of a group stand together, a caller can
// walk on from here until the group name changes. A nonzero exact demands the table's spelling;
// with 0, "cfgserial" finds the cfgSerial block too.
const KivadmConfigMappingEntry* KivadmConfigFirstRow(const char* group, int exact) {
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // Only the comparison depends on exact. Both ways return the same row for a name spelled as in
    // the table.
    if (exact ? StrEqual(row->groupName, group) : StrEqualNoCase(row->groupName, group)) return row;
  }
  return nullptr;
}

// Collects the role bits of an object when its group isn't known. The result is 0 both for an
// object without roles and for a name that isn't in the table, so it can't be used to test whether
// an object exists.
uint32_t KivadmConfigRolesOf(const char* object, int exact) {
  uint32_t roles = 0;
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // There is no early return: the bits of each row with this object name are joined, so a name
    // listed in several groups would get the roles of all of them. For cfgServerFirstBootDevice
    // the result is KIVADM_KEY_ACTING together with KIVADM_KEY_BOOT_DEVICE.
    if (exact ? StrEqual(row->objectName, object) : StrEqualNoCase(row->objectName, object)) roles |= row->roles;
  }
  return roles;
}

// The reverse of KivadmConfigRolesOf: it finds the object that plays a role, so callers needn't
// hard-code its name. Only the first match in table order is returned, which identifies an object
// clearly only if the role is unique within the searched rows.
const KivadmConfigMappingEntry* KivadmConfigFindRole(uint32_t role, const char* group) {
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // One shared bit is enough, so a role argument with several bits finds a row that has any of
    // them, and 0 finds nothing. A null group searches the whole table. KIVADM_KEY_SECRET gives
    // cfgIpmiEncryptionKey with a null group, but cfgUserAdminPassword with cfgUserAdmin.
    if ((row->roles & role) != 0 && (group == nullptr || StrEqualNoCase(row->groupName, group))) return row;
  }
  return nullptr;
}

// Returns a group's special treatment only when the name is written exactly as in the table. Null
// has three causes that the caller can't tell apart: an unknown group, a known group in another
// spelling, and a group without traits.
const KivadmConfigGroupTraits* KivadmConfigTraitsExact(const char* group) {
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group);
  // The lookup ignored case, so the spelling is compared once more here: "cfguseradmin" does find
  // the row, yet yields null. The whole && expression is the condition of the ?: operator, so
  // entry is not read when it is null.
  return entry != nullptr && StrEqual(entry->groupName, group) ? entry->traits : nullptr;
}

// Answers with the class of the group's first row only, and needs the exact spelling. That is the
// full truth only for groups with a single class. cfgLanNetworking gives OEM_ORVO_NIC although its
// DNS objects belong to OEM_ORVO_DNS; for a single object use KivadmGetConfigGetClassName.
const char* KivadmObjTableGetClassNameFromGroupName(const char* group) {
  const KivadmConfigMappingEntry* row = KivadmConfigFirstRow(group, 1);
  return row != nullptr ? row->className : nullptr;
}

// Translates a model property back to the object name a user sees. Group and property must both
// match in exact case, including the blank in names such as "Server 1". It returns null when the
// group has no such property.
const char* KivadmObjTableGetObjectNameFromPropertyName(const char* group, const char* property) {
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // The class isn't compared, so in a group with several classes the earlier row wins. In
    // cfgLanNetworking, DhcpEnabled gives cfgNicUseDhcp and never cfgDNSServersFromDHCP, whose
    // class is the DNS one. Moving rows within a group can therefore change this answer.
    if (StrEqual(row->groupName, group) && StrEqual(row->propertyName, property)) return row->objectName;
  }
  return nullptr;
}

// Gives the class of one object, which is needed where a group mixes classes:
// cfgSerialTelnetEnable in cfgSerial gives OEM_ORVO_Telnet, while the group's first row names
// OEM_ORVO_Serial. Case is ignored in both names, unlike in the lookup by group alone.
const char* KivadmGetConfigGetClassName(const char* group, const char* object) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  return row != nullptr ? row->className : nullptr;
}

// The property name means something only together with the class from KivadmGetConfigGetClassName.
// cfgKivTuneTelnetPort and cfgKivTuneSshPort both give PortNumber and differ only by class.
const char* KivadmGetConfigGetPropertyName(const char* group, const char* object) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  return row != nullptr ? row->propertyName : nullptr;
}

// Gives the mask that the listing and access rules take as objectMask. An unknown pair yields
// KIVADM_CFG_MASK_UNKNOWN rather than a mask from the table, so compare with that value before
// using the result in a rule.
uint16_t KivadmGetConfigGetSupportMask(const char* group, const char* object) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  // The mask is cut to its low 16 bits to fit the return type. Nothing is lost with the present
  // rows, whose masks are 1, 2, 4095 and 4096.
  return row != nullptr ? static_cast<uint16_t>(row->supportMask & 0xFFFFu) : KIVADM_CFG_MASK_UNKNOWN;
}

// The highest index in the table row, for example 16 for cfgUserAdmin. 0 means either a group
// without an index or an unknown one. It takes no account of the kind of controller;
// KivadmConfigIndexRangeEnd does that.
uint16_t KivadmObjTableGetMaxGroupIndex(const char* group) {
  const KivadmConfigGroupEntry* row = KivadmConfigFindGroup(group);
  return row != nullptr ? row->maxIndex : 0;
}

// The property that numbers a group's entries, such as UserID, as it is used in an object path.
// Null stands for a group without an index as well as for an unknown group.
const char* KivadmGetConfigGetIndexName(const char* group) {
  const KivadmConfigGroupEntry* row = KivadmConfigFindGroup(group);
  return row != nullptr ? row->indexProperty : nullptr;
}

// Read from its own column, although each indexed row now names the same property as key and as
// index. Keep the two getters apart in callers, so that a row may give them different names. Null
// has the same two meanings as for the index name.
const char* KivadmGetConfigGetKeyName(const char* group) {
  const KivadmConfigGroupEntry* row = KivadmConfigFindGroup(group);
  return row != nullptr ? row->keyProperty : nullptr;
}

const char* KivadmGetConfigGetEmptyValue(const char* group) {
  const KivadmConfigGroupEntry* row = KivadmConfigFindGroup(group);
  return row != nullptr ? row->emptyValue : nullptr;
}

// The group's counterpart of KivadmGetConfigGetSupportMask. The two masks are independent:
// cfgKivVirtual has 0x0FFF as a group while two of its objects have 4096, so a group that passes
// its test says nothing about each of its objects.
uint16_t KivadmGetGroupSupportMask(const char* group) {
  const KivadmConfigGroupEntry* row = KivadmConfigFindGroup(group);
  return row != nullptr ? row->supportMask : KIVADM_CFG_MASK_UNKNOWN;
}

// Decides from plain values whether a group fits the kind of controller, without asking the
// hardware. KivadmConfigGroupKindTest supplies the live values. The rule restricts the local
// interface only.
int KivadmConfigGroupKindPasses(uint16_t groupMask, int modular, uint32_t interfaceWord) {
  if (interfaceWord != KIVADM_INTERFACE_LOCAL) return 1;
  // On a modular system the group has to carry the modular bit; other bits beside it don't matter.
  if (modular) return (groupMask & KIVADM_CFG_MASK_MODULAR) != 0;
  // On other systems the test is for equality, not for a bit: only a group that is modular and
  // nothing else is refused. A mask with the modular bit and further bits passes on both kinds.
  return groupMask != KIVADM_CFG_MASK_MODULAR;
}

// A group passes if it doesn't need the middleware or if the middleware is there. The caller
// passes in the availability, so this form makes no call of its own;
// KivadmConfigGroupMiddlewareTest applies the same rule and asks for itself.
int KivadmConfigGroupMiddlewarePasses(uint16_t groupMask, int middlewareAvailable) {
  return (groupMask & KIVADM_CFG_MASK_MIDDLEWARE) == 0 || middlewareAvailable;
}

// Decides whether an object appears when a group is listed. This is separate from being reachable
// by name, which KivadmConfigObjectAccessible decides.
int KivadmConfigObjectListed(uint16_t objectMask, int modular, uint32_t interfaceWord) {
  // This comes before the interface test so that a hidden object is left out of listings on remote
  // interfaces too. With the two lines swapped, it would show up there.
  if (objectMask == KIVADM_CFG_MASK_HIDDEN) return 0;
  if (interfaceWord != KIVADM_INTERFACE_LOCAL) return 1;
  // As with groups, a modular system needs the bit, and the next line refuses only a mask that is
  // exactly the modular one.
  if (modular) return (objectMask & KIVADM_CFG_MASK_MODULAR) != 0;
  return objectMask != KIVADM_CFG_MASK_MODULAR;
}

// Decides whether a named object may be read or written. Hidden objects get no special refusal
// here, so one that is missing from a listing can still be reached by name. On the local interface
// the answer depends on the kind of system and, for modular ones, also on the group mask and on
// write.
int KivadmConfigObjectAccessible(uint16_t objectMask, uint16_t groupMask, int write, int modular,
                                 uint32_t interfaceWord) {
  // The local restrictions don't apply to other interfaces, whatever the masks are.
  if (interfaceWord != KIVADM_INTERFACE_LOCAL) return 1;
  if (modular) {
    // These are whole-value comparisons, unlike the bit test in KivadmConfigObjectListed. A mask
    // that has the modular bit but equals none of the three values falls through to the middleware
    // rule below.
    if (objectMask == KIVADM_CFG_MASK_MODULAR || objectMask == KIVADM_CFG_MASK_ALL ||
        objectMask == KIVADM_CFG_MASK_HIDDEN) {
      return 1;
    }
    // The remaining objects on a modular system can only be written, and only in a group with the
    // middleware bit. A read gives 0 here even if the group has that bit.
    return write && (groupMask & KIVADM_CFG_MASK_MIDDLEWARE) != 0;
  }
  // On a system that isn't modular, reads and writes are treated alike, and groupMask plays no
  // part.
  return objectMask != KIVADM_CFG_MASK_MODULAR;
}

// Asks the class model, through the context's client interface, whether a row's property is marked
// read-only or write-only. The context, its clientInterface and the row are used without a null
// test, so pass a row that a lookup has really found.
bool KivadmConfigRowMarked(const KivadmExecutionContext* context, const KivadmConfigMappingEntry* row,
                           KivadmAccessMark mark) {
  // Any mark other than ReadOnly asks for "Write", so a new value in KivadmAccessMark would need a
  // case of its own here.
  const char* qualifier = mark == KivadmAccessMark::ReadOnly ? "Read" : "Write";
  // The presence of the qualifier is the answer; its content is not looked at.
  return context->clientInterface->GetPropertyQualifier(row->className, row->propertyName, qualifier) != nullptr;
}

// Type 1 from getKivType counts as modular and any other answer as not modular. This is a
// different query from getSpecificKivType, which KivadmConfigIndexRangeEnd uses, so the two 1s
// must not be taken for the same thing.
int KivadmConfigIsModular(void) { return getKivType() == 1; }

// Applies KivadmConfigGroupKindPasses to the running system. A null context is treated as the
// local interface, which is the restricted case, so leaving out the context never widens what is
// offered.
int KivadmConfigGroupKindTest(const KivadmExecutionContext* context, uint16_t groupMask) {
  uint32_t interfaceWord = context != nullptr ? context->interfaceWord : KIVADM_INTERFACE_LOCAL;
  // The rule itself would also give 1 here, but its arguments are evaluated before the call.
  // Returning early spares a remote command the local query of the controller type.
  if (interfaceWord != KIVADM_INTERFACE_LOCAL) return 1;
  return KivadmConfigGroupKindPasses(groupMask, KivadmConfigIsModular(), interfaceWord);
}

// The live form of the middleware rule, for callers that don't hold the availability already. Each
// call for a group with the middleware bit asks again, as no answer is kept here.
int KivadmConfigGroupMiddlewareTest(uint16_t groupMask) {
  // The bit is tested first so that groups without need of the middleware pass without
  // KivMwCheckAvail being called at all.
  if ((groupMask & KIVADM_CFG_MASK_MIDDLEWARE) == 0) return 1;
  // KivMwCheckAvail reports success as 0, so the comparison turns it round into the 1 for
  // "passes".
  return KivMwCheckAvail() == 0;
}

// The last index to use when going through a group's entries. It is the table's maxIndex unless
// the traits give another end for this controller. A null group gives 0, the same as a group
// without an index, so a loop starting from 1 does nothing in either case.
uint16_t KivadmConfigIndexRangeEnd(const KivadmConfigGroupEntry* group) {
  if (group == nullptr) return 0;
  const KivadmConfigGroupTraits* traits = group->traits;
  // The order of the tests matters: traits may be null, and the controller is asked only if the
  // group has another end at all. cfgUserAdmin has traits but 0 in this field, so it stays at 16
  // without a query, while cfgIpmiPef gets the end from kPefTraits instead of 22 when the answer
  // is 1.
  if (traits != nullptr && traits->specificKindOneEnd != 0 && getSpecificKivType() == 1) {
    return traits->specificKindOneEnd;
  }
  return group->maxIndex;
}

// Writes the path of a model object into the caller's buffer and returns 0, or 1 if it didn't fit.
// With OEM_ORVO_User, UserID and 3 the text is "OEM_ORVO_User.UserID=3"; with a null indexProperty
// it is the class name alone and index is ignored. After a 1 the buffer may hold a shortened path,
// which could name another entry, so don't use it.
int KivadmConfigObjectPath(char* buffer, size_t size, const char* className, const char* indexProperty,
                           unsigned index) {
  int n = indexProperty != nullptr ? snprintf(buffer, size, "%s.%s=%u", className, indexProperty, index)
                                   : snprintf(buffer, size, "%s", className);
  // snprintf returns the length the full text needs without its closing NUL, so a result equal to
  // size is already too long. The example path has 22 characters: a buffer of 22 bytes fails and
  // one of 23 is enough. The negative case is tested first, because the cast would turn it into a
  // huge number.
  return n < 0 || static_cast<size_t>(n) >= size ? 1 : 0;
}

void KivadmConfigClearProgress(void) { KivadmProgressClearLine(); }

// Tells whether an address is worth showing with a prefix length. Null, an empty string and "::",
// the unspecified IPv6 address, give 0. The comparison is on the text, so "::1" gives 1, and so
// does the unspecified address when written out in full as zeros.
int KivadmConfigAddressShowsPrefix(const char* address) {
  return address != nullptr && address[0] != '\0' && !StrEqual(address, "::");
}
