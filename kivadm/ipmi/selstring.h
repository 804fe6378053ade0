// The SEL text library's name helpers.
#pragma once

#include <cstdint>

// The name of a sensor type for an event/reading type (a constant text).
const char* CSSGetSensorTypeStr(uint8_t sensorType, uint8_t eventType);
