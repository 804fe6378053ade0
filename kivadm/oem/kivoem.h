// The slots of the controller interface table that the OEM extension
// operations fill (every KIV_SLOT_EXT row of the slot list): the filler that
// the start of the table registers with KivIpmiAddSlotFiller.
#pragma once

#include "ipmi/table/ipmi_table.h"
#include "ipmi/table/ipmi_start.h"

void fillOemOperations(KivIpmi* t);
