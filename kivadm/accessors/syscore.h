// Start and release of the controller interface for the whole program.
#pragma once

#include "accessors/accessor_status.h"
#include "ipmi/kivipmi.h"

// The one controller interface table; null before FwcoreInit and after FwcoreUninit.
extern KivIpmi* g_pKivIpmi;

// Allocates the table and the 80-byte block and has the interface filled:
// 0, 12 (memory), 23 (library not loadable), 2, 11 or 1 (FwcoreInitStatusMap).
AccessorStatus FwcoreInit(void);
// Releases the interface, the table and the block; 0.
AccessorStatus FwcoreUninit(void);

// The map of KivIpmiInit results to FwcoreInit results.
AccessorStatus FwcoreInitStatusMap(KivIpmiStatus status);
