// The serial-over-LAN accessors against an in-process table whose value slots
// keep one value each and refuse what the controller refuses (bit rates
// outside its table, privileges outside 2..4, intervals and thresholds of 0).
#include "accessors/sol.h"
#include "accessors/syscore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The state behind the slots. calls counts slot entries, which lets a test prove that an accessor
// refused before reaching the table; lastWrite starts at 0xFFFFFFFF, a value no case passes, to
// mean that no setter slot ran.
struct Values {
  uint32_t state = 0, rate = 115200, priv = 4;
  uint8_t accum = 12, thld = 96;
  int calls = 0;
  bool failReads = false;
  uint32_t lastWrite = 0xFFFFFFFF;
} g_v;

// The getter slots store their value before returning this status, so a failing read still hands
// the accessor a number that it must not pass on to the caller's buffer.
KivIpmiStatus readRc() { return g_v.failReads ? KIV_IPMI_NOT_READY : KIV_IPMI_SUCCESS; }
// Records the value even when the slot refuses it, so a test can check what the accessor passed as
// well as what it returned.
KivIpmiStatus wrote(uint32_t v, bool ok) {
  g_v.lastWrite = v;
  return ok ? KIV_IPMI_SUCCESS : KIV_IPMI_INVALID_INPUT;
}

class SolAccessors : public ::testing::Test {
 protected:
  void SetUp() override {
    g_v = Values{};
    saved_ = g_pKivIpmi;
    // Clears the table first: slots that are not assigned below stay null.
    table_ = KivIpmi{};
    table_.setSolState = [](KivIpmi*, uint32_t v) {
      ++g_v.calls;
      g_v.state = v;
      return wrote(v, true);
    };
    table_.getSolState = [](KivIpmi*, uint32_t* v) {
      ++g_v.calls;
      *v = g_v.state;
      return readRc();
    };
    table_.setSolBaudRate = [](KivIpmi*, uint32_t v) {
      ++g_v.calls;
      bool ok = v == 9600 || v == 19200 || v == 38400 || v == 57600 || v == 115200;
      // A refused rate leaves the stored one alone, as with the privilege slot below.
      if (ok) g_v.rate = v;
      return wrote(v, ok);
    };
    table_.getSolBaudRate = [](KivIpmi*, uint32_t* v) {
      ++g_v.calls;
      *v = g_v.rate;
      return readRc();
    };
    table_.setSolMinReqPriv = [](KivIpmi*, uint32_t v) {
      ++g_v.calls;
      bool ok = v >= 2 && v <= 4;
      if (ok) g_v.priv = v;
      return wrote(v, ok);
    };
    table_.getSolMinReqPriv = [](KivIpmi*, uint32_t* v) {
      ++g_v.calls;
      *v = g_v.priv;
      return readRc();
    };
    table_.setSolAccumInterval = [](KivIpmi*, uint32_t v) {
      ++g_v.calls;
      if (v) g_v.accum = uint8_t(v);
      return wrote(v, v != 0 && v <= 255);
    };
    table_.getSolAccumInterval = [](KivIpmi*, uint8_t* v) {
      ++g_v.calls;
      *v = g_v.accum;
      return readRc();
    };
    table_.setSolSendThld = [](KivIpmi*, uint32_t v) {
      ++g_v.calls;
      if (v) g_v.thld = uint8_t(v);
      // The accessors cut the number to 8 bits before the call, so the text "256" arrives here as
      // 0 and is refused, while "257" given to the interval setter arrives as 1 and is accepted.
      return wrote(v, v != 0 && v <= 255);
    };
    table_.getSolSendThld = [](KivIpmi*, uint8_t* v) {
      ++g_v.calls;
      *v = g_v.thld;
      return readRc();
    };
    g_pKivIpmi = &table_;
  }
  // table_ is a member of the fixture, so the global pointer must stop pointing at it before the
  // fixture is destroyed.
  void TearDown() override { g_pKivIpmi = saved_; }

  KivIpmi table_{};
  KivIpmi* saved_ = nullptr;
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// length is what the getter is told, not the real size, so it may be smaller than the 32 bytes
// here but must not exceed them. The '#' filling means that the text ends where the getter put its
// terminator, not at a zero left by chance.
std::string get(Getter g, uint16_t length = 32) {
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  AccessorStatus rc = g(buffer, length);
  return rc ? "status " + std::to_string(rc) : std::string(buffer);
}

TEST_F(SolAccessors, SettersPassTheConvertedValueAndReportTheSlotsRefusal) {
  const struct {
    Setter set;
    const char* text;
    AccessorStatus rc;
    uint32_t passed;  // 0xFFFFFFFF: no slot call
  } cases[] = {
      {SolSetBaudRate, "57600", ACCESSOR_SUCCESS, 57600},
      {SolSetBaudRate, "4800", ACCESSOR_INTERFACE_FAILED, 4800},
      {SolSetBaudRate, "0", ACCESSOR_INTERFACE_FAILED, 0},
      {SolSetChannelPrivilegeLimit, "1", ACCESSOR_INTERFACE_FAILED, 1},
      {SolSetChannelPrivilegeLimit, "5", ACCESSOR_INTERFACE_FAILED, 5},
      {SolSetChannelPrivilegeLimit, "3", ACCESSOR_SUCCESS, 3},
      {SolSetSendThreshold, "256", ACCESSOR_INTERFACE_FAILED, 0},  // cut to 8 bits
      {SolSetSendThreshold, "255", ACCESSOR_SUCCESS, 255},
      {SolSetAccumulateInterval, "0", ACCESSOR_INTERFACE_FAILED, 0},
      {SolSetAccumulateInterval, "257", ACCESSOR_SUCCESS, 1},
      {SolEnable, "1", ACCESSOR_SUCCESS, 1},
      {SolEnable, "0", ACCESSOR_SUCCESS, 0},
      {SolEnable, "2", ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
      {SolEnable, "", ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
      {SolEnable, "10", ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
      {SolEnable, nullptr, ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
      {SolSetBaudRate, nullptr, ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
      {SolSetSendThreshold, nullptr, ACCESSOR_BAD_ARGUMENT, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Reset for each case, or the value from the case before could pass for a slot call that never
    // happened.
    g_v.lastWrite = 0xFFFFFFFF;
    EXPECT_EQ(c.set(c.text), c.rc);
    EXPECT_EQ(g_v.lastWrite, c.passed);
  }
}

TEST_F(SolAccessors, SixtyFourCharactersAreRefusedBeforeAnySlot) {
  std::string t63(62, '0');
  // The leading zeros make the length the only thing under test. As 9 is no listed bit rate and no
  // privilege from 2 to 4, those two slots refuse it while the other two accept it; the check
  // below therefore asks only that the result is not ACCESSOR_BAD_ARGUMENT and that the slot was
  // called once.
  t63 += "9";  // 63 characters, the number 9
  std::string t64 = "0" + t63;
  for (Setter s : {SolSetBaudRate, SolSetChannelPrivilegeLimit, SolSetAccumulateInterval, SolSetSendThreshold}) {
    g_v.calls = 0;
    EXPECT_EQ(s(t64.c_str()), ACCESSOR_BAD_ARGUMENT);
    EXPECT_EQ(g_v.calls, 0);
    EXPECT_NE(s(t63.c_str()), ACCESSOR_BAD_ARGUMENT);
    EXPECT_EQ(g_v.calls, 1);
  }
}

// The smallest accepted length is the longest expected text plus its terminator: six digits of
// "115200" need 7. The interval and threshold getters ask for 4, enough for three digits, although
// "12" and "96" would fit in 3.
TEST_F(SolAccessors, GetterBufferChecksComeBeforeTheSlot) {
  const struct {
    const char* name;
    Getter get;
    uint16_t refused, accepted;
    const char* value;
  } cases[] = {
      {"SolGetBaudRate", SolGetBaudRate, 6, 7, "115200"},
      {"SolGetChannelPrivilegeLimit", SolGetChannelPrivilegeLimit, 1, 2, "4"},
      {"SolGetAccumulateInterval", SolGetAccumulateInterval, 3, 4, "12"},
      {"SolGetSendThreshold", SolGetSendThreshold, 3, 4, "96"},
      {"SolEnabled", SolEnabled, 1, 2, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both refusals, the short length and the null buffer, must leave this count at 0.
    g_v.calls = 0;
    EXPECT_EQ(get(c.get, c.refused), "status 2");
    EXPECT_EQ(c.get(nullptr, 32), ACCESSOR_BAD_ARGUMENT);
    EXPECT_EQ(g_v.calls, 0);
    EXPECT_EQ(get(c.get, c.accepted), c.value);
  }
}

TEST_F(SolAccessors, ValuesThatDoNotFitAndFailingReadsLeaveTheBuffer) {
  // A length of 2 passes the check made before the read, so this refusal can come only once the
  // value is known: "15" and its terminator take 3 bytes, which the call with length 3 confirms.
  g_v.priv = 15;  // two digits in a buffer of 2
  char buffer[2] = {'#', '#'};
  EXPECT_EQ(SolGetChannelPrivilegeLimit(buffer, 2), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(get(SolGetChannelPrivilegeLimit, 3), "15");

  g_v.failReads = true;
  for (Getter g :
       {SolEnabled, SolGetBaudRate, SolGetChannelPrivilegeLimit, SolGetAccumulateInterval, SolGetSendThreshold}) {
    char b[16] = "untouched";
    EXPECT_EQ(g(b, sizeof b), ACCESSOR_INTERFACE_FAILED);
    EXPECT_STREQ(b, "untouched");
  }
}

TEST_F(SolAccessors, EnabledIsOneOnlyForTheValueOne) {
  // 0x101 has a low byte of 1, so it would read as enabled if only 8 bits were compared.
  for (uint32_t v : {0u, 1u, 2u, 0x101u, 0xFFFFFFFFu}) {
    g_v.state = v;
    EXPECT_EQ(get(SolEnabled), v == 1 ? "1" : "0") << v;
  }
  // The loop leaves the state at 0xFFFFFFFF, so reading "1" afterwards shows that the setter
  // stored it.
  EXPECT_EQ(SolEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(get(SolEnabled), "1");
}

// TearDown puts the saved pointer back, so clearing it here does not reach later tests.
TEST_F(SolAccessors, WithoutATableEveryAccessorFails) {
  g_pKivIpmi = nullptr;
  EXPECT_EQ(SolEnable("1"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(SolSetBaudRate("9600"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(get(SolGetSendThreshold), "status 11");
}

}  // namespace
