// Stand-in for the controller binding until it lands: the controller is never
// present, so the local start of kivadm fails as on a machine without one.
#include <cstdint>

uint32_t FwcoreInit(void) { return 20; }

uint32_t FwcoreUninit(void) { return 0; }
