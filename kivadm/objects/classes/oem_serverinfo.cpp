// Class definition of OEM_ORVO_ServerInfo.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-wide qualifiers, read until the null name.
const QualifierEntry oemServerInfoClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SERVER information", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Eleven device names separated by commas. Hyphens belong to the names, as in "CD-DVD" and its
// separate counterpart "VCD-DVD". No ValueMap accompanies them, so the table gives no explicit
// codes for the names.
const QualifierEntry oemServerInfoClassPropertyTable_ServerBootDevice[] = {
    {"Values", 0, "No-Override,PXE,HDD,CD-DVD,BIOS,VFDD,VCD-DVD,ISCSI,TAPVOL,FDD,SD", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the boot device has qualifiers; the boot-once row passes null in place of a table.
const ClassPropertyEntry oemServerInfoClassPropertyTable[] = {
    {"ServerBootDevice", "", 0, oemServerInfoClassPropertyTable_ServerBootDevice},
    {"ServerBootOnce", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Static constant data throughout: the strings and tables last for the whole run and need no
// freeing.
const OemClassDefinition definition = {"OEM_ORVO_ServerInfo",
                                       oemServerInfoClassPropQualifierTable,
                                       oemServerInfoClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemServerInfoInit, OemServerInfoUninit, definition)
