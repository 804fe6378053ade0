// Class definition of OEM_ORVO_SensorRedundancy.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-level qualifiers. The final null-named row takes the place of a row count.
const QualifierEntry oemSensorRedundancyClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Sensor Redundancy", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Min and Max are both 1, so 1 is the only valid index. As the index is also the key, the class
// can have just one distinct instance. The closing row sits at the end of the second line, after
// Read; further entries go before it.
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyIndex[] = {
    {"Key", 10, "1", 0, 0},  {"Min", 7, "1", 0, 0},       {"Max", 7, "1", 0, 0},
    {"Read", 10, "1", 0, 0}, {nullptr, 0, nullptr, 0, 0},
};
// Unlike the other three properties, the policy is not marked Read.
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyPolicy[] = {
    {"Values", 0, "0,1,2,4,8,NonRedundant,1+1Redundant,2+1Redundant,2+2Redundant", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyCapabilities[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Index, capabilities and status share the value 6 in the third column, while the policy has 0 and
// a list of allowed values instead.
const ClassPropertyEntry oemSensorRedundancyClassPropertyTable[] = {
    {"RedundancyIndex", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyIndex},
    {"RedundancyPolicy", "", 0, oemSensorRedundancyClassPropertyTable_RedundancyPolicy},
    {"RedundancyCapabilities", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyCapabilities},
    {"RedundancyStatus", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyStatus},
    {nullptr, nullptr, 0, nullptr},
};

// Gathers the name and both tables into one constant object, the only thing the macro below needs
// besides the entry names.
const OemClassDefinition definition = {"OEM_ORVO_SensorRedundancy",
                                       oemSensorRedundancyClassPropQualifierTable,
                                       oemSensorRedundancyClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSensorRedundancyInit, OemSensorRedundancyUninit, definition)
