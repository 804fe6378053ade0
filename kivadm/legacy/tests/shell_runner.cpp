// Runs the legacy shell on its own command line (as the front end hands it
// over), for the tests that need the shell without kivadm's entry.
#include "legacy/shell/kivadmxt.h"

int main(int argc, char* argv[]) {
  KIVADMXT_INTERFACE* shell = kivadmxtGetInterface(KIVADMXT_SIGNATURE);
  return shell ? shell->kivadmxtExecute(argc, argv) : 127;
}
