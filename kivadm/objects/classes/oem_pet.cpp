// Class definition of OEM_ORVO_PET.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// OEM_ORVO_PET is described as a small set of numbered destinations, each with an address and an
// enable switch, and the definition passes these tables to the entry macro.
const QualifierEntry oemPetClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PET configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The index is the key, and its inclusive range of 1 to 4 gives four possible instances.
const QualifierEntry oemPetClassPropertyTable_EventIndex[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
// DestinationAddress uses 14, as the IPv4 settings of the NIC class do, and needs no length
// qualifier.
const ClassPropertyEntry oemPetClassPropertyTable[] = {
    {"EventIndex", "", 6, oemPetClassPropertyTable_EventIndex},
    {"DestinationAddress", "", 14, nullptr},
    {"Enabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_PET", oemPetClassPropQualifierTable, oemPetClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemPetInit, OemPetUninit, definition)
