// Class definition of OEM_ORVO_System.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Both class-level rows end in 1, where the property-level rows below end in 0, so a row copied
// from one level to the other needs its last field changed. No count goes along when the array's
// address is put into the definition, so the row with the null name marks the end and must stay
// last; a qualifier placed after it would not be reached.
const QualifierEntry oemSystemClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SYSTEM configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The arrays from here to the property table hold the same single Read row, yet each property has
// its own, so a qualifier can be added to one property without changing the others. No property of
// this class has a Write row.
const QualifierEntry oemSystemClassPropertyTable_Description[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Reseller[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_BiosVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_PowerStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_SystemTag[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_NumericTagCode[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_HostName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_OSName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_NumberOfNics[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Oem[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth1Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI1[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth2Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI2[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth3Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI3[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth4Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI4[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_SystemRevision[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Ties each property name to its qualifier array, which is why those arrays are declared first.
// The third field belongs to the property: NumberOfNics and SystemRevision carry 2, the rows from
// Oem to iSCSI4 carry 10 and the rest 0. SystemRevision is last here but comes straight after Oem
// in the provider's oemSystemPropertyTable, so rows of the two tables can be paired by name only,
// not by position.
const ClassPropertyEntry oemSystemClassPropertyTable[] = {
    {"Description", "", 0, oemSystemClassPropertyTable_Description},
    {"Reseller", "", 0, oemSystemClassPropertyTable_Reseller},
    {"BiosVersion", "", 0, oemSystemClassPropertyTable_BiosVersion},
    {"PowerStatus", "", 0, oemSystemClassPropertyTable_PowerStatus},
    {"SystemTag", "", 0, oemSystemClassPropertyTable_SystemTag},
    {"NumericTagCode", "", 0, oemSystemClassPropertyTable_NumericTagCode},
    {"HostName", "", 0, oemSystemClassPropertyTable_HostName},
    {"OSName", "", 0, oemSystemClassPropertyTable_OSName},
    {"NumberOfNics", "", 2, oemSystemClassPropertyTable_NumberOfNics},
    {"Oem", "", 10, oemSystemClassPropertyTable_Oem},
    {"Eth1Mac", "", 10, oemSystemClassPropertyTable_Eth1Mac},
    {"iSCSI1", "", 10, oemSystemClassPropertyTable_iSCSI1},
    {"Eth2Mac", "", 10, oemSystemClassPropertyTable_Eth2Mac},
    {"iSCSI2", "", 10, oemSystemClassPropertyTable_iSCSI2},
    {"Eth3Mac", "", 10, oemSystemClassPropertyTable_Eth3Mac},
    {"iSCSI3", "", 10, oemSystemClassPropertyTable_iSCSI3},
    {"Eth4Mac", "", 10, oemSystemClassPropertyTable_Eth4Mac},
    {"iSCSI4", "", 10, oemSystemClassPropertyTable_iSCSI4},
    {"SystemRevision", "", 2, oemSystemClassPropertyTable_SystemRevision},
    {nullptr, nullptr, 0, nullptr},
};

// One property table serves this class, so the fourth field is null, and the variant mode and the
// choice pointer are left unused with it. The other class sources use the name definition too; the
// unnamed namespace keeps each one private to its file.
const OemClassDefinition definition = {"OEM_ORVO_System",
                                       oemSystemClassPropQualifierTable,
                                       oemSystemClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Stands after the closing brace of the unnamed namespace because names declared inside it could
// not be reached from other source files.
OEM_CLASS_ENTRIES(OemSystemInit, OemSystemUninit, definition)
