// Class definition of OEM_ORVO_SELLogging.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// The only qualifier table here, since neither property has qualifiers of its own. It ends at the
// null name.
const QualifierEntry oemSELLoggingClassQualifierTable[] = {
    {"Description", 0, "A class to manage SEL Logging configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Both rows carry a null qualifier pointer, which is different from the closing row: there the
// name is null as well, and the name is what ends the list.
const ClassPropertyEntry oemSELLoggingClassPropertyTable[] = {
    {"EventFilter", "", 10, nullptr},
    {"CircularLogging", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_SELLogging",
                                       oemSELLoggingClassQualifierTable,
                                       oemSELLoggingClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSELLoggingInit, OemSELLoggingUninit, definition)
