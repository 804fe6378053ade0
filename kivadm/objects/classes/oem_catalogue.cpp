// The class table: every class with its definition and its provider; the
// providers' records and their thin named registration entries.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/tapvol_providers.h"
#include "objects/provider/indexed_provider.h"
#include "objects/provider/validators.h"
#include "objects/provider/ipmilan.h"
#include "objects/provider/pef.h"
#include "objects/provider/user_provider.h"

// Wraps a record in two functions without arguments, the form managedClassTable needs for its
// columns. Both pass the address of the same record, so what is unregistered is the very object
// that was registered; the argument therefore has to be a named object that lives as long as the
// program, not a temporary.
#define ME_PROVIDER_ENTRIES(init, uninit, definition)               \
  CIM_STATUS init(void) { return MeRegisterProvider(&definition); } \
  CIM_STATUS uninit(void) { return MeUnregisterProvider(&definition); }

namespace {

// The handler slots after PROVIDER_CAPABILITY are, in order: validate, get, create, delete,
// modify, enumerate instances, enumerate names, get property, set property, invoke method. They
// are filled by position, so each nullptr holds a place: leaving one out would move the later
// handlers into the wrong slots. This class reads properties through its own handler, writes them
// through the shared one and has no modify or enumerate handler.
const OemProviderDefinition kivProvider = {
    "OEM_ORVO_KIV",
    {"", oemKivPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr, nullptr,
     nullptr, nullptr, MeKivGetProperty, MeSetProperty, MeKivInvokeMethod}};
// Fills each handler slot but the validator. All of them are shared with other classes except the
// method handler, so a change for this class alone belongs in MeSystemInvokeMethod.
const OemProviderDefinition systemProvider = {
    "OEM_ORVO_System",
    {"", oemSystemPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, MeCreateInstance,
     MeDeleteInstance, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeGetProperty, MeSetProperty,
     MeSystemInvokeMethod}};
// Instances can be read, modified and enumerated but not created or deleted. Values have a
// validator of their own, while reading and writing stay with the shared handlers.
const OemProviderDefinition nicProvider = {
    "OEM_ORVO_NIC",
    {"", oemNicPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeNicPropertyValidate, MeGetInstance, nullptr,
     nullptr, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeGetProperty, MeSetProperty,
     MeNicInvokeMethod}};
// Built like the NIC record but without the two enumerate handlers.
const OemProviderDefinition dnsProvider = {
    "OEM_ORVO_DNS",
    {"", oemDnsPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeDnsPropertyValidate, MeGetInstance, nullptr,
     nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeDnsInvokeMethod}};
// Validation is the only step with code of its own here; methods go to the shared MeInvokeMethod.
// The limits declared in oem_ad.cpp belong to the class definition and are not referred to from
// this record.
const OemProviderDefinition adProvider = {
    "OEM_ORVO_ActiveDirectory",
    {"", oemAdPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeADPropertyValidate, MeGetInstance, nullptr,
     nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// The plainest form of a provider: one property table in the first table slot, shared handlers, no
// validator. The table alone makes it differ from the other records of this form.
const OemProviderDefinition lDAPProvider = {
    "OEM_ORVO_LDAP",
    {"", oemLDAPPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// The table sits in the second slot and the first is null. Records laid out like this bring their
// own property handlers, as here, where only the method handler is shared.
const OemProviderDefinition lDAPRoleProvider = {
    "OEM_ORVO_LDAP_ROLE",
    {"", nullptr, oemLDAPRoleGroupPropertyTable, nullptr, PROVIDER_CAPABILITY, MeLdapRolePropValidate,
     MeLDAPRoleGroupGetInstance, nullptr, nullptr, MeLDAPRoleGroupModifyInstance, nullptr, nullptr,
     MeLDAPRoleGroupGetProperty, MeLDAPRoleGroupSetProperty, MeInvokeMethod}};
// Same layout as the LDAP role record, but no validator is set.
const OemProviderDefinition ssadProvider = {
    "OEM_ORVO_SSAD",
    {"", nullptr, oemSsadPropertyTable, nullptr, PROVIDER_CAPABILITY, nullptr, MeSsadGetInstance, nullptr, nullptr,
     MeSsadModifyInstance, nullptr, nullptr, MeSsadGetProperty, MeSsadSetProperty, MeInvokeMethod}};
// Both table slots are null, so the class's own handlers cannot take their properties from this
// record. A new property means a change in those handlers, not a new row in a table named here.
const OemProviderDefinition alertProvider = {
    "OEM_ORVO_Alert",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, MeAlertPropertyValidate, MeAlertGetInstance, nullptr, nullptr,
     MeAlertModifyInstance, nullptr, nullptr, MeAlertGetProperty, MeAlertSetProperty, MeInvokeMethod}};
// Can be enumerated, unlike most records with shared handlers, but has no method handler: the last
// slot is null.
const OemProviderDefinition bmcProvider = {
    "OEM_ORVO_BMC",
    {"", oemBmcPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeGetProperty, MeSetProperty, nullptr}};
// MeCommonPropertyValidate serves six records: this one, Kivadm, SSH, Telnet, VirtualMedia and
// Webserver. A rule added to it for one class reaches the other five as well.
const OemProviderDefinition consredProvider = {
    "OEM_ORVO_ConsoleRedirection",
    {"", meConsredPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// The validator and the method handler are specific to the class; whole instances and single
// properties go through the shared handlers and the first table.
const OemProviderDefinition csrProvider = {
    "OEM_ORVO_CSR",
    {"", oemCsrPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCsrPropertyValidate, MeGetInstance, nullptr,
     nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeCsrInvokeMethod}};
// A mixed record: the table is in the second slot and single properties have their own handlers,
// yet whole instances are read and modified by the shared MeGetInstance and MeModifyInstance.
const OemProviderDefinition csrDataProvider = {
    "OEM_ORVO_CSRData",
    {"", nullptr, oemCsrDataPropertyTable, nullptr, PROVIDER_CAPABILITY, MeCsrDataPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeCSRDataGetProperty, MeCSRDataSetProperty,
     MeCsrDataInvokeMethod}};
// Works through methods only: no instance or property handler is set, although a property table is
// still named.
const OemProviderDefinition certProvider = {
    "OEM_ORVO_Certificate",
    {"", oemCertPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, MeCertInvokeMethod}};
// Neither a table nor a validator nor a method handler: the four handlers for reading and
// modifying carry the whole class.
const OemProviderDefinition pefProvider = {
    "OEM_ORVO_PEF",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MePefGetInstance, nullptr, nullptr,
     MePefModifyInstance, nullptr, nullptr, MePefGetProperty, MePefSetProperty, nullptr}};
// Like the PEF record with a validator added.
const OemProviderDefinition petProvider = {
    "OEM_ORVO_PET",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, MePetPropertyValidate, MePetGetInstance, nullptr, nullptr,
     MePetModifyInstance, nullptr, nullptr, MePetGetProperty, MePetSetProperty, nullptr}};
// The handlers are the same as for ConsoleRedirection, slot by slot; the name and the table make
// the difference.
const OemProviderDefinition kivadmProvider = {
    "OEM_ORVO_Kivadm",
    {"", oemKivadmPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Same handlers as the LDAP record, so a property is added through the table and not through code
// here.
const OemProviderDefinition securityProvider = {
    "OEM_ORVO_Security",
    {"", oemSecurityPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Reading has its own two handlers, while creating, deleting, modifying, enumerating and setting
// use the shared ones. Both table slots are null, so the record gives the shared handlers no table
// to work from.
const OemProviderDefinition sensorProvider = {
    "OEM_ORVO_Sensor",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeSensorGetInstance, MeCreateInstance,
     MeDeleteInstance, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeSensorGetProperty,
     MeSetProperty, MeInvokeMethod}};
// Differs from the ConsoleRedirection form in its validator, which is written for this class.
const OemProviderDefinition serialProvider = {
    "OEM_ORVO_Serial",
    {"", oemSerialPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeSerialPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Uses the plain form of the LDAP record: values get no validator from this record before the
// shared handlers write them.
const OemProviderDefinition smclpProvider = {
    "OEM_ORVO_SMCLP",
    {"", oemSmclpPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Plain form again, with the table as the only part of its own.
const OemProviderDefinition smtpProvider = {
    "OEM_ORVO_SMTP",
    {"", oemSmtpPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Plain form except for methods, which go to a handler of the class instead of MeInvokeMethod.
const OemProviderDefinition snmpProvider = {
    "OEM_ORVO_SNMP",
    {"", oemSnmpPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeSnmpInvokeMethod}};
// As for SNMP, the method handler is the one departure from the plain form.
const OemProviderDefinition solProvider = {
    "OEM_ORVO_SOL",
    {"", oemSolPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeSolInvokeMethod}};
// Shares its validator and its handlers with Telnet, so the two behave alike apart from what their
// tables say.
const OemProviderDefinition sshProvider = {
    "OEM_ORVO_SSH",
    {"", oemSshPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance, nullptr,
     nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Kept as a record of its own although the handlers equal those of SSH, because registration goes
// by record and each class has its own row in managedClassTable.
const OemProviderDefinition telnetProvider = {
    "OEM_ORVO_Telnet",
    {"", oemTelnetPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Each handler slot is filled, and all but the method handler are specific to the class. With no
// table in the record, a change to the user properties has to be made in these handlers.
const OemProviderDefinition userProvider = {
    "OEM_ORVO_User",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, MeUserPropertyValidate, MeUserGetInstance,
     MeUserCreateInstance, MeUserDeleteInstance, MeUserModifyInstance, MeUserEnumerateInstances,
     MeUserEnumerateInstanceNames, MeUserGetProperty, MeUserSetProperty, MeInvokeMethod}};
// Properties are read by the shared handler but written by one of the class's own, so special
// treatment of a value on writing has no counterpart on the reading side here.
const OemProviderDefinition virtMedProvider = {
    "OEM_ORVO_VirtualMedia",
    {"", oemVirtMedPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeVirtMedSetProperty, MeVirtMedInvokeMethod}};
// The plain form with both enumerate handlers added. The two are set together or left out together
// in all the records.
const OemProviderDefinition watchdogProvider = {
    "OEM_ORVO_Watchdog",
    {"", oemWatchdogPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Takes the common validator and the shared handlers, as ConsoleRedirection does.
const OemProviderDefinition webServerProvider = {
    "OEM_ORVO_Webserver",
    {"", oemWebServerPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeCommonPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// A class apart from IPMILan below: this one is served by shared handlers alone, without a
// validator.
const OemProviderDefinition ipmiSerialProvider = {
    "OEM_ORVO_IPMISerial",
    {"", oemIpmiSerialPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Single properties and their validation have code of their own, but whole instances are read,
// modified and enumerated by the shared handlers. A change in how one property is treated has to
// be checked on both paths.
const OemProviderDefinition ipmiLanProvider = {
    "OEM_ORVO_IPMILan",
    {"", oemIpmiLanPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeIpmiLanPropertyValidate, MeGetInstance,
     nullptr, nullptr, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeIpmiLanGetProperty,
     MeIpmiLanSetProperty, MeInvokeMethod}};
// Offers reading and methods only: with the modify and set slots null, no property of the log can
// be written through this record.
const OemProviderDefinition messageLogProvider = {
    "OEM_ORVO_MessageLog",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeMessageLogGetInstance, nullptr, nullptr, nullptr,
     nullptr, nullptr, MeMessageLogGetProperty, nullptr, MeMessageLogInvokeMethod}};
// The smallest record: a whole instance can be read and nothing else. Even single properties have
// no handler, so callers have to go through MeLogRecordGetInstance.
const OemProviderDefinition logRecordProvider = {
    "OEM_ORVO_LogRecord",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeLogRecordGetInstance, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr}};
// Read-only like the message log, but with a table in the second slot and no methods.
const OemProviderDefinition powerSupplyProvider = {
    "OEM_ORVO_PowerSupply",
    {"", nullptr, oemPowerSupplyPropTable, nullptr, PROVIDER_CAPABILITY, nullptr, MePowerSupplyGetInstance, nullptr,
     nullptr, nullptr, nullptr, nullptr, MePowerSupplyGetProperty, nullptr, nullptr}};
// Works property by property: the instance slots are all null, so get, set and methods are the
// only ways in. Values have a validator of their own.
const OemProviderDefinition iPv6Provider = {
    "OEM_ORVO_IPv6LanNetworking",
    {"", oemIpv6PropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeIPv6PropertyValidate, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Same layout as the SSAD record: second table slot, own handlers for reading and modifying,
// shared method handler.
const OemProviderDefinition iPSecProvider = {
    "OEM_ORVO_IPSec",
    {"", nullptr, oemIpSecPropertyTable, nullptr, PROVIDER_CAPABILITY, nullptr, MeIpSecGetInstance, nullptr, nullptr,
     MeIpSecModifyInstance, nullptr, nullptr, MeIpSecGetProperty, MeIpSecSetProperty, MeInvokeMethod}};
// Follows the IPSec record slot by slot, but with separate handlers and a separate table, so a
// change to one does not carry over to the other.
const OemProviderDefinition ikeProvider = {
    "OEM_ORVO_Ike",
    {"", nullptr, oemIkePropertyTable, nullptr, PROVIDER_CAPABILITY, nullptr, MeIkeGetInstance, nullptr, nullptr,
     MeIkeModifyInstance, nullptr, nullptr, MeIkeGetProperty, MeIkeSetProperty, MeInvokeMethod}};
// Property by property like IPv6LanNetworking, but without a validator.
const OemProviderDefinition iPv6URLProvider = {
    "OEM_ORVO_IPv6URL",
    {"", oemIpv6URLPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Another record with its table in the second slot and its own four handlers; moving the table to
// the first slot would no longer match the other records built this way.
const OemProviderDefinition udProvider = {
    "OEM_ORVO_UserDomain",
    {"", nullptr, oemUdPropertyTable, nullptr, PROVIDER_CAPABILITY, nullptr, MeUdGetInstance, nullptr, nullptr,
     MeUdModifyInstance, nullptr, nullptr, MeUdGetProperty, MeUdSetProperty, MeInvokeMethod}};
// Has no instance handlers, so its properties are read and written one at a time through the
// shared pair.
const OemProviderDefinition powerProvider = {
    "OEM_ORVO_POWER",
    {"", oemPowerPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Plain form: table in the first slot, shared handlers, no validator.
const OemProviderDefinition smartCardProvider = {
    "OEM_ORVO_SmartCard",
    {"", oemSmartCardPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Built like the PEF record, not like PET: there is no validator, so the checks of
// MePetPropertyValidate are not attached to this class.
const OemProviderDefinition petIpv6Provider = {
    "OEM_ORVO_PETIpv6",
    {"", nullptr, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MePetIpv6GetInstance, nullptr, nullptr,
     MePetIpv6ModifyInstance, nullptr, nullptr, MePetIpv6GetProperty, MePetIpv6SetProperty, nullptr}};
// Reached by property and by method only. The class is named RemoteImage, but its functions and
// its record carry RemoteShr, so a search has to cover both names.
const OemProviderDefinition remoteShrProvider = {
    "OEM_ORVO_RemoteImage",
    {"", oemVMediaSharingPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Same slots as RemoteImage; only the name and the table differ.
const OemProviderDefinition remoteSyslogProvider = {
    "OEM_ORVO_RemoteSyslog",
    {"", oemRemoteSyslogPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// Plain form. On the class side its row in managedClassTable uses OemLocalConfigurityInit and
// OemLocalConfigurityUninit, spelled differently from the MeLocalConfig names on the provider
// side.
const OemProviderDefinition localConfigProvider = {
    "OEM_ORVO_LocalConfig",
    {"", oemLocalConfigPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};
// All instance and property slots are filled with shared handlers, but values have no validator
// and the class has no methods.
const OemProviderDefinition serverInfoProvider = {
    "OEM_ORVO_ServerInfo",
    {"", oemServerInfoPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, MeCreateInstance,
     MeDeleteInstance, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames, MeGetProperty, MeSetProperty,
     nullptr}};
// Like the certificate record, it has a method handler and nothing else, so reading, adding or
// removing can only be done as methods.
const OemProviderDefinition pKSSHProvider = {
    "OEM_ORVO_PKSSH",
    {"", oemPKSSHPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, MePKSSHInvokeMethod}};
// The ServerInfo form with a validator of its own added; the method slot stays null.
const OemProviderDefinition sensorRedundancyProvider = {
    "OEM_ORVO_SensorRedundancy",
    {"", oemSensorRedundancyPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeSensorRedundancyPropertyValidate,
     MeGetInstance, MeCreateInstance, MeDeleteInstance, MeModifyInstance, MeEnumerateInstances,
     MeEnumerateInstanceNames, MeGetProperty, MeSetProperty, nullptr}};
// Each handler slot is filled, as for the user class, but here the instance handlers are the
// shared ones and the class supplies validator, property and method handlers.
const OemProviderDefinition tapvolSDProvider = {
    "OEM_ORVO_TapvolSD",
    {"", oemTapvolSDPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, MeTapvolSDPropertyValidate, MeGetInstance,
     MeCreateInstance, MeDeleteInstance, MeModifyInstance, MeEnumerateInstances, MeEnumerateInstanceNames,
     MeTapvolSDGetProperty, MeTapvolSDSetProperty, MeTapvolSDInvokeMethod}};
// Single properties can be written, but a whole instance can only be read: the modify slot is
// null. The partition handlers are separate from those of the TapvolSD record.
const OemProviderDefinition tapvolPartitionProvider = {
    "OEM_ORVO_TapvolPartition",
    {"", nullptr, oemTapvolPartitionPropTable, nullptr, PROVIDER_CAPABILITY, nullptr, MeTapvolPartitionGetInstance,
     nullptr, nullptr, nullptr, nullptr, nullptr, MeTapvolPartitionGetProperty, MeTapvolPartitionSetProperty,
     MeTapvolPartitionInvokeMethod}};
// Property by property with its own validator and handlers throughout, and the table in the second
// slot to go with them. No instance handler is set.
const OemProviderDefinition kmsProfileProvider = {
    "OEM_ORVO_KMS_Profile",
    {"", nullptr, oemKMSProfileTable, nullptr, PROVIDER_CAPABILITY, MeKmsProfilePropertyValidate, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, MeKmsProfileGetProperty, MeKmsProfileSetProperty, MeKmsProfileInvokeMethod}};
// Plain form once more, with nothing but the table specific to the class.
const OemProviderDefinition sELLoggingProvider = {
    "OEM_ORVO_SELLogging",
    {"", oemSELLoggingPropertyTable, nullptr, nullptr, PROVIDER_CAPABILITY, nullptr, MeGetInstance, nullptr, nullptr,
     MeModifyInstance, nullptr, nullptr, MeGetProperty, MeSetProperty, MeInvokeMethod}};

}  // namespace

// This line becomes MeKivInit, which registers kivProvider, and MeKivUninit, which unregisters it.
// The functions stand outside the unnamed namespace and can be called from other files, while the
// records stay private to this one. A new provider needs its record, a line here and a row in
// managedClassTable; without the row the table does not lead to it.
ME_PROVIDER_ENTRIES(MeKivInit, MeKivUninit, kivProvider)
ME_PROVIDER_ENTRIES(MeSystemInit, MeSystemUninit, systemProvider)
ME_PROVIDER_ENTRIES(MeNicInit, MeNicUninit, nicProvider)
ME_PROVIDER_ENTRIES(MeDnsInit, MeDnsUninit, dnsProvider)
ME_PROVIDER_ENTRIES(MeAdInit, MeAdUninit, adProvider)
ME_PROVIDER_ENTRIES(MeLDAPInit, MeLDAPUninit, lDAPProvider)
ME_PROVIDER_ENTRIES(MeLDAPRoleInit, MeLDAPRoleUninit, lDAPRoleProvider)
ME_PROVIDER_ENTRIES(MeSsadInit, MeSsadUninit, ssadProvider)
ME_PROVIDER_ENTRIES(MeAlertInit, MeAlertUninit, alertProvider)
ME_PROVIDER_ENTRIES(MeBmcInit, MeBmcUninit, bmcProvider)
ME_PROVIDER_ENTRIES(MeConsredInit, MeConsredUninit, consredProvider)
ME_PROVIDER_ENTRIES(MeCsrInit, MeCsrUninit, csrProvider)
ME_PROVIDER_ENTRIES(MeCsrDataInit, MeCsrDataUninit, csrDataProvider)
ME_PROVIDER_ENTRIES(MeCertInit, MeCertUninit, certProvider)
ME_PROVIDER_ENTRIES(MePefInit, MePefUninit, pefProvider)
ME_PROVIDER_ENTRIES(MePetInit, MePetUninit, petProvider)
ME_PROVIDER_ENTRIES(MeKivadmInit, MeKivadmUninit, kivadmProvider)
ME_PROVIDER_ENTRIES(MeSecurityInit, MeSecurityUninit, securityProvider)
ME_PROVIDER_ENTRIES(MeSensorInit, MeSensorUninit, sensorProvider)
ME_PROVIDER_ENTRIES(MeSerialInit, MeSerialUninit, serialProvider)
ME_PROVIDER_ENTRIES(MeSmclpInit, MeSmclpUninit, smclpProvider)
ME_PROVIDER_ENTRIES(MeSmtpInit, MeSmtpUninit, smtpProvider)
ME_PROVIDER_ENTRIES(MeSnmpInit, MeSnmpUninit, snmpProvider)
ME_PROVIDER_ENTRIES(MeSolInit, MeSolUninit, solProvider)
ME_PROVIDER_ENTRIES(MeSshInit, MeSshUninit, sshProvider)
ME_PROVIDER_ENTRIES(MeTelnetInit, MeTelnetUninit, telnetProvider)
ME_PROVIDER_ENTRIES(MeUserInit, MeUserUninit, userProvider)
ME_PROVIDER_ENTRIES(MeVirtMedInit, MeVirtMedUninit, virtMedProvider)
ME_PROVIDER_ENTRIES(MeWatchdogInit, MeWatchdogUninit, watchdogProvider)
ME_PROVIDER_ENTRIES(MeWebServerInit, MeWebServerUninit, webServerProvider)
ME_PROVIDER_ENTRIES(MeIpmiSerialInit, MeIpmiSerialUninit, ipmiSerialProvider)
ME_PROVIDER_ENTRIES(MeIpmiLanInit, MeIpmiLanUninit, ipmiLanProvider)
ME_PROVIDER_ENTRIES(MeMessageLogInit, MeMessageLogUninit, messageLogProvider)
ME_PROVIDER_ENTRIES(MeLogRecordInit, MeLogRecordUninit, logRecordProvider)
ME_PROVIDER_ENTRIES(MePowerSupplyInit, MePowerSupplyUninit, powerSupplyProvider)
ME_PROVIDER_ENTRIES(MeIPv6Init, MeIPv6Uninit, iPv6Provider)
ME_PROVIDER_ENTRIES(MeIPSecInit, MeIPSecUninit, iPSecProvider)
ME_PROVIDER_ENTRIES(MeIkeInit, MeIkeUninit, ikeProvider)
ME_PROVIDER_ENTRIES(MeIPv6URLInit, MeIPv6URLUninit, iPv6URLProvider)
ME_PROVIDER_ENTRIES(MeUdInit, MeUdUninit, udProvider)
ME_PROVIDER_ENTRIES(MePowerInit, MePowerUninit, powerProvider)
ME_PROVIDER_ENTRIES(MeSmartCardInit, MeSmartCardUninit, smartCardProvider)
ME_PROVIDER_ENTRIES(MePetIpv6Init, MePetIpv6Uninit, petIpv6Provider)
ME_PROVIDER_ENTRIES(MeRemoteShrInit, MeRemoteShrUninit, remoteShrProvider)
ME_PROVIDER_ENTRIES(MeRemoteSyslogInit, MeRemoteSyslogUninit, remoteSyslogProvider)
ME_PROVIDER_ENTRIES(MeLocalConfigInit, MeLocalConfigUninit, localConfigProvider)
ME_PROVIDER_ENTRIES(MeServerInfoInit, MeServerInfoUninit, serverInfoProvider)
ME_PROVIDER_ENTRIES(MePKSSHInit, MePKSSHUninit, pKSSHProvider)
ME_PROVIDER_ENTRIES(MeSensorRedundancyInit, MeSensorRedundancyUninit, sensorRedundancyProvider)
ME_PROVIDER_ENTRIES(MeTapvolSDInit, MeTapvolSDUninit, tapvolSDProvider)
ME_PROVIDER_ENTRIES(MeTapvolPartitionInit, MeTapvolPartitionUninit, tapvolPartitionProvider)
ME_PROVIDER_ENTRIES(MeKmsProfileInit, MeKmsProfileUninit, kmsProfileProvider)
ME_PROVIDER_ENTRIES(MeSELLoggingInit, MeSELLoggingUninit, sELLoggingProvider)

const ManagedClassEntry managedClassTable[] = {
    {"OEM_ORVO_KIV", OemKivInit, OemKivUninit, MeKivInit, MeKivUninit},
    {"OEM_ORVO_System", OemSystemInit, OemSystemUninit, MeSystemInit, MeSystemUninit},
    {"OEM_ORVO_NIC", OemNicInit, OemNicUninit, MeNicInit, MeNicUninit},
    {"OEM_ORVO_DNS", OemDnsInit, OemDnsUninit, MeDnsInit, MeDnsUninit},
    {"OEM_ORVO_ActiveDirectory", OemAdInit, OemAdUninit, MeAdInit, MeAdUninit},
    {"OEM_ORVO_LDAP", OemLDAPInit, OemLDAPUninit, MeLDAPInit, MeLDAPUninit},
    {"OEM_ORVO_LDAP_ROLE", OemLDAPRoleInit, OemLDAPRoleUninit, MeLDAPRoleInit, MeLDAPRoleUninit},
    {"OEM_ORVO_SSAD", OemSsadInit, OemSsadUninit, MeSsadInit, MeSsadUninit},
    {"OEM_ORVO_Alert", OemAlertInit, OemAlertUninit, MeAlertInit, MeAlertUninit},
    {"OEM_ORVO_BMC", OemBmcInit, OemBmcUninit, MeBmcInit, MeBmcUninit},
    {"OEM_ORVO_ConsoleRedirection", OemConsredInit, OemConsredUninit, MeConsredInit, MeConsredUninit},
    {"OEM_ORVO_CSR", OemCsrInit, OemCsrUninit, MeCsrInit, MeCsrUninit},
    {"OEM_ORVO_CSRData", OemCsrDataInit, OemCsrDataUninit, MeCsrDataInit, MeCsrDataUninit},
    {"OEM_ORVO_Certificate", OemCertInit, OemCertUninit, MeCertInit, MeCertUninit},
    {"OEM_ORVO_PEF", OemPefInit, OemPefUninit, MePefInit, MePefUninit},
    {"OEM_ORVO_PET", OemPetInit, OemPetUninit, MePetInit, MePetUninit},
    {"OEM_ORVO_Kivadm", OemKivadmInit, OemKivadmUninit, MeKivadmInit, MeKivadmUninit},
    {"OEM_ORVO_Security", OemSecurityInit, OemSecurityUninit, MeSecurityInit, MeSecurityUninit},
    {"OEM_ORVO_Sensor", OemSensorInit, OemSensorUninit, MeSensorInit, MeSensorUninit},
    {"OEM_ORVO_Serial", OemSerialInit, OemSerialUninit, MeSerialInit, MeSerialUninit},
    {"OEM_ORVO_SMCLP", OemSmclpInit, OemSmclpUninit, MeSmclpInit, MeSmclpUninit},
    {"OEM_ORVO_SMTP", OemSmtpInit, OemSmtpUninit, MeSmtpInit, MeSmtpUninit},
    {"OEM_ORVO_SNMP", OemSnmpInit, OemSnmpUninit, MeSnmpInit, MeSnmpUninit},
    {"OEM_ORVO_SOL", OemSolInit, OemSolUninit, MeSolInit, MeSolUninit},
    {"OEM_ORVO_SSH", OemSshInit, OemSshUninit, MeSshInit, MeSshUninit},
    {"OEM_ORVO_Telnet", OemTelnetInit, OemTelnetUninit, MeTelnetInit, MeTelnetUninit},
    {"OEM_ORVO_User", OemUserInit, OemUserUninit, MeUserInit, MeUserUninit},
    {"OEM_ORVO_VirtualMedia", OemVirtMedInit, OemVirtMedUninit, MeVirtMedInit, MeVirtMedUninit},
    {"OEM_ORVO_Watchdog", OemWatchdogInit, OemWatchdogUninit, MeWatchdogInit, MeWatchdogUninit},
    {"OEM_ORVO_Webserver", OemWebServerInit, OemWebServerUninit, MeWebServerInit, MeWebServerUninit},
    {"OEM_ORVO_IPMISerial", OemIpmiSerialInit, OemIpmiSerialUninit, MeIpmiSerialInit, MeIpmiSerialUninit},
    {"OEM_ORVO_IPMILan", OemIpmiLanInit, OemIpmiLanUninit, MeIpmiLanInit, MeIpmiLanUninit},
    {"OEM_ORVO_MessageLog", OemMessageLogInit, OemMessageLogUninit, MeMessageLogInit, MeMessageLogUninit},
    {"OEM_ORVO_LogRecord", OemLogRecordInit, OemLogRecordUninit, MeLogRecordInit, MeLogRecordUninit},
    {"OEM_ORVO_PowerSupply", OemPowerSupplyInit, OemPowerSupplyUninit, MePowerSupplyInit, MePowerSupplyUninit},
    {"OEM_ORVO_IPv6LanNetworking", OemIPv6Init, OemIPv6Uninit, MeIPv6Init, MeIPv6Uninit},
    {"OEM_ORVO_IPSec", OemIPSecInit, OemIPSecUninit, MeIPSecInit, MeIPSecUninit},
    {"OEM_ORVO_Ike", OemIkeInit, OemIkeUninit, MeIkeInit, MeIkeUninit},
    {"OEM_ORVO_IPv6URL", OemIPv6URLInit, OemIPv6URLUninit, MeIPv6URLInit, MeIPv6URLUninit},
    {"OEM_ORVO_UserDomain", OemUdInit, OemUdUninit, MeUdInit, MeUdUninit},
    {"OEM_ORVO_POWER", OemPowerInit, OemPowerUninit, MePowerInit, MePowerUninit},
    {"OEM_ORVO_SmartCard", OemSmartCardInit, OemSmartCardUninit, MeSmartCardInit, MeSmartCardUninit},
    {"OEM_ORVO_PETIpv6", OemPetIpv6Init, OemPetIpv6Uninit, MePetIpv6Init, MePetIpv6Uninit},
    {"OEM_ORVO_RemoteImage", OemRemoteShrInit, OemRemoteShrUninit, MeRemoteShrInit, MeRemoteShrUninit},
    {"OEM_ORVO_RemoteSyslog", OemRemoteSyslogInit, OemRemoteSyslogUninit, MeRemoteSyslogInit, MeRemoteSyslogUninit},
    {"OEM_ORVO_LocalConfig", OemLocalConfigurityInit, OemLocalConfigurityUninit, MeLocalConfigInit,
     MeLocalConfigUninit},
    {"OEM_ORVO_ServerInfo", OemServerInfoInit, OemServerInfoUninit, MeServerInfoInit, MeServerInfoUninit},
    {"OEM_ORVO_PKSSH", OemPKSSHInit, OemPKSSHUninit, MePKSSHInit, MePKSSHUninit},
    {"OEM_ORVO_SensorRedundancy", OemSensorRedundancyInit, OemSensorRedundancyUninit, MeSensorRedundancyInit,
     MeSensorRedundancyUninit},
    {"OEM_ORVO_TapvolSD", OemTapvolSDInit, OemTapvolSDUninit, MeTapvolSDInit, MeTapvolSDUninit},
    {"OEM_ORVO_TapvolPartition", OemTapvolPartitionInit, OemTapvolPartitionUninit, MeTapvolPartitionInit,
     MeTapvolPartitionUninit},
    {"OEM_ORVO_KMS_Profile", OemKmsProfileInit, OemKmsProfileUninit, MeKmsProfileInit, MeKmsProfileUninit},
    {"OEM_ORVO_SELLogging", OemSELLoggingInit, OemSELLoggingUninit, MeSELLoggingInit, MeSELLoggingUninit},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Walks the table from the top and calls the class column only; the providers' uninit functions
// are not called from here.
CIM_STATUS OemClassesUninit(void) {
  // The row with the null class name stops the loop, so it has to stay last: rows placed after it
  // would be skipped, and without it the loop would run past the table.
  for (const ManagedClassEntry* row = managedClassTable; row->className != nullptr; ++row) {
    row->classUninit();  // a class never defined answers 1; ignored
  }
  // Success is fixed, since the single results are dropped: a caller cannot tell from it how many
  // classes were defined.
  return CIM_STATUS_SUCCESS;
}
