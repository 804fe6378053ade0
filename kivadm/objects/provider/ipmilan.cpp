/*
 * Gives the EncryptionKey property its own checks, write path and refusal to be read, while the
 * set and get functions hand other properties to MeSetProperty and MeGetProperty. A write turns
 * the hex text into a fixed-size byte buffer and passes it to the function in
 * g_meIpmiLanKeyWriter. The set tests rights, length and digits itself, so it does not depend on
 * MeIpmiLanPropertyValidate having run first.
 */
#include "objects/provider/ipmilan.h"

#include <cstring>

#include "accessors/ipmi_lan.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/base_provider.h"

namespace {

constexpr char kKeyProperty[] = "EncryptionKey";
constexpr char kHexDigits[] = "0123456789abcdefABCDEF";

// The last return takes whatever is left as A to F, so callers must first have checked the text
// against kHexDigits; 'b' gives 11.
uint8_t hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return static_cast<uint8_t>(c - 'A' + 10);
}

}  // namespace

IpmiLanKeyWriter g_meIpmiLanKeyWriter = IpmiLanSetEncryptionKey;

CIM_STATUS MeIpmiLanPropertyValidate(ProviderRecord* record, const char*, const char* property, const char* value,
                                     const ProviderPropertyRow*) {
  if (property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!StrEqual(property, kKeyProperty)) return CIM_STATUS_SUCCESS;
  // The object manager validates before it lends the rights: only rights
  // already known are checked here.
  if (record != nullptr && record->rights != nullptr && (record->rights->privilegeMask & ME_IPMI_ALL_PRIVILEGES) == 0) {
    return CIM_STATUS_ACCESS_DENIED;
  }
  const size_t length = strlen(value);
  // strspn counts the leading hex digits, so the character at that position is the terminator only
  // when the whole text is hex.
  if (length == 0 || length > ME_IPMI_KEY_MAX_DIGITS || length % 2 != 0 || value[strspn(value, kHexDigits)] != '\0') {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeIpmiLanSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  if (property == nullptr || value == nullptr || !StrEqual(property, kKeyProperty)) {
    return MeSetProperty(record, path, property, value);
  }
  // A missing rights record grants nothing.
  if (record == nullptr || record->rights == nullptr ||
      (record->rights->privilegeMask & ME_IPMI_ALL_PRIVILEGES) != ME_IPMI_ALL_PRIVILEGES) {
    return CIM_STATUS_ACCESS_DENIED;
  }
  const size_t length = strlen(value);
  if (length == 0 || length > ME_IPMI_KEY_MAX_DIGITS) {
    TRACE_ERROR("Invalid key length, %d\n", static_cast<int>(length));
    return CIM_STATUS_FAILED;
  }
  if (value[strspn(value, kHexDigits)] != '\0') return CIM_STATUS_INVALID_PARAMETER;
  // Starts as zeros so that a short key is padded at its end: "A1B2" becomes the bytes A1 and B2
  // followed by 18 zero bytes, and the writer still receives all 20.
  uint8_t key[ME_IPMI_KEY_BYTES] = {};
  for (size_t i = 0; i + 1 < length; i += 2) {
    key[i / 2] = static_cast<uint8_t>(hexValue(value[i]) << 4 | hexValue(value[i + 1]));
  }
  const uint32_t status = g_meIpmiLanKeyWriter(key, sizeof key);
  memset(key, 0, sizeof key);
  return status == 0 ? CIM_STATUS_SUCCESS : CIM_STATUS_FAILED;
}

CIM_STATUS MeIpmiLanGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                char* buffer) {
  if (property != nullptr && StrEqual(property, kKeyProperty)) return CIM_STATUS_NOT_SUPPORTED;
  return MeGetProperty(record, path, property, size, buffer);
}
