// Platform event filter accessors (filters 1 to 39).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus PefGetEventFilterAction(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PefSetEventFilterAction(uint32_t index, const char* value);
AccessorStatus PefGetFilterEnabled(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PefSetFilterEnable(uint32_t index, const char* value);
AccessorStatus PefGetFilterName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PefGetFilterKeyValue(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PefGetFilterDisplayable(uint32_t index, char* buffer, uint16_t length);

// The display rule on the entry's bytes (numbered 1 to 20): 1 shown, 0 not.
int PefDisplayable(uint8_t severity, uint8_t sensorType, uint8_t trigger);
