// The constant catalogue of the SEL text library.
#pragma once

#include <cstddef>

// Sensor type names indexed by IPMI sensor type (00h-2Ch); entry 0 also
// names an unknown type; entry 21h holds a trailing space.
extern const char* const g_SensorTypesTable[];
extern const size_t g_SensorTypesTableSize;
// Severity names indexed by SelSeverity (0-5).
extern const char* const g_StatusTable[];
extern const char g_FanReduntant[];
extern const char g_PSReduntant[];
