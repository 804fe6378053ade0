// The start and release of the controller interface table: the table is
// zeroed, its private block allocated, the host IPMI library loaded, this
// layer's slots filled, then the registered slot fillers run.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

// ---- start and release ----
// A filler of the slots that the OEM extensions own (KIV_SLOT_EXT).
typedef void (*KivIpmiSlotFiller)(KivIpmi* table);
enum : size_t { KIV_IPMI_SLOT_FILLERS = 4 };
// Registers a filler that KivIpmiInit runs after filling this layer's slots
// and before its readiness test; the layer that starts the table registers
// them before KivIpmiInit. A filler registered again is kept once. 0, or 4
// for a null filler or when KIV_IPMI_SLOT_FILLERS are registered already.
KivIpmiStatus KivIpmiAddSlotFiller(KivIpmiSlotFiller filler);
// Zeroes the table, allocates its private block, loads the host IPMI library,
// fills every slot and runs the readiness test.
KivIpmiStatus KivIpmiInit(KivIpmi* table, const uint8_t* initBlock);
KivIpmiStatus KivIpmiUninit(KivIpmi* table);
