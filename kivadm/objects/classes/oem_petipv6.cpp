// Class definition of OEM_ORVO_PETIpv6.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// OEM_ORVO_PETIpv6 mirrors the PET class for IPv6 destinations: a key index, an address and a
// switch, all with an IPv6 prefix in their names. The definition hands the tables to the entry
// macro.
const QualifierEntry oemPetIpv6ClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PETIPV6 configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Like the PET index, this key counts from 1 to 4.
const QualifierEntry oemPetIpv6ClassPropertyTable_IPv6EventIndex[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
// A fully written IPv6 address has eight groups of four digits and seven colons, 39 characters in
// total, which fits within 40. The address is declared with 0 and a length limit instead of the 14
// used in the PET class.
const QualifierEntry oemPetIpv6ClassPropertyTable_IPv6DestinationAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemPetIpv6ClassPropertyTable[] = {
    {"IPv6EventIndex", "", 6, oemPetIpv6ClassPropertyTable_IPv6EventIndex},
    {"IPv6DestinationAddress", "", 0, oemPetIpv6ClassPropertyTable_IPv6DestinationAddress},
    {"IPv6Enabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_PETIpv6",
                                       oemPetIpv6ClassPropQualifierTable,
                                       oemPetIpv6ClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemPetIpv6Init, OemPetIpv6Uninit, definition)
