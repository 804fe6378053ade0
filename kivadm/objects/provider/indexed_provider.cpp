/*
 * Reads and writes numbered slots for many classes with one set of functions, each steered by an
 * IndexedClass row. A single-property call checks its arguments and the caller's right, turns the
 * path into an index, finds the property's table row and calls that row's getter or setter.
 * Whole-instance calls walk the same table but go back through the record's own GetProperty or
 * SetProperty for each row, using small callbacks and a Target as context. No state is kept
 * between calls, and a list write that stops midway does not undo what it has already written.
 */
#include "objects/provider/indexed_provider.h"

#include <cstdio>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"
#include "objects/objpath.h"
#include "objects/provider/base_provider.h"

namespace {

constexpr uint8_t kListNameSize = 64;

const IndexedPropertyRow* findRow(const IndexedPropertyRow* table, const char* name) {
  return MeIndexedFindRow(table, name);
}

// Dereferences record->rights without a test, so each caller must have refused a null record and
// null rights first.
bool hasRight(const ProviderRecord* record, uint8_t right) { return (record->rights->privilegeMask & right) != 0; }

// The object an instance is built from or written to: each property goes
// through the record's own operations.
struct Target {
  ProviderRecord* record;
  const char* path;
};

CIM_STATUS readThrough(void* context, const char* property, uint16_t size, char* buffer) {
  const Target* t = static_cast<const Target*>(context);
  return t->record->GetProperty(t->record, t->path, property, size, buffer);
}

CIM_STATUS writeThrough(void* context, const char* property, const char* value) {
  const Target* t = static_cast<const Target*>(context);
  // Tested here at each write because MeIndexedModifyInstance does not look at the pointer; the
  // read side is tested once in MeIndexedGetInstance instead.
  if (t->record->SetProperty == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NOT_SUPPORTED;
  }
  return t->record->SetProperty(t->record, t->path, property, value);
}

}  // namespace

const IndexedPropertyRow* MeIndexedFindRow(const IndexedPropertyRow* table, const char* name) {
  // The table must end with a row whose name is null, and table itself must not be null.
  for (const IndexedPropertyRow* row = table; row->name != nullptr; ++row) {
    if (StrEqual(row->name, name)) return row;
  }
  return nullptr;
}

bool MeListNamesItem(const char* pairs, const char* name) {
  char item[kListNameSize];
  for (uint16_t index = 0;; ++index) {
    // Any status other than NVPAIR_OK, such as the one for running past the last item, ends the
    // search as not found.
    if (NvPairListGetName(pairs, index, sizeof item, item) != NVPAIR_OK) return false;
    if (StrEqual(item, name)) return true;
    // Without this stop the 16-bit index would wrap from 65535 to 0 and the search could run
    // forever.
    if (index == UINT16_MAX) return false;
  }
}

bool MeWholeDecimal(const char* text, uint32_t* number) {
  while (*text == ' ' || *text == '\t') ++text;
  // At least one digit is required, so an empty text, blanks alone and a sign are refused.
  if (*text < '0' || *text > '9') return false;
  uint64_t value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    // Checking after each digit keeps the 64-bit sum from overflowing: value is at most 4294967295
    // before a step, so the next is at most 42949672959. "4294967295" is accepted and "4294967296"
    // refused, with *number left untouched.
    if (value > UINT32_MAX) return false;
  }
  *number = static_cast<uint32_t>(value);
  return true;
}

// *parsed points into the caller's buffer, so it is valid only as long as that buffer is. It is
// also set when the key count is wrong; the status decides whether it may be used.
CIM_STATUS MeParseSingleKeyPath(const char* path, char* buffer, uint32_t size, const ObjectPath** parsed) {
  const CIM_STATUS status = ObjectPathInit(buffer, size, path);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("Unable to initialize Object Path: status = %d\n", static_cast<int>(status));
    return status;
  }
  *parsed = reinterpret_cast<const ObjectPath*>(buffer);
  if ((*parsed)->keyCount != 1) {
    TRACE_DEBUG("Invalid number of keys specified in Object Path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeSingleKeyIndex(const char* path, char* buffer, uint32_t size, const char* key, uint32_t most,
                            const char* invalid, uint8_t* index) {
  const CIM_STATUS status = ObjectPathInit(buffer, size, path);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("Unable to initialize Object Path: status = %d\n", static_cast<int>(status));
    return status;
  }
  const ObjectPath* parsed = reinterpret_cast<const ObjectPath*>(buffer);
  uint32_t number = 0;
  // The order matters: keyCount guards the reads of keys[0], and number is compared only after it
  // has been parsed. Leading zeros are allowed, so "03" means 3. The result is stored in 8 bits,
  // so most must not exceed 255.
  if (parsed->keyCount != 1 || !StrEqual(parsed->keys[0].name, key) ||
      !MeWholeDecimal(parsed->keys[0].value, &number) || number < 1 || number > most) {
    TRACE_DEBUG("%s: %s\n", invalid, path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *index = static_cast<uint8_t>(number);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeInstanceAddIndex(Instance* instance, const char* keyProperty, uint32_t index) {
  char value[ME_INDEXED_VALUE_SIZE];
  snprintf(value, sizeof value, "%u", index);
  return ObjMgrGetProviderInterface()->InstanceAddProperty(instance, keyProperty, value);
}

CIM_STATUS MeIndexedAddRows(const IndexedPropertyRow* table, const char* filter, Instance* instance, MeRowReader read,
                            void* context) {
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  char value[ME_INDEXED_VALUE_SIZE];
  for (const IndexedPropertyRow* row = table; row->name != nullptr; ++row) {
    if (row->getter == nullptr) continue;
    // The filter is a case-sensitive substring, not a full name: "Address" selects
    // DestinationAddress. An empty filter is found in every name and so selects all readable rows.
    if (filter != nullptr && strstr(row->name, filter) == nullptr) continue;
    // Clearing the value for each row keeps text from the previous property out of the next one if
    // a reader succeeds without writing anything.
    memset(value, 0, sizeof value);
    CIM_STATUS status = read(context, row->name, sizeof value, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    status = om->InstanceAddProperty(instance, row->name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
  }
  return CIM_STATUS_SUCCESS;
}

// The table sets the order of the writes, not the list, and list items that match no row are
// ignored. The value buffer has the long size in both modes; only the limit given to the list
// reader changes.
CIM_STATUS MeIndexedWriteListed(const IndexedPropertyRow* table, const char* pairs, bool longValues, CIM_STATUS none,
                                MeRowWriter write, void* context) {
  CIM_STATUS result = none;
  char value[ME_INDEXED_LONG_VALUE_SIZE];
  for (const IndexedPropertyRow* row = table; row->name != nullptr; ++row) {
    if (!MeListNamesItem(pairs, row->name)) continue;
    const uint32_t got = longValues ? NvPairListGetLongValue(pairs, row->name, ME_INDEXED_LONG_VALUE_SIZE, value)
                                    : NvPairListGetValue(pairs, row->name, ME_INDEXED_LIST_VALUE_SIZE, value);
    // The name was found just before, so a failure here means its value could not be taken. The
    // write stops rather than pass on a missing or partial value.
    if (got != NVPAIR_OK) return CIM_STATUS_INVALID_PARAMETER;
    const CIM_STATUS status = write(context, row->name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    result = CIM_STATUS_SUCCESS;
  }
  return result;
}

CIM_STATUS MeIndexedLookup(const IndexedClass* cls, const char* path, uint8_t* index) {
  if (path == nullptr || index == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The buffer has the largest size any class uses, while pathBufferSize limits how much of it the
  // parser may fill. A class must therefore not set pathBufferSize above
  // ME_INDEXED_LONG_PATH_SIZE.
  alignas(void*) char buffer[ME_INDEXED_LONG_PATH_SIZE];
  const ObjectPath* parsed = nullptr;
  const CIM_STATUS status = MeParseSingleKeyPath(path, buffer, cls->pathBufferSize, &parsed);
  if (status != CIM_STATUS_SUCCESS) return status;
  if (!StrEqual(parsed->keys[0].name, cls->keyProperty)) {
    TRACE_DEBUG("Invalid Object Path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  uint32_t number = 0;
  if (!MeWholeDecimal(parsed->keys[0].value, &number) || number < 1 || number > cls->maxIndex) {
    // The format comes from the class, so each rangeMessage has to take a file, a line number and
    // the path, in that order.
    TraceLogMessage(TRACE_LEVEL_DEBUG, cls->rangeMessage, KIV_FILE, __LINE__, path);
    return CIM_STATUS_NOT_FOUND;
  }
  *index = static_cast<uint8_t>(number);
  return CIM_STATUS_SUCCESS;
}

// The right is checked before the path and the path before the property, so the first of these to
// fail decides the status. An unknown property answers CIM_STATUS_NOT_FOUND, and a known one
// without a getter CIM_STATUS_NOT_SUPPORTED.
CIM_STATUS MeIndexedGetProperty(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* property,
                                uint16_t size, char* buffer) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || property == nullptr || buffer == nullptr ||
      size == 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!hasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  const CIM_STATUS status = MeIndexedLookup(cls, path, &index);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("ERROR: Invalid object path: %s\n", path);
    return status;
  }
  // A failed read is a failure: an empty value taken for the setting would
  // be written back by a configuration file and clear it.
  const IndexedPropertyRow* row = findRow(cls->table, property);
  if (row == nullptr) return CIM_STATUS_NOT_FOUND;
  if (row->getter == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  return row->getter(index, buffer, size) == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

CIM_STATUS MeIndexedSetProperty(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* property,
                                const char* value) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!hasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  CIM_STATUS status = MeIndexedLookup(cls, path, &index);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("ERROR: Invalid object path: %s\n", path);
    return status;
  }
  const IndexedPropertyRow* row = findRow(cls->table, property);
  if (row == nullptr || row->setter == nullptr) return CIM_STATUS_FAILED;
  char rewritten[ME_INDEXED_LONG_VALUE_SIZE];
  if (cls->valueFilter != nullptr) {
    // The filter writes into rewritten, and value is then pointed at it, so both the trace and the
    // setter get the rewritten text. A refusal returns before the setter is called.
    status = cls->valueFilter(row->name, value, rewritten, sizeof rewritten);
    if (status != CIM_STATUS_SUCCESS) return status;
    value = rewritten;
  }
  if (cls->traceWrittenValue) TRACE_DEBUG("Value: %s\n", value);
  const uint32_t result = row->setter(index, value);
  if (cls->writeMapping == INDEXED_WRITE_PASS_STATUS) {
    // A setter's CIM_STATUS_ACCESS_DENIED is reported as a bad parameter, since the caller's right
    // was already confirmed above. Other statuses pass unchanged.
    return result == CIM_STATUS_ACCESS_DENIED ? CIM_STATUS_INVALID_PARAMETER : result;
  }
  return result == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

CIM_STATUS MeIndexedGetInstance(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* filter,
                                Instance* instance) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || instance == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!hasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  CIM_STATUS status = MeIndexedLookup(cls, path, &index);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("Invalid Object Path: %s\n", path);
    return status;
  }
  // The key is added before the table rows and regardless of filter, so a filtered instance still
  // shows which slot it describes.
  status = MeInstanceAddIndex(instance, cls->keyProperty, index);
  if (status != CIM_STATUS_SUCCESS) return status;
  if (record->GetProperty == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NOT_SUPPORTED;
  }
  Target target = {record, path};
  return MeIndexedAddRows(cls->table, filter, instance, readThrough, &target);
}

// The path is not parsed here; it goes unchanged to the record's SetProperty with each write. A
// list that names no row of the table returns CIM_STATUS_FAILED.
CIM_STATUS MeIndexedModifyInstance(const IndexedClass* cls, ProviderRecord* record, const char* path,
                                   const char* pairs) {
  if (record == nullptr || record->rights == nullptr || path == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  if (!hasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  if (cls->table[0].name == nullptr) return CIM_STATUS_FAILED;
  if (pairs == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  Target target = {record, path};
  return MeIndexedWriteListed(cls->table, pairs, cls->longListValues, CIM_STATUS_FAILED, writeThrough, &target);
}

CIM_STATUS MePetNormaliseAddress(const char* property, const char* value, char* out, uint32_t size) {
  if (!StrEqual(property, "DestinationAddress") || value[strspn(value, "0123456789.")] != '\0') {
    snprintf(out, size, "%s", value);
    // snprintf cuts a text that does not fit, so the length test turns a shortened copy into a
    // refusal. A value of size - 1 characters is the longest that passes.
    return strlen(value) < size ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
  }
  // Only digits and dots: exactly four parts of 1..3 digits, each 0..255.
  unsigned parts[4] = {};
  const char* cursor = value;
  for (int part = 0; part < 4; ++part) {
    size_t digits = strspn(cursor, "0123456789");
    // Three digits at most keep a part below 1000, so the sum cannot overflow before it is
    // compared with 255.
    if (digits == 0 || digits > 3) return CIM_STATUS_INVALID_PARAMETER;
    for (size_t i = 0; i < digits; ++i) parts[part] = parts[part] * 10 + static_cast<unsigned>(cursor[i] - '0');
    if (parts[part] > 255) return CIM_STATUS_INVALID_PARAMETER;
    cursor += digits;
    if (part < 3) {
      // A dot is required after each of the first three parts, so "10.0.0" is refused here at the
      // end of its third part.
      if (*cursor != '.') return CIM_STATUS_INVALID_PARAMETER;
      ++cursor;
    }
  }
  // Text left after the fourth part, as in "1.2.3.4.5", is refused.
  if (*cursor != '\0') return CIM_STATUS_INVALID_PARAMETER;
  snprintf(out, size, "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
  return CIM_STATUS_SUCCESS;
}
