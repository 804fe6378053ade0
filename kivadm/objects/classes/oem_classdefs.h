// The per-class definition records of the catalogue (oem_classtables.cpp).
#ifndef KIVADM_OBJECTS_CLASSES_OEM_CLASSDEFS_H
#define KIVADM_OBJECTS_CLASSES_OEM_CLASSDEFS_H

#include "objects/classes/oem_classes.h"

// The extern here settles linkage as well as visibility: in C++ a const object at namespace scope
// is internal to its unit unless an earlier declaration says extern. oem_classtables.cpp includes
// this header, so its records are exported. A record added there without a line here stays local
// and fails to link from other units.
extern const OemClassDefinition kivDefinition;
extern const OemClassDefinition systemDefinition;
// A class with two property tables: the rows it loads depend on what getKivType returned at the
// first definition.
extern const OemClassDefinition nicDefinition;
extern const OemClassDefinition dnsDefinition;
extern const OemClassDefinition adDefinition;
extern const OemClassDefinition lDAPDefinition;
extern const OemClassDefinition lDAPRoleDefinition;
extern const OemClassDefinition ssadDefinition;
extern const OemClassDefinition alertDefinition;
extern const OemClassDefinition bmcDefinition;
extern const OemClassDefinition consredDefinition;
extern const OemClassDefinition csrDefinition;
extern const OemClassDefinition csrDataDefinition;
// Has null tables, so OemDefineClass creates the class and loads nothing into it.
extern const OemClassDefinition certDefinition;
extern const OemClassDefinition pefDefinition;
extern const OemClassDefinition petDefinition;
extern const OemClassDefinition kivadmDefinition;
extern const OemClassDefinition securityDefinition;
extern const OemClassDefinition sensorDefinition;
extern const OemClassDefinition serialDefinition;
extern const OemClassDefinition smclpDefinition;
extern const OemClassDefinition smtpDefinition;
extern const OemClassDefinition snmpDefinition;
extern const OemClassDefinition solDefinition;
extern const OemClassDefinition sshDefinition;
extern const OemClassDefinition telnetDefinition;
extern const OemClassDefinition userDefinition;
extern const OemClassDefinition virtMedDefinition;
extern const OemClassDefinition watchdogDefinition;
extern const OemClassDefinition webServerDefinition;
extern const OemClassDefinition ipmiSerialDefinition;
extern const OemClassDefinition ipmiLanDefinition;
extern const OemClassDefinition messageLogDefinition;
extern const OemClassDefinition logRecordDefinition;
extern const OemClassDefinition powerSupplyDefinition;
extern const OemClassDefinition iPv6Definition;
extern const OemClassDefinition iPSecDefinition;
extern const OemClassDefinition ikeDefinition;
extern const OemClassDefinition iPv6URLDefinition;
extern const OemClassDefinition udDefinition;
extern const OemClassDefinition powerDefinition;
extern const OemClassDefinition smartCardDefinition;
extern const OemClassDefinition petIpv6Definition;
// The object manager knows this class as OEM_ORVO_RemoteImage; the identifier gives no hint of
// that name.
extern const OemClassDefinition remoteShrDefinition;
extern const OemClassDefinition remoteSyslogDefinition;
// Creates the class OEM_ORVO_LocalConfig, so search for that name rather than for the identifier.
extern const OemClassDefinition localConfigurityDefinition;
extern const OemClassDefinition serverInfoDefinition;
// Like certDefinition, a record with neither qualifiers nor property rows.
extern const OemClassDefinition pKSSHDefinition;
extern const OemClassDefinition sensorRedundancyDefinition;
extern const OemClassDefinition tapvolSDDefinition;
// Also has two tables, but asks KivMwCheckAvail where the NIC and power records ask getKivType.
extern const OemClassDefinition tapvolPartitionDefinition;
extern const OemClassDefinition kmsProfileDefinition;
extern const OemClassDefinition sELLoggingDefinition;

#endif
