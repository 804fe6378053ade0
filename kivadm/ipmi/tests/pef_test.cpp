// Platform event filter and trap slots against the simulated PEF tables,
// LAN channel access and LAN parameters 16 and 19.
#include "areas_fixture.h"
#include "ipmi/areas/ipmi_pet_pef.h"

#include <cstring>

namespace areas {
namespace {

// The tests call the table's methods against a simulated controller and compare three things: the
// returned status, the bytes the controller stored and the requests in its journal. A test usually
// plants a record with setBytes, makes the call, then picks out the journalled requests by library
// function name, as with the two names here. Clearing the journal separates one step from the
// next, but stored records stay, so later checks in a test build on earlier writes.
const char kPefSet[] = "QZHIPMSetPEFConfiguration";
const char kPefGet[] = "QZHIPMGetPEFConfiguration";
using Strs = std::vector<std::string>;

// Builds a 20-byte filter record in which e[i] is entry byte i + 1; positions not set stay 0. With
// the defaults and action 01h, the display name test expects "Temperature Warning Assert Filter".
Bytes filterEntry(uint8_t action, uint8_t severity = 0x08, uint8_t type = 0x01, uint8_t sensor = 0x30,
                  uint8_t trigger = 0x01) {
  Bytes e(20, 0);
  e[0] = 0x80;
  e[1] = action;
  e[2] = 0x01;
  e[3] = severity;
  e[4] = 0x20;
  e[6] = type;
  e[7] = sensor;
  e[8] = trigger;
  e[9] = 0x02;
  return e;
}

TEST_F(Areas, PefReadModifyWrite) {
  // The two records differ only in the action byte, 03h against 02h: turning a filter off clears
  // bit 0 and has to keep bit 1 and the other 19 bytes.
  std::string entry = hex(filterEntry(0x03)), entryOff = hex(filterEntry(0x02));
  // Expected writes begin with the parameter and entry number: "0603" is parameter 6, filter 3,
  // then the 20 bytes. "0902181200" is parameter 9, policy 2, where turning 10h on adds bit 3 and
  // gives 18h. A filter state that already matches causes no write, whereas actions and policy
  // states are written even when unchanged.
  std::vector<RmwCase> cases = {
      {"state already on: no write",
       {{"pef.filter.3", filterEntry(0x03)}},
       [](KivIpmi* t) { return t->setPefTblEntryState(t, 3, 1); },
       0,
       {},
       1},
      {"state off",
       {{"pef.filter.3", filterEntry(0x03)}},
       [](KivIpmi* t) { return t->setPefTblEntryState(t, 3, 0); },
       0,
       {"0603" + entryOff},
       1},
      {"state 2 means off: already off",
       {{"pef.filter.3", filterEntry(0x02)}},
       [](KivIpmi* t) { return t->setPefTblEntryState(t, 3, 2); },
       0,
       {},
       1},
      {"action always written, whole byte",
       {{"pef.filter.3", filterEntry(0x03)}},
       [](KivIpmi* t) { return t->setPefTblEntryAction(t, 3, 0x03); },
       0,
       {"0603" + entry},
       1},
      {"action over another",
       {{"pef.filter.4", filterEntry(0x01)}},
       [](KivIpmi* t) { return t->setPefTblEntryAction(t, 4, 0x82); },
       0,
       {"0604" + hex(filterEntry(0x82))},
       1},
      {"policy on",
       {{"pef.policy.2", {0x10, 0x12, 0x00}}},
       [](KivIpmi* t) { return t->setPefAlertPolicyTblEntryState(t, 2, 1); },
       0,
       {"0902181200"},
       1},
      {"policy already on: still written",
       {{"pef.policy.2", {0x18, 0x12, 0x00}}},
       [](KivIpmi* t) { return t->setPefAlertPolicyTblEntryState(t, 2, 1); },
       0,
       {"0902181200"},
       1},
      {"policy 2 clears",
       {{"pef.policy.2", {0x18, 0x12, 0x00}}},
       [](KivIpmi* t) { return t->setPefAlertPolicyTblEntryState(t, 2, 2); },
       0,
       {"0902101200"},
       1},
      {"filter beyond the table", {}, [](KivIpmi* t) { return t->setPefTblEntryState(t, 40, 1); }, 11, {}, 1},
  };
  runCases(cases, kPefSet, kPefGet);
  // The checks from here on use what the cases left behind: filter 4 has action 82h, and policy 2
  // was cleared last.
  EXPECT_EQ(stored("pef.filter.4"), filterEntry(0x82));
  uint32_t v = 0;
  EXPECT_EQ(t()->getPefTblEntryAction(t(), 4, &v), 0u);
  // 82h without its top bit is 02h.
  EXPECT_EQ(v, 0x02u);  // bits 6-0
  EXPECT_EQ(t()->getPefTblEntryState(t(), 4, &v), 0u);
  // The state is bit 0 of the action byte, which is clear in 82h.
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(t()->getPefAlertPolicyTblEntryState(t(), 2, &v), 0u);
  EXPECT_EQ(v, 0u);
  uint8_t e[20];
  EXPECT_EQ(t()->getPefTblEntry(t(), 1, e), 0u);
  EXPECT_EQ(Bytes(e, e + 20), stored("pef.filter.1"));
  EXPECT_EQ(requests(kPefGet).back(), "060100");
  // 77 is a marker: a failed read must leave the caller's variable as it was.
  v = 77;
  EXPECT_EQ(t()->getPefTblEntryState(t(), 21, &v), 11u);  // the default table holds 20
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(t()->getPefTblEntry(t(), 1, nullptr), 4u);
}

TEST_F(Areas, PetAlertingAndDestinations) {
  KivIpmi* tb = t();
  // Alerting off (bit 5 set): on writes 4xh then 8xh with bit 5 clear, the limit alone.
  setBytes("chanacc.1.nv", {0x3A, 0x04});
  EXPECT_EQ(tb->setPetState(tb, 1), 0u);
  // Clearing bit 5 turns 3Ah into 1Ah; combined with 40h and then 80h this gives 5Ah and 9Ah. The
  // second byte, 04h, is carried over from the stored record.
  EXPECT_EQ(requests("QZHIPMSetChannelAccessInfo"), (Strs{"015A04", "019A04"}));
  uint32_t v = 0;
  EXPECT_EQ(tb->getPetState(tb, &v), 0u);
  EXPECT_EQ(v, 1u);
  clearJournal();
  EXPECT_EQ(tb->setPetState(tb, 0), 0u);
  // Switching off sets bit 5 again, so the same sums give 7Ah and BAh.
  EXPECT_EQ(requests("QZHIPMSetChannelAccessInfo"), (Strs{"017A04", "01BA04"}));
  EXPECT_EQ(tb->getPetState(tb, &v), 0u);
  EXPECT_EQ(v, 0u);
  fault("typed 06 40 - cc D4 1");
  clearJournal();
  EXPECT_EQ(tb->setPetState(tb, 1), 11u);
  // The fault fails the first of the two writes with D4h, and the second must then not be sent.
  EXPECT_EQ(requests("QZHIPMSetChannelAccessInfo").size(), 1u);

  // Destinations 1-4: 0 and 5 refused without a call.
  clearJournal();
  uint8_t a[4] = {};
  EXPECT_EQ(tb->getPetAlertDest(tb, 0, a), 4u);
  EXPECT_EQ(tb->getPetAlertDest(tb, 5, a), 4u);
  EXPECT_EQ(tb->setPetAlertDest(tb, 5, a), 4u);
  EXPECT_EQ(count(journal(), "typed "), 0u);
  setBytes("lan.19.3", {0x03, 0x00, 0x01, 0, 0, 0, 0, 0x00, 0x1E, 0xC9, 0x01, 0x02, 0x03});
  const uint8_t addr[4] = {10, 1, 2, 3};
  EXPECT_EQ(tb->setPetAlertDest(tb, 3, addr), 0u);
  // Parameter 13h is 19. Only the four address bytes at positions 3 to 6 of the stored record
  // change; the leading 03 00 01 and the last six bytes go back as they were read.
  EXPECT_EQ(requests("QZHIPMSetLANConfigurationParameter"), Strs{"0113"
                                                                 "0300010A010203001EC9010203"});
  EXPECT_EQ(tb->getPetAlertDest(tb, 3, a), 0u);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{10, 1, 2, 3}));
  EXPECT_EQ(requests("QZHIPMGetLANConfigurationParameter").back(), "01130300");
  // Destination 1 was not written in this test, so this reads the simulator's starting value.
  EXPECT_EQ(tb->getPetAlertDest(tb, 1, a), 0u);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{192, 168, 0, 10}));

  // Community: 5 characters go out as 5 bytes and 13 zeros; the read ends at byte 18.
  clearJournal();
  EXPECT_EQ(tb->setLanPetCommunityName(tb, "abcde"), 0u);
  EXPECT_EQ(requests("QZHIPMSetLANConfigurationParameter"), Strs{"0110" + hex(kivsim::textField("abcde", 18))});
  char c[19];
  // Filling with 'Q' ensures that the terminator found below was written by the call and was not
  // there by chance.
  std::memset(c, 'Q', sizeof c);
  EXPECT_EQ(tb->getLanPetCommunityName(tb, c), 0u);
  EXPECT_STREQ(c, "abcde");
  // A field of 18 characters has no zero byte in it, so the read has to add one at c[18]; hence
  // the 19-byte buffer.
  setBytes("lan.16.0", Bytes(18, 'x'));
  EXPECT_EQ(tb->getLanPetCommunityName(tb, c), 0u);
  EXPECT_EQ(std::string(c), std::string(18, 'x'));
  EXPECT_EQ(tb->setLanPetCommunityName(tb, "a-community-longer-than-18"), 0u);
  // An overlong name is cut to its first 18 characters and still reports success.
  EXPECT_EQ(stored("lan.16.0"), kivsim::textField("a-community-longer", 18));
  EXPECT_EQ(tb->getLanPetCommunityName(tb, nullptr), 4u);
}

TEST_F(Areas, TestAlertGoesOutAtOnce) {
  KivIpmi* tb = t();
  EXPECT_EQ(tb->initiatePetAlertImmed(tb, 2, 0), 0u);
  // The middle byte is the destination passed in the call.
  EXPECT_EQ(stored("pef.alerts"), (Bytes{0x01, 0x02, 0x00}));
  EXPECT_EQ(tb->initiatePetAlertImmed(tb, 9, 0), 11u);  // the controller refuses the destination
  // The counter may hold pauses from earlier calls, so it is zeroed before the four timeouts are
  // provoked.
  g_sleeps = 0;
  fault("typed 04 16 - timeout 0 4");
  EXPECT_EQ(tb->initiatePetAlertImmed(tb, 1, 0), 11u);
  EXPECT_EQ(g_sleeps, 4u);
  EXPECT_EQ(tb->initiatePetAlertImmed(nullptr, 1, 0), 4u);
}

TEST_F(Areas, FilterDisplayNames) {
  const struct {
    Bytes entry;  // entry bytes 1-20
    const char* name;
  } cases[] = {
      {filterEntry(0x01, 0x08, 0x01, 0x30, 0x01), "Temperature Warning Assert Filter"},
      {filterEntry(0x01, 0x10, 0x03, 0x21, 0x01), "System Power Critical Assert Filter"},
      {filterEntry(0x01, 0x02, 0x15, 0x40, 0x70), "Removable Flash Media Absent Informational Assert Filter"},
      {filterEntry(0x01, 0x08, 0x01, 0x00, 0x01), "Unknown"},
      {filterEntry(0x01, 0x20, 0x02, 0x31, 0x81), "Voltage Absent Non-Recoverable Assert Filter"},
      {filterEntry(0x01, 0x04, 0x0C, 0x31, 0xEF), "Memory Absent Normal Assert Filter"},
      {filterEntry(0x01, 0x07, 0x08, 0x31, 0x6F), "Power Supply Unknown Assert Filter"},
      {filterEntry(0x01, 0x08, 0xC1, 0x31, 0x05), "Link Tuning Warning Assert Filter"},
      {filterEntry(0x01, 0x08, 0xD5, 0x31, 0x75), "OEM Warning Assert Filter"},
      {filterEntry(0x01, 0x08, 0x21, 0x31, 0x6F), "Slot  Warning Assert Filter"},
  };
  for (const auto& c : cases) {
    PefFilterRecord rec{};
    // The record keeps entry byte n at bytes[n], so the copy starts at index 1 and bytes[0] stays
    // 0.
    std::memcpy(rec.bytes + 1, c.entry.data(), 20);
    // Names are compared exactly, including the double blank in "Slot  Warning". Severity 07h
    // gives "Unknown", so a mix of bits isn't matched to one of its parts.
    EXPECT_STREQ(CPDCGetPEFName(&rec), c.name);
  }
  // Redundancy: offset mask byte 10 bit 1 picks lost over degraded.
  PefFilterRecord rec{};
  Bytes r = filterEntry(0x01, 0x10, 0x04, 0x50, 0x0B);
  std::memcpy(rec.bytes + 1, r.data(), 20);
  rec.bytes[10] = 0x02;
  EXPECT_STREQ(CPDCGetPEFName(&rec), "Redundancy Lost Filter");
  // 04h has bit 1 clear, so the same record now reads as degraded.
  rec.bytes[10] = 0x04;
  EXPECT_STREQ(CPDCGetPEFName(&rec), "Redundancy Degraded Filter");
}

}  // namespace
}  // namespace areas
