/*
 * Serves property, instance and method requests by checking the record and the caller's rights
 * first, then calling accessors found in the record's tables. Single reads and writes need the
 * plain property table and call the getter or setter of the matching row. Whole-instance
 * operations walk the table's names and go back through the record's own GetProperty and
 * SetProperty pointers, so a class with its own property functions keeps them. Operations without
 * an implementation here end in a refusal. No state is kept between calls; what a request needs
 * comes from the record and the arguments.
 */
#include "objects/provider/base_provider.h"

#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/instance.h"
#include "objects/nvpair.h"

namespace {

// Matches the object manager's name limit: names are shorter than 64 characters, so the longest
// one, 63, fits with its terminator.
constexpr uint8_t kListNameSize = 64;

// The table must end with a row whose name is null, as nothing else stops the walk. If a name
// occurs twice, the first row wins.
const ProviderPropertyRow* findRow(const ProviderPropertyRow* table, const char* name) {
  for (const ProviderPropertyRow* row = table; row->name != nullptr; ++row) {
    if (StrEqual(row->name, name)) return row;
  }
  return nullptr;
}

// Whether a comma-separated filter names the property as one whole item
// (blanks around an item are not part of its name).
bool filterNames(const char* filter, const char* name) {
  const size_t length = strlen(name);
  // With the filter "A, BC ,D" the items are "A", "BC" and "D". The name "BC" matches the second
  // after its blanks are dropped, while "B" matches none, because its length 1 differs from 2.
  for (const char* item = filter;;) {
    while (*item == ' ') ++item;
    const char* end = item + strcspn(item, ",");
    const char* last = end;
    while (last > item && last[-1] == ' ') --last;
    // The lengths are compared first, which keeps memcmp inside the item and stops a prefix from
    // matching. Empty items, as in "A,,B", never match.
    if (static_cast<size_t>(last - item) == length && length != 0 && memcmp(item, name, length) == 0) {
      return true;
    }
    if (*end == '\0') return false;
    item = end + 1;
  }
}

// Whether a name/value list has an item of exactly that name.
bool listNames(const char* pairs, const char* name) {
  char item[kListNameSize];
  for (uint16_t index = 0;; ++index) {
    // Any status but NVPAIR_OK ends the search, so the end of the list and an unreadable name both
    // count as "not there".
    if (NvPairListGetName(pairs, index, sizeof item, item) != NVPAIR_OK) return false;
    if (StrEqual(item, name)) return true;
    // Without this stop the 16-bit index would wrap from 65535 to 0 and the search could run
    // forever.
    if (index == UINT16_MAX) return false;
  }
}

// Stricter than recordHasNames: the direct property operations read the plain table, so a record
// with only an indexed table is refused here.
bool recordUsable(const ProviderRecord* record) {
  if (record == nullptr || record->propertyTable == nullptr) {
    TRACE_ASSERT();
    return false;
  }
  return true;
}

// The instance operations walk the record's property names: those of its
// plain table, else those of its indexed one (a class whose own property
// operations take the index from the path).
bool recordHasNames(const ProviderRecord* record) {
  if (record == nullptr || (record->propertyTable == nullptr && record->indexedTable == nullptr)) {
    TRACE_ASSERT();
    return false;
  }
  return true;
}

// Call only after recordHasNames, since one of the two tables must be present, and never with n
// beyond the row whose null name ends the table. The plain table wins when both are set.
const char* propertyName(const ProviderRecord* record, size_t n) {
  return record->propertyTable != nullptr ? record->propertyTable[n].name : record->indexedTable[n].name;
}

// The refusal of an operation no base class offers: 2 without the right, else 7.
CIM_STATUS refuse(const ProviderRecord* record, uint8_t right) {
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // A caller with mask 0x01 who asks for a creation is told "access denied"; with 0x02 set the
  // answer is "not supported".
  return MeHasRight(record, right) ? CIM_STATUS_NOT_SUPPORTED : CIM_STATUS_ACCESS_DENIED;
}

// Start, stop and reset of a service are not performed by these classes.
CIM_STATUS serviceMethod(const char* method, uint32_t* methodStatus) {
  // Cleared even though nothing runs, so the caller does not read a stale method status.
  if (methodStatus != nullptr) *methodStatus = 0;
  TRACE_DEBUG("service method %s is not supported\n", method != nullptr ? method : "(null)");
  return CIM_STATUS_NOT_SUPPORTED;
}

}  // namespace

// A null record or null rights gives false, so callers may test the right before they check the
// record. One shared bit is enough: mask 0x03 with right 0x02 gives 0x02, hence true.
bool MeHasRight(const ProviderRecord* record, uint8_t right) {
  return record != nullptr && record->rights != nullptr && (record->rights->privilegeMask & right) != 0;
}

// Arguments are checked before the record, and rights before the table, so a caller without the
// read right can't learn which properties exist. An unknown name gives "not found", a row without
// a getter "not supported".
CIM_STATUS MeGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size, char* buffer) {
  if (path == nullptr || property == nullptr || buffer == nullptr || size == 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!recordUsable(record)) return CIM_STATUS_FAILED;
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  // An empty table has a null name in its first row, which must not reach %s.
  TRACE_DEBUG("szObjectPath: %s, szName: %s, ClassName: %s, PropertyName: %s\n\n", path, property, record->className,
              record->propertyTable->name != nullptr ? record->propertyTable->name : "");
  const ProviderPropertyRow* row = findRow(record->propertyTable, property);
  if (row == nullptr) return CIM_STATUS_NOT_FOUND;
  if (row->getter == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  // The getter's own error number is dropped: anything but 0 becomes the general failure.
  return row->getter(buffer, size) == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

// Follows the same order of checks as MeGetProperty, but an unknown property answers "failed"
// here, not "not found".
CIM_STATUS MeSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  if (path == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!recordUsable(record)) return CIM_STATUS_FAILED;
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  const ProviderPropertyRow* row = findRow(record->propertyTable, property);
  if (row == nullptr) return CIM_STATUS_FAILED;
  if (row->setter == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  const uint32_t status = row->setter(value);
  // Both conditions count: 26 from the setter of any other property is an ordinary failure.
  if (status == ME_KEY_ENABLE_REFUSED && StrEqual(row->name, "KeyEnabled")) {
    return CIM_STATUS_KEY_ENABLE_REFUSED;
  }
  return status == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

// Stops at the first property that can't be read or added; those added before it stay in the
// instance, so the caller should not use it after an error.
CIM_STATUS MeGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  if (!recordHasNames(record)) return CIM_STATUS_FAILED;
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  if (propertyName(record, 0) == nullptr) return CIM_STATUS_FAILED;
  if (record->GetProperty == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NOT_SUPPORTED;
  }
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  // Stays "failed" unless at least one property is added, so a filter that names no property of
  // the table is an error, not an empty success.
  CIM_STATUS result = CIM_STATUS_FAILED;
  char value[ME_WORK_BUFFER_SIZE];
  for (size_t n = 0; propertyName(record, n) != nullptr; ++n) {
    const char* name = propertyName(record, n);
    if (filter != nullptr && !filterNames(filter, name)) continue;
    // Clears the previous property's value, so a getter that writes little or nothing can't pass
    // on leftovers.
    memset(value, 0, sizeof value);
    CIM_STATUS status = record->GetProperty(record, path, name, sizeof value, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    status = om->InstanceAddProperty(instance, name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    result = CIM_STATUS_SUCCESS;
  }
  return result;
}

// This is not a transaction: if the third write fails, the first two remain in force. Names in the
// list that the table lacks are skipped without an error, and a list with no known name at all
// ends as "failed".
CIM_STATUS MeModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  if (!recordHasNames(record)) return CIM_STATUS_FAILED;
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  if (propertyName(record, 0) == nullptr) return CIM_STATUS_FAILED;
  if (pairs == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  CIM_STATUS result = CIM_STATUS_FAILED;
  char value[ME_WORK_BUFFER_SIZE];
  // Writes follow the table's order, whatever the list's order.
  for (size_t n = 0; propertyName(record, n) != nullptr; ++n) {
    const char* name = propertyName(record, n);
    // Testing for the name first separates a property that was not sent, which is skipped, from
    // one whose value can't be fetched into the buffer, which ends the operation below.
    if (!listNames(pairs, name)) continue;
    if (NvPairListGetValue(pairs, name, sizeof value, value) != NVPAIR_OK) {
      return CIM_STATUS_INVALID_PARAMETER;
    }
    if (record->SetProperty == nullptr) {
      TRACE_ASSERT();
      return CIM_STATUS_NOT_SUPPORTED;
    }
    const CIM_STATUS status = record->SetProperty(record, path, name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    result = CIM_STATUS_SUCCESS;
  }
  return result;
}

CIM_STATUS MeEnumerateInstances(ProviderRecord* record, const char*, uint32_t, InstanceList*) {
  return refuse(record, ME_RIGHT_READ);
}

CIM_STATUS MeEnumerateInstanceNames(ProviderRecord* record, const char*, InstanceNameList*) {
  return refuse(record, ME_RIGHT_READ);
}

CIM_STATUS MeCreateInstance(ProviderRecord* record, const char*) { return refuse(record, ME_RIGHT_WRITE); }

CIM_STATUS MeDeleteInstance(ProviderRecord* record, const char*) { return refuse(record, ME_RIGHT_WRITE); }

// Answers without looking at the record or its rights, unlike MeEnumerateInstances, so a null
// record is accepted here.
CIM_STATUS MeUserEnumerateInstances(ProviderRecord*, const char*, uint32_t, InstanceList*) {
  return CIM_STATUS_NOT_SUPPORTED;
}

CIM_STATUS MeUserEnumerateInstanceNames(ProviderRecord*, const char*, InstanceNameList*) {
  return CIM_STATUS_NOT_SUPPORTED;
}

// Rights are checked in two steps. A caller with only the read right gets "not supported" for an
// unknown method but "access denied" for the two console methods.
CIM_STATUS MeInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments, uint32_t,
                          char*, uint32_t* methodStatus) {
  if (methodStatus != nullptr) *methodStatus = 0;
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  if (method == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  uint32_t (*consoleMethod)(const char*) = nullptr;
  if (StrEqual(method, "Post_vKVM_disable")) {
    consoleMethod = Post_vKVM_disable;
  } else if (StrEqual(method, "Local_vKVM_disable")) {
    consoleMethod = Local_vKVM_disable;
  } else {
    return CIM_STATUS_NOT_SUPPORTED;
  }
  // These change settings, as the same flags written as properties do.
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  if (arguments == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The accessor's result travels only through methodStatus; the returned status says merely that
  // the method was run. A caller must look at both to know whether the setting changed.
  const uint32_t status = consoleMethod(arguments);
  if (methodStatus != nullptr) *methodStatus = status;
  return CIM_STATUS_SUCCESS;
}

// The three service dispatchers share one answer and check neither the record nor the rights.
CIM_STATUS MeSnmpInvokeMethod(ProviderRecord*, const char*, const char* method, const char*, uint32_t, char*,
                              uint32_t* methodStatus) {
  return serviceMethod(method, methodStatus);
}

CIM_STATUS MeDnsInvokeMethod(ProviderRecord*, const char*, const char* method, const char*, uint32_t, char*,
                             uint32_t* methodStatus) {
  return serviceMethod(method, methodStatus);
}

CIM_STATUS MeSolInvokeMethod(ProviderRecord*, const char*, const char* method, const char*, uint32_t, char*,
                             uint32_t* methodStatus) {
  return serviceMethod(method, methodStatus);
}
