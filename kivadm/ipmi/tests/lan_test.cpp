// LAN channel slots against the simulated channel access, LAN parameter and
// key stores of channel 1.
#include "areas_fixture.h"
#include "kivcommon/tracelog.h"
#include "ipmi/areas/ipmi_lan.h"

#include <cstring>

namespace areas {
namespace {

const char kSet[] = "QZHIPMSetLANConfigurationParameter";
const char kGet[] = "QZHIPMGetLANConfigurationParameter";
using Strs = std::vector<std::string>;

TEST_F(Areas, LanChannelAccessReadModifyWrite) {
  // A case gives a name, the bytes seeded first, the call, its status, the requests that must be
  // written and the number of reads before them. Disabling clears the low three bits, 3A to 38;
  // then 40h marks the non-volatile write (78) and 80h the volatile one (B8). The limit 04 goes
  // along without a mark.
  std::vector<RmwCase> cases = {
      // Disabling keeps the alerting and authentication bits and the limit.
      {"disable",
       {{"chanacc.1.nv", {0x3A, 0x04}}},
       [](KivIpmi* t) { return t->setLanChanState(t, 0); },
       0,
       {"017804", "01B804"},
       1},
      {"enable from shared",
       {{"chanacc.1.nv", {0x1B, 0x03}}},
       [](KivIpmi* t) { return t->setLanChanState(t, 5); },
       0,
       {"015A03", "019A03"},
       1},
      {"privilege 3",
       {{"chanacc.1.nv", {0x3A, 0x04}}},
       [](KivIpmi* t) { return t->setLanChanPrivLimit(t, 3); },
       0,
       {"013A43", "013A83"},
       1},
      {"privilege 0", {}, [](KivIpmi* t) { return t->setLanChanPrivLimit(t, 0); }, 4, {}, 0},
  };
  // For a new limit the marks move to the second byte, 43 and 83, and the access byte 3A goes out
  // unmarked, so the controller leaves the stored access mode alone.
  runCases(cases, "QZHIPMSetChannelAccessInfo", "QZHIPMGetChannelAccessInfo");
  EXPECT_EQ(stored("chanacc.1.nv"), (Bytes{0x3A, 0x03}));
  // The volatile access byte is still 1A from the enable case, since seeding changed the
  // non-volatile copy and the privilege case wrote the limit only.
  EXPECT_EQ(stored("chanacc.1.v"), (Bytes{0x1A, 0x03}));
  uint32_t v = 9;
  // The getters mask what they read: the low three bits of 38 are 0, so the channel is off, and
  // the low half of F4 gives limit 4. Further down, mode 1 reads as on, although enabling writes
  // mode 2.
  setBytes("chanacc.1.nv", {0x38, 0xF4});
  EXPECT_EQ(t()->getLanChanState(t(), &v), 0u);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(t()->getLanChanPrivLimit(t(), &v), 0u);
  EXPECT_EQ(v, 4u);
  setBytes("chanacc.1.nv", {0x01, 0x04});
  EXPECT_EQ(t()->getLanChanState(t(), &v), 0u);
  EXPECT_EQ(v, 1u);
  // The second byte 40h asks for the non-volatile copy, so a volatile setting does not affect
  // these reads.
  for (const auto& r : requests("QZHIPMGetChannelAccessInfo")) EXPECT_EQ(r, "0140");
  // A failed non-volatile write: 11 and no volatile write.
  clearJournal();
  fault("typed 06 40 - cc CC 1");
  EXPECT_EQ(t()->setLanChanState(t(), 1), 11u);
  // The non-volatile copy is written first, so its failure leaves the volatile one as it was and
  // the two do not drift apart.
  EXPECT_EQ(requests("QZHIPMSetChannelAccessInfo").size(), 1u);
}

TEST_F(Areas, LanParametersReadModifyWrite) {
  // Parameter 14h holds the id in 12 bits, low byte first, with the enable bit on top of the
  // second byte. Enabling turns 70 into F0. Id 1ABCh is cut to ABC: BC goes first, then A joined
  // with the kept upper half F0 gives FA. Cases ending in 0 replace a whole parameter and need no
  // read.
  std::vector<RmwCase> cases = {
      {"VLAN on keeps the id and bits 14-12",
       {{"lan.20.0", {0x05, 0x70}}},
       [](KivIpmi* t) { return t->setNicVlanState(t, 1); },
       0,
       {"011405F0"},
       1},
      {"VLAN 2 switches off",
       {{"lan.20.0", {0x05, 0xF0}}},
       [](KivIpmi* t) { return t->setNicVlanState(t, 2); },
       0,
       {"01140570"},
       1},
      {"VLAN id above 0FFFh: low 12 bits",
       {{"lan.20.0", {0x05, 0xF0}}},
       [](KivIpmi* t) { return t->setNicVlanID(t, 0x1ABC); },
       0,
       {"0114BCFA"},
       1},
      {"VLAN id keeps a clear enable bit",
       {{"lan.20.0", {0x05, 0x30}}},
       [](KivIpmi* t) { return t->setNicVlanID(t, 7); },
       0,
       {"01140730"},
       1},
      {"DHCP", {}, [](KivIpmi* t) { return t->setNicUseDhcpState(t, 1); }, 0, {"010402"}, 0},
      {"static for 0", {}, [](KivIpmi* t) { return t->setNicUseDhcpState(t, 0); }, 0, {"010401"}, 0},
      {"static for 2", {}, [](KivIpmi* t) { return t->setNicUseDhcpState(t, 2); }, 0, {"010401"}, 0},
      {"priority: the low byte", {}, [](KivIpmi* t) { return t->setNicVlanPriority(t, 0x105); }, 0, {"011505"}, 0},
      {"gateway",
       {},
       [](KivIpmi* t) {
         const uint8_t a[4] = {10, 0, 0, 1};
         return t->setNicGateway(t, a);
       },
       0,
       {"010C0A000001"},
       0},
      {"address",
       {},
       [](KivIpmi* t) {
         const uint8_t a[4] = {172, 16, 1, 2};
         return t->setNicIpAddr(t, a);
       },
       0,
       {"0103AC100102"},
       0},
      {"mask",
       {},
       [](KivIpmi* t) {
         const uint8_t a[4] = {255, 255, 0, 0};
         return t->setNicSubnetMask(t, a);
       },
       0,
       {"0106FFFF0000"},
       0},
      {"null address", {}, [](KivIpmi* t) { return t->setNicIpAddr(t, nullptr); }, 4, {}, 0},
  };
  runCases(cases, kSet, kGet);
  EXPECT_EQ(stored("lan.3.0"), (Bytes{172, 16, 1, 2}));
  EXPECT_EQ(stored("lan.12.0"), (Bytes{10, 0, 0, 1}));
  // Left by the last VLAN id case: id 7 with the upper half 30 kept and the enable bit still
  // clear.
  EXPECT_EQ(stored("lan.20.0"), (Bytes{0x07, 0x30}));
}

TEST_F(Areas, LanParameterReads) {
  KivIpmi* tb = t();
  // Six bytes because the MAC address read shares this buffer; the address reads fill four.
  uint8_t a[6] = {};
  EXPECT_EQ(tb->getNicIpAddr(tb, a), 0u);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{192, 168, 0, 120}));
  EXPECT_EQ(tb->getNicSubnetMask(tb, a), 0u);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{255, 255, 255, 0}));
  EXPECT_EQ(tb->getNicGateway(tb, a), 0u);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{192, 168, 0, 1}));
  EXPECT_EQ(tb->getNicMacAddr(tb, a), 0u);
  EXPECT_EQ(Bytes(a, a + 6), (Bytes{0x00, 0x1E, 0xC9, 0x12, 0x34, 0x56}));
  // Bytes 05 80 split into id 5 and, from the top bit of the second byte, state 1.
  setBytes("lan.20.0", {0x05, 0x80});
  uint32_t v = 0;
  uint16_t id = 0;
  EXPECT_EQ(tb->getNicVlanState(tb, &v), 0u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(tb->getNicVlanID(tb, &id), 0u);
  EXPECT_EQ(id, 5);
  setBytes("lan.21.0", {0x07});
  uint8_t p = 0;
  EXPECT_EQ(tb->getNicVlanPriority(tb, &p), 0u);
  EXPECT_EQ(p, 7);
  const struct {
    uint8_t source;
    KivIpmiStatus rc;
    uint32_t out;
  } sources[] = {{0x01, 0, 0}, {0x02, 0, 1}, {0xF2, 0, 1}, {0x00, 12, 77}, {0x03, 12, 77}, {0x04, 12, 77}};
  for (const auto& s : sources) {
    setBytes("lan.4.0", {s.source});
    v = 77;
    EXPECT_EQ(tb->getNicUseDhcpState(tb, &v), s.rc) << int(s.source);
    EXPECT_EQ(v, s.out) << int(s.source);
  }
  // The exported helper with a set selector reads what the parameter holds.
  uint8_t four[4] = {};
  EXPECT_EQ(getLanCfgParam(tb->pPrivateData, 3, 0, 0, 4, four), 0u);
  EXPECT_EQ(four[0], 192);
  // The request is channel 1, parameter 3, set selector 0 and block selector 0.
  EXPECT_EQ(requests(kGet).back(), "01030000");
  // Unknown parameter: 11, the out buffer untouched.
  std::memset(four, 0xEE, 4);
  EXPECT_EQ(getLanCfgParam(tb->pPrivateData, 99, 0, 0, 4, four), 11u);
  EXPECT_EQ(four[0], 0xEE);
  // Missing pointers: 4 before any call.
  clearJournal();
  EXPECT_EQ(tb->getNicMacAddr(tb, nullptr), 4u);
  EXPECT_EQ(tb->getNicVlanID(tb, nullptr), 4u);
  EXPECT_EQ(tb->getLanChanState(nullptr, &v), 4u);
  EXPECT_EQ(setLanCfgParam(tb->pPrivateData, 3, 4, nullptr), 4u);
  EXPECT_EQ(count(journal(), "typed "), 0u);
}

TEST_F(Areas, LanFailureRoads) {
  KivIpmi* tb = t();
  // A time-out on every attempt of a write ends in 11.
  fault("typed 0C 01 - timeout 0 4");
  const uint8_t a[4] = {1, 2, 3, 4};
  EXPECT_EQ(tb->setNicIpAddr(tb, a), 11u);
  EXPECT_EQ(requests(kSet).size(), 4u);
  // A sleep follows each attempt, the last one included.
  EXPECT_EQ(g_sleeps, 4u);
  // A failed VLAN read ends without a write.
  clearJournal();
  fault("typed 0C 02 - cc C1 1");
  EXPECT_EQ(tb->setNicVlanID(tb, 3), 11u);
  // Writing after a failed read would put made-up bits beside the new id, so the set stops there.
  EXPECT_EQ(requests(kSet).size(), 0u);
  // The channel lookup fails: its status, no parameter request.
  expectNoBlockLeft("restart");
  // The new table has not loaded its channel numbers, so the next LAN read asks the controller
  // first and meets this fault. The old tb must not be used from here on.
  fault("typed 06 42 - cc C1 1");
  uint8_t out[4] = {};
  EXPECT_EQ(t()->getNicIpAddr(t(), out), 11u);  // the restart made a new table
  EXPECT_EQ(requests(kGet).size(), 0u);
}

TEST_F(Areas, ChannelKeyIsWrittenAndNeverShown) {
  KivIpmi* tb = t();
  uint8_t key[20];
  // A rising run from A0 gives a pattern that is easy to find in the trace or journal if the key
  // ever leaks there.
  for (int i = 0; i < 20; ++i) key[i] = uint8_t(0xA0 + i);
  // Every level and component is switched on, so the absence of the key below holds for the most
  // talkative trace.
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetComponent(0xFFFFFFFFu);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  testing::internal::CaptureStdout();
  EXPECT_EQ(tb->setChanSecurityKey(tb, 1, key), 0u);
  EXPECT_EQ(tb->setChanSecurityKey(tb, 1, nullptr), 4u);
  fault("typed 06 56 - cc CC 1");
  EXPECT_EQ(tb->setChanSecurityKey(tb, 1, key), 11u);
  std::string trace = testing::internal::GetCapturedStdout();
  // Tracing is turned off before the checks, so that later tests do not print.
  TraceLogSetLevel(0);
  // The refused second write changed nothing; the key from the first one is still stored.
  EXPECT_EQ(stored("key.1.1"), Bytes(key, key + 20));
  EXPECT_NE(trace.find("KivIpmi::setChanSecurityKey: Invalid Input Parameter"), std::string::npos) << trace;
  EXPECT_NE(trace.find("QZHIPMSetChannelSecurityKeys IPMI Completion Code: 0x10CC"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("A0 A1 A2"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("A0A1A2"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("KivIpmi::setChanSecurityKey Return Code"), std::string::npos) << "no closing trace";
  // The controller's journal shows the key's length only.
  EXPECT_EQ(requests("QZHIPMSetChannelSecurityKeys").front(), "010101+secret20");
  EXPECT_EQ(journal().find("A0A1A2"), std::string::npos);
  EXPECT_EQ(tb->emptySlot69, nullptr);  // the key is never read back
}

}  // namespace
}  // namespace areas

namespace areas {
namespace {

// The control program reads back what a slot stored, and the journal order.
TEST_F(Areas, ControlProgramShowsStoredBytesAndOrder) {
  KivIpmi* tb = t();
  const uint8_t mask[4] = {255, 255, 254, 0};
  EXPECT_EQ(tb->setNicSubnetMask(tb, mask), 0u);
  EXPECT_EQ(tb->setLanChanPrivLimit(tb, 2), 0u);
  // The control program is a process of its own and reaches the controller through the state path
  // alone, so its answers show what was really stored, not what this process remembers.
  std::string ctl = std::string(KIV_SIM_DIR) + "/kivsimctl --state '" + state_ + "' ";
  auto run = [](const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
  };
  EXPECT_EQ(run(ctl + "get lan.6.0"), "FFFFFE00\n");
  // Limit 2 is stored without its marks: the requests carried 42 and 82, the store holds 02 in
  // both copies.
  EXPECT_EQ(run(ctl + "get chanacc.1.nv"), "0202\n");
  EXPECT_EQ(run(ctl + "get chanacc.1.v"), "0202\n");
  EXPECT_EQ(run(ctl + "get lan.3.0"), "C0A80078\n");  // seeded, never written
  std::string j = run(ctl + "journal");
  size_t nv = j.find("QZHIPMSetChannelAccessInfo netfn=06 cmd=40 req=010242");
  size_t v = j.find("QZHIPMSetChannelAccessInfo netfn=06 cmd=40 req=010282");
  ASSERT_NE(nv, std::string::npos) << j;
  ASSERT_NE(v, std::string::npos) << j;
  // The order is the point here: the non-volatile request, marked 42, must come before the
  // volatile one, marked 82.
  EXPECT_LT(nv, v);
}

}  // namespace
}  // namespace areas
