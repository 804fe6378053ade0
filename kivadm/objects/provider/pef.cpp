/*
 * Numbers the displayable event filters without gaps and reads or writes their properties through
 * the accessors of a property table. A path is parsed to a displayed number, the mapping turns
 * that into the controller's number, and the row's getter or setter receives the latter.
 * EnableAlerts and FilterAction live in one bit field, so a change to either starts from the
 * field's current value. The mapping is built on first use, kept in the PefState and shared by all
 * later calls on it. The functions at the end run the same code over g_pef.
 */
#include "objects/provider/pef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/objpath.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"

// The last 0 is the initialized flag, so the first lookup through this state builds the mapping.
PefState g_pef = {mePefPropertyTable, {}, 0, 0};

namespace {

constexpr uint32_t kFieldBufferSize = 64;

const IndexedPropertyRow* findRow(const IndexedPropertyRow* table, const char* name) {
  return MeIndexedFindRow(table, name);
}

// A whole decimal or 0x-hexadecimal index.
bool indexValue(const char* text, uint32_t* number) {
  // The prefix picks the base: "0x1F" gives 31, while text without a prefix must be a whole
  // decimal.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const char* digits = text + 2;
    // The hexadecimal run must reach the terminator, so "0x1G" is refused, as is a sign or space
    // that strtoul alone would accept. Four digits at most keep the value within 65535.
    if (*digits == '\0' || strlen(digits) > 4 || digits[strspn(digits, "0123456789abcdefABCDEF")] != '\0') {
      return false;
    }
    *number = static_cast<uint32_t>(strtoul(digits, nullptr, 16));
    return true;
  }
  return MeWholeDecimal(text, number);
}

// Fetches the action field as decimal text and converts it. *field changes only on success, so
// callers must test the result before they use the bits.
bool readAction(PefState* state, uint32_t ipmi, uint32_t* field) {
  const IndexedPropertyRow* row = findRow(state->table, "FilterAction");
  char buffer[kFieldBufferSize] = {};
  if (row == nullptr || row->getter == nullptr || row->getter(ipmi, buffer, sizeof buffer) != 0) return false;
  uint32_t value = 0;
  if (!MeWholeDecimal(buffer, &value)) return false;
  *field = value;
  return true;
}

// Sends the whole field as decimal text, so the caller must already have merged in the bits it
// wants to keep. Sixteen bytes hold the ten digits of the largest uint32_t and the terminator.
bool writeAction(PefState* state, uint32_t ipmi, uint32_t field) {
  const IndexedPropertyRow* row = findRow(state->table, "FilterAction");
  char text[16];
  snprintf(text, sizeof text, "%u", field);
  return row != nullptr && row->setter != nullptr && row->setter(ipmi, text) == 0;
}

// Controller numbers start at 1, which leaves 0 free to mean that no filter has this displayed
// number. If filters 1 and 3 are displayable and 2 is not, display 2 reads mapping[1] and gives 3.
uint32_t ipmiNumber(PefState* state, uint8_t display) {
  MePefStateInit(state);
  return display >= 1 && display <= state->maxIndex ? state->mapping[display - 1] : 0;
}

// Tested ahead of MeHasRight, so a record without rights counts as a bad parameter and not as
// denied access.
bool usable(const ProviderRecord* record) { return record != nullptr && record->rights != nullptr; }

// The start of both property operations: the arguments (argumentsGiven: the
// operation's own are there), the right, and the filter the path names. 0 with
// its displayed number in *display and the controller's in *ipmi.
CIM_STATUS filterOfPath(PefState* state, ProviderRecord* record, const char* path, bool argumentsGiven, uint32_t right,
                        uint8_t* display, uint32_t* ipmi) {
  if (!usable(record) || path == nullptr || !argumentsGiven) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Checked before the path is parsed, so a caller without the right learns nothing about which
  // filters exist and does not start the mapping walk.
  if (!MeHasRight(record, right)) return CIM_STATUS_ACCESS_DENIED;
  const CIM_STATUS status = MePefStateLookup(state, path, display);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("ERROR: Invalid object path: %s\n", path);
    return status;
  }
  *ipmi = ipmiNumber(state, *display);
  TRACE_DEBUG("ipmiIndex = %u\n", *ipmi);
  TRACE_DEBUG("max PEF index = %u\n", state->maxIndex);
  return *ipmi == 0 ? CIM_STATUS_NOT_FOUND : CIM_STATUS_SUCCESS;
}

// The filter an instance is built from or written to.
struct Target {
  PefState* state;
  ProviderRecord* record;
  const char* path;
};

// Callback for MeIndexedAddRows; context must be a Target. Going through the full property read
// gives the alert flag and the action their decoding from the bit field, and repeats the right and
// path checks for each property.
CIM_STATUS readFilter(void* context, const char* property, uint16_t size, char* buffer) {
  const Target* t = static_cast<const Target*>(context);
  return MePefStateGetProperty(t->state, t->record, t->path, property, size, buffer);
}

// Write counterpart of readFilter, handed to MeIndexedWriteListed. Each listed property is a
// separate write, so two properties that edit the action field each reread it first.
CIM_STATUS writeFilter(void* context, const char* property, const char* value) {
  const Target* t = static_cast<const Target*>(context);
  return MePefStateSetProperty(t->state, t->record, t->path, property, value);
}

}  // namespace

CIM_STATUS MePefStateInit(PefState* state) {
  if (state->initialized) {
    TRACE_DEBUG("PEF index mapping table already initialized, exiting\n");
    return CIM_STATUS_SUCCESS;
  }
  TRACE_DEBUG("Initializing PEF index mapping table...\n");
  // Slots past maxIndex stay 0, the value that means no filter.
  memset(state->mapping, 0, sizeof state->mapping);
  state->maxIndex = 0;
  const IndexedPropertyRow* row = findRow(state->table, "Displayable");
  uint32_t display = 1;
  // ipmi advances over every controller filter, display only over the displayable ones. The walk
  // has no count to go by: it ends when the getter returns nonzero or the mapping is full. Without
  // a Displayable row or getter it never starts, and maxIndex stays 0.
  for (uint32_t ipmi = 1; row != nullptr && row->getter != nullptr; ++ipmi) {
    char buffer[kFieldBufferSize] = {};
    TRACE_DEBUG("Calling PefGetFilterDisplayable( %u, 0x%08x, 64)\n", ipmi, 0u);
    const uint32_t status = row->getter(ipmi, buffer, sizeof buffer);
    if (status != 0) {
      TRACE_DEBUG("status = %u\n", status);
      TRACE_DEBUG("breaking out\n");
      break;
    }
    if (StrToBoolean(buffer) == 1) {
      // Displayed numbers start at 1 and slots at 0. With filters 1 and 3 displayable, mapping[0]
      // is 1, mapping[1] is 3 and maxIndex ends at 2.
      state->mapping[display - 1] = ipmi;
      state->maxIndex = display;
      TRACE_DEBUG("Adding IPMI mapping [%u]->[%u]\n", display, ipmi);
      ++display;
    } else {
      TRACE_DEBUG("IPMI filter index %u is not displayable, skipping...\n", ipmi);
    }
    // After the 63rd displayable filter display is 64 and the walk stops, so the highest slot
    // written is 62, inside the 64 entries.
    if (display > PEF_MAX_DISPLAYED) {
      TRACE_DEBUG("Reached max filters, exiting...\n");
      break;
    }
  }
  TRACE_DEBUG("IPMI PEF index mapping table initialized\n");
  state->initialized = 1;
  return CIM_STATUS_SUCCESS;
}

// Gives the displayed number, not the controller's; ipmiNumber does that second step. *index is
// written only on success.
CIM_STATUS MePefStateLookup(PefState* state, const char* path, uint8_t* index) {
  if (path == nullptr || index == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  alignas(void*) char buffer[ME_INDEXED_PATH_SIZE];
  const ObjectPath* parsed = nullptr;
  const CIM_STATUS status = MeParseSingleKeyPath(path, buffer, sizeof buffer, &parsed);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Must run before the range check below, which relies on maxIndex.
  MePefStateInit(state);
  // A wrong key name is a malformed request, while a right name with an unusable value is reported
  // as a filter not found.
  if (!StrEqual(parsed->keys[0].name, "FilterIndex")) {
    TRACE_DEBUG("Invalid Object Path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  uint32_t number = 0;
  // The accepted range is 1 to maxIndex, at most 63, so the narrowing to uint8_t loses nothing.
  // With no displayable filters maxIndex is 0 and each number is refused.
  if (!indexValue(parsed->keys[0].value, &number) || number < 1 || number > state->maxIndex) {
    TRACE_DEBUG("Invalid PEF Index specified in Object Path: %s\n", path);
    return CIM_STATUS_NOT_FOUND;
  }
  *index = static_cast<uint8_t>(number);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MePefStateGetProperty(PefState* state, ProviderRecord* record, const char* path, const char* property,
                                 uint16_t size, char* buffer) {
  uint8_t display = 0;
  uint32_t ipmi = 0;
  const CIM_STATUS status = filterOfPath(state, record, path, property != nullptr && buffer != nullptr && size != 0,
                                         ME_RIGHT_READ, &display, &ipmi);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Answered from the path itself; the caller sees the displayed number, never the controller's.
  if (StrEqual(property, "FilterIndex")) {
    snprintf(buffer, size, "%u", display);
    return CIM_STATUS_SUCCESS;
  }
  uint32_t field = 0;
  if (StrEqual(property, "EnableAlerts")) {
    if (!readAction(state, ipmi, &field)) return CIM_STATUS_FAILED;
    const bool on = (field & PEF_ACTION_ALERT) != 0;
    if (on) {
      TRACE_DEBUG("ALERTS are enabled\n");
    } else {
      TRACE_DEBUG("ALERTS are disabled\n");
    }
    snprintf(buffer, size, "%s", on ? "1" : "0");
    return CIM_STATUS_SUCCESS;
  }
  if (StrEqual(property, "FilterAction")) {
    if (!readAction(state, ipmi, &field)) return CIM_STATUS_FAILED;
    TRACE_DEBUG("PEF action from IPMI = 0x%08x\n", field);
    const char* text = "0";
    // The first matching bit wins, in the order power down, reset, power cycle. A field of 0x6
    // therefore reads as "1", and 0x5 reads as "2" with the alert bit ignored.
    if (field & PEF_ACTION_POWERDOWN) {
      text = "1";
      TRACE_DEBUG("PEF action = POWERDOWN\n");
    } else if (field & PEF_ACTION_RESET) {
      text = "2";
      TRACE_DEBUG("PEF action = RESET\n");
    } else if (field & PEF_ACTION_POWERCYCLE) {
      text = "3";
      TRACE_DEBUG("PEF action = POWERCYCLE\n");
    } else {
      TRACE_DEBUG("PEF action = NONE\n");
    }
    snprintf(buffer, size, "%s", text);
    return CIM_STATUS_SUCCESS;
  }
  const IndexedPropertyRow* row = findRow(state->table, property);
  // An unknown property and a known one that cannot be read get different codes here; the write
  // path answers CIM_STATUS_FAILED for both of its cases.
  if (row == nullptr) return CIM_STATUS_NOT_FOUND;
  if (row->getter == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  const uint32_t got = row->getter(ipmi, buffer, size);
  // The key value's accessor answers 1 always; its empty value is what the
  // configuration rules expect.
  if (StrEqual(row->name, "FilterKeyValue")) return CIM_STATUS_SUCCESS;
  return got == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

CIM_STATUS MePefStateSetProperty(PefState* state, ProviderRecord* record, const char* path, const char* property,
                                 const char* value) {
  uint8_t display = 0;
  uint32_t ipmi = 0;
  const CIM_STATUS status =
      filterOfPath(state, record, path, property != nullptr && value != nullptr, ME_RIGHT_WRITE, &display, &ipmi);
  if (status != CIM_STATUS_SUCCESS) return status;
  // The number follows from the mapping and is not a stored setting, so there is nothing to write.
  if (StrEqual(property, "FilterIndex")) return CIM_STATUS_NOT_SUPPORTED;
  uint32_t field = 0;
  if (StrEqual(property, "EnableAlerts")) {
    if (!readAction(state, ipmi, &field)) {
      TRACE_ASSERT();
      return CIM_STATUS_FAILED;
    }
    TRACE_DEBUG("Current PEF action = 0x%08x\n", field);
    // Only "1" asks for alerts; other text means off.
    const bool wanted = StrEqual(value, "1");
    // When the bit already has the wanted state the controller is not written at all.
    if (((field & PEF_ACTION_ALERT) != 0) == wanted) {
      if (wanted) {
        TRACE_DEBUG("Alerts are already enabled for specified filter\n");
      } else {
        TRACE_DEBUG("Alerts are already disabled for specified filter\n");
      }
      return CIM_STATUS_SUCCESS;
    }
    // Touches the alert bit alone: switching alerts off turns 0x3 into 0x2, so the power down
    // action survives.
    field = wanted ? (field | PEF_ACTION_ALERT) : (field & ~static_cast<uint32_t>(PEF_ACTION_ALERT));
    TRACE_DEBUG("New PEF action = 0x%08x\n", field);
    if (!writeAction(state, ipmi, field)) {
      TRACE_ASSERT();
      return CIM_STATUS_FAILED;
    }
    return CIM_STATUS_SUCCESS;
  }
  if (StrEqual(property, "FilterAction")) {
    if (!readAction(state, ipmi, &field)) return CIM_STATUS_FAILED;
    // Drops the old action and keeps the alert bit, so at most one action is set afterwards. With
    // 0x5 and value "1" the field becomes 0x1, then 0x3. A value other than "1", "2" or "3" leaves
    // no action.
    field &= PEF_ACTION_ALERT;
    if (StrEqual(value, "1")) field |= PEF_ACTION_POWERDOWN;
    if (StrEqual(value, "2")) field |= PEF_ACTION_RESET;
    if (StrEqual(value, "3")) field |= PEF_ACTION_POWERCYCLE;
    TRACE_DEBUG("IPMI PEF Action value: 0x%08x\n", field);
    return writeAction(state, ipmi, field) ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
  }
  const IndexedPropertyRow* row = findRow(state->table, property);
  if (row == nullptr || row->setter == nullptr) return CIM_STATUS_FAILED;
  return row->setter(ipmi, value) == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

CIM_STATUS MePefStateGetInstance(PefState* state, ProviderRecord* record, const char* path, const char* filter,
                                 Instance* instance) {
  if (!usable(record) || path == nullptr || instance == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t display = 0;
  CIM_STATUS status = MePefStateLookup(state, path, &display);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("Invalid Object Path: %s\n", path);
    return status;
  }
  // The index comes from the path and is added ahead of the table's rows.
  status = MeInstanceAddIndex(instance, "FilterIndex", display);
  if (status != CIM_STATUS_SUCCESS) return status;
  Target target = {state, record, path};
  return MeIndexedAddRows(state->table, filter, instance, readFilter, &target);
}

CIM_STATUS MePefStateModifyInstance(PefState* state, ProviderRecord* record, const char* path, const char* pairs) {
  // A null name in the first row marks an empty table, which offers nothing to modify.
  if (!usable(record) || path == nullptr || state->table[0].name == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  if (pairs == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  Target target = {state, record, path};
  // The path is not resolved here; writeFilter does so for each property, and a bad path surfaces
  // as that write's status.
  return MeIndexedWriteListed(state->table, pairs, false, CIM_STATUS_INVALID_PARAMETER, writeFilter, &target);
}

CIM_STATUS MePefInitializeMappingTable(void) { return MePefStateInit(&g_pef); }

// Builds the mapping itself when needed, so no earlier initialising call is required. Returns 0
// for a number outside the displayed range.
uint32_t MePefGetIpmiFilterIndex(uint8_t displayIndex) { return ipmiNumber(&g_pef, displayIndex); }

CIM_STATUS MePefGetIndexFromObjectPath(const char* path, uint8_t* index) {
  return MePefStateLookup(&g_pef, path, index);
}

CIM_STATUS MePefGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer) {
  return MePefStateGetProperty(&g_pef, record, path, property, size, buffer);
}

CIM_STATUS MePefSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MePefStateSetProperty(&g_pef, record, path, property, value);
}

CIM_STATUS MePefGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MePefStateGetInstance(&g_pef, record, path, filter, instance);
}

CIM_STATUS MePefModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MePefStateModifyInstance(&g_pef, record, path, pairs);
}
