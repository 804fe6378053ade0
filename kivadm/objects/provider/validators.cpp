/*
 * Judges property values before they are written, with one validator for each class or group of
 * classes. The validators share one signature and answer CIM_STATUS_SUCCESS to let a value
 * through. A property without a rule passes, except in MeKmsProfilePropertyValidate, which refuses
 * it. Most rules look at the text, but two depend on the controller's present state: the port
 * clash check reads the other services' ports through their getters, and the network check reads
 * the DHCP flag through the table it is given. The serial validator runs the common one first and
 * adds its own rule.
 */
#include "objects/provider/validators.h"

#include <cstdio>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/indexed_provider.h"

namespace {

constexpr uint32_t kPortBufferSize = 32;

// Lacks five characters that kPasswordSet has: slash, backslash, dot, at sign and double quote. A
// blank is in neither set.
const char kUserNameSet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~`!#$^&*()_-+={}[]|:;'<>?,%";
const char kPasswordSet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~`!#$^&*()_-+={}[]|:;'<>?,%/\\.@\"";

bool is(const char* a, const char* b) { return StrEqual(a, b) != 0; }

// A dotted IPv4 address whose first number is 1..223 and not 127.
bool usableIpv4(const char* value) {
  uint8_t bytes[4] = {};
  if (!StrIsIpAddress(value) || StrToIpAddress(value, bytes, sizeof bytes) == 0) return false;
  return bytes[0] >= 1 && bytes[0] <= 223 && bytes[0] != 127;
}

// A directory or key server: an IPv4 or IPv6 address or a domain name.
bool serverAddress(const char* value) {
  // One character is refused whatever the three tests below would say. An empty value is not
  // caught here; both callers accept it before they call.
  if (strlen(value) == 1) return false;
  return StrIsIpAddress(value) || StrIsValidIPv6Address(value) || StrIsValidDomainName(value);
}

bool numberIn(const char* value, uint32_t low, uint32_t high) {
  // Nine characters give at most 999999999, which fits 32 bits, so the conversion cannot overflow.
  // Leading zeros count towards the nine. Both bounds are inclusive.
  if (strchr(value, '-') != nullptr || !StrIsNumeric(value) || strlen(value) > 9) return false;
  const uint32_t number = StrToUINT32(value);
  return number >= low && number <= high;
}

// The property name alone, whatever the class, sends a value to the clash check.
bool isServicePort(const char* property) {
  return is(property, "HttpPortNumber") || is(property, "HttpsPortNumber") || is(property, "PortNumber") ||
         is(property, "KMPortNumber") || is(property, "VideoPortNumber") || is(property, "SslPortNumber");
}

// The console's and virtual media's second ports are checked against the
// other services only.
bool secondaryPort(const char* property) {
  return is(property, "KMPortNumber") || is(property, "VideoPortNumber") || is(property, "SslPortNumber");
}

}  // namespace

// Sets *port only on success, so a caller's earlier value survives a refusal. For 0x1F90 the loop
// builds 1, 31, 505 and then 8080.
bool MePortValue(const char* text, uint32_t* port) {
  uint32_t number = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const char* digits = text + 2;
    // Eight hexadecimal digits fill 32 bits exactly, so number cannot wrap round to a small value
    // and slip under the limit below. A ninth digit is refused even when it is a leading zero.
    if (*digits == '\0' || strlen(digits) > 8) return false;
    for (const char* c = digits; *c != '\0'; ++c) {
      // Adding 32 folds A to F into lower case (65 becomes 97); the distance from the start of the
      // digit string is then the digit's value, 10 for a.
      const char* at = strchr("0123456789abcdef", *c >= 'A' && *c <= 'F' ? *c + 32 : *c);
      if (at == nullptr || *c == '\0') return false;
      number = number * 16 + static_cast<uint32_t>(at - "0123456789abcdef");
    }
  } else if (!MeWholeDecimal(text, &number) || text[0] == ' ') {
    // A leading blank is refused even when MeWholeDecimal accepts the number after it.
    return false;
  }
  // The limit serves both notations. Zero passes, so a caller that cannot use port 0 must test for
  // it.
  if (number > 65535) return false;
  *port = number;
  return true;
}

// Walks the table up to the row with a null className. The first row that clashes or cannot be
// read ends the walk, so with both present the table order decides which status the caller sees.
CIM_STATUS MeCheckPortClash(const ServicePortEntry* ports, const char* className, const char* property,
                            const char* value) {
  TRACE_DEBUG("Checking for duplicate ports...\n");
  uint32_t wanted = 0;
  if (!MePortValue(value, &wanted)) return CIM_STATUS_INVALID_PARAMETER;
  const bool otherServicesOnly = secondaryPort(property);
  for (const ServicePortEntry* row = ports; row->className != nullptr; ++row) {
    // A property's own row is left out, so writing a port its present value again is no clash. For
    // the secondary ports every row of the same class is left out. For the others a sibling still
    // counts: HttpPortNumber may not take the port of an HttpsPortNumber row of its class.
    if (is(row->className, className) && (otherServicesOnly || is(row->property, property))) continue;
    char buffer[kPortBufferSize];
    // Cleared for each row, so the text still ends in a zero byte if a getter fills only part of
    // the buffer.
    memset(buffer, 0, sizeof buffer);
    uint32_t current = 0;
    if (row->portGetter(buffer, sizeof buffer) != 0 || !MePortValue(buffer, &current)) {
      // Without every port known a clash cannot be ruled out.
      TRACE_ERROR("Unable to get port info!\n");
      return CIM_STATUS_FAILED;
    }
    // Numbers are compared, not texts: 0x50 and 0080 both clash with 80.
    if (current == wanted) {
      TRACE_DEBUG("Duplicate port exists!\n");
      return CIM_STATUS_ALREADY_EXISTS;
    }
  }
  TRACE_DEBUG("Duplicate port does not exist, validation OK.\n");
  return CIM_STATUS_SUCCESS;
}

// Serves several classes, so it goes by property name and looks at the class only for the timeout
// rule. Neither the record nor the table is used.
CIM_STATUS MeCommonPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                    const ProviderPropertyRow*) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (is(property, "HttpPortNumber") || is(property, "HttpsPortNumber")) {
    if (!StrIsUINT16(value)) {
      TRACE_DEBUG("Value not UINT16\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    uint32_t port = 0;
    // MePortValue accepts 0, so the lower bound needs its own test.
    if (!MePortValue(value, &port) || port == 0) {
      TRACE_DEBUG("HTTP/HTTPS Port number should be in the 1-65535 range\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
  }
  // For a service port the clash check has the last word; the timeout rule below is not reached.
  if (isServicePort(property)) return MeCheckPortClash(servicePortTable, className, property, value);
  if (is(property, "IdleTimeout")) {
    if (!StrIsUINT32(value)) {
      TRACE_DEBUG("Value not UINT32\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    const uint32_t timeout = StrToUINT32(value);
    // Zero has opposite meanings by class. For these two it is refused and 30 passes; elsewhere 0
    // is accepted, 30 is refused and 60 is the smallest other value.
    if (is(className, "OEM_ORVO_Kivadm") || is(className, "OEM_ORVO_Webserver")) {
      if (timeout == 0) {
        TRACE_DEBUG("0 is not allowed for timeout of specified property\n");
        return CIM_STATUS_INVALID_PARAMETER;
      }
    } else if (timeout != 0 && timeout < 60) {
      TRACE_DEBUG("Value out of required range\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeSerialPropertyValidate(ProviderRecord* record, const char* className, const char* property,
                                    const char* value, const ProviderPropertyRow* table) {
  // The shared rules come first, which also rules out null pointers before the text is examined
  // below.
  const CIM_STATUS status = MeCommonPropertyValidate(record, className, property, value, table);
  if (status != CIM_STATUS_SUCCESS) return status;
  if (is(property, "EscapeKey")) {
    const bool ok = strlen(value) == 2 && value[0] == '^' &&
                    (((value[1] | 0x20) >= 'a' && (value[1] | 0x20) <= 'z') || strchr("[]\\^_", value[1]) != nullptr);
    return ok ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

// Works on the parameters className, property and value of the function it stands in, and returns
// from that function. It expands to two separate if statements, so it has to stand as a statement
// of its own and not as the body of an if without braces.
#define ME_CLASS_CHECK(name)                                             \
  if (className == nullptr || property == nullptr || value == nullptr) { \
    TRACE_ASSERT();                                                      \
    return CIM_STATUS_INVALID_PARAMETER;                                 \
  }                                                                      \
  if (!is(className, name)) return CIM_STATUS_INVALID_PARAMETER;

CIM_STATUS MeDnsPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                 const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_DNS")
  bool ok = true;
  if (is(property, "Server1") || is(property, "Server2")) {
    ok = is(value, "0.0.0.0") || usableIpv4(value);
  } else if (is(property, "KivName")) {
    // strspn gives the length of the leading run of allowed characters, and a zero byte there
    // means the whole name is allowed. For kiv_1 it stops at index 3, on the underscore, and the
    // name fails. Only a leading hyphen is refused, not a trailing one.
    ok = value[0] == '\0' ||
         (value[strspn(value, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-")] == '\0' &&
          value[0] != '-');
  } else if (is(property, "DomainName")) {
    ok = value[0] == '\0' || StrIsDomainName(value);
  }
  return ok ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeNicValidateSubnetMask(const char* value) {
  uint8_t bytes[4] = {};
  if (value == nullptr || !StrIsIpAddress(value)) return CIM_STATUS_INVALID_PARAMETER;
  if (StrToIpAddress(value, bytes, sizeof bytes) == 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  int i = 0;
  while (i < 4 && bytes[i] == 255) ++i;
  // Leaving here also keeps bytes[i] below inside the array.
  if (i == 4) return CIM_STATUS_INVALID_PARAMETER;  // 255.255.255.255
  // The byte values whose one bits all stand to the left of their zero bits, apart from 255, which
  // the loop has passed already.
  static const uint8_t kEdges[] = {0, 128, 192, 224, 240, 248, 252, 254};
  if (memchr(kEdges, bytes[i], sizeof kEdges) == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  for (++i; i < 4; ++i) {
    if (bytes[i] != 0) return CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

// The value is judged before the DHCP state, so a bad address gets CIM_STATUS_INVALID_PARAMETER
// whether DHCP is on or off. A good one gets CIM_STATUS_NOT_SUPPORTED while DHCP is on.
CIM_STATUS MeNicPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                 const ProviderPropertyRow* table) {
  ME_CLASS_CHECK("OEM_ORVO_NIC")
  if (is(property, "SubnetMask")) return MeNicValidateSubnetMask(value);
  if (!is(property, "IpAddress") && !is(property, "Gateway")) return CIM_STATUS_SUCCESS;
  // Accepted before the DHCP flag is read, so clearing the gateway works in either mode.
  if (is(property, "Gateway") && is(value, "0.0.0.0")) return CIM_STATUS_SUCCESS;
  if (!usableIpv4(value)) {
    TRACE_DEBUG("octet(0) is not valid\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The DHCP flag is read through the class's own row.
  const ProviderPropertyRow* dhcp = table;
  while (dhcp != nullptr && dhcp->name != nullptr && !is(dhcp->name, "DhcpEnabled")) ++dhcp;
  char flag[8] = {};
  // The order of these tests matters: each pointer is checked before it is followed. A missing
  // row, a missing getter and a failed read all end in failure, since without the flag the write
  // cannot be allowed.
  if (dhcp == nullptr || dhcp->name == nullptr || dhcp->getter == nullptr || dhcp->getter(flag, sizeof flag) != 0) {
    TRACE_ERROR("Failed to get DHCP Enabled property\n");
    return CIM_STATUS_FAILED;
  }
  return StrToBoolean(flag) == 1 ? CIM_STATUS_NOT_SUPPORTED : CIM_STATUS_SUCCESS;
}

// Unlike its neighbours it does not look at the class name, which may even be null.
CIM_STATUS MeIPv6PropertyValidate(ProviderRecord*, const char*, const char* property, const char* value,
                                  const ProviderPropertyRow*) {
  if (property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  bool ok = true;
  if (is(property, "Address")) {
    // The empty text is the unset address as the controller reports it:
    // a saved configuration holds it and must apply again.
    ok = value[0] == '\0' || is(value, "::") || StrIsValidIPv6Address(value);
  } else if (is(property, "Gateway")) {
    ok = strlen(value) != 1 && strchr(value, '-') == nullptr;
  } else if (is(property, "DnsServer1") || is(property, "DnsServer2")) {
    // The empty text is how the controller reports no server: a saved
    // configuration holds it and must apply again.
    ok = value[0] == '\0' || StrEqualNoCase(value, "::") || StrIsValidIPv6Address(value);
  }
  return ok ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeADPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_ActiveDirectory")
  static const char* const kServers[] = {"DomainController1", "DomainController2", "DomainController3",
                                         "GlobalCatalog1",    "GlobalCatalog2",    "GlobalCatalog3"};
  // Only these six names are checked; other properties of the class pass as they are.
  for (const char* server : kServers) {
    if (is(property, server)) {
      return value[0] == '\0' || serverAddress(value) ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
    }
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeAlertPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                   const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_Alert")
  if (is(property, "EmailAddress") && value[0] != '\0' &&
      (strchr(value, '@') == nullptr || !StrIsValidEmailAddress(value))) {
    // An address needs an at sign and must also satisfy StrIsValidEmailAddress; the empty text
    // passes.
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MePetPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                 const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_PET")
  if (!is(property, "DestinationAddress")) return CIM_STATUS_SUCCESS;
  // Digits and dots only: an address of four parts 0..255 (the write's own rule).
  char normalised[ME_INDEXED_LONG_VALUE_SIZE];
  if (value[strspn(value, "0123456789.")] == '\0') {
    return MePetNormaliseAddress(property, value, normalised, sizeof normalised);
  }
  return StrIsDomainName(value) ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

// Accepts everything without looking at it, null pointers included.
CIM_STATUS MeLdapRolePropValidate(ProviderRecord*, const char*, const char*, const char*, const ProviderPropertyRow*) {
  return CIM_STATUS_SUCCESS;
}

// The result starts as a refusal, so a property added to this class needs a branch here before it
// can be written.
CIM_STATUS MeKmsProfilePropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                        const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_KMS_Profile")
  bool ok = false;
  if (is(property, "KmsProfilePortNumber")) {
    ok = numberIn(value, 1, 65535);
  } else if (is(property, "KmsProfileTimeout")) {
    ok = numberIn(value, 15, 600);
  } else if (is(property, "KmsProfileIPAddress")) {
    ok = value[0] == '\0' || serverAddress(value);
  } else if (is(property, "KmsProfileDevGroup")) {
    // Unlike the server address above, the group may not be empty.
    ok = value[0] != '\0' && StrIsAlphanumericUnderScore(value);
    if (!ok) TRACE_DEBUG("DEV Group Invalid = %s\n", value);
  }
  return ok ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

CIM_STATUS MeUserPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                  const ProviderPropertyRow*) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!is(className, "OEM_ORVO_User")) {
    TRACE_DEBUG("Invalid classname\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (is(property, "UserName")) {
    // A blank name is how a slot is marked as unused, so it has to pass.
    if (value[0] == '\0') return CIM_STATUS_SUCCESS;
    const bool ok = strpbrk(value, "/\\.@\"") == nullptr && StrIsInCharacterDomain(value, kUserNameSet);
    return ok ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
  }
  if (is(property, "Password")) {
    if (value[0] == '\0') {
      // The trace gives the reason and not the value, as passwords are never traced.
      TRACE_DEBUG("Blank passwords are not allowed for user configuration\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    return StrIsInCharacterDomain(value, kPasswordSet) ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
  }
  if (is(property, "KivPrivilege")) {
    // The cast turns a negative number into a huge one, -1 into 4294967295, so one comparison
    // refuses both negatives and anything above 511.
    if (static_cast<uint32_t>(StrToINT32(value)) > 0x1FFu) {
      TRACE_DEBUG("Out of bounds condition\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeSensorRedundancyPropertyValidate(ProviderRecord*, const char* className, const char* property,
                                              const char* value, const ProviderPropertyRow*) {
  ME_CLASS_CHECK("OEM_ORVO_SensorRedundancy")
  if (!is(property, "RedundancyPolicy")) return CIM_STATUS_SUCCESS;
  static const char* const kNames[] = {"NonRedundant", "1+1Redundant", "2+1Redundant", "2+2Redundant"};
  for (const char* name : kNames) {
    if (StrEqualNoCase(value, name)) return CIM_STATUS_SUCCESS;
  }
  uint32_t number = 0;
  // A number is taken beside the four names, with MePortValue serving only as the parser: 15 and
  // 0x0F pass, 16 does not.
  if (MePortValue(value, &number) && number < 16) return CIM_STATUS_SUCCESS;
  return CIM_STATUS_INVALID_PARAMETER;
}
