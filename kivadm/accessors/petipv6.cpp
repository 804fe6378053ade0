// IPv6 trap destination accessors: the address is handed to and from the
// controller as text; destination i switches with alert policy entry i + 4.
#include "accessors/field_engine.h"
#include "accessors/pet.h"

#include <cstdio>
#include <cstring>

// Reads and writes the IPv6 trap destinations by checking arguments first, then making one call
// through the shared g_pKivIpmi pointer. Addresses are limited to 39 characters plus a terminator,
// the length of eight four-digit groups with seven colons. The alert switch has no controller call
// here: it is passed on to the policy entry functions shared with IPv4.
AccessorStatus PetIpv6GetEventIndex(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 40) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!PetValidDestination(index, "PETIPV6 Event", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  std::snprintf(buffer, length, "%d", int(uint8_t(index)));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetIpv6GetDestinationAddress(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 40) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!PetValidDestination(index, "alert", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  char address[40] = {};
  // Narrowing to uint8_t loses nothing, since the index has already been checked to be 1 to 4.
  if (!g_pKivIpmi || g_pKivIpmi->getPetIpv6AlertDest(g_pKivIpmi, uint8_t(index), address) != KIV_IPMI_SUCCESS) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_INTERFACE_FAILED;
  }
  // Ends the text even if the call filled all 40 bytes, so strlen stays inside the array and the
  // copy fits the 40 bytes demanded above.
  address[39] = '\0';
  std::memcpy(buffer, address, std::strlen(address) + 1);
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetIpv6SetDestinationAddress(uint32_t index, const char* value) {
  if (!value) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!PetValidDestination(index, "alert", KIV_FILE, __LINE__)) return ACCESSOR_BAD_ARGUMENT;
  // Only the length is judged here, not whether the text forms an address.
  if (std::strlen(value) >= 40) {
    TRACE_ERROR("Invalid IP address specified: %s\n", value);
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!g_pKivIpmi || g_pKivIpmi->setPetIpv6AlertDest(g_pKivIpmi, uint8_t(index), value) != KIV_IPMI_SUCCESS) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_INTERFACE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus PetIpv6GetAlertEnable(uint32_t index, char* buffer, uint16_t length) {
  // Destination 2 reads entry 6. The full index goes along because the entry is already cut to 8
  // bits.
  return PetGetPolicyState(uint8_t(index + 4), true, index, buffer, length);
}
AccessorStatus PetIpv6SetAlertEnable(uint32_t index, const char* value) {
  return PetSetPolicyState(uint8_t(index + 4), value);
}
