// Remote command-line service settings (MiscRecord, slots 160 / 161).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szKivadmMaxConnections[64];
extern const char szKivadmIdleTimeout[64];

AccessorStatus KivadmEnabled(char* buffer, uint16_t length);
AccessorStatus KivadmEnable(const char* value);
AccessorStatus KivadmGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus KivadmSetMaxConnections(const char* value);
// The active sessions are not kept: always 2.
AccessorStatus KivadmGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus KivadmGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus KivadmSetIdleTimeout(const char* value);
