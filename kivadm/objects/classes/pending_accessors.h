// Accessors of the configuration layer that are not built yet. Each stands for
// the shared pending getter or setter, which traces and fails (the provider
// then answers 1). The issue that builds an accessor deletes its line here
// and declares the real function instead. Included only by the tables.
#ifndef KIVADM_OBJECTS_CLASSES_PENDING_ACCESSORS_H
#define KIVADM_OBJECTS_CLASSES_PENDING_ACCESSORS_H

#include "objects/classes/pending.h"
#include "accessors/group_accessors.h"
#include "accessors/user.h"
#include "accessors/bmc.h"
#include "accessors/ipmi_serial.h"
#include "accessors/kiv.h"
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "accessors/system.h"
#include "accessors/watchdog.h"
#include "accessors/dns.h"
#include "accessors/ipmi_lan.h"
#include "accessors/nic.h"
#include "accessors/sec.h"
#include "accessors/sol.h"
#include "accessors/teaming.h"
#include "accessors/ipv6.h"
#include "accessors/ipsec.h"
#include "accessors/alerting.h"
#include "accessors/directory.h"
#include "accessors/certs.h"
#include "accessors/power.h"
#include "accessors/serverinfo.h"
#include "accessors/kmsprofile.h"

#define CsrDataGetCommonName PendingPlainGetter
#define CsrDataGetCountryCode PendingPlainGetter
#define CsrDataGetEmailAddress PendingPlainGetter
#define CsrDataGetIndex PendingPlainGetter
#define CsrDataGetKeySize PendingPlainGetter
#define CsrDataGetLocality PendingPlainGetter
#define CsrDataGetOrgName PendingPlainGetter
#define CsrDataGetOrgUnit PendingPlainGetter
#define CsrDataGetStateName PendingPlainGetter
#define CsrDataSetCommonName PendingPlainSetter
#define CsrDataSetCountryCode PendingPlainSetter
#define CsrDataSetEmailAddress PendingPlainSetter
#define CsrDataSetKeySize PendingPlainSetter
#define CsrDataSetLocality PendingPlainSetter
#define CsrDataSetOrgName PendingPlainSetter
#define CsrDataSetOrgUnit PendingPlainSetter
#define CsrDataSetStateName PendingPlainSetter

#endif
