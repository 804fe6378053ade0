// The controller NIC accessors against an in-process table: the link and
// tuning group slots keep a stored record and log each write (mask and the
// whole record), the LAN parameter slots keep one value each, the OEM
// requests answer set bytes. Record sizes and offsets are written here from
// the settings' layout, apart from the accessors' descriptors.
#include "accessors/nic.h"
#include "accessors/syscore.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One logged group write. The record is kept as raw bytes, so a comparison also catches a setter
// that fills a field other than its own.
struct Write {
  int slot;
  uint16_t mask;
  Bytes record;
};

// The table's functions below are lambdas without captures, so they share their data with the
// tests through this one global. SetUp replaces it whole, which keeps tests independent of each
// other.
struct State {
  // The tuning record is nine 32-bit fields, 36 bytes. Group writes are logged but not copied back
  // into these two, so the group getters see just what a test puts here.
  Bytes link = Bytes(6, 0), tune = Bytes(36, 0);
  std::vector<Write> writes;
  uint8_t ip[4] = {192, 168, 0, 120}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 100, 100};
  uint8_t mac[6] = {0x00, 0x1E, 0xC9, 0xAB, 0xCD, 0xEF};
  uint32_t dhcp = 0, vlan = 0;
  uint16_t vlanId = 1;
  uint8_t vlanPriority = 0;
  // Starts at a value no 16-bit argument can equal, so a test can tell that a setter was not
  // called.
  uint32_t lastValue = 0xFFFFFFFF;
  // The three lom bytes are picked by the selector that the caller of getLOMStatus passes in.
  uint8_t selection = 0, lom[3] = {1, 1, 0x12};
  bool failAll = false;
  int calls = 0;
} g;

// The doubles call this last, after copying or logging. A failing getter has therefore already
// filled its output, and a failing setter is still in the log; the accessors have to go by the
// status.
KivIpmiStatus rc() { return KivIpmiStatus(g.failAll ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS); }

class NicAccessors : public ::testing::Test {
 protected:
  // Resets the shared state, then builds a fresh table and points the accessors' global at it. The
  // old pointer is saved first so that TearDown can put it back.
  void SetUp() override {
    g = State{};
    saved_ = g_pKivIpmi;
    t_ = KivIpmi{};
    t_.getKivNicLinkSetGroup = [](KivIpmi*, NicLinkSetGroupRecord* r) {
      ++g.calls;
      std::memcpy(r, g.link.data(), 6);
      return rc();
    };
    // Logs the mask and the six bytes as sent, without applying the mask. The tests can so check
    // exactly what the accessor built.
    t_.setKivNicLinkSetGroup = [](KivIpmi*, uint16_t m, NicLinkSetGroupRecord* r) {
      ++g.calls;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
      g.writes.push_back(Write{108, m, Bytes(p, p + 6)});
      return rc();
    };
    t_.getKivLanTuneGroup = [](KivIpmi*, LanTuneGroupRecord* r) {
      ++g.calls;
      std::memcpy(r, g.tune.data(), 36);
      return rc();
    };
    t_.setKivLanTuneGroup = [](KivIpmi*, uint16_t m, LanTuneGroupRecord* r) {
      ++g.calls;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
      g.writes.push_back(Write{112, m, Bytes(p, p + 36)});
      return rc();
    };
    t_.getNicIpAddr = [](KivIpmi*, uint8_t* a) {
      ++g.calls;
      std::memcpy(a, g.ip, 4);
      return rc();
    };
    t_.setNicIpAddr = [](KivIpmi*, const uint8_t* a) {
      ++g.calls;
      std::memcpy(g.ip, a, 4);
      return rc();
    };
    t_.getNicSubnetMask = [](KivIpmi*, uint8_t* a) {
      ++g.calls;
      std::memcpy(a, g.mask, 4);
      return rc();
    };
    t_.setNicSubnetMask = [](KivIpmi*, const uint8_t* a) {
      ++g.calls;
      std::memcpy(g.mask, a, 4);
      return rc();
    };
    t_.getNicGateway = [](KivIpmi*, uint8_t* a) {
      ++g.calls;
      std::memcpy(a, g.gw, 4);
      return rc();
    };
    t_.setNicGateway = [](KivIpmi*, const uint8_t* a) {
      ++g.calls;
      std::memcpy(g.gw, a, 4);
      return rc();
    };
    t_.getNicMacAddr = [](KivIpmi*, uint8_t* a) {
      ++g.calls;
      std::memcpy(a, g.mac, 6);
      return rc();
    };
    t_.getNicUseDhcpState = [](KivIpmi*, uint32_t* v) {
      ++g.calls;
      *v = g.dhcp;
      return rc();
    };
    t_.setNicUseDhcpState = [](KivIpmi*, uint32_t v) {
      ++g.calls;
      // lastValue keeps the argument as it arrived, apart from the stored setting that the getter
      // reads.
      g.dhcp = g.lastValue = v;
      return rc();
    };
    t_.getNicVlanState = [](KivIpmi*, uint32_t* v) {
      ++g.calls;
      *v = g.vlan;
      return rc();
    };
    t_.setNicVlanState = [](KivIpmi*, uint32_t v) {
      ++g.calls;
      g.vlan = g.lastValue = v;
      return rc();
    };
    t_.getNicVlanID = [](KivIpmi*, uint16_t* v) {
      ++g.calls;
      *v = g.vlanId;
      return rc();
    };
    t_.setNicVlanID = [](KivIpmi*, uint16_t v) {
      ++g.calls;
      g.vlanId = v;
      g.lastValue = v;
      return rc();
    };
    t_.getNicVlanPriority = [](KivIpmi*, uint8_t* v) {
      ++g.calls;
      *v = g.vlanPriority;
      return rc();
    };
    // The argument is 32 bits wide but the stored priority is a byte. lastValue takes the full
    // width, so it shows whether the accessor had already narrowed the number.
    t_.setNicVlanPriority = [](KivIpmi*, uint32_t v) {
      ++g.calls;
      g.vlanPriority = uint8_t(v);
      g.lastValue = v;
      return rc();
    };
    t_.getNicSelection = [](KivIpmi*, uint8_t* b) {
      ++g.calls;
      *b = g.selection;
      return rc();
    };
    t_.getLOMStatus = [](KivIpmi*, uint8_t* b) {
      ++g.calls;
      // The byte is both input and output: it brings the selector and leaves with the status. The
      // check must come before the lookup, as the array has entries 0 to 2.
      if (*b > 2) return KivIpmiStatus(KIV_IPMI_INVALID_INPUT);
      *b = g.lom[*b];
      return rc();
    };
    g_pKivIpmi = &t_;
  }
  // The table is a member of the fixture, so the global must stop pointing at it before the
  // fixture is destroyed.
  void TearDown() override { g_pKivIpmi = saved_; }
  KivIpmi t_{};
  KivIpmi* saved_ = nullptr;
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// Turns status and text into one string, so a single comparison covers both: a refusal reads
// "status 2". The length is what the accessor is told, while the real buffer is 64 bytes, so a
// test must not pass more than that.
std::string get(Getter f, uint16_t length = 64) {
  char b[64];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

// Lowest byte first: 1024 becomes 00 04 00 00.
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// Builds the expected tuning record with one field set and the rest zero. The offset may be at
// most 32, or the four bytes would run past the end.
Bytes tuneRecord(size_t offset, uint32_t v) {
  Bytes r(36, 0);
  Bytes b = le32(v);
  std::copy(b.begin(), b.end(), r.begin() + long(offset));
  return r;
}

// Too large for 32 bits and for a signed 64-bit number, though it fits an unsigned one.
const std::string k20Digits = "12345678901234567890";

// The mask bit follows the byte's place in the record: operating mode is byte 3 and has mask 8.
// Switching IPv4 off sends six zero bytes, so there the mask alone says which field is meant.
// Texts are matched exactly, which is why "02" and "01" are refused.
TEST_F(NicAccessors, LinkSettersSendTheirFieldAndMaskAlone) {
  const struct {
    Setter set;
    const char* text;
    AccessorStatus rc;
    uint16_t mask;
    Bytes record;
  } cases[] = {
      {NicSetOperatingMode, "2", ACCESSOR_SUCCESS, 8, {0, 0, 0, 2, 0, 0}},
      {NicSetOperatingMode, "4", ACCESSOR_BAD_ARGUMENT, 0, {}},
      {NicSetOperatingMode, "02", ACCESSOR_BAD_ARGUMENT, 0, {}},
      {NicSetOperatingMode, "", ACCESSOR_BAD_ARGUMENT, 0, {}},
      {NicSetOperatingMode, nullptr, ACCESSOR_BAD_ARGUMENT, 0, {}},
      {NicEnable, "1", ACCESSOR_SUCCESS, 16, {0, 0, 0, 0, 1, 0}},
      {IPv4Enable, "0", ACCESSOR_SUCCESS, 32, {0, 0, 0, 0, 0, 0}},
      {NicSetDuplex, "1", ACCESSOR_SUCCESS, 1, {1, 0, 0, 0, 0, 0}},
      {NicSetAutoNeg, "1", ACCESSOR_SUCCESS, 2, {0, 1, 0, 0, 0, 0}},
      {NicSetSpeed, "1", ACCESSOR_SUCCESS, 4, {0, 0, 1, 0, 0, 0}},
      {NicSetSpeed, "yes", ACCESSOR_BAD_ARGUMENT, 0, {}},
      {NicEnable, "01", ACCESSOR_BAD_ARGUMENT, 0, {}},
  };
  for (const auto& c : cases) {
    // The null case needs a text of its own, since a null pointer cannot be traced as a string.
    SCOPED_TRACE(c.text ? c.text : "(null)");
    g.writes.clear();
    EXPECT_EQ(c.set(c.text), c.rc);
    if (c.rc == ACCESSOR_SUCCESS) {
      // Stops the test if the count is wrong, because the lines below index the log.
      ASSERT_EQ(g.writes.size(), 1u);
      EXPECT_EQ(g.writes[0].slot, 108);
      EXPECT_EQ(g.writes[0].mask, c.mask);
      EXPECT_EQ(g.writes[0].record, c.record);
    } else {
      EXPECT_TRUE(g.writes.empty());
    }
  }
}

TEST_F(NicAccessors, LinkGettersReadTheirByte) {
  // The bytes differ in meaning, not just in place: a 3 is returned as it is for the operating
  // mode, while a 2 for auto-negotiation reads as off.
  g.link = {1, 2, 1, 3, 1, 0};
  EXPECT_EQ(get(NicGetDuplex), "1");
  EXPECT_EQ(get(NicGetAutoNeg), "0");  // only a stored 1 is on
  EXPECT_EQ(get(NicGetSpeed), "1");
  EXPECT_EQ(get(NicGetOperatingMode), "3");
  EXPECT_EQ(get(NicIsEnabled), "1");
  EXPECT_EQ(get(IPv4IsEnabled), "0");
  // One byte has no room for a digit and its NUL.
  EXPECT_EQ(get(NicGetOperatingMode, 1), "status 2");
}

TEST_F(NicAccessors, TuningValuesOverflowAndTheMtuSaturates) {
  // Here the mask bit follows the field number: offset 20 is field 5, mask 32. Offset 12 with mask
  // 8 is left out because that is the MTU, which treats large numbers differently and is tested
  // after the loop.
  const struct {
    Setter set;
    size_t offset;
    uint16_t mask;
  } fields[] = {
      {NicSetTcpRetransmitMin, 0, 1},  {NicSetTcpRetransmitMax, 4, 2},  {NicSetTcpMsl, 8, 4},
      {NicSetIpTtl, 16, 16},           {NicSetIpReassTtl, 20, 32},      {NicSetTcpSrttBase, 24, 64},
      {NicSetTcpSrttDefault, 28, 128}, {NicSetIpLocalSubnets, 32, 256},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.offset);
    g.writes.clear();
    EXPECT_EQ(f.set(k20Digits.c_str()), ACCESSOR_FORMAT_FAILED);
    // The first number that no longer fits 32 bits. Overflow is a format failure, whereas a null
    // text is a bad argument, and neither reaches the controller.
    EXPECT_EQ(f.set("4294967296"), ACCESSOR_FORMAT_FAILED);
    EXPECT_EQ(f.set(nullptr), ACCESSOR_BAD_ARGUMENT);
    EXPECT_TRUE(g.writes.empty());
    EXPECT_EQ(f.set("4294967295"), ACCESSOR_SUCCESS);
    // Seventy zeros and a 7 make 71 characters that still parse as 7.
    std::string longText(70, '0');  // no 64-character limit in this family
    longText += "7";
    EXPECT_EQ(f.set(longText.c_str()), ACCESSOR_SUCCESS);
    ASSERT_EQ(g.writes.size(), 2u);
    EXPECT_EQ(g.writes[0].mask, f.mask);
    EXPECT_EQ(g.writes[0].record, tuneRecord(f.offset, 4294967295u));
    EXPECT_EQ(g.writes[1].record, tuneRecord(f.offset, 7));
  }
  g.writes.clear();
  // The MTU setter accepts what the others refuse: both oversized numbers are sent as 4294967295.
  // Hex is read too, so 0x400 goes out as 1024.
  EXPECT_EQ(NicSetMtu(k20Digits.c_str()), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetMtu("4294967296"), ACCESSOR_SUCCESS);
  EXPECT_EQ(NicSetMtu("0x400"), ACCESSOR_SUCCESS);
  ASSERT_EQ(g.writes.size(), 3u);
  EXPECT_EQ(g.writes[0].mask, 8);
  EXPECT_EQ(g.writes[0].record, tuneRecord(12, 4294967295u));
  EXPECT_EQ(g.writes[1].record, tuneRecord(12, 4294967295u));
  EXPECT_EQ(g.writes[2].record, tuneRecord(12, 1024));
}

TEST_F(NicAccessors, TuningGettersNeedElevenBytes) {
  // Above the signed 32-bit maximum, so a getter printing it as signed would show a negative
  // number.
  g.tune = tuneRecord(8, 4000000000u);
  EXPECT_EQ(get(NicGetTcpMsl, 10), "status 2");
  EXPECT_EQ(get(NicGetTcpMsl, 11), "4000000000");
  Getter all[] = {NicGetTcpRetransmitMin, NicGetTcpRetransmitMax, NicGetMtu,           NicGetIpTtl, NicGetIpReassTtl,
                  NicGetTcpSrttBase,      NicGetTcpSrttDefault,   NicGetIpLocalSubnets};
  for (Getter f : all) {
    // The limit is ten digits and a NUL whatever the value is: even a stored 0 is refused with ten
    // bytes.
    EXPECT_EQ(get(f, 10), "status 2");
    EXPECT_EQ(get(f, 11), "0");
  }
}

TEST_F(NicAccessors, Ipv4AddressesAndTheirBufferChecks) {
  // An octet over 255 is a bad argument, but a missing octet is a format failure. The getter below
  // still returns the seeded address, so neither was stored.
  EXPECT_EQ(NicSetIpAddress("10.0.0.256"), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(NicSetIpAddress("10.0.0"), ACCESSOR_FORMAT_FAILED);
  EXPECT_EQ(NicSetIpAddress(nullptr), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(get(NicGetIpAddress), "192.168.0.120");
  EXPECT_EQ(NicSetIpAddress("10.1.2.3"), ACCESSOR_SUCCESS);
  EXPECT_EQ(get(NicGetIpAddress), "10.1.2.3");

  // A valid mask padded with blanks to 32 characters. The unchanged call count shows that it is
  // refused before the controller is asked.
  std::string mask32 = "255.255.255.0";
  mask32.append(32 - mask32.size(), ' ');
  int before = g.calls;
  EXPECT_EQ(NicSetSubnetMask(mask32.c_str()), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(g.calls, before);
  EXPECT_EQ(NicSetSubnetMask("255.255.0.0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(get(NicGetSubnetMask), "255.255.0.0");
  EXPECT_EQ(NicSetGatewayAddress("10.1.0.1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(get(NicGetGatewayAddress), "10.1.0.1");

  // The widths of the getters' first check: the default text and its NUL.
  const struct {
    Getter get;
    uint16_t refused, accepted;
    const char* value;
  } widths[] = {{NicGetIpAddress, 15, 16, "10.1.2.3"},
                {NicGetSubnetMask, 13, 14, "255.255.0.0"},
                {NicGetGatewayAddress, 13, 14, "10.1.0.1"}};
  for (const auto& w : widths) {
    before = g.calls;
    EXPECT_EQ(get(w.get, w.refused), "status 2");
    EXPECT_EQ(g.calls, before);
    EXPECT_EQ(get(w.get, w.accepted), w.value);
  }

  // A stored gateway that does not fit: 2 and the buffer untouched.
  uint8_t gw[4] = {192, 168, 100, 100};
  std::memcpy(g.gw, gw, 4);
  char b[16];
  std::memset(b, '#', sizeof b);
  EXPECT_EQ(NicGetGatewayAddress(b, 14), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(b[0], '#');
  EXPECT_EQ(NicGetGatewayAddress(b, 16), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "192.168.100.100");
}

TEST_F(NicAccessors, DhcpAndVlan) {
  EXPECT_EQ(NicEnableDhcp("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.lastValue, 1u);
  EXPECT_EQ(get(NicIsDhcpEnabled), "1");
  // As with the link flags, a stored value other than 1 reads as off.
  g.dhcp = 2;
  EXPECT_EQ(get(NicIsDhcpEnabled), "0");
  EXPECT_EQ(NicEnableDhcp("true"), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(NicVLanEnable("0"), ACCESSOR_SUCCESS);
  // VLAN was off already, so the stored flag proves nothing; lastValue changing from 1 to 0 shows
  // that the setter was called.
  EXPECT_EQ(g.lastValue, 0u);
  EXPECT_EQ(get(NicVLanEnabled, 1), "status 2");
  EXPECT_EQ(get(NicVLanEnabled), "0");

  // Put back to the unused value so that the refusal of 65536 can be seen as no call at all.
  g.lastValue = 0xFFFFFFFF;
  EXPECT_EQ(NicSetVLanId("65536"), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(g.lastValue, 0xFFFFFFFFu);
  EXPECT_EQ(NicSetVLanId("4095"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.lastValue, 4095u);
  // The accessor's bound is the 16-bit width, so 65535 passes and 65536 does not.
  EXPECT_EQ(NicSetVLanId("65535"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.lastValue, 65535u);
  EXPECT_EQ(get(NicGetVLanId, 5), "status 2");
  EXPECT_EQ(get(NicGetVLanId, 6), "65535");
  EXPECT_EQ(NicSetVLanPriority("300"), ACCESSOR_SUCCESS);
  // 300 is cut to its low 8 bits, 300 - 256 = 44. The double records the full argument, so the cut
  // happens in the accessor before the call.
  EXPECT_EQ(g.lastValue, 44u);
  EXPECT_EQ(get(NicGetVLanPriority, 3), "status 2");
  EXPECT_EQ(get(NicGetVLanPriority, 4), "44");
}

TEST_F(NicAccessors, MacAddressOnAMonolithicControllerIsLowerCase) {
  EXPECT_EQ(get(NicGetMacAddress, 17), "status 2");
  // Six hex pairs and five colons are 17 characters, and the NUL makes 18.
  EXPECT_EQ(get(NicGetMacAddress, 18), "00:1e:c9:ab:cd:ef");
  g.failAll = true;
  EXPECT_EQ(get(NicGetMacAddress), "status 11");
}

TEST_F(NicAccessors, SelectionAndLomTexts) {
  // Rows point straight at the byte to change in the shared state. In the last LOM byte the low
  // four bits give the speed and the high four the duplex: 0x12 is 1Gb/s and Full Duplex, while
  // 0x21 is 100Mb/s with an unknown mode.
  const struct {
    Getter get;
    uint8_t* byte;
    uint8_t value;
    const char* text;
  } cases[] = {
      {NicGetNicSelection, &g.selection, 0, "Shared"},
      {NicGetNicSelection, &g.selection, 1, "Shared with failover (LOM2)"},
      {NicGetNicSelection, &g.selection, 2, "Dedicated"},
      {NicGetNicSelection, &g.selection, 3, "Shared with failover - All LOMs"},
      {NicGetNicSelection, &g.selection, 4, "Unknown"},
      {NicGetActiveLOM, &g.lom[0], 0, "None"},
      {NicGetActiveLOM, &g.lom[0], 2, "NIC2"},
      {NicGetActiveLOM, &g.lom[0], 254, "NIC254"},
      {NicGetActiveLOM, &g.lom[0], 255, "Unknown"},
      {NicGetLOMLinkStatus, &g.lom[1], 0, "No"},
      {NicGetLOMLinkStatus, &g.lom[1], 1, "Yes"},
      {NicGetLOMLinkStatus, &g.lom[1], 2, "Unknown"},
      {NicGetLOMLinkSpeed, &g.lom[2], 0x12, "1Gb/s"},
      {NicGetLOMLinkMode, &g.lom[2], 0x12, "Full Duplex"},
      {NicGetLOMLinkSpeed, &g.lom[2], 0x21, "100Mb/s"},
      {NicGetLOMLinkMode, &g.lom[2], 0x21, "Unknown"},
      {NicGetLOMLinkSpeed, &g.lom[2], 0x03, "Unknown"},
      {NicGetLOMLinkMode, &g.lom[2], 0x00, "Half Duplex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    *c.byte = c.value;
    EXPECT_EQ(get(c.get), c.text);
  }
  g.selection = 3;
  // The text for selection 3 has 31 characters and needs 32 bytes, so 20 are too few.
  EXPECT_EQ(get(NicGetNicSelection, 20), "status 2");
  EXPECT_EQ(get(NicGetNicSelection, 1), "status 2");

  // Unlike the number and address getters, these five write "Unknown" into the buffer even though
  // they return a failure.
  g.failAll = true;
  for (Getter f : {NicGetNicSelection, NicGetActiveLOM, NicGetLOMLinkStatus, NicGetLOMLinkSpeed, NicGetLOMLinkMode}) {
    char b[16];
    EXPECT_EQ(f(b, sizeof b), ACCESSOR_INTERFACE_FAILED);
    EXPECT_STREQ(b, "Unknown");
  }
}

TEST_F(NicAccessors, MethodStubsAndReset) {
  for (auto m : {NicGetTeamInfo, NicGetNetStat, NicGetArpInfo, NicSendPing, NicGetInterfaceInfo})
    EXPECT_EQ(m(), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(NicReset(), ACCESSOR_SUCCESS);
  // A reset is two writes to the enable byte, off and then on, and the log keeps their order.
  ASSERT_EQ(g.writes.size(), 2u);
  EXPECT_EQ(g.writes[0].record, (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g.writes[1].record, (Bytes{0, 0, 0, 0, 1, 0}));
  g.writes.clear();
  g.failAll = true;
  EXPECT_EQ(NicReset(), ACCESSOR_INTERFACE_FAILED);
  // The failed switch-off is in the log because the double records before it answers. The reset
  // stops there and does not attempt the second write.
  EXPECT_EQ(g.writes.size(), 1u);  // not switched on again
}

TEST_F(NicAccessors, FailingSlotsGiveElevenAndLeaveTheBuffer) {
  g.failAll = true;
  // The doubles fill their outputs even when failing, so an accessor that formatted before
  // checking the status would overwrite this text.
  for (Getter f : {NicIsEnabled, NicGetMtu, NicGetIpAddress, NicIsDhcpEnabled, NicGetVLanId, NicGetVLanPriority}) {
    char b[32] = "untouched";
    EXPECT_EQ(f(b, sizeof b), ACCESSOR_INTERFACE_FAILED);
    EXPECT_STREQ(b, "untouched");
  }
  // The texts are valid, so the status must come from the controller call and not from parsing.
  EXPECT_EQ(NicSetIpAddress("1.2.3.4"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(NicSetTcpMsl("5"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(NicSetVLanId("5"), ACCESSOR_INTERFACE_FAILED);
}

}  // namespace
