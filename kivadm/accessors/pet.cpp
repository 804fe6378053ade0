// IPv4 trap destination accessors; the alert policy state accessors shared
// with the IPv6 destinations.
#include "accessors/pet.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "accessors/util.h"

#include <cstdio>
#include <cstring>

// Reads and sets the IPv4 trap destinations and the enabled state of alert policy entries. The
// accessors check buffer, length or value first, then the index where they check it, and only then
// use the shared g_pKivIpmi table, so a refused argument causes no controller request. The alert
// enable accessors pass their index on to the two policy state functions, which take the entry
// number directly so that others can use them. A null table is reported like a failed request.
bool PetValidDestination(uint32_t index, const char* what, const char* file, int line) {
  uint8_t d = uint8_t(index);
  if (d >= 1 && d <= 4) return true;
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid %s index specified: %d\n", file, line, what, int(d));
  return false;
}

// The entry is what gets read; the index is only checked, against 1 to 39, and only when
// checkIndex is set. A caller whose entry number differs from its index can thus use the same
// code.
AccessorStatus PetGetPolicyState(uint8_t entry, bool checkIndex, uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 2) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t i = uint8_t(index);
  if (checkIndex && (i < 1 || i > 39)) {
    TRACE_ERROR("Invalid PEF index specified: %d\n", int(i));
    return ACCESSOR_BAD_ARGUMENT;
  }
  uint32_t state = 0;
  if (!g_pKivIpmi || g_pKivIpmi->getPefAlertPolicyTblEntryState(g_pKivIpmi, entry, &state) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  AccessorStatus rc = AccPutText(buffer, length, state == 1 ? "1" : "0", 1, ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}

// The validation runs before value[0] is looked at, so that character is enough to choose 1 or 0.
AccessorStatus PetSetPolicyState(uint8_t entry, const char* value) {
  if (!value || !ValidateBooleanValue(value)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi ||
      g_pKivIpmi->setPefAlertPolicyTblEntryState(g_pKivIpmi, entry, value[0] == '1' ? 1 : 0) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetGetEventIndex(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 33) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!PetValidDestination(index, "PET Event", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  // Returns the checked index itself as text: 3 gives "3", without a request to the controller.
  std::snprintf(buffer, length, "%d", int(uint8_t(index)));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetGetDestinationAddress(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 33) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!PetValidDestination(index, "alert", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  uint8_t address[4] = {};
  if (!g_pKivIpmi || g_pKivIpmi->getPetAlertDest(g_pKivIpmi, uint8_t(index), address) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  char text[16];
  AccessorStatus rc = SprintfIPaddress(text, address);
  if (rc) return AccFail(rc, ACC_SITE);
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetSetDestinationAddress(uint32_t index, const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!PetValidDestination(index, "alert", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  if (std::strlen(value) > 32) {
    TRACE_ERROR("Invalid IP address specified: %s\n", value);
    return ACCESSOR_BAD_ARGUMENT;
  }
  unsigned n[4];
  // Fewer than four numbers, as in "10.0.0", are refused, and so is an empty text, for which
  // sscanf returns EOF.
  if (std::sscanf(value, "%u.%u.%u.%u", &n[0], &n[1], &n[2], &n[3]) < 4)
    return AccFail(ACCESSOR_FORMAT_FAILED, ACC_SITE);
  const uint8_t address[4] = {uint8_t(n[0]), uint8_t(n[1]), uint8_t(n[2]), uint8_t(n[3])};
  if (!g_pKivIpmi || g_pKivIpmi->setPetAlertDest(g_pKivIpmi, uint8_t(index), address) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

// Here the index is also the policy entry, so the range check covers the entry that is read.
AccessorStatus PetGetAlertEnable(uint32_t index, char* buffer, uint16_t length) {
  return PetGetPolicyState(uint8_t(index), true, index, buffer, length);
}
AccessorStatus PetSetAlertEnable(uint32_t index, const char* value) { return PetSetPolicyState(uint8_t(index), value); }
