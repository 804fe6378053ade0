// Class definition of OEM_ORVO_RemoteSyslog.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the class rather than a single property. Readers find the end by the null name, so
// that row has to stay last.
const QualifierEntry oemRemoteSysLogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage NOKIV Remote SysLog Configuration", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemRemoteSysLogClassPropertyTable_Enabled[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Accepts ports 1 to 65535: the upper bound is the largest 16-bit port number, and 0 falls outside
// the range.
const QualifierEntry oemRemoteSysLogClassPropertyTable_Port[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The three server entries have separate but identical tables, so a change to the 512-character
// limit has to be made in each of them.
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_1[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_2[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_3[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The server property names contain a space, as in "Server 1", while the matching identifiers use
// an underscore. Code that looks a property up by name has to use the form with the space.
const ClassPropertyEntry oemRemoteSysLogClassPropertyTable[] = {
    {"Enabled", "", 10, oemRemoteSysLogClassPropertyTable_Enabled},
    {"Port", "", 0, oemRemoteSysLogClassPropertyTable_Port},
    {"Server 1", "", 0, oemRemoteSysLogClassPropertyTable_Server_1},
    {"Server 2", "", 0, oemRemoteSysLogClassPropertyTable_Server_2},
    {"Server 3", "", 0, oemRemoteSysLogClassPropertyTable_Server_3},
    {nullptr, nullptr, 0, nullptr},
};

// The fourth and sixth fields are null, so this class supplies nothing there beyond its name,
// qualifiers and properties.
const OemClassDefinition definition = {"OEM_ORVO_RemoteSyslog",
                                       oemRemoteSysLogClassPropQualifierTable,
                                       oemRemoteSysLogClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemRemoteSyslogInit, OemRemoteSyslogUninit, definition)
