#include "oem/kivoem.h"

#include "oem/kivactions.h"
#include "oem/kivextgroups.h"

void fillOemOperations(KivIpmi* t) {
  fillExtCfgGroupOperations(t);
  fillActionOperations(t);
}
