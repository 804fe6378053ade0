// The class-specific value checks that the object manager runs before any
// write reaches a provider.
#ifndef KIVADM_OBJECTS_PROVIDER_VALIDATORS_H
#define KIVADM_OBJECTS_PROVIDER_VALIDATORS_H

#include "objects/classes/provider_tables.h"
#include "objects/omprovider.h"

#define ME_VALIDATOR(fn)                                                                                \
  CIM_STATUS fn(ProviderRecord* record, const char* className, const char* property, const char* value, \
                const ProviderPropertyRow* table);
ME_VALIDATOR(MeCommonPropertyValidate)
ME_VALIDATOR(MeSerialPropertyValidate)
ME_VALIDATOR(MeDnsPropertyValidate)
ME_VALIDATOR(MeNicPropertyValidate)
ME_VALIDATOR(MeIPv6PropertyValidate)
ME_VALIDATOR(MeADPropertyValidate)
ME_VALIDATOR(MeAlertPropertyValidate)
ME_VALIDATOR(MePetPropertyValidate)
ME_VALIDATOR(MeLdapRolePropValidate)
ME_VALIDATOR(MeKmsProfilePropertyValidate)
ME_VALIDATOR(MeUserPropertyValidate)
ME_VALIDATOR(MeSensorRedundancyPropertyValidate)
#undef ME_VALIDATOR

CIM_STATUS MeNicValidateSubnetMask(const char* value);

// A port as a write stores it: decimal (leading zeros allowed, never octal) or
// hexadecimal after 0x, up to 65535.
bool MePortValue(const char* text, uint32_t* port);

// The clash check of a service port write over a port table: 0, 11 when
// another service has the port, 1 when a port cannot be read.
CIM_STATUS MeCheckPortClash(const ServicePortEntry* ports, const char* className, const char* property,
                            const char* value);

#endif
