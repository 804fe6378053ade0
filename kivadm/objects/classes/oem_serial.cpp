// Class definition of OEM_ORVO_Serial.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Applies to the class, not to its properties, and runs up to the null-named row.
const QualifierEntry oemSerialClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage serial configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Lists the exact rates allowed instead of a range: 57600 is valid, whereas 38400 lies between two
// entries and is not.
const QualifierEntry oemSerialClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the values 1 and 2 are in range, so 0 does not stand for a default shell.
const QualifierEntry oemSerialClassPropertyTable_ShellType[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Read and a range appear together: the property is marked readable, and its value is declared to
// lie between 0 and 4.
const QualifierEntry oemSerialClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is inside the range, so code that handles the timeout has to expect it; the top value is
// 1920.
const QualifierEntry oemSerialClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1920", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// MaxLen bounds the length of the text, here 16 characters, and not a numeric value as Max does.
const QualifierEntry oemSerialClassPropertyTable_EscapeKey[] = {
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The size may be anything from 0 to 8192, both included, so an empty history buffer is a valid
// setting.
const QualifierEntry oemSerialClassPropertyTable_HistBufSize[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "8192", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSerialClassPropertyTable_LoginCommand[] = {
    {"MaxLen", 6, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled, RedirectEnabled and AuthDisabled have no qualifiers and hold null in the last field.
// AuthDisabled has the opposite sense to the two Enabled flags: setting it turns authentication
// off.
const ClassPropertyEntry oemSerialClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"BaudRate", "", 0, oemSerialClassPropertyTable_BaudRate},
    {"ShellType", "", 2, oemSerialClassPropertyTable_ShellType},
    {"RedirectEnabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemSerialClassPropertyTable_MaxSessions},
    {"IdleTimeout", "", 4, oemSerialClassPropertyTable_IdleTimeout},
    {"AuthDisabled", "", 10, nullptr},
    {"EscapeKey", "", 0, oemSerialClassPropertyTable_EscapeKey},
    {"HistBufSize", "", 4, oemSerialClassPropertyTable_HistBufSize},
    {"LoginCommand", "", 0, oemSerialClassPropertyTable_LoginCommand},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_Serial",
                                       oemSerialClassPropQualifierTable,
                                       oemSerialClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSerialInit, OemSerialUninit, definition)
