// Power supply redundancy and the boot device over in-process stand-ins: the
// redundancy slots 292-295, the SD boot partition slots 258 / 259, and the
// boot flags requests and SD boot reset, defined here in their place (the
// accessors reference them weakly).
#include "accessors/serverinfo.h"
#include "services_double.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <array>

using Flags = std::array<uint8_t, 5>;

namespace {

// Acts as the controller's memory: setBootFlags stores here and getBootFlags reads it, so a value
// set through an accessor can be read back by the next call.
Flags g_flags{};
std::vector<Flags> g_flagWrites;
std::vector<uint8_t> g_clears;
std::vector<std::string> g_order;  // "flags" / "clear" / "reset"
// Fails only the read of the flags; the write still succeeds, so an error seen by a setter under
// this switch comes from its read.
bool g_flagsFail = false;
int g_resets = 0;

// SetUp leaves these three bytes alone, so a test has to assign them before it reads the matching
// text.
uint8_t g_policy = 0, g_caps = 0, g_state = 0;
KivIpmiStatus g_redundancyRc = 0;
std::vector<uint8_t> g_policyWrites;

// A nonzero boot status makes the partition slot leave partition and label unfilled; the default 1
// therefore lets the boot flags decide.
uint32_t g_bootStatus = 1, g_bootPartition = 0, g_setStatus = 0;
std::string g_bootLabel;
std::vector<std::string> g_bootSets;

// Unit 1 is the only one accepted. On an error *out is left untouched, so the caller cannot count
// on a value there.
KivIpmiStatus redundancyRead(uint8_t unit, uint8_t* out, uint8_t value) {
  if (unit != 1) return KIV_IPMI_INVALID_INPUT;
  if (g_redundancyRc) return g_redundancyRc;
  *out = value;
  return 0;
}

}  // namespace

// These four functions stand outside the anonymous namespace because they need external linkage
// for the accessors to bind to them.
KivIpmiStatus getBootFlags(KivIpmi*, uint8_t* flags5) {
  if (g_flagsFail) return KIV_IPMI_COMMAND_FAILED;
  std::memcpy(flags5, g_flags.data(), 5);
  return 0;
}
KivIpmiStatus setBootFlags(KivIpmi*, const uint8_t* flags5) {
  Flags f;
  std::memcpy(f.data(), flags5, 5);
  g_flagWrites.push_back(f);
  g_flags = f;
  g_order.push_back("flags");
  return 0;
}
KivIpmiStatus setBootFlagsClearOverride(KivIpmi*, uint8_t value) {
  g_clears.push_back(value);
  g_order.push_back("clear");
  return 0;
}
// Only counts and logs the reset; g_bootStatus, g_bootPartition and g_bootLabel keep their values.
KivIpmiStatus setKivTapvolSDResetBootDevice(KivIpmi*, uint32_t* status) {
  ++g_resets;
  g_order.push_back("reset");
  *status = 0;
  return 0;
}

namespace {

using namespace svcdouble;

class ServerInfo : public TableTest {
 protected:
  void SetUp() override {
    // Has to come first, since the base zeroes the whole table and would wipe slots assigned
    // before it.
    TableTest::SetUp();
    g_flags = {};
    g_flagWrites.clear();
    g_clears.clear();
    g_order.clear();
    g_flagsFail = false;
    g_resets = 0;
    g_redundancyRc = 0;
    g_policyWrites.clear();
    g_bootStatus = 1;
    g_bootPartition = 0;
    g_setStatus = 0;
    g_bootLabel.clear();
    g_bootSets.clear();
    // Lambdas without captures convert to the plain function pointers of the table, which is why
    // their state lives in globals.
    table_.getKivSensorRedundancyPolicy = [](KivIpmi*, uint8_t u, uint8_t* p) {
      return redundancyRead(u, p, g_policy);
    };
    table_.getKivSensorRedundancyCap = [](KivIpmi*, uint8_t u, uint8_t* p) { return redundancyRead(u, p, g_caps); };
    table_.getKivSensorRedundancyStatus = [](KivIpmi*, uint8_t u, uint8_t* p) { return redundancyRead(u, p, g_state); };
    table_.setKivSensorRedundancyPolicy = [](KivIpmi*, uint8_t u, uint8_t p) -> KivIpmiStatus {
      if (u != 1) return KIV_IPMI_INVALID_INPUT;
      // Logged before the result is returned, so a write that the controller refuses still appears
      // in the list.
      g_policyWrites.push_back(p);
      return g_redundancyRc;
    };
    // The call itself returns 0 in either case; the card's answer travels in *status, which the
    // accessor has to check separately.
    table_.getKivTapvolSDBootPartition = [](KivIpmi*, uint32_t* partition, uint8_t* label8,
                                            uint32_t* status) -> KivIpmiStatus {
      *status = g_bootStatus;
      if (g_bootStatus == 0) {
        *partition = g_bootPartition;
        std::memset(label8, 0, 8);
        // At most 6 characters go into the 8 zeroed bytes, so the label stays terminated.
        std::memcpy(label8, g_bootLabel.data(), std::min<size_t>(g_bootLabel.size(), 6));
      }
      return 0;
    };
    table_.setKivTapvolSDBootPartition = [](KivIpmi*, uint32_t* partition, const uint8_t* label6,
                                            uint32_t* status) -> KivIpmiStatus {
      // Takes exactly 6 bytes, zeros included, so the accessor must pass a label padded to that
      // length.
      g_bootSets.push_back(std::to_string(*partition) + ":" + std::string(reinterpret_cast<const char*>(label6), 6));
      *status = g_setStatus;
      return 0;
    };
  }
};

std::string get(AccessorStatus (*g)(char*, uint16_t)) { return run(g, 64); }

}  // namespace

TEST_F(ServerInfo, RedundancyTexts) {
  const struct {
    uint8_t value;
    const char* text;
  } states[] = {{0x03, "Full"}, {0x04, "Degraded"}, {0x02, "Lost"}, {0x00, ""},
                {0xE0, "N/A"},  {0x80, "N/A"},      {0x01, "Full"}};
  // 0x01 and 0x03 both read as Full, and 0x00 gives an empty text with success rather than N/A.
  for (const auto& s : states) {
    g_state = s.value;
    EXPECT_EQ(get(SensorRedundancyGetStatus), s.text) << int(s.value);
  }
  // The low four bits each name one capability, joined by commas in bit order: 0x0A is 2 + 8,
  // giving 1+1Redundant and 2+2Redundant.
  const struct {
    uint8_t value;
    const char* text;
  } caps[] = {{0x0A, "1+1Redundant,2+2Redundant"},
              {0x01, "NonRedundant"},
              {0x00, "N/A"},
              {0x80, "N/A"},
              {0x0F, "NonRedundant,1+1Redundant,2+1Redundant,2+2Redundant"}};
  for (const auto& c : caps) {
    g_caps = c.value;
    EXPECT_EQ(get(SensorRedundancyGetCapabilities), c.text) << int(c.value);
  }
  const struct {
    uint8_t value;
    const char* text;
  } policies[] = {{2, "1+1Redundant"}, {8, "2+2Redundant"}, {0, "N/A"}, {0x80, "N/A"}, {3, "status 11"}};
  for (const auto& p : policies) {
    g_policy = p.value;
    EXPECT_EQ(get(SensorRedundancyGetPolicy), p.text) << int(p.value);
  }
  std::vector<char> b(8, '#');
  g_policy = 3;
  // Called directly because get() drops the buffer's text once the status is nonzero.
  EXPECT_EQ(SensorRedundancyGetPolicy(b.data(), 8), 11u);
  EXPECT_STREQ(b.data(), "N/A") << "an unknown id still shows N/A";
  EXPECT_EQ(get(SensorRedundancyGetIndex), "1");
  g_redundancyRc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(get(SensorRedundancyGetStatus), "status 11");
}

TEST_F(ServerInfo, RedundancyPolicyWrites) {
  // Names match in either case, and decimal or hex numbers pass as ids: "3" is written although
  // the getter does not know that id. "n/a" succeeds without a write, so the four accepted calls
  // leave only 2, 3 and 8 in the log.
  EXPECT_EQ(SensorRedundancySetPolicy("1+1redundant"), 0u);
  EXPECT_EQ(SensorRedundancySetPolicy("3"), 0u);
  EXPECT_EQ(SensorRedundancySetPolicy("0x08"), 0u);
  EXPECT_EQ(SensorRedundancySetPolicy("n/a"), 0u);
  EXPECT_EQ(SensorRedundancySetPolicy("3+3Redundant"), 2u);
  EXPECT_EQ(SensorRedundancySetPolicy(nullptr), 2u);
  EXPECT_EQ(g_policyWrites, (std::vector<uint8_t>{2, 3, 8}));
  g_redundancyRc = KIV_IPMI_COMMAND_FAILED;  // the controller refused the set
  EXPECT_EQ(SensorRedundancySetPolicy("NonRedundant"), 11u);
}

TEST_F(ServerInfo, BootDeviceTable) {
  // Byte 2 carries the device id shifted left by two: HDD is 2, giving 0x08, and 0x0b gives 0x2C.
  // SD, id 16, is written as 31 << 2 = 0x7C with 0x1F in byte 5. The clear value is 0x08 for a
  // device and 0x00 for No-Override.
  const struct {
    const char* text;
    AccessorStatus rc;
    uint8_t byte2, byte5, clear;
    const char* readBack;
  } cases[] = {
      {"hdd", 0, 0x08, 0x00, 0x08, "HDD"},
      {"No-Override", 0, 0x00, 0x00, 0x00, "No-Override"},
      {"PXE", 0, 0x04, 0x00, 0x08, "PXE"},
      {"vCD-DVD", 0, 0x20, 0x00, 0x08, "vCD-DVD"},
      {"FDD", 0, 0x3C, 0x00, 0x08, "FDD"},
      {"16", 0, 0x7C, 0x1F, 0x08, "SD"},
      {"sd", 0, 0x7C, 0x1F, 0x08, "SD"},
      {"2", 0, 0x08, 0x00, 0x08, "HDD"},
      {"0x0b", 0, 0x2C, 0x00, 0x08, "TAPVOL"},
      {"15", 0, 0x3C, 0x00, 0x08, "FDD"},
      {"3", 0, 0x0C, 0x00, 0x08, "UNKNOWN"},
      {"0", 0, 0x00, 0x00, 0x00, "No-Override"},
      {"32", 2, 0, 0, 0, nullptr},  // as written, 80h over the other flags
      {"17", 2, 0, 0, 0, nullptr},
      {"272", 2, 0, 0, 0, nullptr},  // 16 in its low 8 bits
      {"-1", 2, 0, 0, 0, nullptr},
      {"4294967312", 2, 0, 0, 0, nullptr},
      {"partition7", 2, 0, 0, 0, nullptr},  // 7 characters, no device name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_flags = {0x80, 0x00, 0x00, 0x00, 0x00};
    g_flagWrites.clear();
    g_clears.clear();
    g_bootSets.clear();
    g_resets = 0;
    EXPECT_EQ(ServerInfoSetBootDevice(c.text), c.rc);
    if (c.rc) {
      // Numbers out of range must not fall through to the partition label path either, though "32"
      // would be short enough for a label.
      EXPECT_TRUE(g_flagWrites.empty());
      EXPECT_TRUE(g_bootSets.empty());
      continue;
    }
    ASSERT_EQ(g_flagWrites.size(), 1u);
    EXPECT_EQ(g_flagWrites[0][1], c.byte2);
    EXPECT_EQ(g_flagWrites[0][4], c.byte5);
    EXPECT_EQ(g_clears, std::vector<uint8_t>{c.clear});
    EXPECT_EQ(g_resets, 1) << "the card's boot choice is reset";
    // g_bootStatus is still 1 here, so the text is derived from the flags just written. Id 3 can
    // be set but has no name, hence UNKNOWN.
    EXPECT_EQ(get(ServerInfoGetBootDevice), c.readBack);
  }
}

TEST_F(ServerInfo, BootFromAnSdPartitionLabel) {
  // Starts without 80h in byte 1 to show that the label path sets it while the HDD choice in byte
  // 2 survives.
  g_flags = {0x00, 0x08, 0x00, 0x00, 0x00};
  ASSERT_EQ(ServerInfoSetBootDevice("BOOT01"), 0u);
  EXPECT_EQ(g_bootSets, std::vector<std::string>{std::string("0:BOOT01")});
  ASSERT_EQ(g_flagWrites.size(), 1u);
  EXPECT_EQ(g_flagWrites[0], (Flags{0x80, 0x08, 0x00, 0x00, 0x00})) << "byte 2 is kept";
  // Here the flags go out before the clear, the reverse of the order ServerInfoSetBootOnce uses.
  EXPECT_EQ(g_order, (std::vector<std::string>{"flags", "clear"}));
  EXPECT_EQ(g_resets, 0);
  ASSERT_EQ(ServerInfoSetBootDevice("ab"), 0u);
  // The explicit length 8 keeps the four padding zeros, which a plain literal would lose in the
  // comparison.
  EXPECT_EQ(g_bootSets.back(), std::string("0:ab\0\0\0\0", 8));
  g_setStatus = 0x80008;  // the card knows no such label
  g_flagWrites.clear();
  EXPECT_EQ(ServerInfoSetBootDevice("NOPE"), 1u);
  // The label is offered to the card first; once it is refused, the flags must stay as they were.
  EXPECT_TRUE(g_flagWrites.empty());

  // The card names its boot partition: its label wins over the flags.
  g_bootStatus = 0;
  g_bootPartition = 3;
  g_bootLabel = "BOOT01";
  EXPECT_EQ(get(ServerInfoGetBootDevice), "BOOT01");
  // Status 0 naming partition 0: no partition boots, the flags decide.
  g_bootPartition = 0;
  g_bootLabel = "";
  g_flags = {0x80, 0x08, 0, 0, 0};
  EXPECT_EQ(get(ServerInfoGetBootDevice), "HDD");
  g_flagsFail = true;
  EXPECT_EQ(get(ServerInfoGetBootDevice), "status 11");
  // setBootFlags cannot fail here, so the 11 shows that the setter reads the current flags before
  // changing them.
  EXPECT_EQ(ServerInfoSetBootDevice("HDD"), 11u);
}

TEST_F(ServerInfo, BootOnce) {
  // Bit 40h has the inverse sense: clear means boot once, set means the choice persists.
  g_flags = {0x80, 0, 0, 0, 0};
  EXPECT_EQ(get(ServerInfoGetBootOnce), "1");
  g_flags = {0xC0, 0, 0, 0, 0};
  EXPECT_EQ(get(ServerInfoGetBootOnce), "0");
  // "0" sets 40h, so 0x80 becomes 0xC0; with no device in byte 2 the 80h bit is dropped too,
  // leaving 0x40 and a clear value of 0. "1" removes 40h, and "1yes" counts as 1 by its leading
  // digit. "x" returns success and writes byte 1 unchanged, but clears with 0.
  const struct {
    const char* text;
    Flags before;
    uint8_t byte1, clear;
  } cases[] = {
      {"0", {0x80, 0x08, 0, 0, 0}, 0xC0, 0x08}, {"0", {0x80, 0x00, 0, 0, 0}, 0x40, 0x00},
      {"1", {0xC0, 0x08, 0, 0, 0}, 0x80, 0x08}, {"1yes", {0xC0, 0x08, 0, 0, 0}, 0x80, 0x08},
      {"x", {0xC0, 0x08, 0, 0, 0}, 0xC0, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_flags = c.before;
    g_flagWrites.clear();
    g_clears.clear();
    g_order.clear();
    ASSERT_EQ(ServerInfoSetBootOnce(c.text), 0u);
    ASSERT_EQ(g_flagWrites.size(), 1u);
    EXPECT_EQ(g_flagWrites[0][0], c.byte1);
    EXPECT_EQ(g_flagWrites[0][1], c.before[1]);
    EXPECT_EQ(g_clears, std::vector<uint8_t>{c.clear});
    // The clear value goes out before the flags, whichever text was given.
    EXPECT_EQ(g_order, (std::vector<std::string>{"clear", "flags"}));
  }
  EXPECT_EQ(ServerInfoSetBootOnce(nullptr), 2u);
  g_flagsFail = true;
  EXPECT_EQ(ServerInfoSetBootOnce("1"), 11u);
  EXPECT_EQ(get(ServerInfoGetBootOnce), "status 11");
}
