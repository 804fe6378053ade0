// Class definition of OEM_ORVO_Watchdog.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Rows in this array describe the class as a whole; the arrays after it describe one property
// each.
const QualifierEntry oemWatchdogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage watchdog configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// No list of values is published for the recovery action, only that it can be read.
const QualifierEntry oemWatchdogClassPropertyTable_RecoveryAction[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemWatchdogClassPropertyTable_InitialCountdown[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemWatchdogClassPropertyTable_PresentCountdown[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each property has a Read row and none has a Write row, which agrees with the null setters in
// oemWatchdogPropertyTable. Making a countdown writable would mean changing both places.
const ClassPropertyEntry oemWatchdogClassPropertyTable[] = {
    {"RecoveryAction", "", 0, oemWatchdogClassPropertyTable_RecoveryAction},
    {"InitialCountdown", "", 4, oemWatchdogClassPropertyTable_InitialCountdown},
    {"PresentCountdown", "", 4, oemWatchdogClassPropertyTable_PresentCountdown},
    {nullptr, nullptr, 0, nullptr},
};

// With no second property table, the variant mode and choice pointer stay at their empty settings,
// and the class looks the same on each system.
const OemClassDefinition definition = {"OEM_ORVO_Watchdog",
                                       oemWatchdogClassPropQualifierTable,
                                       oemWatchdogClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemWatchdogInit, OemWatchdogUninit, definition)
