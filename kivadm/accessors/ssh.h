// SSH service settings (SshCfgRecord, slots 136 / 137).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// The bound is part of the type, so sizeof works in every including file, and a definition with
// another bound would not compile.
extern const char szSshMaxConnections[64];
extern const char szSshActiveConnections[64];
extern const char szSshIdleTimeout[64];
extern const char szSshPortNumber[64];

AccessorStatus SshEnabled(char* buffer, uint16_t length);
AccessorStatus SshEnable(const char* value);
AccessorStatus SshGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus SshSetMaxConnections(const char* value);
// This count has no setter; the four other properties come as a getter and setter pair.
AccessorStatus SshGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus SshGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus SshSetIdleTimeout(const char* value);
AccessorStatus SshGetPortNumber(char* buffer, uint16_t length);
AccessorStatus SshSetPortNumber(const char* value);
