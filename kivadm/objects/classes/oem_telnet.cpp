// Class definition of OEM_ORVO_Telnet.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemTelnetClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage telnet configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The range 0 to 4 includes both ends. ActiveSessions below repeats the same limits, so raising
// the maximum means changing both arrays.
const QualifierEntry oemTelnetClassOKIV5PropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTelnetClassOKIV5PropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero lies inside the range here, whereas the web server's idle timeout starts at 60. The limits
// are text and need a numeric comparison: as strings, "9" would sort after "10800".
const QualifierEntry oemTelnetClassOKIV5PropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Port 0 is shut out by Min, and 65535 is the largest number a 16-bit port can hold.
const QualifierEntry oemTelnetClassOKIV5PropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled and 7fBackspaceEnabled have no qualifiers, so their last field is null; code that
// follows this pointer must test it first. The null name in the last row, not a null qualifier
// pointer, ends the table.
const ClassPropertyEntry oemTelnetClassOKIV5PropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemTelnetClassOKIV5PropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemTelnetClassOKIV5PropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemTelnetClassOKIV5PropertyTable_IdleTimeout},
    {"PortNumber", "", 4, oemTelnetClassOKIV5PropertyTable_PortNumber},
    {"7fBackspaceEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_Telnet",
                                       oemTelnetClassPropQualifierTable,
                                       oemTelnetClassOKIV5PropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemTelnetInit, OemTelnetUninit, definition)
