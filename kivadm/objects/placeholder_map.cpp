// Stand-in for the layer start until the object manager lands: the start binds
// the controller interface (FwcoreInit) and the stop releases it; the object
// manager issue keeps these calls and adds its own steps.
#include "objects/map.h"

#include "accessors/syscore.h"

namespace {
bool g_started = false;
}

uint32_t MapInit(void) {
  uint32_t rc = FwcoreInit();
  g_started = rc == 0;
  return rc;
}

uint32_t MapUninit(void) {
  if (g_started) {
    FwcoreUninit();
    g_started = false;
  }
  return 0;
}
