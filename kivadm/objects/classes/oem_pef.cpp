// Class definition of OEM_ORVO_PEF.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Constant tables describe OEM_ORVO_PEF, where each instance is one filter picked by its index,
// with an action, a name and two switches. The definition links the class qualifiers and the
// property table and has no second property table, so its last three fields are null,
// OEM_VARIANT_NONE and null.
const QualifierEntry oemPefClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PEF configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// FilterIndex is the key and runs from 1 to 33 inclusive, which allows 33 distinct filters; 0 is
// not an index.
const QualifierEntry oemPefClassPropertyTable_FilterIndex[] = {
    {"Key", 10, "1", 0, 0},  {"Min", 7, "1", 0, 0},       {"Max", 7, "33", 0, 0},
    {"Read", 10, "1", 0, 0}, {nullptr, 0, nullptr, 0, 0},
};
// The lists pair by position, so "3" means Powercycle and "0" means None.
const QualifierEntry oemPefClassPropertyTable_FilterAction[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "None,Powerdown,Reset,Powercycle", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPefClassPropertyTable_FilterName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemPefClassPropertyTable[] = {
    {"FilterIndex", "", 6, oemPefClassPropertyTable_FilterIndex},
    {"FilterAction", "", 0, oemPefClassPropertyTable_FilterAction},
    {"FilterName", "", 0, oemPefClassPropertyTable_FilterName},
    {"EnableAlerts", "", 10, nullptr},
    {"FilterEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_PEF", oemPefClassPropQualifierTable, oemPefClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemPefInit, OemPefUninit, definition)
