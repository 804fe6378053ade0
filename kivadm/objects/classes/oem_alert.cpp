// Class definition of OEM_ORVO_Alert.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemAlertClassQualifierTable[] = {
    {"Description", 0, "A class to manage Email Alert configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// AlertID is marked as key and as read-only, with limits 1 and 4. The closing null row shares the
// last line with Max.
const QualifierEntry oemAlertClassPropertyTable_AlertID[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAlertClassPropertyTable_EmailAddress[] = {
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAlertClassPropertyTable_CustomMessage[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled has no qualifier table, so nothing beyond its kind, 10, is declared for it; the two text
// properties are held to 64 and 32.
const ClassPropertyEntry oemAlertClassPropertyTable[] = {
    {"AlertID", "", 6, oemAlertClassPropertyTable_AlertID},
    {"Enabled", "", 10, nullptr},
    {"EmailAddress", "", 0, oemAlertClassPropertyTable_EmailAddress},
    {"CustomMessage", "", 0, oemAlertClassPropertyTable_CustomMessage},
    {nullptr, nullptr, 0, nullptr},
};

// Only this record is handed to the entries below; the tables are reached through its pointers.
const OemClassDefinition definition = {
    "OEM_ORVO_Alert", oemAlertClassQualifierTable, oemAlertClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemAlertInit, OemAlertUninit, definition)
