// The pause between the data-manager readiness queries of a wait without end
// (smiltimeout=-1). The tests' build of the tool divides it.
#include "hostsvc/qzetst32/qzetst32.h"

#ifndef QZETST_READY_WAIT_DIVISOR
#define QZETST_READY_WAIT_DIVISOR 1
#endif

int32_t DTForeverPingMs() { return 3000 / QZETST_READY_WAIT_DIVISOR; }
