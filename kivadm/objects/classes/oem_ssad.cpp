// Class definition of OEM_ORVO_SSAD.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-level qualifiers, ended by the null-named row.
const QualifierEntry oemSsadClassQualifierTable[] = {
    {"Description", 0, "A class to manage Standard Schema Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The group ID is the key and is limited to 1 through 5, so there can be at most five distinct
// role groups. IDs start at 1, so code that uses one as an array index has to subtract 1.
const QualifierEntry oemSsadClassPropertyTable_RoleGroupId[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "5", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
// Name and domain each allow 254 characters, counted separately and not as a combined total.
const QualifierEntry oemSsadClassPropertyTable_RoleGroupName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSsadClassPropertyTable_RoleGroupDomain[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The last property has no qualifiers, so no range is declared for the privilege value.
const ClassPropertyEntry oemSsadClassPropertyTable[] = {
    {"RoleGroupId", "", 2, oemSsadClassPropertyTable_RoleGroupId},
    {"RoleGroupName", "", 0, oemSsadClassPropertyTable_RoleGroupName},
    {"RoleGroupDomain", "", 0, oemSsadClassPropertyTable_RoleGroupDomain},
    {"RoleGroupPrivilge", "", 6, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_SSAD", oemSsadClassQualifierTable, oemSsadClassPropertyTable,
                                       nullptr,         OEM_VARIANT_NONE,           nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSsadInit, OemSsadUninit, definition)
