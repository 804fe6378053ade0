// The NIC, teaming, DNS, access policy, serial-over-LAN and IPMI-over-LAN accessors end to end: the stand-in libqzhipm.so.9 over the
// simulated controller (a state of its own in a temporary folder). Values
// written are read back after a fresh start of the controller interface;
// the controller kind and chassis-assigned address are set with kivsimctl.
#include "accessors/dns.h"
#include "accessors/ipmi_lan.h"
#include "accessors/nic.h"
#include "accessors/sec.h"
#include "accessors/teaming.h"
#include "accessors/sol.h"
#include "accessors/syscore.h"
#include "sim_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Tests here write through the accessors, call restart() and then read, so a value that comes back
// was kept by the simulated controller and not by anything held in the process. Refused writes are
// placed after accepted ones, so the later read also shows that the earlier value survived.
class NetworkEndToEnd : public simtest::ControllerTest {
 protected:
  // Joins the words with single blanks and quotes nothing: id.type_code and 81 become "set
  // id.type_code 81".
  void simSet(const std::string& key, const std::string& value) { sim("set " + key + " " + value); }
};

TEST_F(NetworkEndToEnd, AddressesDhcpAndVlanAreReadBackByAFreshStart) {
  // The seeded values are read before the writes. The new values differ from them, so a setter
  // that reports success without storing would be caught after the restart.
  EXPECT_EQ(get(NicGetIpAddress), "192.168.0.120");
  EXPECT_EQ(get(NicGetSubnetMask), "255.255.255.0");
  EXPECT_EQ(get(NicGetGatewayAddress), "192.168.0.1");
  EXPECT_EQ(NicSetIpAddress("10.20.30.40"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetSubnetMask("255.255.0.0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetGatewayAddress("10.20.0.1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicEnableDhcp("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicVLanEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetVLanId("100"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetVLanPriority("5"), ACCESSOR_SUCCESS);
  restart();
  EXPECT_EQ(get(NicGetIpAddress), "10.20.30.40");
  EXPECT_EQ(get(NicGetSubnetMask), "255.255.0.0");
  EXPECT_EQ(get(NicGetGatewayAddress), "10.20.0.1");
  EXPECT_EQ(get(NicIsDhcpEnabled), "1");
  EXPECT_EQ(get(NicVLanEnabled), "1");
  EXPECT_EQ(get(NicGetVLanId), "100");
  EXPECT_EQ(get(NicGetVLanPriority), "5");
}

TEST_F(NetworkEndToEnd, LinkAndTuningGroupsAreReadBack) {
  EXPECT_EQ(NicSetOperatingMode("2"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetMtu("1400"), ACCESSOR_SUCCESS);
  // MTU and TTL share the tuning group. This second write must leave the 1400 stored by the first,
  // which works because the mask selects the TTL field alone.
  EXPECT_EQ(NicSetIpTtl("32"), ACCESSOR_SUCCESS);
  restart();
  EXPECT_EQ(get(NicGetOperatingMode), "2");
  EXPECT_EQ(get(NicGetMtu), "1400");
  EXPECT_EQ(get(NicGetIpTtl), "32");
}

TEST_F(NetworkEndToEnd, MacAddressOnModularAndMonolithicControllers) {
  EXPECT_EQ(get(NicGetMacAddress), "00:1e:c9:12:34:56");  // LAN parameter 5
  // With this type code the controller counts as modular, and the chassis-assigned address takes
  // the place of the LAN one. It is stored as twelve bare hex digits and read as lower-case pairs
  // with colons.
  simSet("id.type_code", "81");
  simSet("oem.chassis_mac", "001A2B3C4D5E");
  restart();
  EXPECT_EQ(get(NicGetMacAddress), "00:1a:2b:3c:4d:5e");
  // The controller is still modular here. An all-zero chassis address counts as none assigned, so
  // the getter falls back to the LAN address.
  simSet("oem.chassis_mac", "000000000000");
  restart();
  EXPECT_EQ(get(NicGetMacAddress), "00:1e:c9:12:34:56");
}

TEST_F(NetworkEndToEnd, AccessPolicyAndTeamingAreReadBack) {
  EXPECT_EQ(SecEnforcedClientIpEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedClientIp("192.168.1.0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedClientIpMask("255.255.255.0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedIpBlockEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedIpBlockFailcount("7"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedIpBlockFailWindow("120"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SecSetEnforcedIpBlockPenaltyTime("600"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetTeamingMode("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetTeamingArpIpTarget("10.0.0.1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetTeamingMiiMon("100"), ACCESSOR_SUCCESS);
  // One restart serves both families, so the policy and teaming values must be kept side by side.
  restart();
  EXPECT_EQ(get(SecEnforcedClientIpEnabled), "1");
  EXPECT_EQ(get(SecGetEnforcedClientIp), "192.168.1.0");
  EXPECT_EQ(get(SecGetEnforcedClientIpMask), "255.255.255.0");
  EXPECT_EQ(get(SecGetEnforcedIpBlockEnabled), "1");
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailcount), "7");
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailWindow), "120");
  EXPECT_EQ(get(SecGetEnforcedIpBlockPenaltyTime), "600");
  EXPECT_EQ(get(NicGetTeamingMode), "1");
  EXPECT_EQ(get(NicGetTeamingArpIpTarget), "10.0.0.1");
  EXPECT_EQ(get(NicGetTeamingMiiMon), "100");
}

TEST_F(NetworkEndToEnd, IpmiLanSettingsAreReadBack) {
  EXPECT_EQ(IpmiLanEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(IpmiLanSetPrivilege("3"), ACCESSOR_SUCCESS);
  // Privilege 0 is refused with the interface status, not as a bad argument, and the 3 written
  // just before must still be read below.
  EXPECT_EQ(IpmiLanSetPrivilege("0"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(IpmiLanSetPetCommunityName("kivcommunity"), ACCESSOR_SUCCESS);
  EXPECT_EQ(IpmiLanAlertsEnable("1"), ACCESSOR_SUCCESS);
  // The key is binary, so its length is passed beside it. Its write is checked by status alone.
  const uint8_t key[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(IpmiLanSetEncryptionKey(key, 20), ACCESSOR_SUCCESS);
  restart();
  EXPECT_EQ(get(IpmiLanEnabled), "1");
  EXPECT_EQ(get(IpmiLanGetPrivilege), "3");
  EXPECT_EQ(get(IpmiLanGetPetCommunityName), "kivcommunity");
  EXPECT_EQ(get(IpmiLanAlertsEnabled), "1");
  // The second round shows that the switch can also be stored as off.
  EXPECT_EQ(IpmiLanEnable("0"), ACCESSOR_SUCCESS);
  restart();
  EXPECT_EQ(get(IpmiLanEnabled), "0");
}

TEST_F(NetworkEndToEnd, DnsSettingsAreReadBack) {
  EXPECT_EQ(DnsSetPrimaryServerAddress("10.0.0.53"), ACCESSOR_SUCCESS);
  EXPECT_EQ(DnsSetSecondaryServerAddress("10.0.1.53"), ACCESSOR_SUCCESS);
  EXPECT_EQ(DnsSetKivName("kiv-host-7"), ACCESSOR_SUCCESS);
  EXPECT_EQ(DnsSetDomainName("example.test"), ACCESSOR_SUCCESS);
  EXPECT_EQ(DnsEnable("1"), ACCESSOR_SUCCESS);
  restart();
  EXPECT_EQ(get(DnsGetPrimaryServerAddress), "10.0.0.53");
  EXPECT_EQ(get(DnsGetSecondaryServerAddress), "10.0.1.53");
  EXPECT_EQ(get(DnsGetKivName), "kiv-host-7");
  EXPECT_EQ(get(DnsGetDomainName), "example.test");
  EXPECT_EQ(get(DnsEnabled), "1");
}

// Nothing is written first, so these reads need a state that still holds its seeded values.
TEST_F(NetworkEndToEnd, SolSeededValuesAreRead) {
  EXPECT_EQ(get(SolEnabled), "1");
  EXPECT_EQ(get(SolGetBaudRate), "115200");
  EXPECT_EQ(get(SolGetChannelPrivilegeLimit), "4");
  EXPECT_EQ(get(SolGetAccumulateInterval), "12");
  EXPECT_EQ(get(SolGetSendThreshold), "96");
}

TEST_F(NetworkEndToEnd, SolWritesAreReadBackAndRefusalsChangeNothing) {
  EXPECT_EQ(SolEnable("0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetBaudRate("57600"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetChannelPrivilegeLimit("3"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetAccumulateInterval("20"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetSendThreshold("200"), ACCESSOR_SUCCESS);
  // The three refusals come after valid writes to the same settings. Reading 57600, 3 and 200
  // afterwards shows that none of them was stored in part; 256, for example, is one more than a
  // byte can hold.
  EXPECT_EQ(SolSetBaudRate("4800"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(SolSetChannelPrivilegeLimit("5"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(SolSetSendThreshold("256"), ACCESSOR_INTERFACE_FAILED);
  restart();
  EXPECT_EQ(get(SolEnabled), "0");
  EXPECT_EQ(get(SolGetBaudRate), "57600");
  EXPECT_EQ(get(SolGetChannelPrivilegeLimit), "3");
  EXPECT_EQ(get(SolGetAccumulateInterval), "20");
  EXPECT_EQ(get(SolGetSendThreshold), "200");
}

}  // namespace
