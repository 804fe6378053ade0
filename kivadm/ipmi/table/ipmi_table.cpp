// The one controller interface table pointer, in an object of its own: an
// accessor or entry point linked without the start does not pull the start in.
#include "ipmi/table/ipmi_table.h"

KivIpmi* g_pKivIpmi = nullptr;
