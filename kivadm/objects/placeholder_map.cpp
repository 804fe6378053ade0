// Stand-in for the layer start until the object manager lands: the start fails
// as on a machine without a controller (the binding answers "not present").
#include "objects/map.h"

uint32_t MapInit(void) { return 20; }

uint32_t MapUninit(void) { return 0; }
