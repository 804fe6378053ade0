// Class definition of OEM_ORVO_LocalConfig.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_LocalConfig class, which consists of two disable switches without
// qualifiers, and binds it to an init and uninit pair.
const QualifierEntry oemLocalConfigClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Local configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Both names say disable, so a true value turns something off, the reverse of the Enabled
// properties in other classes.
const ClassPropertyEntry oemLocalConfigClassPropertyTable[] = {
    {"bbb_conf_Disable", "", 10, nullptr},
    {"local_cfg_disable", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_LocalConfig",
                                       oemLocalConfigClassPropQualifierTable,
                                       oemLocalConfigClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// The entry names say LocalConfigurity while the class string says LocalConfig, so search for
// both.
OEM_CLASS_ENTRIES(OemLocalConfigurityInit, OemLocalConfigurityUninit, definition)
