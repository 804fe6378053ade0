// Class definition of OEM_ORVO_TapvolPartition.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// The same two-row layout as the other classes: the Version row has 1 in both closing fields, the
// Description row only in the last.
const QualifierEntry oemTapvolPartitionClassQualifierTable[] = {
    {"Description", 0, "A class to manage TapvolPartition Configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Read together with a MaxLen of 32: the limit is kept as the text "32", like the other limits in
// these tables, so it has to be converted before it can be compared with a length.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The one qualifier array that differs between the writable and the read-only variant. It has no
// Read row and no MaxLen; instead ValueMap lists eight accepted spellings for three kinds of
// medium. Case and hyphen are spelt out: cd-dvd, CD-DVD, cddvd and CDDVD are listed, while a mixed
// form such as Cd-Dvd is not. A new spelling needs its own entry in the list.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolEmulationType[] = {
    {"ValueMap", 0, "floppy,hdd,cd-dvd,Floppy,HDD,CD-DVD,CDDVD,cddvd", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFlashOSVolLabel[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFormatType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAccessType[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAttachState[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Property table of the writable variant. It names the same seven properties in the same order as
// the Emu_RO table below, so a property added to one has to be added to the other, or the class
// would change its shape with the variant.
const ClassPropertyEntry oemTapvolPartitionClassPropertyTable_Emu_RW[] = {
    {"TapvolPartitionIndex", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionIndex},
    {"TapvolPartitionSize", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionSize},
    {"TapvolEmulationType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolEmulationType},
    {"TapvolPartitionFlashOSVolLabel", "", 0,
     oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFlashOSVolLabel},
    {"TapvolPartitionFormatType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFormatType},
    {"TapvolPartitionAccessType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAccessType},
    {"TapvolPartitionAttachState", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAttachState},
    {nullptr, nullptr, 0, nullptr},
};

// The read-only variant repeats its qualifier arrays in full instead of pointing at the Emu_RW
// ones. A change to a shared limit, such as the MaxLen of 32, therefore has to be made in both
// sets.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Here the emulation type has Read and a MaxLen of 32 in place of the list of spellings, so this
// variant describes it as a value to be read and gives no set of values for a write.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolEmulationType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFlashOSVolLabel[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFormatType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAccessType[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAttachState[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each row points at an Emu_RO array. Pointing one at its Emu_RW namesake would still compile,
// since the types are equal, and would show only in the emulation type's qualifiers.
const ClassPropertyEntry oemTapvolPartitionClassPropertyTable_Emu_RO[] = {
    {"TapvolPartitionIndex", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionIndex},
    {"TapvolPartitionSize", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionSize},
    {"TapvolEmulationType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolEmulationType},
    {"TapvolPartitionFlashOSVolLabel", "", 0,
     oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFlashOSVolLabel},
    {"TapvolPartitionFormatType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFormatType},
    {"TapvolPartitionAccessType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAccessType},
    {"TapvolPartitionAttachState", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAttachState},
    {nullptr, nullptr, 0, nullptr},
};

// Writable, unlike the tables around it, because the definition hands out its address. It has
// static storage, so it is zeroed before any other initialisation and lives as long as the
// program, which keeps the pointer valid.
OemVariantChoice choice;
// The only definition among these classes with two property tables: the writable one in third
// place, the read-only one in fourth. That is why it also names a variant mode and passes the
// address of choice, where the single-table classes pass OEM_VARIANT_NONE and null. Swapping the
// two tables would compile without a warning.
const OemClassDefinition definition = {"OEM_ORVO_TapvolPartition",
                                       oemTapvolPartitionClassQualifierTable,
                                       oemTapvolPartitionClassPropertyTable_Emu_RW,
                                       oemTapvolPartitionClassPropertyTable_Emu_RO,
                                       OEM_VARIANT_MIDDLEWARE,
                                       &choice};

}  // namespace

OEM_CLASS_ENTRIES(OemTapvolPartitionInit, OemTapvolPartitionUninit, definition)
