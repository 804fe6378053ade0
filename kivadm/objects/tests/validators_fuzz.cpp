// The class-specific value checks over written values as a saved
// configuration or a command line brings them.
//
// Input: [validator][the DHCP flag the NIC's row reads: bit 0 set, bit 1 the
// read fails]["class\0property\0value"]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "objects/provider/validators.h"

namespace {

const ProviderPropertyValidateFn kValidators[] = {
    MeCommonPropertyValidate, MeSerialPropertyValidate,     MeDnsPropertyValidate,   MeNicPropertyValidate,
    MeIPv6PropertyValidate,   MeADPropertyValidate,         MeAlertPropertyValidate, MePetPropertyValidate,
    MeLdapRolePropValidate,   MeKmsProfilePropertyValidate, MeUserPropertyValidate,  MeSensorRedundancyPropertyValidate,
};

uint8_t g_dhcp = 0;
uint32_t dhcpGet(char* buffer, uint16_t size) {
  if (g_dhcp & 2) return 1;
  std::snprintf(buffer, size, "%d", g_dhcp & 1);
  return 0;
}
const ProviderPropertyRow kNicTable[] = {{"DhcpEnabled", dhcpGet, nullptr}, {nullptr, nullptr, nullptr}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const ProviderPropertyValidateFn validate = kValidators[data[0] % (sizeof kValidators / sizeof kValidators[0])];
  g_dhcp = data[1];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text.append(3, '\0');  // class, property and value always end
  const char* className = text.c_str();
  const char* property = className + std::char_traits<char>::length(className) + 1;
  const char* value = property + std::char_traits<char>::length(property) + 1;
  const CIM_STATUS status = validate(nullptr, className, property, value, kNicTable);
  if (status > 0xFF) std::abort();  // a status, never a stray value
  uint32_t port = 0;
  if (MePortValue(value, &port) && port > 65535) std::abort();
  MeNicValidateSubnetMask(value);
  return 0;
}
