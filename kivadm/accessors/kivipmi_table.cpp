// The one controller interface table pointer, in an object of its own: an
// accessor linked without the start (FwcoreInit) does not pull the start in.
#include "accessors/syscore.h"

KivIpmi* g_pKivIpmi = nullptr;
