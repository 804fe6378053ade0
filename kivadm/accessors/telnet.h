// Telnet service settings (TelnetCfgRecord, slots 138 / 139).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Settings cross this interface as text: getters fill a caller's buffer of the given length,
// setters take a C string, and both report through AccessorStatus. The extern declarations give
// the const arrays external linkage, which a const at namespace scope otherwise lacks in C++.
extern const char szTelnetMaxConnections[64];
extern const char szTelnetActiveConnections[64];
extern const char szTelnetIdleTimeout[64];
extern const char szTelnetPortNumber[64];

AccessorStatus TelnetEnabled(char* buffer, uint16_t length);
AccessorStatus TelnetEnable(const char* value);
AccessorStatus TelnetGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus TelnetSetMaxConnections(const char* value);
// Read-only: no setter goes with it.
AccessorStatus TelnetGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus TelnetGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus TelnetSetIdleTimeout(const char* value);
AccessorStatus TelnetGetPortNumber(char* buffer, uint16_t length);
AccessorStatus TelnetSetPortNumber(const char* value);
AccessorStatus Telnet7fBackspaceEnabled(char* buffer, uint16_t length);
AccessorStatus Telnet7fBackspaceEnable(const char* value);
