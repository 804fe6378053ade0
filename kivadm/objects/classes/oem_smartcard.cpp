// Class definition of OEM_ORVO_SmartCard.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Qualifiers of the class itself, ended by the null-named row.
const QualifierEntry oemSmartCardClassQualifierTable[] = {
    {"Description", 0, "A class to manage Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Despite its name, this setting has three states and is not a plain flag. Codes and names match
// by position: 0 is disabled, 1 is enabled and 2 is enabled with kivadm. Testing for nonzero would
// merge the last two.
const QualifierEntry oemSmartCardClassPropertyTable_SCLEnabled[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "SCL Disabled, SCL Enabled, SCL Enabled with kivadm", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// CRLEnabled has no qualifiers, hence the null, and its third column differs from that of the
// three-state setting above it.
const ClassPropertyEntry oemSmartCardClassPropertyTable[] = {
    {"SCLEnabled", "", 2, oemSmartCardClassPropertyTable_SCLEnabled},
    {"CRLEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_SmartCard",
                                       oemSmartCardClassQualifierTable,
                                       oemSmartCardClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSmartCardInit, OemSmartCardUninit, definition)
