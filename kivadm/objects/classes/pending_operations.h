// Provider operations that come with their own issues (indexed classes, users,
// class validators, certificates, SD media, controller and logs, event
// filters). Until then the slot stays null and the object manager answers 7
// for it. The issue that builds an operation deletes its line here and
// declares the function instead. Included only by the catalogue.
#ifndef KIVADM_OBJECTS_CLASSES_PENDING_OPERATIONS_H
#define KIVADM_OBJECTS_CLASSES_PENDING_OPERATIONS_H

#include "objects/provider/cert_providers.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/tapvol_providers.h"

#define MeUserCreateInstance nullptr
#define MeUserDeleteInstance nullptr
#define MeUserGetInstance nullptr
#define MeUserGetProperty nullptr
#define MeUserModifyInstance nullptr
#define MeUserSetProperty nullptr

#endif
