// The text-command accessors end to end: through the pass-through channel,
// the stand-in libqzhipm.so.9 and the simulated controller's middleware, whose
// log of command texts is checked.
#include "../../ipmi/tests/middleware_fixture.h"

#include "accessors/csrdata.h"
#include "accessors/kmsprofile.h"
#include "accessors/textcmd.h"
#include "ipmi/table/ipmi_table.h"

#include <string>
#include <vector>

namespace {

// Adds a plain view of the controller's command log to the middleware fixture, so that tests can
// compare texts in the order they arrived.
class TextCommandE2e : public MiddlewareFixture {
 protected:
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& c : log()) out.push_back(c.text);
    return out;
  }
};

}  // namespace

// Writes come first, then reads, then refused writes, and the log is compared as a whole at the
// end. A missing, extra or reordered command therefore fails the test even when each status was
// right.
TEST_F(TextCommandE2e, KmsProfileAndCsrDataRoundTrip) {
  start();
  char out[128] = "";
  EXPECT_EQ(KMSProfileSetIPAddress(2, "192.168.10.5"), 0u);
  EXPECT_EQ(KMSProfileSetPortNumber(2, "5697"), 0u);
  EXPECT_EQ(KMSProfileSetTimeout(2, "300"), 0u);
  EXPECT_EQ(KMSProfileSetDevGroup(2, "group_7"), 0u);
  EXPECT_EQ(CsrDataSetCommonName(1, "server one.example"), 0u);
  EXPECT_EQ(CsrDataSetEmailAddress(1, "admin@example.org"), 0u);
  EXPECT_EQ(CsrDataSetCountryCode(1, ""), 0u);  // nothing sent

  EXPECT_EQ(KMSProfileGetIPAddress(2, out, sizeof out), 0u);
  EXPECT_STREQ(out, "192.168.10.5");
  EXPECT_EQ(KMSProfileGetPortNumber(2, out, sizeof out), 0u);
  EXPECT_STREQ(out, "5697");
  // Profile 1 has not been written in this test, so a write that ignored its index would show up
  // here as 5697.
  EXPECT_EQ(KMSProfileGetPortNumber(1, out, sizeof out), 0u);
  EXPECT_STREQ(out, "5696") << "profile 1 keeps its own value";
  EXPECT_EQ(KMSProfileGetTimeout(2, out, sizeof out), 0u);
  EXPECT_STREQ(out, "300");
  EXPECT_EQ(KMSProfileGetDevGroup(2, out, sizeof out), 0u);
  EXPECT_STREQ(out, "group_7");
  EXPECT_EQ(CsrDataGetCommonName(1, out, sizeof out), 0u);
  EXPECT_STREQ(out, "server one.example");
  EXPECT_EQ(CsrDataGetEmailAddress(1, out, sizeof out), 0u);
  EXPECT_STREQ(out, "admin@example.org");

  // The controller refuses values out of its range.
  EXPECT_EQ(KMSProfileSetPortNumber(1, "70000"), 2u);
  // An empty KMS value does travel to the controller, which refuses it, unlike the empty country
  // code above that succeeds without a command.
  EXPECT_EQ(KMSProfileSetTimeout(1, ""), 2u);
  EXPECT_EQ(KMSProfileSetTimeout(1, "14"), 2u);

  std::vector<std::string> log = sent();
  // Six writes, seven reads and three refused writes. The refused ones are listed because the
  // controller, not the accessor, turned them down; the empty country code has no line.
  const std::vector<std::string> expected = {
      "kivadm config -g cfgKMSProfile -i 2 -o cfgKMSProfileIPAddress \"192.168.10.5\"",
      "kivadm config -g cfgKMSProfile -i 2 -o cfgKMSProfilePortNumber \"5697\"",
      "kivadm config -g cfgKMSProfile -i 2 -o cfgKMSProfileTimeout \"300\"",
      "kivadm config -g cfgKMSProfile -i 2 -o cfgKMSProfileDeviceGroup \"group_7\"",
      "kivadm config -g cfgKivSecurityData -i 1 -o cfgKivSecCsrCommonName \"server one.example\"",
      "kivadm config -g cfgKivSecurityData -i 1 -o cfgKivSecCsrEmailAddr \"admin@example.org\"",
      "kivadm getconfig -g cfgKMSProfile -i 2 -o cfgKMSProfileIPAddress",
      "kivadm getconfig -g cfgKMSProfile -i 2 -o cfgKMSProfilePortNumber",
      "kivadm getconfig -g cfgKMSProfile -i 1 -o cfgKMSProfilePortNumber",
      "kivadm getconfig -g cfgKMSProfile -i 2 -o cfgKMSProfileTimeout",
      "kivadm getconfig -g cfgKMSProfile -i 2 -o cfgKMSProfileDeviceGroup",
      "kivadm getconfig -g cfgKivSecurityData -i 1 -o cfgKivSecCsrCommonName",
      "kivadm getconfig -g cfgKivSecurityData -i 1 -o cfgKivSecCsrEmailAddr",
      "kivadm config -g cfgKMSProfile -i 1 -o cfgKMSProfilePortNumber \"70000\"",
      "kivadm config -g cfgKMSProfile -i 1 -o cfgKMSProfileTimeout \"\"",
      "kivadm config -g cfgKMSProfile -i 1 -o cfgKMSProfileTimeout \"14\"",
  };
  EXPECT_EQ(log, expected);
}

// These values have to be stopped in the accessor itself. Status 2 alone would not prove that,
// since a refusal by the controller gives 2 as well, so the log must also stay empty.
TEST_F(TextCommandE2e, HostileValuesNeverReachTheController) {
  start();
  const char* hostile[] = {"x\" -o cfgKMSProfilePortNumber \"1", "a\nkivadm kivreset", "\\\"", "tab\t", "\x7f\x01"};
  for (const char* v : hostile) {
    SCOPED_TRACE(v);
    EXPECT_EQ(KMSProfileSetDevGroup(1, v), 2u);
    EXPECT_EQ(CsrDataSetOrgName(2, v), 2u);
    EXPECT_EQ(KMSProfileSetIPAddress(2, v), 2u);
  }
  EXPECT_EQ(KMSProfileSetIPAddress(1, "300.1.1.1"), 2u);
  EXPECT_EQ(KMSProfileSetIPAddress(1, "kms.example"), 2u);
  // The third field says whether an index is sent, the fourth is that index and the last asks for
  // quotes. Without quotes a blank would end the value, and "-o x" would be read as a further
  // option.
  TextCommandTarget bare = {"cfgServerPower", "cfgServerPowerPCIeAllocation", false, 0, false};
  EXPECT_EQ(TextCommandWrite(bare, "25 -o x"), 2u);
  EXPECT_TRUE(sent().empty());
  // The journal is a second record: a request that left no text in the command log would still be
  // found here if it was journalled as cmd=D2.
  std::string j = kivsim::journalRead(state_);
  EXPECT_EQ(j.find("cmd=D2"), std::string::npos);
}

// The first read uses the usual object name. When the controller does not know it, the accessor
// asks once more with a name chosen by the type code.
TEST_F(TextCommandE2e, DeviceGroupRetryByControllerKind) {
  const struct {
    uint32_t typeCode;
    const char* name;
  } kinds[] = {{0x81, "cfgDevGroup"}, {0x01, "cfgKMSProfileDevGroup"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // The state is edited before start(), so the type code is in place when the library comes up.
    // Erasing the log count makes log[0] the first command of this round and not of the previous
    // one.
    edit([&](kivsim::State& s) {
      s.setU("id.type_code", k.typeCode);
      s.set("mw.devgroup_read", k.name);
      s.setBytes("mw.cfg.cfgKMSProfile.2.cfgKMSProfileDeviceGroup", {'d', 'g', '2'});
      s.kv.erase("mw.log.count");
    });
    start();
    char out[32] = "";
    EXPECT_EQ(KMSProfileGetDevGroup(2, out, sizeof out), 0u);
    EXPECT_STREQ(out, "dg2");
    std::vector<std::string> log = sent();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "kivadm getconfig -g cfgKMSProfile -i 2 -o cfgKMSProfileDeviceGroup");
    EXPECT_EQ(log[1], std::string("kivadm getconfig -g cfgKMSProfile -i 2 -o ") + k.name);
    // Each round calls start() again with another type code, so the library is shut down between
    // them.
    FwcoreUninit();
  }
}

TEST_F(TextCommandE2e, TheControllersSharedFactsFollowTextCommands) {
  start();
  // The partition emulation type written as a text command is what the
  // controller's SD partition requests report.
  TextCommandTarget emulation = {"cfgTapvolPartition", "cfgTapvolPartitionEmulationType", true, 1, false};
  // The write uses lower case and the read below returns "Floppy": the controller keeps a code,
  // here 2, and answers with its own spelling.
  EXPECT_EQ(TextCommandWrite(emulation, "floppy"), 0u);
  edit([](kivsim::State& s) { EXPECT_EQ(s.getU("id.sd_emulation"), 2u); });
  char out[16] = "";
  EXPECT_EQ(TextCommandRead(emulation, out, sizeof out), 0u);
  EXPECT_STREQ(out, "Floppy");
  EXPECT_EQ(TextCommandWrite(emulation, "tape"), 2u);
  // A long reply reaches an accessor cut to its 512-byte buffer.
  edit([](kivsim::State& s) {
    kivsim::middlewareAddCanned(s, "kivadm getconfig -g cfgServerPower", std::string(700, 'w'));
  });
  // The caller's buffer is larger than the reply, so the cut seen below cannot come from it.
  char big[1024] = "";
  TextCommandTarget pcie = {"cfgServerPower", "cfgServerPowerPCIeAllocation", false, 0, false};
  EXPECT_EQ(TextCommandRead(pcie, big, sizeof big), 0u);
  // Of the 700 characters, 511 and a terminator fit the 512-byte buffer. The read then drops the
  // last two characters, where a line end normally stands, which leaves 509.
  EXPECT_EQ(std::string(big), std::string(509, 'w'));
}
