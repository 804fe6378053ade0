// Class definition of OEM_ORVO_PowerSupply.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-level qualifiers, which describe the class as a whole. The table is handed on as a bare
// pointer with no length, so the row with a null name marks its end; new rows belong above it.
const QualifierEntry oemPowerSupplyClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage power supplies", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Key makes this index the property that tells one power supply instance from another.
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyIndex[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyIpPower[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyOpPower[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Four status names in one comma-separated string. The space in "Predictive Failure" is part of
// the name, so the list divides at commas only.
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyStatus[] = {
    {"Read", 10, "1", 0, 0},
    {"Values", 0, "Present,Absent,Failure,Predictive Failure", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyFwVer[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyCurrDraw[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyType[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Ties each property name to its qualifier table by pointer. The qualifier tables share one type,
// so a row that points at the wrong one still compiles. The list ends at the row with a null name.
const ClassPropertyEntry oemPowerSupplyClassPropertyTable[] = {
    {"PowerSupplyIndex", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyIndex},
    {"PowerSupplyIpPower", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyIpPower},
    {"PowerSupplyOpPower", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyOpPower},
    {"PowerSupplyStatus", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyStatus},
    {"PowerSupplyFwVer", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyFwVer},
    {"PowerSupplyCurrDraw", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyCurrDraw},
    {"PowerSupplyType", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyType},
    {nullptr, nullptr, 0, nullptr},
};

// Joins the class name with its two tables. Internal linkage lets the other class sources reuse
// the name "definition" without a clash.
const OemClassDefinition definition = {"OEM_ORVO_PowerSupply",
                                       oemPowerSupplyClassPropQualifierTable,
                                       oemPowerSupplyClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Stands outside the unnamed namespace, which would otherwise hide the two entry names from other
// source files.
OEM_CLASS_ENTRIES(OemPowerSupplyInit, OemPowerSupplyUninit, definition)
