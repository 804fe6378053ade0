// BMC accessors: name, IPMI and firmware versions, session counts, LAN flag.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szBmcName[64];
extern const char szBmcIpmiVersion[64];
extern const char szBmcFirmwareVersion[64];
extern const char szBmcMaxSessions[64];

AccessorStatus BmcGetName(char* buffer, uint16_t length);
AccessorStatus BmcGetIpmiVersion(char* buffer, uint16_t length);
AccessorStatus BmcGetMaxActiveSessions(char* buffer, uint16_t length);
AccessorStatus BmcGetNumActiveSessions(char* buffer, uint16_t length);
AccessorStatus BmcGetFirmwareVersion(char* buffer, uint16_t length);
AccessorStatus BmcIsLanEnabled(char* buffer, uint16_t length);
AccessorStatus BmcEnableLan(const char* value);

// The version texts of the BMC record bytes, into a buffer of 16 bytes: 0 or 14.
AccessorStatus BmcIpmiVersionText(uint8_t version, char* text16);
AccessorStatus BmcFirmwareVersionText(uint8_t revision1, uint8_t revision2, char* text16);
