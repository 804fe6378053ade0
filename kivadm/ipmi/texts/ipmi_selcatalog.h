// The constant catalogue of the SEL text library.
#pragma once

#include <cstddef>
#include <cstdint>

// One event offset of a template row: severity and text of an assertion and
// of a deassertion; a text holds at most one "%s" (the name).
struct SelTemplateEntry {
  uint8_t assertSeverity;
  const char* assertText;
  uint8_t deassertSeverity;
  const char* deassertText;
};

// A template row: name flags, sensor type (0 and not compared in the general
// table), event/reading type (or a re-keyed F1h, F2h, F3h, F6h), the entry
// count an event offset must stay below, and the entries.
struct SelTemplateRow {
  uint16_t flags;
  uint8_t sensorType;
  uint8_t eventType;
  uint8_t count;
  const SelTemplateEntry* entries;
};

struct SelPostMessage {
  uint8_t code;
  const char* text;
  uint8_t severity;
};

extern const SelTemplateRow g_SpecificTable[];
extern const size_t g_SpecificTableSize;  // 70
extern const SelTemplateRow g_GeneralTable[];
extern const size_t g_GeneralTableSize;  // 10
// Sensor type names indexed by IPMI sensor type (00h-2Ch); entry 0 also
// names an unknown type; entry 21h holds a trailing space.
extern const char* const g_SensorTypesTable[];
extern const size_t g_SensorTypesTableSize;  // 45
extern const char g_FanReduntant[];
extern const char g_PSReduntant[];
// Entity names indexed by IPMI entity ID.
extern const char* const g_EntityTable[];
extern const size_t g_EntityTableSize;  // 67
// Severity names indexed by SelSeverity (0-5).
extern const char* const g_StatusTable[];
extern const SelPostMessage g_PostMessages[];
extern const size_t g_PostMessagesSize;  // 40
extern const char g_defaultPostError[];
// Sensor name clean-up: texts removed, then (find, replace) pairs, in order.
extern const char* const badStrings[];
extern const size_t badStringsSize;  // 31
extern const char* const replaceText[][2];
extern const size_t replaceTextSize;  // 33
