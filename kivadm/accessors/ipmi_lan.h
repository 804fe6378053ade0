// IPMI-over-LAN channel settings: channel state and privilege limit, platform
// event trap community and state, and the write-only channel key.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus IpmiLanEnabled(char* buffer, uint16_t length);
// Reads the directory service group first; only the success of that read matters.
AccessorStatus IpmiLanEnable(const char* value);
AccessorStatus IpmiLanGetPrivilege(char* buffer, uint16_t length);
// A level above 4 is traced and sent all the same; the channel refuses 0 (11).
AccessorStatus IpmiLanSetPrivilege(const char* value);
// At most 18 characters; the getter needs 19 bytes.
AccessorStatus IpmiLanGetPetCommunityName(char* buffer, uint16_t length);
AccessorStatus IpmiLanSetPetCommunityName(const char* value);
AccessorStatus IpmiLanAlertsEnabled(char* buffer, uint16_t length);
AccessorStatus IpmiLanAlertsEnable(const char* value);
// Writes the first 20 bytes as key id 1; refused (2) when the low eight bits
// of the length are below 20. Never read back, never traced.
AccessorStatus IpmiLanSetEncryptionKey(const uint8_t* key, uint32_t length);
