// Web server settings (WebServerCfgRecord, slots 140 / 141).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Default texts: the getters' reference widths.
extern const char szWebserverMaxConnections[64];
// These arrays are defined in webserv.cpp, and the size here must match the definition there.
extern const char szWebserverActiveConnections[64];
extern const char szWebserverIdleTimeout[64];
extern const char szWebserverHttpPortNumber[64];
extern const char szWebserverHttpsPortNumber[64];

// Getters write text into the caller's buffer of the given length; setters take text.
AccessorStatus WebserverEnabled(char* buffer, uint16_t length);
AccessorStatus WebserverEnable(const char* value);
AccessorStatus WebserverGetMaxConnections(char* buffer, uint16_t length);
// The field's range is 0 to 255.
AccessorStatus WebserverSetMaxConnections(const char* value);
// Read-only, so there is no matching setter.
AccessorStatus WebserverGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus WebserverGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus WebserverSetIdleTimeout(const char* value);
AccessorStatus WebserverGetHttpPortNumber(char* buffer, uint16_t length);
// The field's range is 1 to 65535.
AccessorStatus WebserverSetHttpPortNumber(const char* value);
AccessorStatus WebserverGetHttpsPortNumber(char* buffer, uint16_t length);
// Same range as the HTTP port.
AccessorStatus WebserverSetHttpsPortNumber(const char* value);
