// POST and local configuration disable flags (CfgDisableRecord: byte 0
// through slots 285 / 286, byte 1 through slots 287 / 288).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus BbbCfgDisabled(char* buffer, uint16_t length);
AccessorStatus BbbCfgDisable(const char* value);
AccessorStatus LocalCfgDisabled(char* buffer, uint16_t length);
AccessorStatus LocalCfgDisable(const char* value);
