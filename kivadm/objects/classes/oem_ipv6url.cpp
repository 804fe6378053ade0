// Class definition of OEM_ORVO_IPv6URL.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_IPv6URL class, which has the single property URL, as null-terminated
// constant tables behind an init and uninit pair.
const QualifierEntry oemIPv6URLClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPv6URL configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Carries a Read row and a limit of 80 characters, twice the 40 that the IPv6 class allows for a
// bare address.
const QualifierEntry oemIPv6URLClassPropertyTable_URL[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "80", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Even with one property the null row is needed, as the definition passes no count.
const ClassPropertyEntry oemIPv6URLClassPropertyTable[] = {
    {"URL", "", 0, oemIPv6URLClassPropertyTable_URL},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_IPv6URL",
                                       oemIPv6URLClassQualifierTable,
                                       oemIPv6URLClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemIPv6URLInit, OemIPv6URLUninit, definition)
