// The class-specific validators: a table of class, property, value and status,
// and the port-clash check over a port table double.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "objects/provider/validators.h"

namespace {

// Checks property validators, port handling and the IPMI encryption key by calling the provider
// functions directly and comparing numeric statuses. Most tests walk a local table of inputs and
// expected results, and print the failing row. Where a function needs the current state of the
// controller, small getters serve it from globals that the test sets first, including a status
// that makes the read fail. The key test also replaces the global key writer, so that the bytes
// meant for the controller can be examined, and restores it at the end.
struct ValidatorCase {
  ProviderPropertyValidateFn validator;
  const char* className;
  const char* property;
  const char* value;
  CIM_STATUS status;
};

// Status 0 accepts a value and 4 refuses it. Each validator also refuses a class it does not
// serve, as the rows with OEM_ORVO_NIC given to the DNS validator and with OEM_ORVO_Users show.
TEST(Validators, TablePerClassPropertyAndValue) {
  const ValidatorCase cases[] = {
      {MeCommonPropertyValidate, "OEM_ORVO_Telnet", "IdleTimeout", "30", 4},
      {MeCommonPropertyValidate, "OEM_ORVO_Telnet", "IdleTimeout", "0", 0},
      {MeCommonPropertyValidate, "OEM_ORVO_Telnet", "IdleTimeout", "60", 0},
      {MeCommonPropertyValidate, "OEM_ORVO_Telnet", "IdleTimeout", "x", 4},
      {MeCommonPropertyValidate, "OEM_ORVO_Webserver", "IdleTimeout", "30", 0},
      {MeCommonPropertyValidate, "OEM_ORVO_Webserver", "IdleTimeout", "0", 4},
      {MeCommonPropertyValidate, "OEM_ORVO_Kivadm", "IdleTimeout", "0", 4},
      {MeCommonPropertyValidate, "OEM_ORVO_Webserver", "HttpsPortNumber", "0", 4},
      {MeCommonPropertyValidate, "OEM_ORVO_Webserver", "HttpsPortNumber", "65536", 4},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^]", 0},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^a", 0},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^Z", 0},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^_", 0},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^-", 4},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^1", 4},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "^", 4},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "EscapeKey", "a^", 4},
      {MeSerialPropertyValidate, "OEM_ORVO_Serial", "IdleTimeout", "59", 4},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "Server1", "127.0.0.1", 4},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "Server1", "224.0.0.1", 4},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "Server2", "0.0.0.0", 0},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "Server1", "10.1.1.1", 0},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "KivName", "", 0},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "KivName", "kiv-01", 0},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "KivName", "-kiv", 4},
      {MeDnsPropertyValidate, "OEM_ORVO_DNS", "KivName", "kiv_01", 4},
      {MeDnsPropertyValidate, "OEM_ORVO_NIC", "Server1", "10.1.1.1", 4},  // class check
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "255.255.0.0", 0},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "0.0.0.0", 0},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "255.255.255.254", 0},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "255.255.255.255", 4},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "255.0.255.0", 4},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "SubnetMask", "255.255.1.0", 4},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "Gateway", "0.0.0.0", 0},
      {MeNicPropertyValidate, "OEM_ORVO_NIC", "IpAddress", "127.0.0.5", 4},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Address", "::", 0},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Address", "2001:db8::5", 0},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Address", "nope", 4},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Gateway", "", 0},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Gateway", "a", 4},
      {MeIPv6PropertyValidate, "OEM_ORVO_IPv6LanNetworking", "Gateway", "a-b", 4},
      {MeADPropertyValidate, "OEM_ORVO_ActiveDirectory", "DomainController1", "", 0},
      {MeADPropertyValidate, "OEM_ORVO_ActiveDirectory", "GlobalCatalog3", "10.0.0.9", 0},
      {MeADPropertyValidate, "OEM_ORVO_ActiveDirectory", "DomainController2", "x", 4},
      {MeAlertPropertyValidate, "OEM_ORVO_Alert", "EmailAddress", "", 0},
      {MeAlertPropertyValidate, "OEM_ORVO_Alert", "EmailAddress", "ops@example.org", 0},
      {MeAlertPropertyValidate, "OEM_ORVO_Alert", "EmailAddress", "ops.example.org", 4},
      {MePetPropertyValidate, "OEM_ORVO_PET", "DestinationAddress", "10.0.0.1", 0},
      {MePetPropertyValidate, "OEM_ORVO_PET", "DestinationAddress", "300.1.1.1", 4},
      {MePetPropertyValidate, "OEM_ORVO_PET", "DestinationAddress", "10.20.30", 4},
      {MePetPropertyValidate, "OEM_ORVO_PET", "DestinationAddress", "trap.example.org", 0},
      {MeLdapRolePropValidate, "OEM_ORVO_LDAP_ROLE", "Anything", "", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfilePortNumber", "5696", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfilePortNumber", "0", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfilePortNumber", "65536", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfilePortNumber", "-1", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileTimeout", "14", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileTimeout", "600", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileIPAddress", "10.0.0.9", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileIPAddress", "kms1.example.org", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileIPAddress", "kms 1", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileIPAddress", "kms\"1", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileDevGroup", "group_1", 0},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileDevGroup", "", 4},
      {MeKmsProfilePropertyValidate, "OEM_ORVO_KMS_Profile", "KmsProfileIndex", "1", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "UserName", "admin2", 0},
      {MeUserPropertyValidate, "OEM_ORVO_User", "UserName", "", 0},
      {MeUserPropertyValidate, "OEM_ORVO_User", "UserName", "ad.min", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "UserName", "ad min", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "Password", "", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "Password", "s3cr.t@x", 0},
      {MeUserPropertyValidate, "OEM_ORVO_User", "Password", "has blank", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "KivPrivilege", "511", 0},
      {MeUserPropertyValidate, "OEM_ORVO_User", "KivPrivilege", "512", 4},
      {MeUserPropertyValidate, "OEM_ORVO_User", "KivPrivilege", "-1", 4},
      {MeUserPropertyValidate, "OEM_ORVO_Users", "UserName", "a", 4},
      {MeSensorRedundancyPropertyValidate, "OEM_ORVO_SensorRedundancy", "RedundancyPolicy", "2+1redundant", 0},
      {MeSensorRedundancyPropertyValidate, "OEM_ORVO_SensorRedundancy", "RedundancyPolicy", "16", 4},
      {MeSensorRedundancyPropertyValidate, "OEM_ORVO_SensorRedundancy", "RedundancyPolicy", "0x0F", 0},
      {MeSensorRedundancyPropertyValidate, "OEM_ORVO_SensorRedundancy", "RedundancyPolicy", "3", 0},
  };
  // Record and property table are null for all rows, so a row belongs here only if its verdict
  // needs neither rights nor a current value. Cases that depend on the DHCP flag have their own
  // test.
  for (const ValidatorCase& c : cases) {
    EXPECT_EQ(c.validator(nullptr, c.className, c.property, c.value, nullptr), c.status)
        << c.className << " " << c.property << " [" << c.value << "]";
  }
}

// The NIC's DHCP flag is read through the class's own table row.
std::string g_dhcp = "0";
// Any value but 0 makes the getter fail with that status and leave the buffer alone.
uint32_t g_dhcpResult = 0;
uint32_t dhcpGet(char* buffer, uint16_t size) {
  if (g_dhcpResult != 0) return g_dhcpResult;
  snprintf(buffer, size, "%s", g_dhcp.c_str());
  return 0;
}
// The validator finds the flag by its name in this table, and the row of nulls ends the search.
const ProviderPropertyRow kNicTable[] = {{"DhcpEnabled", dhcpGet, nullptr}, {nullptr, nullptr, nullptr}};

// The same valid address gives three results depending on the flag: 0 with DHCP off, 7 with DHCP
// on, and 1 when the flag cannot be read. An unreadable flag is thus not taken for "off".
TEST(Validators, NicAddressesAndDhcp) {
  g_dhcp = "0";
  g_dhcpResult = 0;
  EXPECT_EQ(MeNicPropertyValidate(nullptr, "OEM_ORVO_NIC", "IpAddress", "10.0.0.5", kNicTable), 0u);
  g_dhcp = "1";
  EXPECT_EQ(MeNicPropertyValidate(nullptr, "OEM_ORVO_NIC", "IpAddress", "10.0.0.5", kNicTable), 7u);
  EXPECT_EQ(MeNicPropertyValidate(nullptr, "OEM_ORVO_NIC", "Gateway", "10.0.0.1", kNicTable), 7u);
  g_dhcpResult = 1;
  EXPECT_EQ(MeNicPropertyValidate(nullptr, "OEM_ORVO_NIC", "IpAddress", "10.0.0.5", kNicTable), 1u);
}

// Both maps are keyed by the getter's name, for example "ssh", and not by class or property.
std::map<std::string, std::string> g_ports;
std::map<std::string, uint32_t> g_portFaults;
// The port table holds plain function pointers that carry no context, so each port needs a
// function of its own. The macro makes one and uses #name, its name as text, as the key into the
// maps.
#define PORT_GETTER(name)                                      \
  uint32_t name(char* buffer, uint16_t size) {                 \
    if (g_portFaults.count(#name)) return g_portFaults[#name]; \
    snprintf(buffer, size, "%s", g_ports[#name].c_str());      \
    return 0;                                                  \
  }
PORT_GETTER(http)
PORT_GETTER(https)
PORT_GETTER(telnet)
PORT_GETTER(km)
PORT_GETTER(video)
PORT_GETTER(ssh)
const ServicePortEntry kPorts[] = {
    {"OEM_ORVO_Webserver", "HttpPortNumber", http},
    {"OEM_ORVO_Webserver", "HttpsPortNumber", https},
    {"OEM_ORVO_Telnet", "PortNumber", telnet},
    {"OEM_ORVO_ConsoleRedirection", "KMPortNumber", km},
    {"OEM_ORVO_ConsoleRedirection", "VideoPortNumber", video},
    {"OEM_ORVO_SSH", "PortNumber", ssh},
    {nullptr, nullptr, nullptr},
};

// A new port is compared with the current ports of the other services, and 11 reports a clash.
TEST(Validators, PortClash) {
  // KM and video already share 5900 at the start, which the table below treats as allowed for
  // these two but as a clash for SSH.
  g_ports = {{"http", "80"}, {"https", "443"}, {"telnet", "23"}, {"km", "5900"}, {"video", "5900"}, {"ssh", "22"}};
  g_portFaults.clear();
  const struct {
    const char* className;
    const char* property;
    const char* value;
    CIM_STATUS status;
  } cases[] = {
      {"OEM_ORVO_Telnet", "PortNumber", "22", 11},
      {"OEM_ORVO_Telnet", "PortNumber", "23", 0},  // its own current value
      {"OEM_ORVO_Telnet", "PortNumber", "022", 11},
      {"OEM_ORVO_Telnet", "PortNumber", "0x16", 11},
      {"OEM_ORVO_Telnet", "PortNumber", "2323", 0},
      {"OEM_ORVO_Webserver", "HttpsPortNumber", "80", 11},
      {"OEM_ORVO_Webserver", "HttpsPortNumber", "8443", 0},
      {"OEM_ORVO_ConsoleRedirection", "KMPortNumber", "5900", 0},  // the console's two ports may share
      {"OEM_ORVO_ConsoleRedirection", "KMPortNumber", "23", 11},
      {"OEM_ORVO_SSH", "PortNumber", "5900", 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MeCheckPortClash(kPorts, c.className, c.property, c.value), c.status)
        << c.className << " " << c.property << " " << c.value;
  }
  // 2323 passed in the table above, so the 1 comes from the SSH port alone. If a port in use
  // cannot be read, or is no number as with "junk" below, a clash cannot be ruled out and the
  // change is refused.
  g_portFaults["ssh"] = 1;
  EXPECT_EQ(MeCheckPortClash(kPorts, "OEM_ORVO_Telnet", "PortNumber", "2323"), 1u);
  g_portFaults.clear();
  g_ports["ssh"] = "junk";
  EXPECT_EQ(MeCheckPortClash(kPorts, "OEM_ORVO_Telnet", "PortNumber", "2323"), 1u);
}

// Decimal and 0x or 0X notation are accepted up to 65535. A leading zero does not mean octal, so
// "022" is 22 and not 18. A bare "0x", trailing letters and a minus sign are refused.
TEST(Validators, PortValues) {
  const struct {
    const char* text;
    bool ok;
    uint32_t port;
  } cases[] = {{"22", true, 22},    {"022", true, 22}, {"0x16", true, 22}, {"0X16", true, 22}, {"65535", true, 65535},
               {"65536", false, 0}, {"", false, 0},    {"0x", false, 0},   {"2x", false, 0},   {"-1", false, 0}};
  for (const auto& c : cases) {
    uint32_t port = 0;
    EXPECT_EQ(MePortValue(c.text, &port), c.ok) << c.text;
    // The output is compared only on success, so nothing is promised about its content after a
    // refusal.
    if (c.ok) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

}  // namespace

#include "kivcommon/tracelog.h"
#include "objects/provider/ipmilan.h"

namespace {

// Holds the bytes of the last key that reached the writer, so a test can see the result of the
// conversion from hex text.
std::vector<uint8_t> g_key;
uint32_t keyWriter(const uint8_t* key, uint32_t size) {
  g_key.assign(key, key + size);
  return 0;
}

// Goes through validation, writing and reading of the key in turn, and checks that its digits stay
// out of the trace.
TEST(IpmiLanKey, ValidateWriteAndWriteOnlyRead) {
  // The three contexts differ only in their right bits. 0x3 lacks what writing the key requires,
  // and 0x200 is a bit outside the 0x1FF range, so a mask that is not zero can still grant nothing
  // here.
  KivAuthContext all = {0x1FF, 0, 1};
  KivAuthContext some = {0x3, 0, 1};
  KivAuthContext none = {0x200, 0, 1};
  ProviderRecord record;
  memset(&record, 0, sizeof record);
  // 40 hex digits make the full 20 bytes. Lower and upper case are mixed so that both are
  // converted.
  const std::string k40 = "00112233445566778899aabbccddeeffA0B1C2D3";
  const std::string k16 = "0123456789abcdef";
  // The record was zeroed, so its rights are null. The validator then judges the text alone,
  // whereas the setter further down answers 2 for null rights.
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k40.c_str(), nullptr), 0u);
  // Refused are 41 digits, an odd count of three, the empty text and characters that are not hex.
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", (k40 + "0").c_str(), nullptr), 4u);
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", "abc", nullptr), 4u);
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", "", nullptr), 4u);
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", "zz", nullptr), 4u);
  // "zz" passes for Enabled because this validator looks at the value of EncryptionKey only.
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "Enabled", "zz", nullptr), 0u);
  record.rights = &none;
  EXPECT_EQ(MeIpmiLanPropertyValidate(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k40.c_str(), nullptr), 2u);

  IpmiLanKeyWriter saved = g_meIpmiLanKeyWriter;
  g_meIpmiLanKeyWriter = keyWriter;
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  // Capturing begins before the first call to the setter, so refused attempts are searched for key
  // digits as well.
  testing::internal::CaptureStdout();
  record.rights = nullptr;
  EXPECT_EQ(MeIpmiLanSetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k40.c_str()), 2u);
  record.rights = &some;
  EXPECT_EQ(MeIpmiLanSetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k40.c_str()), 2u);
  record.rights = &all;
  ASSERT_EQ(MeIpmiLanSetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k40.c_str()), 0u);
  EXPECT_EQ(g_key, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                         0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0xa0, 0xb1, 0xc2, 0xd3}));
  // 16 digits give 8 bytes, and the writer still receives 20 with the remaining 12 set to zero.
  ASSERT_EQ(MeIpmiLanSetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", k16.c_str()), 0u);
  EXPECT_EQ(g_key,
            (std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 42 digits are stopped by the setter itself, which does not depend on the validator having run
  // first. The text begins with the whole of k40, so its error message is also a test of what gets
  // traced.
  EXPECT_EQ(MeIpmiLanSetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", (k40 + "00").c_str()), 1u);
  char buffer[8];
  // The fill pattern shows that the refused read leaves the buffer untouched, without even a
  // terminator. The comparison therefore takes all eight bytes by length.
  memset(buffer, 'Z', sizeof buffer);
  EXPECT_EQ(MeIpmiLanGetProperty(&record, "OEM_ORVO_IPMILan", "EncryptionKey", sizeof buffer, buffer), 7u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "ZZZZZZZZ");
  const std::string trace = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  g_meIpmiLanKeyWriter = saved;
  EXPECT_NE(trace.find("Invalid key length, 42"), std::string::npos);  // the trace was on
  EXPECT_EQ(trace.find(k40), std::string::npos);
  EXPECT_EQ(trace.find(k16), std::string::npos);
  // The first eight digits are searched for separately, because a shortened key in the trace would
  // escape the search for all 40.
  EXPECT_EQ(trace.find("00112233"), std::string::npos);
}

}  // namespace
