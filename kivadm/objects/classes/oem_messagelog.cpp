// Class definition of OEM_ORVO_MessageLog.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Static tables describe OEM_ORVO_MessageLog with its class qualifiers and two properties, and one
// definition object gathers them for the entry macro at the end. Each property row points to its
// own qualifier array. The definition passes no lengths, so every array closes with a row whose
// name is null, and new rows must go above it.
const QualifierEntry oemMessageLogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Message Logs", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Key makes the name part of an instance's identity, Read marks it readable, and MaxLen puts the
// limit at 64.
const QualifierEntry oemMessageLogClassPropertyTable_Name[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemMessageLogClassPropertyTable_NumRecords[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemMessageLogClassPropertyTable[] = {
    {"Name", "", 0, oemMessageLogClassPropertyTable_Name},
    {"NumRecords", "", 6, oemMessageLogClassPropertyTable_NumRecords},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_MessageLog",
                                       oemMessageLogClassPropQualifierTable,
                                       oemMessageLogClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemMessageLogInit, OemMessageLogUninit, definition)
