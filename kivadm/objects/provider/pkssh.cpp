// OEM_ORVO_PKSSH: public SSH keys of the users: upload from a file or as text,
// view and delete, one key or keys 1 up to the given key index.
#include <cstdlib>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/bounded_text.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// Taking the array by reference keeps its size in the type, so sizeof value is the full buffer and
// not a pointer's size.
bool requiredValue(const char* arguments, const char* name, char (&value)[ME_CERT_VALUE_SIZE]) {
  if (NvPairListGetValue(arguments, name, sizeof value, value) == NVPAIR_OK) return true;
  TRACE_ERROR("PK SSH '%s' parameter not specified, but required\n", name);
  return false;
}

CIM_STATUS viewKeys(uint8_t user, uint8_t key, bool all, uint32_t outputSize, char* output, uint32_t* code) {
  if (output == nullptr || outputSize == 0) {
    TRACE_ERROR("PKSSHKeyView: no output buffer given\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  char* work = static_cast<char*>(calloc(1, ME_PKSSH_WORK_SIZE));
  if (work == nullptr) {
    TRACE_ERROR("Unable to allocate the key work buffer\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  MeBoundedText out = MeBoundedTextOpen(output, outputSize);
  MeBoundedAppend(&out, "\n******* User ID %d *******\n", user);
  CIM_STATUS status = CIM_STATUS_SUCCESS;
  // All keys up to 0 would be an empty range, so it is refused. A single key 0 is still passed to
  // the accessor.
  if (all && key == 0) {
    status = CIM_STATUS_INVALID_PARAMETER;
  } else {
    const unsigned first = all ? 1u : key;
    // With all set, key 3 views keys 1, 2 and 3; otherwise only key 3. The counter is wider than
    // uint8_t because one of that type would wrap at key 255 and never end the loop. An overflow
    // stops further accessor calls.
    for (unsigned k = first; k <= key && !out.overflow; ++k) {
      // Cleared each round so that a call that writes nothing cannot show the previous key's text.
      memset(work, 0, ME_PKSSH_WORK_SIZE);
      status = g_meCalls.pkSshKeyView(work, ME_PKSSH_WORK_SIZE, user, static_cast<uint8_t>(k), code);
      // Guarantees a terminator for the %s below, whatever the accessor wrote.
      work[ME_PKSSH_WORK_SIZE - 1] = '\0';
      MeBoundedAppend(&out, "Key ID %u:\n%s\n", k, work);
    }
  }
  free(work);
  // Output that did not fit outranks the status of the key calls.
  if (out.overflow) {
    TRACE_ERROR("the key view does not fit %u bytes\n", outputSize);
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  return status;
}

// Deletes one key, or 1 up to key when all is set. The loop goes on after a failed deletion, and
// the returned status is that of the last key.
CIM_STATUS deleteKeys(uint8_t user, uint8_t key, bool all, uint32_t* code) {
  if (!all) return g_meCalls.pkSshKeyDelete(user, key, code);
  if (key == 0) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status = CIM_STATUS_SUCCESS;
  for (unsigned k = 1; k <= key; ++k) {
    status = g_meCalls.pkSshKeyDelete(user, static_cast<uint8_t>(k), code);
  }
  return status;
}

}  // namespace

// Reads a value that may itself contain commas and '=', as key text with base64 padding does. From
// "UserIndex=2,KeyText=ssh-rsa AA==" the name KeyText yields "ssh-rsa AA==". The wanted item must
// therefore come last, since everything after its '=' is taken as value.
uint32_t MePkSshNvPairListGetLongValue(const char* arguments, const char* name, uint32_t size, char* buffer) {
  TRACE_DEBUG("argument text: %s, wanted: %s\n", arguments != nullptr ? arguments : "(null)",
              name != nullptr ? name : "(null)");
  // Zeroing up front also supplies the terminator, because the copy below leaves at least one byte
  // untouched.
  if (buffer != nullptr) memset(buffer, 0, size);
  if (arguments == nullptr || name == nullptr || arguments[0] == '\0') return NVPAIR_NOT_FOUND;
  const size_t nameLength = strlen(name);
  for (const char* item = arguments;;) {
    const char* nameEnd = item + strcspn(item, "=,");
    if (*nameEnd == ',') return NVPAIR_NO_LIST;     // a pair without '='
    if (*nameEnd == '\0') return NVPAIR_NOT_FOUND;  // a last item without '='
    const char* value = nameEnd + 1;
    const size_t itemNameLength = static_cast<size_t>(nameEnd - item);
    // Lengths are compared first, so a name that is merely a prefix of another does not match.
    if (itemNameLength != 0 && itemNameLength == nameLength && memcmp(item, name, nameLength) == 0) {
      // The value runs to the end of the text, commas and '=' included.
      const size_t valueLength = strlen(value);
      if (buffer == nullptr || size == 0 || valueLength > size - 1) return NVPAIR_TOO_SMALL;
      memcpy(buffer, value, valueLength);
      return NVPAIR_OK;
    }
    // Items ahead of the wanted one must be plain pairs; their values end at the next comma.
    const size_t valueLength = strcspn(value, "=,");
    if (value[valueLength] == '=') return NVPAIR_NO_LIST;  // a second '=' in one pair
    if (value[valueLength] == '\0') return NVPAIR_NOT_FOUND;
    item = value + valueLength + 1;
  }
}

CIM_STATUS MePKSSHInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                               uint32_t outputSize, char* output, uint32_t* methodStatus) {
  TRACE_DEBUG("PK SSH method %s\n", method != nullptr ? method : "(null)");
  if (record == nullptr || method == nullptr || methodStatus == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The write right is required for every method, viewing included.
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  if (arguments == nullptr) {
    TRACE_ERROR("Input parameters required for PK SSH methods!\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  char value[ME_CERT_VALUE_SIZE];
  // The value buffer is reused for each argument, so each number is converted before the next
  // lookup overwrites it.
  if (!requiredValue(arguments, "UserIndex", value)) return CIM_STATUS_INVALID_PARAMETER;
  const uint8_t user = StrToUINT8(value);
  if (!requiredValue(arguments, "KeyIndex", value)) return CIM_STATUS_INVALID_PARAMETER;
  const uint8_t key = StrToUINT8(value);

  if (StrEqual(method, "PKSSHKeyFileUpload")) {
    if (!requiredValue(arguments, "FileName", value)) return CIM_STATUS_INVALID_PARAMETER;
    return g_meCalls.pkSshKeyFileUpload(user, key, value, methodStatus);
  }
  if (StrEqual(method, "PKSSHKeyTextUpload")) {
    // The long-value reader is needed here because key text can hold separators.
    const uint32_t found = MePkSshNvPairListGetLongValue(arguments, "KeyText", sizeof value, value);
    if (found == NVPAIR_TOO_SMALL) {
      // The same refusal the key accessor gives a text of this length.
      TRACE_ERROR("PK SSH key text longer than %u characters\n", static_cast<unsigned>(sizeof value - 1));
      return ACCESSOR_TEXT_TOO_LONG;
    }
    if (found != NVPAIR_OK) {
      TRACE_ERROR("PK SSH 'KeyText' parameter not specified, but required\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    return g_meCalls.pkSshKeyTextUpload(user, key, value, methodStatus);
  }
  const bool view = StrEqual(method, "PKSSHKeyView");
  if (view || StrEqual(method, "PKSSHKeyDelete")) {
    if (!requiredValue(arguments, "OptionAll", value)) return CIM_STATUS_INVALID_PARAMETER;
    // Only "1" selects the whole range; other text means the single key.
    const bool all = StrEqual(value, "1");
    return view ? viewKeys(user, key, all, outputSize, output, methodStatus) : deleteKeys(user, key, all, methodStatus);
  }
  TRACE_ERROR("PK SSH method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}
