// Class definition of OEM_ORVO_Kivadm.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_Kivadm class, which holds the enable switch, session counts and idle
// timeout of the access point. The qualifier arrays feed the property table, and the definition
// hands both tables to the init and uninit pair. Null rows mark where each array ends.
const QualifierEntry oemKivadmClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage KIVADM access point configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemKivadmClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Shares the bounds 0 to 4 with MaxSessions, so if that maximum changes, this one has to follow or
// a valid count could exceed its declared range.
const QualifierEntry oemKivadmClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is below the declared minimum of 10, so it is not a value in range for switching the
// timeout off.
const QualifierEntry oemKivadmClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "1920", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemKivadmClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 6, oemKivadmClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 6, oemKivadmClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 6, oemKivadmClassPropertyTable_IdleTimeout},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_Kivadm",
                                       oemKivadmClassPropQualifierTable,
                                       oemKivadmClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemKivadmInit, OemKivadmUninit, definition)
