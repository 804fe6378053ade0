// Power supply redundancy: state, supported policies and the policy in force
// of redundancy unit 1, through the raw redundancy requests.
#include "accessors/serverinfo.h"

#include "accessors/output.h"
#include "kivcommon/strlib.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <string>

namespace {

const uint8_t kUnit = 1;
// Compared with the whole byte, not tested as a bit, in the state, policy and capability answers.
const uint8_t kNotAvailable = 0x80;

struct Policy {
  const char* name;
  uint8_t id;
};
// The ids other than 0 are single bits, so one table serves both a single policy and the
// capability mask. A new policy needs a free bit; the row order is the order of names in the
// capability text.
const Policy sensor_redun_map[] = {
    {"N/A", 0}, {"NonRedundant", 1}, {"1+1Redundant", 2}, {"2+1Redundant", 4}, {"2+2Redundant", 8},
};
// The position is the bit number in the state byte: bit 0 is "Full", bit 1 "Lost", bit 2
// "Degraded".
const char* const g_PowerSupplySensorStat[] = {"Full", "Lost", "Degraded"};

// Points to a slot of the function table, not to a function, so one helper can serve the three
// one-byte reads.
typedef KivIpmiStatus (*KivIpmi::*RedundancyRead)(KivIpmi*, uint8_t, uint8_t*);

AccessorStatus read(RedundancyRead slot, uint8_t* value, AccSite site) {
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, kUnit, value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

}  // namespace

// Letter case is ignored; id stays as it was when no name matches.
AccessorStatus SensorRedNameToId(const char* name, uint8_t* id) {
  for (const Policy& p : sensor_redun_map) {
    if (StrEqualNoCase(name, p.name)) {
      *id = p.id;
      return ACCESSOR_SUCCESS;
    }
  }
  return ACCESSOR_NOT_SUPPORTED;
}

// Sets name in both outcomes, so a caller can deliver it without looking at the status first.
AccessorStatus SensorRedIdToName(uint8_t id, const char** name) {
  for (const Policy& p : sensor_redun_map) {
    if (p.id == id) {
      *name = p.name;
      return ACCESSOR_SUCCESS;
    }
  }
  *name = "N/A";
  return ACCESSOR_NOT_SUPPORTED;
}

AccessorStatus SensorRedundancyGetIndex(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  return AccDeliver(buffer, length, "1", ACC_SITE);
}

AccessorStatus SensorRedundancyGetStatus(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t state = 0;
  AccessorStatus rc = read(&KivIpmi::getKivSensorRedundancyStatus, &state, ACC_SITE);
  if (rc) return rc;
  const char* text = "";
  // Must come before the bit loop: both values have bits 0 to 2 clear and would end as an empty
  // text.
  if (state == 0xE0 || state == kNotAvailable) {
    text = "N/A";
  } else {
    // The lowest set bit wins: 0x06 gives "Lost", not "Degraded".
    for (int bit = 0; bit < 3; ++bit) {
      if (state & (1u << bit)) {
        text = g_PowerSupplySensorStat[bit];
        break;
      }
    }
  }
  return AccDeliver(buffer, length, text, ACC_SITE);
}

AccessorStatus SensorRedundancyGetPolicy(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t id = 0;
  AccessorStatus rc = read(&KivIpmi::getKivSensorRedundancyPolicy, &id, ACC_SITE);
  if (rc) return rc;
  // This value has no row in the table, so without this line it would be reported as a failure.
  if (id == kNotAvailable) return AccDeliver(buffer, length, "N/A", ACC_SITE);
  const char* name = nullptr;
  AccessorStatus found = SensorRedIdToName(id, &name);
  rc = AccDeliver(buffer, length, name, ACC_SITE);
  if (rc) return rc;
  // An unknown id, such as 3, still puts "N/A" in the buffer but returns a failure; id 0 gives the
  // same text with success.
  return found ? AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE) : ACCESSOR_SUCCESS;
}

AccessorStatus SensorRedundancyGetCapabilities(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t caps = 0;
  AccessorStatus rc = read(&KivIpmi::getKivSensorRedundancyCap, &caps, ACC_SITE);
  if (rc) return rc;
  if (caps == 0 || caps == kNotAvailable) return AccDeliver(buffer, length, "N/A", ACC_SITE);
  std::string text;
  for (const Policy& p : sensor_redun_map) {
    // Skips the "N/A" row and the policies whose bit is clear: 0x06 gives
    // "1+1Redundant,2+1Redundant". Bits without a row add nothing, so 0x10 alone gives an empty
    // text.
    if (p.id == 0 || !(caps & p.id)) continue;
    if (!text.empty()) text += ',';
    text += p.name;
  }
  return AccDeliver(buffer, length, text.c_str(), ACC_SITE);
}

AccessorStatus SensorRedundancySetPolicy(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Has to precede the name lookup, which would find id 0 for this text and send it.
  if (StrEqualNoCase(value, "N/A")) return ACCESSOR_SUCCESS;
  uint8_t id = 0;
  if (StrIsNumeric(value) || StrIsHexValue(value)) {
    // A number is not compared with the table: "4" sends the same id as "2+1Redundant", and an id
    // without a row goes out too.
    id = StrToUINT8(value);
  } else if (SensorRedNameToId(value, &id) != ACCESSOR_SUCCESS) {
    return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  }
  if (!g_pKivIpmi || g_pKivIpmi->setKivSensorRedundancyPolicy(g_pKivIpmi, kUnit, id) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}
