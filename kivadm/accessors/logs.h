// The log reader: the controller log and the trace log as parsed records
// (date, source, severity, message), their counts, and the clear.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

enum : uint8_t { LOG_TYPE_TRACE = 1, LOG_TYPE_CONTROLLER = 2 };
enum : uint16_t { LOG_LINE_SIZE = 1024 };

struct LogLineRecord {
  char date[64];
  char source[64];
  char severity[8];
  char message[256];
};
static_assert(sizeof(LogLineRecord) == 392, "392 bytes");

AccessorStatus LogGetNumRecords(uint8_t type, uint16_t* count);
AccessorStatus LogGetRecords(uint8_t type, uint16_t start, uint16_t* count, LogLineRecord* records);
AccessorStatus LogClear(uint8_t type);

AccessorStatus TracelogGetRecords(uint16_t start, uint16_t* count, LogLineRecord* records);
AccessorStatus TracelogGetNumRecords(uint16_t* count);
AccessorStatus TracelogClear();
AccessorStatus KivlogGetRecords(uint16_t start, uint16_t* count, LogLineRecord* records);
AccessorStatus KivlogGetNumRecords(uint16_t* count);
AccessorStatus KivlogClear();

// Parses one terminated line into a zeroed record (the severity is left to
// the caller); the controller log's messages carry a year, taken out.
void LogParseLine(const char* line, bool controllerLog, LogLineRecord* record);
