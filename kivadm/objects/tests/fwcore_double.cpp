// The controller binding double: FwcoreInit answers what the test sets.
#include "objects/tests/doubles.h"

FwcoreDouble g_fwcore;

uint32_t FwcoreInit(void) {
  ++g_fwcore.initCalls;
  return g_fwcore.initResult;
}

uint32_t FwcoreUninit(void) {
  ++g_fwcore.uninitCalls;
  return 0;
}
