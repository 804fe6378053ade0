// Provider of OEM_ORVO_User: the controller's local accounts in IPMI user
// slots 1..16. Every rule is checked against the controller at the time of
// the call; the provider keeps no state of its own.
#include "objects/provider/user_provider.h"

#include <cstdio>
#include <cstring>

#include "accessors/user_accessors.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/nvpair.h"
#include "objects/objpath.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"

UserAccess g_meUserAccess = {meUserPropertyTable, UserValidate};

namespace {

constexpr size_t kMaxIdDigits = 3;

bool canAdminister(const ProviderRecord* record) { return (record->rights->privilegeMask & ME_USER_RIGHT_ADMIN) != 0; }

// No account: an empty name, or one of blanks only.
bool blank(const char* name) { return name[strspn(name, " ")] == '\0'; }

const IndexedPropertyRow* row(const char* name) { return MeIndexedFindRow(g_meUserAccess.table, name); }

// The slot's name through the table's UserName getter: the accessor's status.
uint32_t readName(uint32_t index, char* buffer, uint16_t size) {
  buffer[0] = '\0';
  const IndexedPropertyRow* names = row("UserName");
  if (names == nullptr || names->getter == nullptr) return 1;
  return names->getter(index, buffer, size);
}

// A write through the table row of that property: the accessor's status.
uint32_t write(const char* property, uint32_t index, const char* value) {
  const IndexedPropertyRow* target = row(property);
  if (target == nullptr || target->setter == nullptr) return 1;
  return target->setter(index, value);
}

// Where else the name is held: 11 when a slot other than `except` has it
// exactly, 6 when none has (*own set when `except` itself has it), 1 when a
// slot's name cannot be read.
CIM_STATUS findName(const char* name, uint32_t except, bool* own) {
  if (own != nullptr) *own = false;
  char held[ME_USER_NAME_READ_SIZE];
  for (uint32_t index = 1; index <= ME_USER_SLOTS; ++index) {
    if (readName(index, held, sizeof held) != 0) return CIM_STATUS_FAILED;
    if (!StrEqual(held, name)) continue;
    if (index != except) return CIM_STATUS_ALREADY_EXISTS;
    if (own != nullptr) *own = true;
  }
  return CIM_STATUS_NOT_FOUND;
}

// The index of a creation or deletion path: the UserID key, at most three
// digits, 1..16.
CIM_STATUS keyedIndex(const char* path, uint8_t* index) {
  char value[ME_USER_VALUE_SIZE];
  const CIM_STATUS status = MeUserGetKeyValue(path, "UserID", value, sizeof value);
  if (status != CIM_STATUS_SUCCESS) return status;
  uint32_t number = 0;
  if (strlen(value) > kMaxIdDigits || !MeWholeDecimal(value, &number) || number < 1 || number > ME_USER_SLOTS) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *index = static_cast<uint8_t>(number);
  return CIM_STATUS_SUCCESS;
}

// The opening of creation and deletion: the record, the right, the slot.
CIM_STATUS slotChange(const ProviderRecord* record, const char* path, uint8_t* index) {
  if (record == nullptr || record->rights == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!canAdminister(record)) return CIM_STATUS_ACCESS_DENIED;
  return keyedIndex(path, index);
}

struct Withdrawal {
  const char* property;
  const char* value;
  const char* failure;
};

// Removes the named account at `index` unless it is the last one: its
// privileges, serial-over-LAN access, name and password, in that order.
CIM_STATUS removeAccount(uint32_t index) {
  // Slot 1 is not counted: the other fifteen slots hold the accounts.
  uint32_t accounts = 0;
  char name[ME_USER_NAME_READ_SIZE];
  for (uint32_t slot = 2; slot <= ME_USER_SLOTS; ++slot) {
    if (readName(slot, name, sizeof name) != 0) {
      // An incomplete count cannot tell whether this is the last account.
      TRACE_DEBUG("Unable to get user name for index %u\n", slot);
      return CIM_STATUS_FAILED;
    }
    if (!blank(name)) ++accounts;
  }
  TRACE_DEBUG("Number of valid users: %u\n", accounts);
  if (accounts == 1) {
    TRACE_DEBUG("Removal of last user is not allowed\n");
    return CIM_STATUS_NOT_SUPPORTED;
  }
  static const Withdrawal kSteps[] = {
      {"KivPrivilege", "0", "ERROR: %s [%d]: UserSetKivPrivilege() failed, rc = 0x%08x\n"},
      {"LanPrivilege", "15", "ERROR: %s [%d]: UserSetLanPrivilege() failed, rc = 0x%08x\n"},
      {"SerialPrivilege", "15", "ERROR: %s [%d]: UserSetSerialPrivilege() failed, rc = 0x%08x\n"},
      {"SOLEnabled", "0", "ERROR: %s [%d]: UserSolEnable() failed, rc = 0x%08x\n"},
      {"UserName", "", "ERROR: %s [%d]: UserSetName() failed, rc = 0x%08x\n"},
      {"Password", "", "ERROR: %s [%d]: UserSetPassword() failed, rc = 0x%08x\n"},
  };
  for (const Withdrawal& step : kSteps) {
    const uint32_t rc = write(step.property, index, step.value);
    if (rc != 0) {
      TraceLogMessage(TRACE_LEVEL_ERROR, step.failure, KIV_FILE, __LINE__, rc);
      return CIM_STATUS_FAILED;
    }
  }
  return CIM_STATUS_SUCCESS;
}

// Deletion through the name set to the empty text.
CIM_STATUS blankName(uint32_t index) {
  char name[ME_USER_NAME_READ_SIZE];
  if (readName(index, name, sizeof name) != 0) {
    TRACE_DEBUG("Unable to get user name for index %u\n", index);
    return CIM_STATUS_FAILED;
  }
  if (blank(name)) {
    TRACE_DEBUG("Username[%u] is already blank, we are done\n", index);
    return CIM_STATUS_SUCCESS;
  }
  return removeAccount(index);
}

// The named account at `index`: 0, 1 when its name cannot be read, 7 when blank.
CIM_STATUS needsName(uint32_t index, char* name, uint16_t size, const char* blankMessage) {
  if (readName(index, name, size) != 0) {
    TRACE_ERROR("Unable to get the username, index = %d\n", static_cast<int>(index));
    return CIM_STATUS_FAILED;
  }
  if (blank(name)) {
    TraceLogMessage(TRACE_LEVEL_ERROR, blankMessage, KIV_FILE, __LINE__);
    return CIM_STATUS_NOT_SUPPORTED;
  }
  return CIM_STATUS_SUCCESS;
}

// An optional key of a creation path: 0 with the value, 6 when absent.
CIM_STATUS optionalKey(const char* path, const char* key, char* value, uint16_t size, bool* present) {
  const CIM_STATUS status = MeUserGetKeyValue(path, key, value, size);
  *present = status == CIM_STATUS_SUCCESS;
  return status == CIM_STATUS_NOT_FOUND ? CIM_STATUS_SUCCESS : status;
}

}  // namespace

CIM_STATUS MeUserGetUserId(const char* path, uint8_t* index) {
  if (path == nullptr || index == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  alignas(void*) char buffer[ME_USER_PATH_SIZE];
  return MeSingleKeyIndex(path, buffer, sizeof buffer, "UserID", ME_USER_SLOTS, "Invalid Object Path", index);
}

CIM_STATUS MeUserGetKeyValue(const char* path, const char* key, char* buffer, uint16_t size) {
  if (path == nullptr || key == nullptr || buffer == nullptr || size == 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  alignas(void*) char parsedBuffer[ME_USER_KEY_PATH_SIZE];
  const CIM_STATUS status = ObjectPathInit(parsedBuffer, sizeof parsedBuffer, path);
  if (status != CIM_STATUS_SUCCESS) return status;
  const ObjectPath* parsed = reinterpret_cast<const ObjectPath*>(parsedBuffer);
  if (parsed->keyCount == 0) return CIM_STATUS_NOT_FOUND;
  const char* value = ObjectPathGetPropertyValue(parsed, key);
  if (value == nullptr) return CIM_STATUS_NOT_FOUND;
  if (strlen(value) >= size) return CIM_STATUS_INVALID_PARAMETER;
  memcpy(buffer, value, strlen(value) + 1);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeUserDoesUserExist(const char* name) {
  if (name == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return findName(name, 0, nullptr);
}

CIM_STATUS MeUserGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                             char* buffer) {
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (record->rights == nullptr || path == nullptr || property == nullptr || buffer == nullptr || size == 0) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  const CIM_STATUS status = MeUserGetUserId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const IndexedPropertyRow* target = row(property);
  if (target == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  if (target->getter == nullptr) return CIM_STATUS_NOT_SUPPORTED;  // the password
  return target->getter(index, buffer, size) == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeUserSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (record->rights == nullptr || path == nullptr || property == nullptr || value == nullptr) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!canAdminister(record)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  CIM_STATUS status = MeUserGetUserId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const IndexedPropertyRow* target = row(property);
  if (target == nullptr || target->setter == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  const bool naming = StrEqual(property, "UserName") != 0;
  char name[ME_USER_NAME_READ_SIZE];

  if (StrEqual(property, "Enabled") && StrToBoolean(value) != 0) {
    status = needsName(index, name, sizeof name,
                       "ERROR: %s [%d]: User name is blank, so we do not allow the user to be enabled\n");
    if (status != CIM_STATUS_SUCCESS) return status;
    if (g_meUserAccess.validate(index, name, "") == 0) {
      TRACE_ERROR("Password is blank, so we do not allow the user to be enabled\n");
      return CIM_STATUS_NOT_SUPPORTED;
    }
  }
  if (naming && value[0] != '\0') {
    // Only a name another slot holds is a duplicate; the slot's own name
    // again changes nothing (a saved configuration applies cleanly).
    bool own = false;
    status = findName(value, index, &own);
    if (status != CIM_STATUS_NOT_FOUND) return status;
    if (own) return CIM_STATUS_SUCCESS;
  }
  if (!naming) {
    status =
        needsName(index, name, sizeof name, "ERROR: %s [%d]: User name is blank, so other property sets not allowed\n");
    if (status != CIM_STATUS_SUCCESS) return status;
    TRACE_DEBUG("UserName is not empty: \"%s\"\n", name);
  }
  if (naming && value[0] == '\0') return blankName(index);
  return target->setter(index, value) == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeUserGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  if (record == nullptr || instance == nullptr || record->rights == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  CIM_STATUS status = MeUserGetUserId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  char value[ME_USER_VALUE_SIZE];
  snprintf(value, sizeof value, "%d", index);
  status = om->InstanceAddProperty(instance, "UserID", value);
  if (status != CIM_STATUS_SUCCESS) return status;
  ProviderGetPropertyFn get = record->GetProperty != nullptr ? record->GetProperty : MeUserGetProperty;
  bool read = false;
  for (const IndexedPropertyRow* r = g_meUserAccess.table; r->name != nullptr; ++r) {
    if (r->getter == nullptr) continue;
    if (filter != nullptr && strstr(r->name, filter) == nullptr) continue;
    memset(value, 0, sizeof value);
    status = get(record, path, r->name, sizeof value, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    status = om->InstanceAddProperty(instance, r->name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    read = true;
  }
  return read ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeUserModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  if (record->rights == nullptr) return CIM_STATUS_FAILED;
  if (!canAdminister(record)) return CIM_STATUS_ACCESS_DENIED;
  if (pairs == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  CIM_STATUS result = CIM_STATUS_FAILED;
  char value[ME_USER_NAME_READ_SIZE];
  // Rows in table order, each with every account rule of a single write.
  for (const IndexedPropertyRow* r = g_meUserAccess.table; r->name != nullptr; ++r) {
    if (!MeListNamesItem(pairs, r->name)) continue;
    if (NvPairListGetValue(pairs, r->name, sizeof value, value) != NVPAIR_OK) {
      return CIM_STATUS_INVALID_PARAMETER;
    }
    const CIM_STATUS status = MeUserSetProperty(record, path, r->name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    result = CIM_STATUS_SUCCESS;
  }
  return result;
}

CIM_STATUS MeUserCreateInstance(ProviderRecord* record, const char* path) {
  uint8_t index = 0;
  CIM_STATUS status = slotChange(record, path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;

  char held[ME_USER_CREATE_NAME_SIZE];
  if (readName(index, held, sizeof held) != 0 || !blank(held)) return CIM_STATUS_INVALID_PARAMETER;

  char name[ME_USER_CREATE_NAME_SIZE];
  status = MeUserGetKeyValue(path, "UserName", name, sizeof name);
  if (status == CIM_STATUS_NOT_FOUND) return status;
  // A blank name would create no account while answering success.
  if (status != CIM_STATUS_SUCCESS || blank(name)) return CIM_STATUS_INVALID_PARAMETER;

  // The optional keys are read before anything is written.
  struct Optional {
    const char* key;
    char value[ME_USER_VALUE_SIZE];
    bool present;
  } optional[] = {{"Password", {}, false},
                  {"KivPrivilege", {}, false},
                  {"LanPrivilege", {}, false},
                  {"SerialPrivilege", {}, false}};
  for (Optional& item : optional) {
    status = optionalKey(path, item.key, item.value, sizeof item.value, &item.present);
    if (status != CIM_STATUS_SUCCESS) return status;
  }

  status = findName(name, 0, nullptr);
  if (status != CIM_STATUS_NOT_FOUND) return status;

  if (write("UserName", index, name) != 0) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  // Without a password the slot's old one is blanked, never kept for the new
  // account; the blank password then keeps the account from being enabled.
  optional[0].present = true;
  for (const Optional& item : optional) {
    if (!item.present) continue;
    if (write(item.key, index, item.value) != 0) {
      TRACE_ASSERT();
      // The account is not left half made: its name goes again.
      if (write("UserName", index, "") != 0) TRACE_ASSERT();
      return CIM_STATUS_FAILED;
    }
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeUserDeleteInstance(ProviderRecord* record, const char* path) {
  uint8_t index = 0;
  CIM_STATUS status = slotChange(record, path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  char name[ME_USER_VALUE_SIZE];
  if (readName(index, name, sizeof name) != 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (blank(name)) return CIM_STATUS_INVALID_PARAMETER;
  // The same rules and order as a name set to the empty text.
  return removeAccount(index);
}
