// Power supplies 1 to 8: one value per slot call, shown as text.
#include "accessors/power.h"

#include "accessors/output.h"
#include "accessors/powertext.h"

#include <cstdio>
#include <string>

namespace {

// Reads one property of a power supply per call and formats it for display. Each getter first
// checks the buffer and the supply number, then reads through the shared g_pKivIpmi pointer,
// except for the index getter, which needs no controller. Numeric values take a common reader that
// widens them to 32 bits and reports failures, and a failed read leaves the caller's buffer
// untouched. The position of a status text in this table is its bit number in the status value, so
// the order must be kept.
const char* const g_PsSensorStatus[8] = {
    "Present",
    "PSU failure",
    "Predictive failure",
    "Input lost",
    "Input lost or out-of-range",
    "Input present but out-of-range",
    "Configuration error",
    "Low input voltage",
};

// Has to run on the full 32-bit index, before it is narrowed for the controller call: 257 would
// otherwise become supply 1.
bool validSupply(uint32_t index) { return index >= 1 && index <= 8; }

// Reports a failure with the caller's site, so the getters pass the returned code on as it is. T
// follows the slot's value type, and *out is set only on success.
template <typename T>
AccessorStatus readSupply(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, uint8_t, T*), uint32_t index, uint32_t* out,
                          AccSite site) {
  T value = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, uint8_t(index), &value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  *out = value;
  return ACCESSOR_SUCCESS;
}

// "%d W" of a supply's 16-bit watt value.
AccessorStatus watts(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, uint8_t, uint16_t*), uint32_t index, char* buffer,
                     uint16_t length, AccSite site) {
  uint32_t value = 0;
  AccessorStatus rc = readSupply(slot, index, &value, site);
  if (!rc && length) std::snprintf(buffer, length, "%d W", int(value));
  return rc;
}

void put(char* buffer, uint16_t length, const char* text) {
  if (length) std::snprintf(buffer, length, "%s", text);
}

// A macro and not a function, because its return must leave the getter itself and ACC_SITE must
// expand there.
#define SUPPLY_ARGUMENTS_CHECKED(buffer, index) \
  if (!(buffer) || !validSupply(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE)

}  // namespace

AccessorStatus PowerSupplyGetIndex(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  if (length < 4) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  std::snprintf(buffer, length, "%d", int(index));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerSupplyGetMaxInPow(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  return watts(&KivIpmi::getKivPowerSupplyMaxInPower, index, buffer, length, ACC_SITE);
}

AccessorStatus PowerSupplyGetMaxOpPow(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  return watts(&KivIpmi::getKivPowerSupplyMaxOpPower, index, buffer, length, ACC_SITE);
}

AccessorStatus PowerSupplyGetPowStatus(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  uint32_t state = 0;
  AccessorStatus rc = readSupply(&KivIpmi::getKivPowerSupplyStatus, index, &state, ACC_SITE);
  if (rc) return rc;
  std::string text;
  // Joins the texts of all set bits in ascending order: 0x09 has bits 0 and 3 and gives
  // "Present|Input lost".
  for (int bit = 0; bit < 8; ++bit) {
    if (!(state & (1u << bit))) continue;
    if (!text.empty()) text += '|';
    text += g_PsSensorStatus[bit];
  }
  // With no bit set the joined text would be empty, so a state of 0 is shown as "Absent".
  put(buffer, length, state ? text.c_str() : "Absent");
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerSupplyGetFwVer(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  char version[9] = {};
  if (!g_pKivIpmi || g_pKivIpmi->getKivPowerSupplyFwVer(g_pKivIpmi, uint8_t(index), version) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // Limits the version to 8 characters and ends it even if the call filled all 9 bytes.
  version[8] = '\0';
  put(buffer, length, version);
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerSupplyGetCurrentDraw(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  uint32_t tenths = 0;
  AccessorStatus rc = readSupply(&KivIpmi::getKivPowerSupplyCurrDraw, index, &tenths, ACC_SITE);
  // The draw arrives in tenths of an ampere, so 5 is shown as "0.50 Amps".
  if (!rc) PowerAmpsText(buffer, length, tenths);
  return rc;
}

AccessorStatus PowerSupplyGetType(uint32_t index, char* buffer, uint16_t length) {
  SUPPLY_ARGUMENTS_CHECKED(buffer, index);
  uint32_t type = 0;
  AccessorStatus rc = readSupply(&KivIpmi::getKivPowerSupplyType, index, &type, ACC_SITE);
  if (rc) return rc;
  if (type == 0)
    put(buffer, length, "AC");
  else if (type == 1)
    put(buffer, length, "DC");
  return ACCESSOR_SUCCESS;
}
