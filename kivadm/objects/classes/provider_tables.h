// The provider property tables of the catalogue (provider_tables.cpp).
#ifndef KIVADM_OBJECTS_CLASSES_PROVIDER_TABLES_H
#define KIVADM_OBJECTS_CLASSES_PROVIDER_TABLES_H

#include "objects/omprovider.h"

// A service port property and the getter of its current port.
struct ServicePortEntry {
  // className and property have the same type, so a brace initialiser with the two swapped still
  // compiles. The struct holds bare pointers and frees nothing: the texts have to outlive the
  // entry, as string literals do.
  const char* className;
  const char* property;
  // The type comes from omprovider.h, so a getter written to that signature can be named here
  // without a wrapper.
  ProviderPropertyGetter portGetter;
};

// A const array at namespace scope has internal linkage in C++ unless it is declared extern, so
// the defining source needs this declaration in view, or its own extern, for the table to link
// elsewhere. The bound is left open, so an includer cannot use sizeof on the name to get a row
// count.
extern const ProviderPropertyRow oemSystemPropertyTable[];
extern const ProviderPropertyRow oemKivPropertyTable[];
extern const ProviderPropertyRow oemNicPropertyTable[];
extern const ProviderPropertyRow oemBmcPropertyTable[];
// The row type is part of the declaration: moving a table between ProviderPropertyRow and
// IndexedPropertyRow means changing this header and the definition together, and checking the code
// that walks its rows.
extern const IndexedPropertyRow meUserPropertyTable[];
extern const ProviderPropertyRow oemAdPropertyTable[];
extern const IndexedPropertyRow oemSsadPropertyTable[];
extern const ProviderPropertyRow oemSerialPropertyTable[];
extern const ProviderPropertyRow oemSolPropertyTable[];
extern const ProviderPropertyRow oemDnsPropertyTable[];
extern const ProviderPropertyRow oemSnmpPropertyTable[];
extern const IndexedPropertyRow meAlertPropertyTable[];
extern const ProviderPropertyRow oemCsrPropertyTable[];
extern const IndexedPropertyRow oemCsrDataPropertyTable[];
extern const ProviderPropertyRow oemSshPropertyTable[];
extern const ProviderPropertyRow oemTelnetPropertyTable[];
extern const ProviderPropertyRow oemWebServerPropertyTable[];
extern const ProviderPropertyRow meConsredPropertyTable[];
extern const ProviderPropertyRow oemVirtMedPropertyTable[];
extern const ProviderPropertyRow oemKivadmPropertyTable[];
extern const ProviderPropertyRow oemSmclpPropertyTable[];
extern const ProviderPropertyRow oemSecurityPropertyTable[];
extern const ProviderPropertyRow oemWatchdogPropertyTable[];
extern const ProviderPropertyRow oemSmtpPropertyTable[];
extern const IndexedPropertyRow mePetPropertyTable[];
extern const IndexedPropertyRow mePefPropertyTable[];
extern const ProviderPropertyRow oemIpmiSerialPropertyTable[];
extern const ProviderPropertyRow oemIpmiLanPropertyTable[];
extern const IndexedPropertyRow oemPowerSupplyPropTable[];
extern const ProviderPropertyRow oemIpv6PropertyTable[];
extern const IndexedPropertyRow oemIpSecPropertyTable[];
extern const IndexedPropertyRow oemIkePropertyTable[];
extern const ProviderPropertyRow oemIpv6URLPropertyTable[];
extern const IndexedPropertyRow oemUdPropertyTable[];
extern const ProviderPropertyRow oemPowerPropertyTable[];
extern const ProviderPropertyRow oemSmartCardPropertyTable[];
extern const IndexedPropertyRow mePetIpv6PropertyTable[];
extern const ProviderPropertyRow oemVMediaSharingPropertyTable[];
extern const ProviderPropertyRow oemRemoteSyslogPropertyTable[];
extern const ProviderPropertyRow oemLDAPPropertyTable[];
extern const IndexedPropertyRow oemLDAPRoleGroupPropertyTable[];
extern const ProviderPropertyRow oemServerInfoPropertyTable[];
extern const ProviderPropertyRow oemSensorRedundancyPropertyTable[];
extern const ProviderPropertyRow oemTapvolSDPropertyTable[];
extern const IndexedPropertyRow oemKMSProfileTable[];
extern const IndexedPropertyRow oemTapvolPartitionPropTable[];
extern const ProviderPropertyRow oemSELLoggingPropertyTable[];
extern const ProviderPropertyRow oemLocalConfigPropertyTable[];
extern const ProviderPropertyRow oemCertPropertyTable[];
extern const ProviderPropertyRow oemPKSSHPropertyTable[];
// Rows here pair a class and property with a port getter directly, using the struct above instead
// of a property row.
extern const ServicePortEntry servicePortTable[];

#endif
