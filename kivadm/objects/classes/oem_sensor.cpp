// Class definition of OEM_ORVO_Sensor.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Qualifiers for the sensor class as a whole; the last row has a null name and stops a reader that
// has no length to go by.
const QualifierEntry oemSensorClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage sensors", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Index is the key, so it alone identifies a sensor instance. Name is not marked Key and therefore
// does not have to be unique.
const QualifierEntry oemSensorClassPropertyTable_Index[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Type[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// ValueMap and Values pair up by position: the first code, 0, goes with Threshold and the second,
// 1, with Discrete. Adding a format means extending both strings in the same order.
const QualifierEntry oemSensorClassPropertyTable_Format[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Threshold, Discrete", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_StatusText[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_TypeText[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Reading[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The four threshold tables hold the same single Read entry and no Min or Max, so no numeric
// bounds are declared for the thresholds.
const QualifierEntry oemSensorClassPropertyTable_WarningThresholdMin[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_WarningThresholdMax[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_FailThresholdMin[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_FailThresholdMax[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Covers State only; the StateValue property has no table and gets a null pointer in the property
// list.
const QualifierEntry oemSensorClassPropertyTable_State[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Joins every property to its qualifiers. Status and Type each have a companion with the suffix
// Text, and the third column differs between the two forms: 2 for the plain property, 0 for the
// text one. With so many tables of the same type, a swapped pointer, say minimum for maximum,
// would compile without complaint. StateValue is the one row without qualifiers, so it is also the
// one property not marked Read.
const ClassPropertyEntry oemSensorClassPropertyTable[] = {
    {"Index", "", 6, oemSensorClassPropertyTable_Index},
    {"Name", "", 0, oemSensorClassPropertyTable_Name},
    {"Status", "", 2, oemSensorClassPropertyTable_Status},
    {"Type", "", 2, oemSensorClassPropertyTable_Type},
    {"Format", "", 2, oemSensorClassPropertyTable_Format},
    {"StatusText", "", 0, oemSensorClassPropertyTable_StatusText},
    {"TypeText", "", 0, oemSensorClassPropertyTable_TypeText},
    {"Reading", "", 0, oemSensorClassPropertyTable_Reading},
    {"WarningThresholdMin", "", 0, oemSensorClassPropertyTable_WarningThresholdMin},
    {"WarningThresholdMax", "", 0, oemSensorClassPropertyTable_WarningThresholdMax},
    {"FailThresholdMin", "", 0, oemSensorClassPropertyTable_FailThresholdMin},
    {"FailThresholdMax", "", 0, oemSensorClassPropertyTable_FailThresholdMax},
    {"State", "", 0, oemSensorClassPropertyTable_State},
    {"StateValue", "", 6, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Has to follow both tables, since C++ needs them declared before their addresses are taken here.
const OemClassDefinition definition = {"OEM_ORVO_Sensor",
                                       oemSensorClassPropQualifierTable,
                                       oemSensorClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Passes the entry names and the definition to the shared macro from file scope, where the unnamed
// namespace above does not confine those names.
OEM_CLASS_ENTRIES(OemSensorInit, OemSensorUninit, definition)
