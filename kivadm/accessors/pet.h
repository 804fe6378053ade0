// Trap destination accessors: IPv4 destinations 1 to 4 (alert policy entry
// = index) and IPv6 destinations 1 to 4 (alert policy entry = index + 4).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus PetGetEventIndex(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetGetDestinationAddress(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetSetDestinationAddress(uint32_t index, const char* value);
AccessorStatus PetGetAlertEnable(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetSetAlertEnable(uint32_t index, const char* value);

AccessorStatus PetIpv6GetEventIndex(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetIpv6GetDestinationAddress(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetIpv6SetDestinationAddress(uint32_t index, const char* value);
AccessorStatus PetIpv6GetAlertEnable(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetIpv6SetAlertEnable(uint32_t index, const char* value);

// The alert policy entry state shared by both families.
AccessorStatus PetGetPolicyState(uint8_t entry, bool checkIndex, uint32_t index, char* buffer, uint16_t length);
AccessorStatus PetSetPolicyState(uint8_t entry, const char* value);
// Destinations 1 to 4; another index is traced ("Invalid <what> index specified") at file and line.
bool PetValidDestination(uint32_t index, const char* what, const char* file, int line);
