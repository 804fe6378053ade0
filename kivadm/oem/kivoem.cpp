/*
 * Passes one interface table through six group fillers in turn; a new group of operations needs
 * its filler called here.
 */
#include "oem/kivoem.h"

#include "oem/kivactions.h"
#include "oem/kivcerts.h"
#include "oem/kivextgroups.h"
#include "oem/kivlogcache.h"
#include "oem/kivpowersd.h"
#include "oem/kivsshsessions.h"

void fillOemOperations(KivIpmi* t) {
  fillExtCfgGroupOperations(t);
  fillActionOperations(t);
  fillLogCacheOperations(t);
  fillCertificateOperations(t);
  fillSshSessionOperations(t);
  fillPowerSdOperations(t);
}
