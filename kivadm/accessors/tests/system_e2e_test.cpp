// The controller settings, operations and user privilege word end to end:
// the stand-in libqzhipm.so.9 over the simulated controller (a state of its
// own in a temporary folder). Values written are read back after a fresh
// start of the controller interface, and the token payloads the simulator
// stored are compared with bytes written out here by hand, so the accessors'
// record places and the extended-configuration layouts check each other.
#include "accessors/ipmi_lan.h"
#include "accessors/ipsec.h"
#include "accessors/ipv6.h"
#include "accessors/kiv.h"
#include "accessors/syscore.h"
#include "accessors/user_accessors.h"
#include "objects/provider/ipmilan.h"
#include "sim_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SystemEndToEnd : public simtest::ControllerTest {
 protected:
  // The update phase and percentage live outside the fixture and outlast a single test, so both
  // are put back before the base class starts the simulated controller. Without this, a finished
  // update in one test could show up as the starting state of the next.
  void SetUp() override {
    fwUpdatePhase = FW_UNKNOWN_STATE;
    fwUpdatePercent = 0;
    ControllerTest::SetUp();
  }
  // Writes two upper-case digits per byte, the form the simulator's token dumps use, so "web"
  // becomes 776562. The loop variable is unsigned because a plain char of 0x80 or above could be
  // widened as a negative number and print more than two digits.
  static std::string hex(const std::string& text) {
    std::string out;
    char b[3];
    for (unsigned char c : text) {
      std::snprintf(b, sizeof b, "%02X", c);
      out += b;
    }
    return out;
  }
};

TEST_F(SystemEndToEnd, ControllerSettingsLandInTheirTokensAndAreReadBack) {
  // As a 32-bit two's complement number -300 is 0xFFFFFED4, stored low byte first as D4 FE FF FF;
  // the 60 follows as 3C.
  ASSERT_EQ(KivSetTimezoneOffset("-300"), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivSetDaylightSavingsOffset("60"), ACCESSOR_SUCCESS);
  // Time zone group: signed 32-bit minutes, then the daylight byte.
  EXPECT_EQ(sim("get tok.19.00"), "D4FEFFFF3C");
  // 4294967296 is 2 to the power 32, which would become 0 if cut to 32 bits, and the 20-digit text
  // is beyond a signed 64-bit number. Both have to be refused as unreadable numbers, not wrapped.
  EXPECT_EQ(KivSetTimezoneOffset("4294967296"), ACCESSOR_FORMAT_FAILED);
  EXPECT_EQ(KivSetTimezoneOffset("12345678901234567890"), ACCESSOR_FORMAT_FAILED);
  // 61 is a well-formed number just past the 60 accepted above, so the refusal carries a different
  // status from the two before it.
  EXPECT_EQ(KivSetDaylightSavingsOffset("61"), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(sim("get tok.19.00"), "D4FEFFFF3C") << "refused values change nothing";

  ASSERT_EQ(KivFwUpdateTftpEnable("1"), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivSetFwUpdateTftpPath("/images/kiv.d7"), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivSetFwUpdateTftpIpAddress("192.0.2.69"), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivAsrEnable("1"), ACCESSOR_SUCCESS);
  // The firmware update payload: the TFTP flag, the unused word, the path
  // and (after the last-update text) the server address.
  std::string fw = sim("get tok.10.00");
  // The length byte 0E is the 14 characters of the path, with no terminator stored. The search
  // accepts this run anywhere in the payload.
  EXPECT_NE(fw.find("0100000000"
                    "0E" +
                    hex("/images/kiv.d7")),
            std::string::npos)
      << fw;
  // The last 22 hex digits are 11 bytes: the length 0A and the ten characters of the address. This
  // also pins the address as the final field of the group.
  EXPECT_EQ(fw.substr(fw.size() - 22), "0A" + hex("192.0.2.69")) << fw;

  restart();
  EXPECT_EQ(get(KivGetTimezoneOffset), "-300");
  EXPECT_EQ(get(KivGetDaylightSavingsOffset), "60");
  EXPECT_EQ(get(KivFwUpdateTftpEnabled), "1");
  EXPECT_EQ(get(KivGetFwUpdateTftpPath), "/images/kiv.d7");
  EXPECT_EQ(get(KivGetFwUpdateTftpIpAddress), "192.0.2.69");
  EXPECT_EQ(get(KivAsrEnabled), "1");

  // Stored by the controller itself: the time zone read back as the test wrote it.
  sim("set tok.19.00 0C0300001E");
  // The token was changed without going through the accessors, so the restart makes them start
  // from the controller's copy. 0C 03 00 00 is 0x30C, or 780, and 1E is 30.
  restart();
  EXPECT_EQ(get(KivGetTimezoneOffset), "780");
  EXPECT_EQ(get(KivGetDaylightSavingsOffset), "30");
}

TEST_F(SystemEndToEnd, ControllerInformationIsTheSimulatorsIdentity) {
  EXPECT_EQ(get(KivGetName), "KIV");
  EXPECT_EQ(get(KivGetDescription), "Embedded remote access controller");
  EXPECT_EQ(get(KivGetType), "monolithic");
  // rfind with position 0 can match only at the start, so this and the next check are prefix tests
  // that leave the rest of the text open.
  EXPECT_EQ(get(KivGetProductInfo).rfind("product ", 0), 0u);
  EXPECT_EQ(get(KivGetHardwareVersion).rfind("rev ", 0), 0u);
  std::string version = get(KivGetFirmwareVersion);
  EXPECT_NE(version.find('.'), std::string::npos) << version;
  // The type text follows the identity's type code, and the new code is looked at only after a
  // restart.
  sim("set id.type_code 81");
  restart();
  EXPECT_EQ(get(KivGetType), "modular");
}

TEST_F(SystemEndToEnd, UserPrivilegeWordIsTokenFourOfTheUser) {
  // The privilege text may be hexadecimal with 0x or plain decimal, as the "3" below shows. The
  // word is stored low byte first, so 0x1FF becomes FF 01 00 00.
  ASSERT_EQ(UserSetKivPrivilege(2, "0x000001ff"), ACCESSOR_SUCCESS);
  EXPECT_EQ(sim("get tok.04.02"), "FF010000");
  ASSERT_EQ(UserSetKivPrivilege(3, "3"), ACCESSOR_SUCCESS);
  EXPECT_EQ(sim("get tok.04.03"), "03000000");
  sim("set tok.04.04 01000080");
  restart();
  char b[32];
  ASSERT_EQ(UserGetKivPrivilege(2, b, sizeof b), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "0x000001ff");
  ASSERT_EQ(UserGetKivPrivilege(4, b, sizeof b), ACCESSOR_SUCCESS);
  // The stored bytes 01 00 00 80 have the top bit set. The getter has to print them as an unsigned
  // word with all eight digits.
  EXPECT_STREQ(b, "0x80000001");
}

TEST_F(SystemEndToEnd, ActionsReachTheController) {
  sim("set act.done ''");
  ASSERT_EQ(KivReset(), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivResetConfiguration(), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivClearAsrScreen(), ACCESSOR_SUCCESS);
  ASSERT_EQ(KivTestEmail(2), ACCESSOR_SUCCESS);
  // The checks look for an action code followed by a slash, and for the e-mail test also for its
  // argument 02. They don't depend on the order of the actions.
  std::string done = sim("get act.done");
  EXPECT_NE(done.find("01/"), std::string::npos) << done;
  EXPECT_NE(done.find("04/"), std::string::npos) << done;
  EXPECT_NE(done.find("0B/"), std::string::npos) << done;
  EXPECT_NE(done.find("09/02"), std::string::npos) << done;

  std::vector<char> dump(70000);
  ASSERT_EQ(KivGetCoredump(dump.data(), uint32_t(dump.size())), ACCESSOR_SUCCESS);
  EXPECT_EQ(std::string(dump.data()).rfind("Controller core dump\n", 0), 0u) << dump.data();
  ASSERT_EQ(KivDeleteCoredump(), ACCESSOR_SUCCESS);
  EXPECT_EQ(KivGetCoredump(dump.data(), uint32_t(dump.size())), ACCESSOR_INTERFACE_FAILED) << "deleted";

  // A test alert goes to the LAN channel's destination; destination 9 does not exist.
  ASSERT_EQ(KivTestTrap(1), ACCESSOR_SUCCESS);
  EXPECT_EQ(sim("get pef.alerts"), "010100") << "one alert: channel 1, destination 1, alert string 0";
  EXPECT_EQ(KivTestTrap(9), ACCESSOR_INTERFACE_FAILED);
}

TEST_F(SystemEndToEnd, FirmwareUpdateFromTftpRunsToCompletion) {
  ASSERT_EQ(KivUpdateFirmwareFromTftp("192.0.2.69", "/images/kiv.d7"), ACCESSOR_SUCCESS);
  EXPECT_EQ(sim("get fw.tftp_file"), "/images/kiv.d7");
  // 99 is neither the final status 5 nor a valid percentage, so values the first poll failed to
  // fill in would stand out.
  uint32_t status = 99, percent = 99;
  std::vector<uint32_t> seen;
  // There is no wait between polls, so the update has to reach status 5 within ten calls; the
  // limit keeps a stuck update from hanging the test.
  for (int i = 0; i < 10 && status != 5; ++i) {
    AccessorStatus rc = KivGetFirmwareUpdateStatus(&status, &percent);
    ASSERT_TRUE(rc == 0 || rc == 1) << rc;
    // Status and percentage are packed into one number: status 5 at 100 percent is 5100. A
    // percentage of at most 100 can't spill into the thousands, so dividing by 1000 below gives
    // the status back.
    seen.push_back(status * 1000 + percent);
  }
  ASSERT_EQ(status, 5u);
  EXPECT_EQ(percent, 100u);
  EXPECT_EQ(seen.front() / 1000, 4u) << "in progress first";
  restart();
  // The address was only passed to the update call, never set on its own, so this shows that the
  // call also stores it as a setting.
  EXPECT_EQ(get(KivGetFwUpdateTftpIpAddress), "192.0.2.69");
}

TEST_F(SystemEndToEnd, IpmiLanKeyIsWrittenThroughItsAccessor) {
  // The key is written through a function pointer, so the test first makes sure the pointer leads
  // to the real accessor.
  ASSERT_EQ(g_meIpmiLanKeyWriter, &IpmiLanSetEncryptionKey);
  const uint8_t key[20] = {0xA1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xB2};
  ASSERT_EQ(g_meIpmiLanKeyWriter(key, 20), 0u);
  std::string journal = sim("journal");
  // A1020304 is the start of the key in the upper-case hex of the dumps.
  EXPECT_EQ(journal.find("A1020304"), std::string::npos) << "the key never shows in the journal";
}

TEST_F(SystemEndToEnd, Ipv6AndPolicySettingsLandInTheirTokens) {
  ASSERT_EQ(IPv6Enabled("1"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPv6SetIPAddress("2001:db8::7"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPv6SetPrefixLen("48"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPv6SetDnsSr2Address("2001:db8::53"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPv6URLSet("https://[2001:db8::7]:443"), ACCESSOR_SUCCESS);
  // 19 is 25 in decimal, the number of characters in the URL.
  EXPECT_EQ(sim("get tok.23.00"), "19" + hex("https://[2001:db8::7]:443"));
  std::string v6 = sim("get tok.20.00");
  // From the start: the enable flag, the length 0B for 11 characters, the address, a zero byte for
  // a field not set here, and the prefix length 48 as 30.
  EXPECT_EQ(v6.rfind("01"
                     "0B" +
                         hex("2001:db8::7") +
                         "00"
                         "30",
                     0),
            0u)
      << v6;
  EXPECT_NE(v6.find("0C" + hex("2001:db8::53")), std::string::npos) << v6;

  ASSERT_EQ(IPSecSetFrPlyName(3, "web"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPSecSetProtocolPort(3, "443"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IPSecSetTunnelTrnfmGrpSet(3, "70000"), ACCESSOR_SUCCESS);
  std::string ipsec = sim("get tok.21.03");
  // After the name with its length 3 come two zero bytes and the port: 443 is 0x01BB, low byte
  // first.
  EXPECT_EQ(ipsec.rfind("03" + hex("web") +
                            "00"
                            "00"
                            "BB01",
                        0),
            0u)
      << ipsec;
  // Only the low 16 bits of 70000 are kept: 70000 - 65536 is 4464, or 0x1170, stored as 70 11. The
  // getter below therefore answers "4464".
  EXPECT_EQ(ipsec.substr(ipsec.size() - 8), "70110000") << ipsec;
  ASSERT_EQ(IkeSetSaLifetime(4, "3600"), ACCESSOR_SUCCESS);
  ASSERT_EQ(IkeSetHash(4, "1"), ACCESSOR_SUCCESS);
  std::string ike = sim("get tok.22.04");
  // The tail is seven bytes long. It opens with the lifetime, 3600 or 0x0E10, low byte first.
  EXPECT_EQ(ike.substr(ike.size() - 14),
            "100E"
            "00"
            "02"
            "00"
            "00"
            "01")
      << ike;

  restart();
  // The group is read from the controller once (a header read of token 20h), however many getters follow.
  auto groupReads = [&] {
    std::string journal = sim("journal");
    const std::string header = "req=2000000005";
    size_t n = 0;
    for (size_t at = journal.find(header); at != std::string::npos; at = journal.find(header, at + 1)) ++n;
    return n;
  };
  // The journal still holds the requests of the setters above, so the check compares against this
  // starting count and not against 1.
  const size_t readsBefore = groupReads();
  EXPECT_EQ(get(IPv6Enable), "1");
  EXPECT_EQ(get(IPv6GetIPAddress), "2001:db8::7");
  EXPECT_EQ(get(IPv6GetPrefixLen), "48");
  EXPECT_EQ(get(IPv6GetDnsSr2Address), "2001:db8::53");
  EXPECT_EQ(get(IPv6GetLinkAddress), "fe80::21e:c9ff:fe12:3456");
  EXPECT_EQ(get(IPv6GetLinkLocalPrefixLen), "64");
  EXPECT_EQ(get(IPv6GetExtAddr15), "");
  EXPECT_EQ(groupReads(), readsBefore + 1);
  EXPECT_EQ(get(IPv6URLGet), "https://[2001:db8::7]:443");
  char b[64];
  ASSERT_EQ(IPSecGetFrPlyName(3, b, sizeof b), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "web");
  ASSERT_EQ(IPSecGetTunnelTrnfmGrpSet(3, b, sizeof b), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "4464");
  ASSERT_EQ(IkeGetSaLifetime(4, b, sizeof b), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "3600");
  ASSERT_EQ(IkeGetDhGrp(4, b, sizeof b), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "2") << "the simulator's seeded group, kept";
}

}  // namespace
