// Stand-in until the pass-through channel lands: the middleware reads as absent.
#include "ipmi/kivmw.h"

uint32_t KivMwCheckAvail(void) { return 1; }

uint32_t KivMwSetDebug(void) { return 0; }
