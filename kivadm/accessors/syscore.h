// Start and release of the controller interface for the whole program.
#pragma once

#include "accessors/accessor_status.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/table/ipmi_start.h"

// Registers the OEM layer's slot filler with the controller interface (before
// any KivIpmiInit; FwcoreInit does it).
void FwcoreAddSlotFillers(void);

// Allocates the table and the 80-byte block and has the interface filled:
// 0, 12 (memory), 23 (library not loadable), 2, 11 or 1 (FwcoreInitStatusMap).
AccessorStatus FwcoreInit(void);
// Releases the interface, the table and the block; 0.
AccessorStatus FwcoreUninit(void);

// The map of KivIpmiInit results to FwcoreInit results.
AccessorStatus FwcoreInitStatusMap(KivIpmiStatus status);
