// Class definition of OEM_ORVO_SSH.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Qualifiers of the SSH class as a whole, up to the null name.
const QualifierEntry oemSshClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SSH configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Maximum and active sessions both have the declared range 0 to 4. The tables are separate, so
// raising the limit means changing both.
const QualifierEntry oemSshClassOKIV5PropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSshClassOKIV5PropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// From 0 to 10800, with both ends included, so zero is a value that callers can meet.
const QualifierEntry oemSshClassOKIV5PropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Any valid 16-bit port except 0, which the minimum of 1 rules out.
const QualifierEntry oemSshClassOKIV5PropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemSshClassOKIV5PropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 0, oemSshClassOKIV5PropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemSshClassOKIV5PropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemSshClassOKIV5PropertyTable_IdleTimeout},
    {"PortNumber", "", 4, oemSshClassOKIV5PropertyTable_PortNumber},
    {nullptr, nullptr, 0, nullptr},
};

// Links the class name to the tables above; a property left out of the property table is not part
// of this definition, even if a qualifier table for it exists.
const OemClassDefinition definition = {
    "OEM_ORVO_SSH", oemSshClassPropQualifierTable, oemSshClassOKIV5PropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSshInit, OemSshUninit, definition)
