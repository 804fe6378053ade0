// Class definition of OEM_ORVO_Webserver.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemWebserverClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage webserver configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Allows 0 to 4 sessions, both ends included. ActiveSessions states the same limits in its own
// array, so the two have to be changed together.
const QualifierEntry oemWebserverClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemWebserverClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The shortest timeout is 60, so 0 is out of range here although the Telnet class accepts it. A
// value of 59 falls below the limit, while 60 and 10800 are both inside.
const QualifierEntry oemWebserverClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "60", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only an upper limit is stated for the two web ports.
const QualifierEntry oemWebserverClassPropertyTable_HttpPortNumber[] = {
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemWebserverClassPropertyTable_HttpsPortNumber[] = {
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled has no qualifiers and so a null last field. The other rows each point at an array of
// their own, declared above because the addresses are taken here. The order matches
// oemWebServerPropertyTable.
const ClassPropertyEntry oemWebserverClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemWebserverClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemWebserverClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemWebserverClassPropertyTable_IdleTimeout},
    {"HttpPortNumber", "", 4, oemWebserverClassPropertyTable_HttpPortNumber},
    {"HttpsPortNumber", "", 4, oemWebserverClassPropertyTable_HttpsPortNumber},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_Webserver",
                                       oemWebserverClassPropQualifierTable,
                                       oemWebserverClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemWebServerInit, OemWebServerUninit, definition)
