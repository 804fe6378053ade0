// Stand-in for the legacy controller shell until it lands: no command line
// names an older controller, so every -r run goes remote.
#include "remote/kivadmxt.h"

KIVADMXT_INTERFACE *kivadmxtGetInterface(uint32_t signature)
{
    (void)signature;
    return nullptr;
}
