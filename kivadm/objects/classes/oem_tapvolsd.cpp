// Class definition of OEM_ORVO_TapvolSD.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-level rows, closed by the null row like each array in this file.
const QualifierEntry oemTapvolSDClassQualifierTable[] = {
    {"Description", 0, "A class to manage TapvolSD  configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDAvailableSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// ValueMap and Values are paired by position: 0 is Green, 1 and 2 are both Yellow, 3 is Red. The
// two lists must keep the same length. Because Yellow occurs twice, the label alone does not tell
// 1 from 2.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDHealth[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Green,Yellow,Yellow,Red", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Paired in the same way, 0 with Off and 1 with On, and readable only: there is no Write row.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDWriteLatch[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Off,On", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The one property here without a Read row. Min and Max allow 0 and 1 only, while MaxLen
// separately limits the text to 32 characters.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDEnable[] = {
    {"MaxLen", 6, "32", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The same five names, in this order, appear in the provider's oemTapvolSDPropertyTable, so a
// property added here needs a row there as well.
const ClassPropertyEntry oemTapvolSDClassPropertyTable[] = {
    {"TapvolSDSize", "", 0, oemTapvolSDClassPropertyTable_TapvolSDSize},
    {"TapvolSDAvailableSize", "", 0, oemTapvolSDClassPropertyTable_TapvolSDAvailableSize},
    {"TapvolSDHealth", "", 0, oemTapvolSDClassPropertyTable_TapvolSDHealth},
    {"TapvolSDWriteLatch", "", 0, oemTapvolSDClassPropertyTable_TapvolSDWriteLatch},
    {"TapvolSDEnable", "", 0, oemTapvolSDClassPropertyTable_TapvolSDEnable},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_TapvolSD",
                                       oemTapvolSDClassQualifierTable,
                                       oemTapvolSDClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemTapvolSDInit, OemTapvolSDUninit, definition)
