// getconfig and config until they are built: listed by help, and say so.
#include "legacy/shell/spadm.h"

namespace kivlegacy {

int spadm_cmd_getconfig(int, char* argv[]) { return spadmNotYetAvailable(argv[0]); }
int spadm_cmd_config(int, char* argv[]) { return spadmNotYetAvailable(argv[0]); }

}  // namespace kivlegacy
