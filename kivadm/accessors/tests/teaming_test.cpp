// The NIC teaming accessors against an in-process table whose slots 110 / 111
// keep a 277-byte record (offsets written here from the group's layout).
#include "accessors/teaming.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Team = accdouble::RecordSlots<NicTeamingGroupRecord, 277>;
using Bytes = Team::Bytes;

// Binds only the get and set slots of the table that the accessors reach through scope_. Because
// scope_ receives the address of t_, t_ has to be declared first: members are built in order and
// destroyed in reverse, so the table outlives the scope.
class Teaming : public ::testing::Test {
 protected:
  void SetUp() override {
    Team::reset();
    t_.getKivNicTeamingGroup = Team::get;
    t_.setKivNicTeamingGroup = Team::set;
  }
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// Folds status and text into one string, so a single comparison checks both: a non-zero status
// gives "status N", otherwise the text up to its terminator. The '#' fill removes what an earlier
// call left in the static buffer. A length passed here must not exceed its 400 bytes.
std::string get(Getter f, uint16_t length = 300) {
  static char b[400];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

TEST_F(Teaming, SettersSendTheirFieldAlone) {
  std::string t255(255, 'a'), t256(256, 'a');
  // The stored form of the target is a length byte and then the text: 255 at offset 6, the
  // characters at 7 to 261. 255 is also the largest length one byte can hold.
  Bytes target = {255};
  target.insert(target.end(), t255.begin(), t255.end());
  // A successful row gives the one mask bit and the bytes expected at the offset, numbers being
  // little-endian: "100" becomes 64 00 00 00. In refused rows the last three columns are not
  // looked at. "257" for the LACP rate keeps just its low byte, 257 - 256 = 1.
  const struct {
    Setter set;
    std::string text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {NicSetTeamingMode, "6", ACCESSOR_SUCCESS, 1, 0, {6}},
      {NicSetTeamingMode, "7", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {NicSetTeamingMode, "0x4", ACCESSOR_SUCCESS, 1, 0, {4}},
      {NicSetTeamingPollMode, "2", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {NicSetTeamingPollMode, "1", ACCESSOR_SUCCESS, 2, 1, {1}},
      {NicSetTeamingArpInterval, "4294967296", ACCESSOR_SUCCESS, 4, 2, {0xFF, 0xFF, 0xFF, 0xFF}},  // saturated
      {NicSetTeamingLacpRate, "257", ACCESSOR_SUCCESS, 16, 263, {1}},
      {NicSetTeamingPrimary, "3", ACCESSOR_SUCCESS, 256, 276, {3}},
      {NicSetTeamingArpIpTarget, t255, ACCESSOR_SUCCESS, 8, 6, target},
      {NicSetTeamingArpIpTarget, t256, ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {NicSetTeamingMiiMon, "100", ACCESSOR_SUCCESS, 128, 272, {0x64, 0, 0, 0}},
      {NicSetTeamingDownDelay, "7", ACCESSOR_SUCCESS, 32, 264, {7, 0, 0, 0}},
      {NicSetTeamingUpDelay, std::string(70, '0') + "9", ACCESSOR_SUCCESS, 64, 268, {9, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    Team::writes.clear();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc);
    if (c.rc == ACCESSOR_SUCCESS) {
      ASSERT_EQ(Team::writes.size(), 1u);
      EXPECT_EQ(Team::writes[0].first, c.mask);
      // The whole record is compared, so a setter that also filled a neighbouring field would fail
      // here even with the right mask.
      EXPECT_EQ(Team::writes[0].second, Team::with(c.offset, c.bytes));
    } else {
      EXPECT_TRUE(Team::writes.empty());
    }
  }
  for (Setter s :
       {NicSetTeamingMode, NicSetTeamingPollMode, NicSetTeamingArpInterval, NicSetTeamingArpIpTarget,
        NicSetTeamingLacpRate, NicSetTeamingDownDelay, NicSetTeamingUpDelay, NicSetTeamingMiiMon, NicSetTeamingPrimary})
    EXPECT_EQ(s(nullptr), ACCESSOR_BAD_ARGUMENT);
}

TEST_F(Teaming, GettersWidthsAndStoredCodesOutOfRange) {
  Team::stored = Team::with(0, {9});
  char b[8] = "keep";
  EXPECT_EQ(NicGetTeamingMode(b, sizeof b), ACCESSOR_UNKNOWN_VALUE);
  // A stored code without a meaning must leave the caller's text as it was.
  EXPECT_STREQ(b, "keep");
  Team::stored = Team::with(0, {6, 2});
  EXPECT_EQ(get(NicGetTeamingMode), "6");
  EXPECT_EQ(get(NicGetTeamingPollMode), "status 15");
  EXPECT_EQ(get(NicGetTeamingMode, 1), "status 2");

  // Four 0xFF bytes read as 4294967295, ten digits and a terminator. Length 8 is below the
  // getter's minimum; 9 passes for a short number but not for this one.
  Team::stored = Team::with(268, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(get(NicGetTeamingUpDelay, 8), "status 2");
  EXPECT_EQ(get(NicGetTeamingUpDelay, 9), "status 2");  // the text needs 11
  EXPECT_EQ(get(NicGetTeamingUpDelay, 11), "4294967295");
  // The minimum length is fixed for each getter and does not follow the value: "0" needs two
  // bytes, yet the 32-bit fields refuse 8 and the LACP rate refuses 2.
  const struct {
    Getter get;
    uint16_t refused, accepted;
  } widths[] = {{NicGetTeamingArpInterval, 8, 9}, {NicGetTeamingLacpRate, 2, 3}, {NicGetTeamingDownDelay, 8, 9},
                {NicGetTeamingMiiMon, 8, 9},      {NicGetTeamingPrimary, 1, 2},  {NicGetTeamingPollMode, 1, 2}};
  Team::stored.assign(277, 0);
  for (const auto& w : widths) {
    EXPECT_EQ(get(w.get, w.refused), "status 2");
    EXPECT_EQ(get(w.get, w.accepted), "0");
  }
  Team::fail = true;
  EXPECT_EQ(get(NicGetTeamingMiiMon), "status 11");
  EXPECT_EQ(NicSetTeamingMiiMon("1"), ACCESSOR_INTERFACE_FAILED);
}

TEST_F(Teaming, ArpTargetZeroesTheWholeBuffer) {
  char b[300];
  std::memset(b, '#', sizeof b);
  // One byte below the 256 that the longest target needs is refused before the buffer is touched.
  EXPECT_EQ(NicGetTeamingArpIpTarget(b, 255), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(b[0], '#');
  EXPECT_EQ(NicGetTeamingArpIpTarget(b, 300), ACCESSOR_SUCCESS);
  for (char c : b) EXPECT_EQ(c, 0);
  Team::stored = Team::with(6, {8, '1', '0', '.', '0', '.', '0', '.', '1'});
  std::memset(b, '#', sizeof b);
  EXPECT_EQ(NicGetTeamingArpIpTarget(b, 256), ACCESSOR_SUCCESS);
  EXPECT_STREQ(b, "10.0.0.1");
  // The text ends at index 8, and the getter clears the rest up to the length it was given. Index
  // 256 keeps its '#', which shows that it stops there.
  for (size_t i = 8; i < 256; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(b[256], '#');
}

}  // namespace
