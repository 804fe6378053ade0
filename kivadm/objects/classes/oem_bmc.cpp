// Class definition of OEM_ORVO_BMC.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemBmcClassQualifierTable[] = {
    {"Description", 0, "A class to manage Baseboard Management controllers", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Read "1" marks a property as read-only. Four properties have it; MaxSessions and LanEnabled do
// not.
const QualifierEntry oemBmcClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemBmcClassPropertyTable_IpmiVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Declares limits of 1 and 4 for the number of sessions, as text like the other qualifier values.
const QualifierEntry oemBmcClassPropertyTable_MaxSessions[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemBmcClassPropertyTable_NumActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemBmcClassPropertyTable_FirmwareVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The row order is free of the qualifier tables' order, since each row points to its own table.
// The null row has to stay last.
const ClassPropertyEntry oemBmcClassPropertyTable[] = {
    {"Name", "", 0, oemBmcClassPropertyTable_Name},
    {"IpmiVersion", "", 0, oemBmcClassPropertyTable_IpmiVersion},
    {"MaxSessions", "", 6, oemBmcClassPropertyTable_MaxSessions},
    {"NumActiveSessions", "", 6, oemBmcClassPropertyTable_NumActiveSessions},
    {"FirmwareVersion", "", 0, oemBmcClassPropertyTable_FirmwareVersion},
    {"LanEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// bmcProvider fills its write slots for the class as a whole, so the Read marks above are not
// backed by an absent write handler.
const OemClassDefinition definition = {"OEM_ORVO_BMC", oemBmcClassQualifierTable, oemBmcClassPropertyTable,
                                       nullptr,        OEM_VARIANT_NONE,          nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemBmcInit, OemBmcUninit, definition)
