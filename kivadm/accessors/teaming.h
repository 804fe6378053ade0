// NIC teaming settings: the teaming settings group (277 bytes, slots 110 / 111).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Mode 0..6 and poll mode 0..1: a value outside is refused (2), a stored one gives 15.
AccessorStatus NicGetTeamingMode(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingMode(const char* value);
AccessorStatus NicGetTeamingPollMode(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingPollMode(const char* value);
AccessorStatus NicGetTeamingArpInterval(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingArpInterval(const char* value);
// At most 255 characters; the getter needs 256 bytes and zeroes all of them first.
AccessorStatus NicGetTeamingArpIpTarget(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingArpIpTarget(const char* value);
AccessorStatus NicGetTeamingLacpRate(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingLacpRate(const char* value);
AccessorStatus NicGetTeamingDownDelay(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingDownDelay(const char* value);
AccessorStatus NicGetTeamingUpDelay(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingUpDelay(const char* value);
AccessorStatus NicGetTeamingMiiMon(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingMiiMon(const char* value);
AccessorStatus NicGetTeamingPrimary(char* buffer, uint16_t length);
AccessorStatus NicSetTeamingPrimary(const char* value);
