// Class definition of OEM_ORVO_PKSSH.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Only methods: the class is created and nothing is loaded into it.
const OemClassDefinition definition = {"OEM_ORVO_PKSSH", nullptr, nullptr, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemPKSSHInit, OemPKSSHUninit, definition)
