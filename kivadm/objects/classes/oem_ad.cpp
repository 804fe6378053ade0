// Class definition of OEM_ORVO_ActiveDirectory.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// No row count goes with these tables: the definition passes bare pointers, and the row with the
// null name marks the end. New rows belong above it.
const QualifierEntry oemAdClassQualifierTable[] = {
    {"Description", 0, "A class to manage Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Limits are held as text, not as numbers. MaxLen rows carry 6 in the second column, Min and Max
// rows carry 7.
const QualifierEntry oemAdClassPropertyTable_KivName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Declares 15 as the lower and 300 as the upper limit, one row for each.
const QualifierEntry oemAdClassPropertyTable_Timeout[] = {
    {"Min", 7, "15", 0, 0},
    {"Max", 7, "300", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_KivDomain[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_Type[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// This table and the five after it have the same content but are kept apart, so the limit of one
// server property can change without touching the others.
const QualifierEntry oemAdClassPropertyTable_DomainController1[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog1[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_DomainController2[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog2[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_DomainController3[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog3[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A null last column means that no qualifiers are declared: ADDSrvLookUpDomainName and
// GSrvRootDomainName are of the same kind as KivName (0) but have no MaxLen here.
const ClassPropertyEntry oemAdClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"KivName", "", 0, oemAdClassPropertyTable_KivName},
    {"Timeout", "", 6, oemAdClassPropertyTable_Timeout},
    {"KivDomain", "", 0, oemAdClassPropertyTable_KivDomain},
    {"Type", "", 6, oemAdClassPropertyTable_Type},
    {"DomainController1", "", 0, oemAdClassPropertyTable_DomainController1},
    {"GlobalCatalog1", "", 0, oemAdClassPropertyTable_GlobalCatalog1},
    {"DomainController2", "", 0, oemAdClassPropertyTable_DomainController2},
    {"GlobalCatalog2", "", 0, oemAdClassPropertyTable_GlobalCatalog2},
    {"DomainController3", "", 0, oemAdClassPropertyTable_DomainController3},
    {"GlobalCatalog3", "", 0, oemAdClassPropertyTable_GlobalCatalog3},
    {"CertValidEnabled", "", 10, nullptr},
    {"SSOEnabled", "", 10, nullptr},
    {"ADDSrvLookUpEnabled", "", 10, nullptr},
    {"ADDSrvLookUpUserDomain", "", 10, nullptr},
    {"ADDSrvLookUpDomainName", "", 0, nullptr},
    {"GSrvLookUpEnabled", "", 10, nullptr},
    {"GSrvRootDomainName", "", 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The same class name stands in adProvider and in managedClassTable, so a rename has to reach all
// three.
const OemClassDefinition definition = {
    "OEM_ORVO_ActiveDirectory", oemAdClassQualifierTable, oemAdClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

// Placed outside the unnamed namespace because managedClassTable, in another file, refers to both
// functions.
OEM_CLASS_ENTRIES(OemAdInit, OemAdUninit, definition)
