// Class definition of OEM_ORVO_SMCLP.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the class as a whole. The null name in the last row is the end marker.
const QualifierEntry oemSmclpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SM-CLP access point configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Marked Read with no Min or Max, so the table declares no upper limit for the session count.
const QualifierEntry oemSmclpClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSmclpClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The two session counts are marked Read; Enabled and IdleTimeout have no qualifier table at all,
// so a reader has to cope with null there.
const ClassPropertyEntry oemSmclpClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemSmclpClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemSmclpClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_SMCLP", oemSmclpClassPropQualifierTable, oemSmclpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSmclpInit, OemSmclpUninit, definition)
