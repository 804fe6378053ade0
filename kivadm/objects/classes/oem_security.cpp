// Class definition of OEM_ORVO_Security.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-wide qualifiers, closed by a null-named row in place of a stored length.
const QualifierEntry oemSecClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage security configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Both bounds count as valid under the CIM meaning of Min and Max: 2 and 16 are accepted, 1 and 17
// are not.
const QualifierEntry oemSecClassPropertyTable_IpBlockFailCount[] = {
    {"Min", 7, "2", 0, 0},
    {"Max", 7, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The same bounds apply to the penalty time below, but each has its own table, so they can be
// changed independently.
const QualifierEntry oemSecClassPropertyTable_IpBlockFailWindow[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSecClassPropertyTable_IpBlockPenaltyTime[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A null last field means that the property has no qualifiers, so code walking this table has to
// test that pointer before following it. Only the three numeric blocking limits carry bounds.
const ClassPropertyEntry oemSecClassPropertyTable[] = {
    {"IpRangeEnabled", "", 10, nullptr},
    {"IpRangeAddress", "", 14, nullptr},
    {"IpRangeMask", "", 14, nullptr},
    {"IpBlockEnabled", "", 10, nullptr},
    {"IpBlockFailCount", "", 2, oemSecClassPropertyTable_IpBlockFailCount},
    {"IpBlockFailWindow", "", 4, oemSecClassPropertyTable_IpBlockFailWindow},
    {"IpBlockPenaltyTime", "", 4, oemSecClassPropertyTable_IpBlockPenaltyTime},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_Security", oemSecClassPropQualifierTable, oemSecClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSecurityInit, OemSecurityUninit, definition)
