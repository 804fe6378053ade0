// OEM_ORVO_MessageLog (a log as a whole: clear, record count),
// OEM_ORVO_LogRecord (one record as an Instance) and OEM_ORVO_Sensor.
#include <cstdio>
#include <cstring>

#include "accessors/logs.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "objects/instance.h"
#include "objects/objpath.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// LOG_NONE stands for a name that is not one of the three logs; each caller turns it into an error
// before a log is touched.
enum LogKind { LOG_NONE, LOG_SEL, LOG_KIV, LOG_TRACE };

enum : uint32_t {
  SEL_DESCRIPTION_SIZE = 256,
  SEL_DATE_SIZE = 64,
  DISPLAY_TIME_SIZE = 64,
  // Five characters for each of 16 bytes: "0x", two digits, and a space or, after the last byte,
  // the terminator.
  SEL_RAW_TEXT_SIZE = 16 * 5,
};

LogKind logKind(const char* name) {
  if (StrEqual(name, "SEL")) return LOG_SEL;
  if (StrEqual(name, "KIVLOG")) return LOG_KIV;
  if (StrEqual(name, "TRACELOG")) return LOG_TRACE;
  return LOG_NONE;
}

// Reads record->rights without a test, so instanceCallUsable or the checks in propertyOf have to
// come first.
bool reads(const ProviderRecord* record) { return (record->rights->privilegeMask & ME_PRIV_LOGIN) != 0; }

// The path of one log: exactly one key "Name". 0 and the parsed path.
CIM_STATUS logPath(const char* path, char (&buffer)[ME_LOG_PATH_SIZE], const ObjectPath** parsed) {
  // The parsed form is built inside buffer and *parsed points into it. The caller's buffer must
  // therefore outlive every use of *parsed, and must be aligned for pointers.
  const CIM_STATUS status = ObjectPathInit(buffer, sizeof buffer, path);
  if (status != CIM_STATUS_SUCCESS) return status;
  *parsed = reinterpret_cast<const ObjectPath*>(buffer);
  // Checked before keys[0] is read, so a path without keys is never indexed.
  if ((*parsed)->keyCount != 1) {
    TRACE_ERROR("Invalid number of keys in object path\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!StrEqual((*parsed)->keys[0].name, "Name")) {
    TRACE_ERROR("Invalid keyname specified: %s\n", (*parsed)->keys[0].name);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

// Leaves *count alone for LOG_NONE, so the result has to be tested before the count is used.
AccessorStatus recordCount(LogKind kind, uint16_t* count) {
  switch (kind) {
    case LOG_SEL:
      return g_meCalls.selGetNumberOfEntries(count);
    case LOG_KIV:
      return g_meCalls.kivlogGetNumRecords(count);
    case LOG_TRACE:
      return g_meCalls.tracelogGetNumRecords(count);
    default:
      return ACCESSOR_NOT_SUPPORTED;
  }
}

// Runs a GetInstance into a local Instance and copies one property's value.
CIM_STATUS propertyOf(ProviderGetInstanceFn getInstance, void* storage, uint32_t storageSize, ProviderRecord* record,
                      const char* path, const char* property, uint16_t size, char* buffer) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || property == nullptr || buffer == nullptr ||
      size == 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Rights are tested before the instance is built, although the getInstance functions passed in
  // test them again for their direct callers.
  if (!reads(record)) return CIM_STATUS_ACCESS_DENIED;
  Instance* instance = ObjMgrInitInstance(storage, storageSize);
  if (instance == nullptr) return CIM_STATUS_MEMMGR_FAILED;
  const CIM_STATUS status = getInstance(record, path, nullptr, instance);
  if (status != CIM_STATUS_SUCCESS) return status;
  // The value is looked up in the instance held in the caller's temporary storage, so it is copied
  // out before this function returns. A property that getInstance did not add is reported as not
  // found.
  const char* value = InstanceGetPropertyValue(instance, property);
  if (value == nullptr) return CIM_STATUS_NOT_FOUND;
  // Needs one byte more than the text: a value of 5 characters requires a size of at least 6.
  // Nothing is cut short; the buffer stays untouched on this error.
  if (strlen(value) >= size) return CIM_STATUS_BUFFER_TOO_SMALL;
  memset(buffer, 0, size);
  memcpy(buffer, value, strlen(value));
  return CIM_STATUS_SUCCESS;
}

// Must run before reads(), which relies on the record and its rights being present.
bool instanceCallUsable(const ProviderRecord* record, const void* instance) {
  if (record == nullptr || record->rights == nullptr || instance == nullptr) {
    TRACE_ASSERT();
    return false;
  }
  return true;
}

// The array type is fixed at seven rows, and count says how many of them to use, from the front.
// It stops at the first failure and leaves the properties already added in the instance, so
// callers must not use the instance after an error. The provider interface is not tested here;
// MeLogRecordGetInstance does that.
CIM_STATUS addAll(Instance* instance, const char* const (&pairs)[7][2], size_t count) {
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  for (size_t i = 0; i < count; ++i) {
    const CIM_STATUS status = om->InstanceAddProperty(instance, pairs[i][0], pairs[i][1]);
    if (status != CIM_STATUS_SUCCESS) {
      TRACE_ASSERT();
      return status;
    }
  }
  return CIM_STATUS_SUCCESS;
}

// The SEL entry's time: "<System Boot>" before the clock was set, the text
// "Not Applicable" of a record without a time stamp as it stands, else the
// display form, or the stored text itself when the path asks for it.
CIM_STATUS selTimestamp(const char* path, const char* date, char (&out)[DISPLAY_TIME_SIZE]) {
  memset(out, 0, sizeof out);
  // Must stay ahead of the 1970 test: a caller who asks for the stored form gets it even for
  // entries logged before the clock was set. The format is found by searching the whole path text,
  // not by looking up a parsed key.
  if (strstr(path, "TimestampFormat=YYYYMMDDHHMMSS") != nullptr || StrEqual(date, "Not Applicable")) {
    snprintf(out, sizeof out, "%.63s", date);
    return CIM_STATUS_SUCCESS;
  }
  if (strstr(date, "1970") != nullptr || strstr(date, "System Boot") != nullptr) {
    snprintf(out, sizeof out, "%s", "<System Boot>");
    return CIM_STATUS_SUCCESS;
  }
  // Room for the 14 digits of YYYYMMDDHHMMSS and a terminator; anything that follows them in the
  // stored text is dropped before the conversion.
  char digits[15];
  snprintf(digits, sizeof digits, "%.14s", date);
  if (!StrToDisplayTime(digits, out, sizeof out)) {
    TRACE_ERROR("Unable to convert timestamp to display format\n");
    return CIM_STATUS_FAILED;
  }
  return CIM_STATUS_SUCCESS;
}

}  // namespace

CIM_STATUS MeMessageLogInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char*, uint32_t,
                                    char*, uint32_t* methodStatus) {
  if (record == nullptr || record->rights == nullptr || methodStatus == nullptr || method == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Clearing needs its own privilege; the login right that is enough for reading a log does not
  // help here.
  if ((record->rights->privilegeMask & ME_PRIV_CLEAR_LOGS) == 0) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  // An ObjectPath is laid over this character buffer by a cast, which is why it needs the
  // alignment of a pointer.
  alignas(void*) char buffer[ME_LOG_PATH_SIZE];
  const ObjectPath* parsed = nullptr;
  const CIM_STATUS status = logPath(path, buffer, &parsed);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Clear is the only method, and it is checked before the log name, so no other method name can
  // reach the accessors. The accessor's result goes to *methodStatus while the call itself reports
  // success.
  if (!StrEqual(method, "Clear")) return CIM_STATUS_INVALID_PARAMETER;
  switch (logKind(parsed->keys[0].value)) {
    case LOG_SEL:
      *methodStatus = g_meCalls.selClear();
      return CIM_STATUS_SUCCESS;
    case LOG_KIV:
      *methodStatus = g_meCalls.kivlogClear();
      return CIM_STATUS_SUCCESS;
    case LOG_TRACE:
      *methodStatus = g_meCalls.tracelogClear();
      return CIM_STATUS_SUCCESS;
    default:
      TRACE_ERROR("Invalid log name in object path: %s\n", path);
      return CIM_STATUS_INVALID_PARAMETER;
  }
}

CIM_STATUS MeMessageLogGetInstance(ProviderRecord* record, const char* path, const char*, Instance* instance) {
  if (!instanceCallUsable(record, instance)) return CIM_STATUS_INVALID_PARAMETER;
  if (!reads(record)) return CIM_STATUS_ACCESS_DENIED;
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  if (om == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  alignas(void*) char buffer[ME_LOG_PATH_SIZE];
  const ObjectPath* parsed = nullptr;
  CIM_STATUS status = logPath(path, buffer, &parsed);
  if (status != CIM_STATUS_SUCCESS) return status;
  const char* name = parsed->keys[0].value;
  const LogKind kind = logKind(name);
  if (kind == LOG_NONE) {
    TRACE_ERROR("Invalid Log Name specified in object path: %s\n", path);
    return CIM_STATUS_FAILED;
  }
  uint16_t count = 0;
  if (recordCount(kind, &count) != 0) return CIM_STATUS_FAILED;
  // The largest 16-bit count, 65535, takes five digits and a terminator, so eight bytes are
  // enough.
  char countText[8];
  snprintf(countText, sizeof countText, "%u", count);
  status = om->InstanceAddProperty(instance, "Name", name);
  if (status != CIM_STATUS_SUCCESS) return status;
  return om->InstanceAddProperty(instance, "NumRecords", countText);
}

CIM_STATUS MeMessageLogGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                   char* buffer) {
  // The instance lives in this stack buffer only for the length of the call, since propertyOf
  // copies the wanted value into the caller's buffer.
  alignas(void*) char storage[ME_LOG_INSTANCE_SIZE];
  return propertyOf(MeMessageLogGetInstance, storage, sizeof storage, record, path, property, size, buffer);
}

CIM_STATUS MeLogRecordGetInstance(ProviderRecord* record, const char* path, const char*, Instance* instance) {
  if (!instanceCallUsable(record, instance)) return CIM_STATUS_INVALID_PARAMETER;
  if (!reads(record)) return CIM_STATUS_ACCESS_DENIED;
  if (ObjMgrGetProviderInterface() == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  alignas(void*) char buffer[ME_LOG_PATH_SIZE];
  CIM_STATUS status = ObjectPathInit(buffer, sizeof buffer, path);
  if (status != CIM_STATUS_SUCCESS) return status;
  const ObjectPath* parsed = reinterpret_cast<const ObjectPath*>(buffer);
  // LogName and RecordNum are required and one further key is allowed. That third key is not
  // examined here; selTimestamp looks for its format request in the path text.
  if (parsed->keyCount < 2 || parsed->keyCount > 3) {
    TRACE_ERROR("Invalid number of keys in object path\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const char* logName = ObjectPathGetPropertyValue(parsed, "LogName");
  const char* recordText = ObjectPathGetPropertyValue(parsed, "RecordNum");
  if (logName == nullptr || recordText == nullptr) {
    TRACE_ERROR("LogName and RecordNum required in object path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const uint16_t number = StrToUINT16(recordText);
  const LogKind kind = logKind(logName);
  if (kind == LOG_NONE) {
    TRACE_ERROR("Invalid Log Name specified in object path: %s\n", path);
    return CIM_STATUS_FAILED;
  }
  uint16_t count = 0;
  if (recordCount(kind, &count) != 0) return CIM_STATUS_FAILED;
  // Records are numbered from 1: with a count of 5, numbers 1 to 5 are accepted and 0 and 6
  // refused, and an empty log refuses every number.
  if (number == 0 || number > count) {
    TRACE_ERROR("record %u of %u requested\n", number, count);
    return CIM_STATUS_INVALID_PARAMETER;
  }

  char timestamp[DISPLAY_TIME_SIZE] = {};
  char severity[8] = {};
  char description[SEL_DESCRIPTION_SIZE] = {};
  char rawText[SEL_RAW_TEXT_SIZE] = {};
  const char* source = "system";
  // Declared outside the branch that fills it because source may point into it until addAll has
  // run.
  LogLineRecord line;
  if (kind == LOG_SEL) {
    char date[SEL_DATE_SIZE] = {};
    uint8_t level = 0;
    SELEntry entry;
    memset(&entry, 0, sizeof entry);
    if (g_meCalls.selGetTextByIndex(number, description, sizeof description, date, sizeof date, &level, &entry) != 0) {
      return CIM_STATUS_FAILED;
    }
    // Ends both texts by force, in case the accessor filled a buffer to its last byte;
    // selTimestamp and addAll need terminated strings.
    description[sizeof description - 1] = '\0';
    date[sizeof date - 1] = '\0';
    status = selTimestamp(path, date, timestamp);
    if (status != CIM_STATUS_SUCCESS) return status;
    snprintf(severity, sizeof severity, "%u", level);
    // "0x%02x" per byte, a space between: written directly (a listing
    // formats this for every entry).
    static const char digits[] = "0123456789abcdef";
    // Ties the buffer size to the entry type: if the raw entry grows, the build stops here instead
    // of the loop writing past rawText.
    static_assert(sizeof entry.bytes * 5 <= sizeof rawText, "room for every byte and the end");
    // The high half of each byte selects the first digit and the low half the second, so 0x3A is
    // written as "0x3a".
    char* at = rawText;
    for (size_t i = 0; i < sizeof entry.bytes; ++i) {
      // The space goes before each byte except the first, which leaves none at the end of the
      // text.
      if (i != 0) *at++ = ' ';
      *at++ = '0';
      *at++ = 'x';
      *at++ = digits[entry.bytes[i] >> 4];
      *at++ = digits[entry.bytes[i] & 0x0F];
    }
    *at = '\0';
  } else {
    memset(&line, 0, sizeof line);
    // Goes in as the number of records wanted and comes back as the number delivered, which is why
    // it is tested again after a successful read.
    uint16_t one = 1;
    const AccessorStatus read = kind == LOG_KIV ? g_meCalls.kivlogGetRecords(number, &one, &line)
                                                : g_meCalls.tracelogGetRecords(number, &one, &line);
    if (read != 0) return CIM_STATUS_FAILED;
    if (one == 0) {
      // The reader skipped the line (no date, source or message): no record to show.
      TRACE_DEBUG("%s record %u has blank fields\n", logName, number);
      return CIM_STATUS_NOT_FOUND;
    }
    // The precision limits how much is read from the source field, so a field filled to its end
    // without a terminator is still copied correctly.
    snprintf(timestamp, sizeof timestamp, "%.*s", static_cast<int>(sizeof line.date), line.date);
    snprintf(severity, sizeof severity, "%.*s", static_cast<int>(sizeof line.severity), line.severity);
    snprintf(description, sizeof description, "%.*s", static_cast<int>(sizeof line.message), line.message);
    // The other fields are copied with a limit, but source is used in place and so has to be
    // terminated here.
    line.source[sizeof line.source - 1] = '\0';
    source = line.source;
  }
  const char* const pairs[7][2] = {
      {"LogName", logName},   {"RecordNum", recordText},    {"Timestamp", timestamp}, {"Source", source},
      {"Severity", severity}, {"Description", description}, {"LogData", rawText},
  };
  // LogData stands last in the table so that a count of 6 leaves it out for the two line-based
  // logs, which have no raw bytes. RecordNum is returned as it was written in the path, not as the
  // converted number.
  return addAll(instance, pairs, kind == LOG_SEL ? 7 : 6);
}

CIM_STATUS MeSensorGetInstance(ProviderRecord* record, const char* path, const char*, Instance* instance) {
  if (!instanceCallUsable(record, instance) || path == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  if (!reads(record)) return CIM_STATUS_ACCESS_DENIED;
  if (ObjMgrGetProviderInterface() == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  alignas(void*) char buffer[ME_SENSOR_PATH_SIZE];
  // Whatever the cause of the parse failure, the caller sees no memory; the path in the trace is
  // what helps to tell a malformed path from a long one.
  if (ObjectPathInit(buffer, sizeof buffer, path) != CIM_STATUS_SUCCESS) {
    TRACE_ERROR("ObjectPathInit failed: %s\n", path);
    return CIM_STATUS_NO_MEMORY;
  }
  const ObjectPath* parsed = reinterpret_cast<const ObjectPath*>(buffer);
  if (parsed->keyCount != 1) {
    TRACE_ERROR("Invalid number of keys in object path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const char* indexText = ObjectPathGetPropertyValue(parsed, "Index");
  if (indexText == nullptr) {
    TRACE_ERROR("Invalid keyname specified in object path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Checked before the conversion so that text which is not a number is reported as an invalid
  // parameter instead of being treated as some index.
  if (!StrIsNumeric(indexText)) {
    TRACE_ERROR("Invalid key value specified in object path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const uint16_t index = StrToUINT16(indexText);
  uint16_t count = 0;
  if (g_meCalls.sensorGetNumSensors(&count) != 0) return CIM_STATUS_NOT_FOUND;
  // Sensors are numbered from 1. The range test still matters although no record is returned: a
  // sensor that does not exist gives not found, one that exists gives not supported.
  if (index == 0 || index > count) {
    TraceLogMessage(4, "WARN:  Sensor index is out of range. NumSensors = %u\n", count);
    return CIM_STATUS_NOT_FOUND;
  }
  // No sensor record can be read on this controller interface.
  TRACE_ERROR("sensor %u: records are not available\n", index);
  return CIM_STATUS_NOT_SUPPORTED;
}

CIM_STATUS MeSensorGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                               char* buffer) {
  alignas(void*) char storage[ME_SENSOR_INSTANCE_SIZE];
  // The status of MeSensorGetInstance is passed straight up, so a reader of a property sees the
  // same distinction between a missing sensor and an unavailable record.
  return propertyOf(MeSensorGetInstance, storage, sizeof storage, record, path, property, size, buffer);
}
