// Stand-in until the controller binding lands: no readiness test has run, so
// the kind reads as "other".
#include "ipmi/kivtype.h"

uint32_t getKivType(void) { return 0; }

uint32_t getSpecificKivType(void) { return 0; }
