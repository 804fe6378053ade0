// Class definition of OEM_ORVO_SNMP.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Qualifiers for the class, closed by a row whose name is null.
const QualifierEntry oemSnmpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SNMP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// At most 31 characters; a C buffer for the longest name needs 32 bytes to hold the terminating
// null too.
const QualifierEntry oemSnmpClassPropertyTable_CommunityName[] = {
    {"MaxLen", 6, "31", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled goes without qualifiers, so its last field is null, while the name above the end row
// points to its length limit.
const ClassPropertyEntry oemSnmpClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"CommunityName", "", 0, oemSnmpClassPropertyTable_CommunityName},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_SNMP", oemSnmpClassPropQualifierTable, oemSnmpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSnmpInit, OemSnmpUninit, definition)
