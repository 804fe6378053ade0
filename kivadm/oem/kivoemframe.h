// The slot operation frame shared by the controller action, log, certificate
// and key operations: entry trace, argument checks, the readiness test of
// slot 150 (ready bit 3) and the closing error trace.
#pragma once

#include "ipmi/table/ipmi_table.h"

// Steps 3 and 4: 0, the readiness call's failure, or 8 without ready bit 3.
KivIpmiStatus kivOemReady(KivIpmi* t);
// Steps 1 to 4: a null table, private block or argument gives 4; the
// readiness test runs when asked.
KivIpmiStatus kivOemEntry(const char* op, KivIpmi* t, const void* argument, bool readinessTest);
// The closing trace of a non-zero result; returns it.
KivIpmiStatus kivOemClose(const char* op, KivIpmiStatus rc);
