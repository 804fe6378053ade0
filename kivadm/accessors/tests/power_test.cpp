// Power budget, cap and power supply accessors over in-process power slots:
// the Btu conversions and texts, the cap in its three forms with its bounds,
// amperes, times, supply states and the PCIe allocation command texts.
#include "accessors/power.h"
#include "services_double.h"

#include <cstdlib>
#include <map>
#include <set>

namespace {

using namespace svcdouble;

// Supply slots share this map under slot * 16 + supply, so slot 246 of supply 2 is key 3938. The
// lowest such key here is past 3888, well clear of the plain slot numbers. A key no test has set
// reads as 0.
std::map<int, uint32_t> g_value;  // by slot number
// Holds plain slot numbers for supply slots too, so one entry makes that slot fail for every
// supply.
std::set<int> g_failing;
std::vector<std::pair<int, uint32_t>> g_writes;
// By supply number. getFw copies eight bytes without checking, so a test must store at least eight
// characters before a firmware version is read.
std::map<int, std::string> g_text;

// The slot number is a template argument because a table entry is a plain function pointer with
// nowhere to carry it. The cast cuts the stored value to the slot's own width, and a failing slot
// leaves *v unwritten.
template <int Slot, typename T>
KivIpmiStatus getValue(KivIpmi*, T* v) {
  if (g_failing.count(Slot)) return KIV_IPMI_COMMAND_FAILED;
  *v = T(g_value[Slot]);
  return 0;
}
// The write is logged before the failure is decided, so a refused write shows up in g_writes as
// well.
template <int Slot, typename T>
KivIpmiStatus setValue(KivIpmi*, T v) {
  g_writes.emplace_back(Slot, uint32_t(v));
  return g_failing.count(Slot) ? KivIpmiStatus(KIV_IPMI_COMMAND_FAILED) : KivIpmiStatus(0);
}
template <int Slot, typename T>
KivIpmiStatus getSupply(KivIpmi*, uint8_t supply, T* v) {
  if (g_failing.count(Slot)) return KIV_IPMI_COMMAND_FAILED;
  *v = T(g_value[Slot * 16 + supply]);
  return 0;
}
// Hands over eight bare bytes with no terminator, as a fixed field; ending the string is left to
// the accessor.
KivIpmiStatus getFw(KivIpmi*, uint8_t supply, char* version8) {
  if (g_failing.count(245)) return KIV_IPMI_COMMAND_FAILED;
  std::memcpy(version8, g_text[supply].data(), 8);
  return 0;
}

class Power : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    g_value.clear();
    g_failing.clear();
    g_writes.clear();
    g_text.clear();
    table_.getKivPowerGroupStatus = getValue<204, uint8_t>;
    table_.getKivPowerGroupAvailable = getValue<205, uint16_t>;
    table_.getKivPowerGroupConsumption = getValue<206, uint16_t>;
    table_.getKivPowerGroupMin = getValue<207, uint16_t>;
    table_.getKivPowerGroupMax = getValue<208, uint16_t>;
    table_.getKivPowerGroupCapWatts = getValue<209, uint16_t>;
    table_.getKivPowerGroupPeakTime = getValue<211, uint32_t>;
    table_.getKivPowerGroupEnabled = getValue<212, uint8_t>;
    table_.clearKivPowerData = setValue<213, uint8_t>;
    table_.setKivPowerGroupCapWatts = setValue<214, uint16_t>;
    table_.enableKivPowerGroupCap = setValue<215, uint8_t>;
    table_.getKivPowerGetLastMinAvg = getValue<216, uint16_t>;
    table_.getKivPowerActualAmperage = getValue<234, uint16_t>;
    table_.getKivPowerCumulPower = getValue<235, uint32_t>;
    table_.setPowerPeakPowerClear = setValue<239, uint8_t>;
    table_.getKivPowerSupplyMaxInPower = getSupply<243, uint16_t>;
    table_.getKivPowerSupplyFwVer = getFw;
    table_.getKivPowerSupplyStatus = getSupply<246, uint8_t>;
    table_.getKivPowerSupplyCurrDraw = getSupply<247, uint16_t>;
    table_.getKivPowerSupplyType = getSupply<248, uint16_t>;
  }
};

using Getter = AccessorStatus (*)(char*, uint16_t);
// A refused or failed call comes back as "status N" instead of the text, so one string comparison
// checks both outcomes.
std::string get(Getter g, uint16_t length = 100, bool* touched = nullptr) { return run(g, length, touched); }

}  // namespace

// Watt2Btu multiplies by 3.413 and rounds to nearest: 250 W gives 853.25, so 853, and 65535 W
// gives 223670.955, so 223671. The maximum and remaining texts do not use that plain figure. At
// 250 W they show 854 and 852, and at 1 W the maximum shows 5 where the plain conversion gives 3.
// Folding the three into one helper would change the texts.
TEST_F(Power, BtuConversionsAndTheWattTexts) {
  const struct {
    uint32_t watts;
    int32_t btu;
    const char* text;
    const char* maxDraw;
    const char* remaining;
  } cases[] = {
      {0, 0, "0 AC W | 0 Btu/hr", "0 AC W | 0 Btu/hr", "0 AC W | 0 Btu/hr"},
      {1, 3, "1 AC W | 3 Btu/hr", "1 AC W | 5 Btu/hr", "1 AC W | 2 Btu/hr"},
      {250, 853, "250 AC W | 853 Btu/hr", "250 AC W | 854 Btu/hr", "250 AC W | 852 Btu/hr"},
      {1000, 3413, "1000 AC W | 3413 Btu/hr", "1000 AC W | 3414 Btu/hr", "1000 AC W | 3412 Btu/hr"},
      {65535, 223671, "65535 AC W | 223671 Btu/hr", "65535 AC W | 223672 Btu/hr", "65535 AC W | 223670 Btu/hr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.watts);
    EXPECT_EQ(Watt2Btu(float(c.watts)), c.btu);
    g_value[205] = g_value[207] = g_value[208] = c.watts;
    EXPECT_EQ(get(PowerAvailable), c.text);
    EXPECT_EQ(get(PowerDrawMax), c.maxDraw);
    EXPECT_EQ(get(PowerRemaining), c.remaining);
  }
  EXPECT_EQ(Btu2Watt(3413), 1000);
  EXPECT_EQ(Btu2Watt(3414), 1000);
  EXPECT_EQ(Btu2Watt(0), 0);
  // Cut to 16 bits this would read 34464.
  g_value[235] = 100000;  // 32-bit cumulative power, no 16-bit cut
  EXPECT_EQ(get(PowerGetCumulativePower), "100000 AC W | 341300 Btu/hr");
}

// The percentage is the cap's place between minimum and maximum: 250 in 200..400 is 50 / 200, or
// 25. Halves are settled by adding 0.5 and dropping the fraction, so 201 (0.5) gives 1, while 100
// (-50) becomes -49.5 and gives -49. A cap of 0 reads "0" and not the -100 the formula would
// yield.
TEST_F(Power, CapGettersInTheirThreeForms) {
  g_value[207] = 200;
  g_value[208] = 400;
  const struct {
    uint32_t cap;
    const char* watts;
    const char* btu;
    const char* percent;
  } cases[] = {
      // No cap: an ordinary state, the derived views empty.
      {0xFFFF, "65535 AC W", "", ""},        {300, "300 AC W", "1024 Btu/hr", "50"},
      {250, "250 AC W", "853 Btu/hr", "25"}, {201, "201 AC W", "686 Btu/hr", "1"},
      {0, "0 AC W", "0 Btu/hr", "0"},        {100, "100 AC W", "341 Btu/hr", "-49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cap);
    g_value[209] = c.cap;
    EXPECT_EQ(get(PowerGetCapWatts), c.watts);
    bool touched = true;
    EXPECT_EQ(get(PowerGetCapBtu, 100, &touched), c.btu);
    EXPECT_EQ(get(PowerGetCapPercent), c.percent);
  }
  g_value[209] = 300;
  // Maximum and minimum are now both 200, which would make the divisor zero.
  g_value[208] = 200;
  EXPECT_EQ(get(PowerGetCapPercent), "0") << "equal maximum and minimum";
  g_failing.insert(207);
  EXPECT_EQ(get(PowerGetCapPercent), "status 11");
  // Assignment replaces the whole set, so slot 207 answers again and the failure comes from the
  // cap slot alone.
  g_failing = {209};
  EXPECT_EQ(get(PowerGetCapWatts), "status 11");
  EXPECT_EQ(get(PowerGetCapPercent), "status 11");
  EXPECT_EQ(PowerGetCapWatts(nullptr, 10), 2u);
}

// The watts sent must lie in 1..65535, but the budget's own 200..400 is not enforced: 1 W and 150
// percent both go through. Percent becomes 200 + 150 * 200 / 100 = 500, and 40000 percent would be
// 80200, so it is refused. Btu are divided by 3.413 first: 300000 is about 87899 W, too many, and
// 1 comes to 0 W.
TEST_F(Power, CapSettersAndTheirBounds) {
  g_value[207] = 200;
  g_value[208] = 400;
  const struct {
    AccessorStatus (*set)(const char*);
    const char* text;
    AccessorStatus rc;
    uint32_t sent;  // 0: nothing sent
  } cases[] = {
      {PowerSetCapWatts, "400", 0, 400},   {PowerSetCapWatts, "65535", 0, 65535}, {PowerSetCapWatts, "1", 0, 1},
      {PowerSetCapWatts, "70000", 2, 0},  // would be cut to 4464
      {PowerSetCapWatts, "0", 2, 0},       {PowerSetCapWatts, "-5", 2, 0},        {PowerSetCapWatts, "watts", 2, 0},
      {PowerSetCapBtu, "3414", 0, 1000},   {PowerSetCapBtu, "3413", 0, 1000},     {PowerSetCapBtu, "300000", 2, 0},
      {PowerSetCapBtu, "1", 2, 0},  // 0 W
      {PowerSetCapPercent, "50", 0, 300},  {PowerSetCapPercent, "150", 0, 500},   {PowerSetCapPercent, "0", 0, 200},
      {PowerSetCapPercent, "40000", 2, 0}, {PowerSetCapWatts, nullptr, 2, 0},     {PowerSetCapPercent, nullptr, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    g_writes.clear();
    EXPECT_EQ(c.set(c.text), c.rc);
    // Zero can mark "nothing sent" because a cap of 0 W is itself refused.
    if (c.sent) {
      ASSERT_EQ(g_writes.size(), 1u);
      EXPECT_EQ(g_writes[0], std::make_pair(214, c.sent));
    } else {
      EXPECT_TRUE(g_writes.empty());
    }
  }
  // The percent form needs the maximum before it can work out watts, so a failed read ends the
  // call with that read's status.
  g_failing = {208};
  EXPECT_EQ(PowerSetCapPercent("10"), 11u);
  g_failing = {214};
  EXPECT_EQ(PowerSetCapWatts("300"), 11u);
}

TEST_F(Power, FlagsClearsAmperesAndTimes) {
  EXPECT_EQ(PowerSetPeakPowerClear("0"), 0u);
  EXPECT_EQ(PowerSetPeakPowerClear("yes"), 2u);
  EXPECT_EQ(PowerConsumptionClear("1"), 0u);
  EXPECT_EQ(PowerSetCapEnable("1"), 0u);
  EXPECT_EQ(PowerSetCapEnable(nullptr), 2u);
  // Five calls leave three entries: "yes" and the null text were refused before reaching a slot.
  // The comparison also fixes the order of the writes.
  std::vector<std::pair<int, uint32_t>> want = {{239, 0}, {213, 1}, {215, 1}};
  EXPECT_EQ(g_writes, want);
  g_failing = {215};
  EXPECT_EQ(PowerSetCapEnable("0"), 11u);

  g_value[204] = 1;
  EXPECT_EQ(get(PowerStatus), "1");
  // A nonzero status is not enough for "1"; 2 reads as off.
  g_value[204] = 2;
  EXPECT_EQ(get(PowerStatus), "0");
  EXPECT_EQ(get(PowerStatus, 1), "status 2");
  EXPECT_EQ(get(PowerGetLastMinAvg, 1), "status 2");
  EXPECT_EQ(get(PowerAvailable, 1), "") << "no length rule: cut to the caller's length";
  g_value[205] = 1234;
  // Eight bytes hold seven characters and the terminator.
  EXPECT_EQ(get(PowerAvailable, 8), "1234 AC");

  const struct {
    uint32_t tenths;
    const char* text;
  } amps[] = {{15, "1.50 Amps"}, {3, "0.30 Amps"}, {0, "0.00 Amps"}, {65535, "6553.50 Amps"}};
  for (const auto& a : amps) {
    g_value[234] = a.tenths;
    EXPECT_EQ(get(PowerGetActualAmperage), a.text);
  }
  g_value[211] = 0;
  // The expected times are in UTC, without the newline that ctime adds. Zero is formatted like any
  // other time.
  EXPECT_EQ(get(PowerConsumptionPeakTimestamp), "Thu Jan  1 00:00:00 1970");
  g_value[211] = 1600000000;
  EXPECT_EQ(get(PowerConsumptionPeakTimestamp), "Sun Sep 13 12:26:40 2020");
  g_failing = {211};
  // Starts as true so that the false expected below must come from the call.
  bool touched = true;
  EXPECT_EQ(get(PowerConsumptionPeakTimestamp, 100, &touched), "status 11");
  EXPECT_FALSE(touched);
}

TEST_F(Power, PowerSupplies) {
  using IndexedGetter = AccessorStatus (*)(uint32_t, char*, uint16_t);
  // Binds the supply index, so that run can drive an indexed getter like a plain one.
  auto at = [](IndexedGetter g, uint32_t i, uint16_t length = 100) {
    return run([=](char* b, uint16_t n) { return g(i, b, n); }, length);
  };
  // Each set bit adds one text, lowest bit first, joined by "|". 0x3A is 0x02 + 0x08 + 0x10 +
  // 0x20, hence four texts. "Absent" stands for no bits at all: 0xC0 lacks the present bit and
  // still lists its two faults.
  const struct {
    uint8_t state;
    const char* text;
  } states[] = {
      {0x00, "Absent"},
      {0x01, "Present"},
      {0x05, "Present|Predictive failure"},
      {0x41, "Present|Configuration error"},
      {0xC0, "Configuration error|Low input voltage"},
      {0x3A, "PSU failure|Input lost|Input lost or out-of-range|Input present but out-of-range"},
  };
  for (const auto& s : states) {
    g_value[246 * 16 + 2] = s.state;
    EXPECT_EQ(at(PowerSupplyGetPowStatus, 2, 200), s.text);
  }
  // Supplies run from 1 to 8. 257 would turn into 1 in the slot's 8-bit argument, so the bound has
  // to be checked on the full index.
  for (uint32_t bad : {0u, 9u, 257u}) {
    EXPECT_EQ(at(PowerSupplyGetPowStatus, bad), "status 2");
    EXPECT_EQ(at(PowerSupplyGetIndex, bad), "status 2");
  }
  EXPECT_EQ(at(PowerSupplyGetIndex, 8, 4), "8");
  // The index getter wants four bytes even though "8" and its terminator take two.
  EXPECT_EQ(at(PowerSupplyGetIndex, 8, 3), "status 2");
  g_value[243 * 16 + 1] = 1100;
  EXPECT_EQ(at(PowerSupplyGetMaxInPow, 1), "1100 W");
  g_value[247 * 16 + 1] = 8;
  EXPECT_EQ(at(PowerSupplyGetCurrentDraw, 1), "0.80 Amps");
  g_text[3] = "07.2B.11";
  EXPECT_EQ(at(PowerSupplyGetFwVer, 3), "07.2B.11");
  EXPECT_EQ(at(PowerSupplyGetFwVer, 3, 4), "07.");
  g_value[248 * 16 + 1] = 0;
  EXPECT_EQ(at(PowerSupplyGetType, 1), "AC");
  g_value[248 * 16 + 1] = 1;
  EXPECT_EQ(at(PowerSupplyGetType, 1), "DC");
  std::vector<char> b(8, '#');
  g_value[248 * 16 + 1] = 2;
  // Called directly to watch the raw buffer: the status is success although nothing is written, so
  // a caller must preset its buffer.
  EXPECT_EQ(PowerSupplyGetType(1, b.data(), 8), 0u);
  EXPECT_EQ(b[0], '#') << "an unknown type writes nothing";
  g_failing = {246};
  EXPECT_EQ(at(PowerSupplyGetPowStatus, 1), "status 11");
}

TEST_F(Power, PcieAllocationThroughTheCommandService) {
  Commands::answers.push_back({0, "75\r\n"});
  EXPECT_EQ(get(PowerGetPCIeAllocation), "75");
  ASSERT_EQ(Commands::sent.size(), 1u);
  EXPECT_EQ(Commands::sent[0], "kivadm getconfig -g cfgServerPower -o cfgServerPowerPCIeAllocation");
  // The unit is dropped from the text, and the command carries the bare number.
  EXPECT_EQ(PowerSetPCIeAllocation("25W"), 0u);
  EXPECT_EQ(Commands::sent.back(), "kivadm config -g cfgServerPower -o cfgServerPowerPCIeAllocation 25");
  // The command itself succeeds here, so the refusal has to be recognised from the reply text; the
  // next case passes on a failing command's own status.
  Commands::answers.push_back({0, "ERROR: Invalid object value\r\n"});
  EXPECT_EQ(PowerSetPCIeAllocation("30"), 2u);
  Commands::answers.push_back({11, ""});
  EXPECT_EQ(PowerSetPCIeAllocation("30"), 11u);
  int checks = Commands::checks;
  EXPECT_EQ(PowerSetPCIeAllocation(""), 2u);
  EXPECT_EQ(PowerSetPCIeAllocation(nullptr), 2u);
  EXPECT_EQ(Commands::checks, checks) << "a missing value is refused before the service check";

  // Without the service: "0 W AC", a refused set, nothing sent.
  size_t sent = Commands::sent.size();
  Commands::availability = 1;
  EXPECT_EQ(get(PowerGetPCIeAllocation), "0 W AC");
  EXPECT_EQ(PowerSetPCIeAllocation("25"), 1u);
  // A failed check and an absent service look alike to the getter, but the setter tells them
  // apart: 11 for the failed check, 1 for absence.
  Commands::checkRc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(get(PowerGetPCIeAllocation), "0 W AC");
  EXPECT_EQ(PowerSetPCIeAllocation("25"), 11u);
  EXPECT_EQ(Commands::sent.size(), sent);

  // A buffer without room for the terminator is refused, with or without the
  // service, and left as it was.
  for (uint32_t availability : {0u, 1u}) {
    Commands::availability = availability;
    // Undoes the failed check from above, so that the two rounds differ in availability alone.
    Commands::checkRc = KIV_IPMI_SUCCESS;
    char b[1] = {'#'};
    EXPECT_EQ(PowerGetPCIeAllocation(b, 0), 2u) << "service absent: " << availability;
    EXPECT_EQ(b[0], '#');
  }
  EXPECT_EQ(Commands::sent.size(), sent);
}
