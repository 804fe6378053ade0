// The fixed pauses of the tool's own tests: between the readiness queries of
// a wait for the data manager without end (smiltimeout=-1), of a thread test
// thread per its index, between the starts of the start-and-release test and
// of each released thread. The tests' build of the tool divides them.
#include "hostsvc/qzetst32/qzetst32.h"

#ifndef QZETST_PAUSE_DIVISOR
#define QZETST_PAUSE_DIVISOR 1
#endif

int32_t DTForeverPingMs() { return 3000 / QZETST_PAUSE_DIVISOR; }
uint32_t DTThreadTestPauseMs() { return 600 / QZETST_PAUSE_DIVISOR; }
uint32_t DTThreadStartPauseMs() { return 1000 / QZETST_PAUSE_DIVISOR; }
uint32_t DTReleasedThreadHoldMs() { return 250 / QZETST_PAUSE_DIVISOR; }
