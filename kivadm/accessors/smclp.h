// SM-CLP service settings: no record and no slot; the accessors check their
// arguments and do nothing else (getters leave the buffer as it was).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szSmclpMaxConnections[64];
extern const char szSmclpActiveConnections[64];
extern const char szSmclpIdleTimeout[64];

AccessorStatus SmclpEnabled(char* buffer, uint16_t length);
AccessorStatus SmclpEnable(const char* value);
AccessorStatus SmclpGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus SmclpSetMaxConnections(const char* value);
AccessorStatus SmclpGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus SmclpGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus SmclpSetIdleTimeout(const char* value);
