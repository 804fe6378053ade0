// The log reader over the controller's log caches (slots 168/169 and
// 171/172; slot 195 clears the controller log). Lines have the syslog form:
// month, day, time, host, "source: message"; controller log messages start
// with a four-digit year.
#include "accessors/logs.h"

#include "accessors/field_engine.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads the controller's two logs line by line into LogLineRecord entries, counts their records
// and clears the controller log. LogGetRecords asks for the current count, limits the request to
// it, fetches each raw line and hands it to LogParseLine; a line that yields no date, source or
// message is left out. The Tracelog and Kivlog functions only fix the log type, which picks the
// slot of the shared g_pKivIpmi table.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Copies at most min(n, size - 1) characters and a NUL into an area of `size`.
void copyInto(char* area, size_t size, const char* text, size_t n) {
  // One byte stays reserved for the NUL. The size must be at least 1, because size - 1 is unsigned
  // and would wrap at 0.
  if (n > size - 1) n = size - 1;
  std::memcpy(area, text, n);
  area[n] = '\0';
}

void dropFinalNewline(char* text) {
  size_t n = std::strlen(text);
  if (n && text[n - 1] == '\n') text[n - 1] = '\0';
}

// Takes the caller's site so that the trace line names the accessor that was called, not this
// helper.
bool validType(uint8_t type, AccSite site) {
  if (type == LOG_TYPE_TRACE || type == LOG_TYPE_CONTROLLER) return true;
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid LogType: %u\n", site.file, site.line, unsigned(type));
  return false;
}

KivIpmiStatus readCount(uint8_t type, uint16_t* count) {
  if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
  return type == LOG_TYPE_CONTROLLER ? g_pKivIpmi->getKivlogRecordCount(g_pKivIpmi, count)
                                     : g_pKivIpmi->getKivTracelogRecordCount(g_pKivIpmi, count);
}

}  // namespace

// Counts runs of blanks, so the double blank in "Jan  5" is one separator. Run 3 ends the date,
// run 4 the host, and the next colon ends the source: "Jan  5 12:34:56 host app: text" gives "Jan
// 5 12:34:56", "app" and "text".
void LogParseLine(const char* line, bool controllerLog, LogLineRecord* r) {
  const char* field = line;
  const char* p = line;
  int runs = 0;
  while (*p) {
    if (blank(*p)) {
      while (blank(*p)) ++p;
      ++runs;
      if (runs == 3) {
        copyInto(r->date, sizeof r->date, field, size_t(p - 1 - field));
        field = p;
      } else if (runs == 4) {
        // A repeat notice has no "source:" part, so it gets the source "logger". One longer than
        // 255 characters leaves source and message empty, and LogGetRecords then skips it.
        if (std::strncmp(p, "last message repeated", 21) == 0) {
          size_t n = std::strlen(p);
          if (n > 255) return;
          copyInto(r->message, sizeof r->message, p, n);
          dropFinalNewline(r->message);
          copyInto(r->source, sizeof r->source, "logger", 6);
          return;
        }
        field = p;
      }
      continue;
    }
    // Waiting for run 4 keeps the colons of the time of day from ending the source.
    if (*p == ':' && runs >= 4) {
      copyInto(r->source, sizeof r->source, field, size_t(p - field));
      const char* message = p[1] ? p + 2 : p + 1;
      if (controllerLog) {
        char year[5] = {};
        copyInto(year, sizeof year, message, strnlen(message, 4));
        message = std::strlen(message) >= 5 ? message + 5 : message + std::strlen(message);
        // With the date "Jan  1 00:01:02" and the message "1970 Ready", the record ends up with
        // the date "System Boot 00:01:02" and the message "Ready". From 1988 on the date stays and
        // only the year is cut from the message.
        if (uint16_t(std::strtol(year, nullptr, 10)) < 1988) {
          // The time of day of the date (its characters 7 to 14), never past the date.
          char time[9] = {};
          size_t dateLength = std::strlen(r->date);
          if (dateLength > 7) copyInto(time, sizeof time, r->date + 7, dateLength - 7);
          char boot[64] = "System Boot ";
          std::strcat(boot, time);
          copyInto(r->date, sizeof r->date, boot, std::strlen(boot));
        }
      }
      copyInto(r->message, sizeof r->message, message, std::strlen(message));
      dropFinalNewline(r->message);
      return;
    }
    ++p;
  }
}

AccessorStatus LogGetNumRecords(uint8_t type, uint16_t* count) {
  if (!count) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!validType(type, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  uint16_t n = 0;
  if (readCount(type, &n) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  *count = n;
  return ACCESSOR_SUCCESS;
}

AccessorStatus LogGetRecords(uint8_t type, uint16_t start, uint16_t* count, LogLineRecord* records) {
  if (!count || !records || *count == 0) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!validType(type, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  uint16_t total = 0;
  if (readCount(type, &total) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  // Numbers start at 1, so an empty log refuses each start value here.
  if (start == 0 || start > total) return ACCESSOR_NOT_SUPPORTED;
  uint32_t wanted = *count;
  // With 10 records, start 8 and a count of 5, this leaves 10 - 8 + 1 = 3 records, 8 to 10.
  if (wanted > uint32_t(total) - start + 1) wanted = uint32_t(total) - start + 1;
  uint32_t last = uint32_t(start) + wanted - 1;
  uint16_t filled = 0;
  char line[LOG_LINE_SIZE];
  // The counter is wider than the record number: a 16-bit one could never pass a last number of
  // 65535.
  for (uint32_t number = start; number <= last; ++number) {
    std::memset(line, 0, sizeof line);
    LogLineRecord* r = &records[filled];
    std::memset(r, 0, sizeof *r);
    KivIpmiStatus rc = type == LOG_TYPE_CONTROLLER
                           ? g_pKivIpmi->getKivlogRecord(g_pKivIpmi, uint16_t(number), line)
                           : g_pKivIpmi->getKivTracelogRecord(g_pKivIpmi, uint16_t(number), line);
    if (rc != KIV_IPMI_SUCCESS) {
      TRACE_ASSERT();
      return ACCESSOR_INTERFACE_FAILED;
    }
    line[sizeof line - 1] = '\0';
    LogParseLine(line, type == LOG_TYPE_CONTROLLER, r);
    std::memcpy(r->severity, "255", 4);
    // The slot is not counted, so the next line clears and reuses it. The returned count can
    // therefore be smaller than asked for, even 0 with success.
    if (!r->message[0] || !r->source[0] || !r->date[0]) {
      TRACE_DEBUG("Blank fields exist, skipping this record...\n");
      continue;
    }
    ++filled;
  }
  *count = filled;
  return ACCESSOR_SUCCESS;
}

AccessorStatus LogClear(uint8_t type) {
  if (!validType(type, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  // The trace log is a valid type for reading but cannot be cleared, so TracelogClear always ends
  // here.
  if (type == LOG_TYPE_TRACE) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!g_pKivIpmi || g_pKivIpmi->kivClearKivlog(g_pKivIpmi) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus TracelogGetRecords(uint16_t start, uint16_t* count, LogLineRecord* records) {
  return LogGetRecords(LOG_TYPE_TRACE, start, count, records);
}
AccessorStatus TracelogGetNumRecords(uint16_t* count) { return LogGetNumRecords(LOG_TYPE_TRACE, count); }
AccessorStatus TracelogClear() { return LogClear(LOG_TYPE_TRACE); }
AccessorStatus KivlogGetRecords(uint16_t start, uint16_t* count, LogLineRecord* records) {
  return LogGetRecords(LOG_TYPE_CONTROLLER, start, count, records);
}
AccessorStatus KivlogGetNumRecords(uint16_t* count) { return LogGetNumRecords(LOG_TYPE_CONTROLLER, count); }
AccessorStatus KivlogClear() { return LogClear(LOG_TYPE_CONTROLLER); }
