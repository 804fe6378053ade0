// Access policy: the client address range and login-failure blocking
// (out-of-band security group, 19 bytes, slots 164 / 165).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus SecEnforcedClientIpEnabled(char* buffer, uint16_t length);
AccessorStatus SecEnforcedClientIpEnable(const char* value);
// A text that is no dotted IPv4 address gives 2 without a trace.
AccessorStatus SecGetEnforcedClientIp(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedClientIp(const char* value);
AccessorStatus SecGetEnforcedClientIpMask(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedClientIpMask(const char* value);
AccessorStatus SecGetEnforcedIpBlockEnabled(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedIpBlockEnable(const char* value);
// The count keeps the low 8 bits of the number.
AccessorStatus SecGetEnforcedIpBlockFailcount(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedIpBlockFailcount(const char* value);
AccessorStatus SecGetEnforcedIpBlockFailWindow(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedIpBlockFailWindow(const char* value);
AccessorStatus SecGetEnforcedIpBlockPenaltyTime(char* buffer, uint16_t length);
AccessorStatus SecSetEnforcedIpBlockPenaltyTime(const char* value);
