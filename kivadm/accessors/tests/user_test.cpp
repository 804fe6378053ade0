// The user accessors against the in-process interface table double: index
// limits, text limits, privilege texts (decimal and the "0x" form the getter
// prints), boolean texts, slot failures and a trace free of passwords.
#include "accessors/user_accessors.h"
#include "kivcommon/tracelog.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sysdouble::state;

// The double is installed and removed around each test. The removal matters to UsersUnbound at the
// end, which needs the global table pointer to be null.
class Users : public ::testing::Test {
 protected:
  void SetUp() override { sysdouble::install(); }
  void TearDown() override { sysdouble::uninstall(); }
};

typedef AccessorStatus (*Getter)(uint32_t, char*, uint16_t);
typedef AccessorStatus (*Setter)(uint32_t, const char*);

// One numeric property with the slots its getter and setter must use. The sample is written
// exactly as the getter prints it, so the same text serves as input and as expected output.
struct NumberProperty {
  const char* name;
  Getter get;
  Setter set;
  int readSlot, writeSlot;
  const char* sample;
};
const std::vector<NumberProperty> kNumbers = {
    {"Enabled", UserEnabled, UserEnable, 43, 42, "1"},
    {"SOLEnabled", UserSolEnabled, UserSolEnable, 45, 44, "1"},
    {"LanPrivilege", UserGetLanPrivilege, UserSetLanPrivilege, 35, 34, "4"},
    {"SerialPrivilege", UserGetSerialPrivilege, UserSetSerialPrivilege, 37, 36, "4"},
    {"KivPrivilege", UserGetKivPrivilege, UserSetKivPrivilege, 115, 114, "0x000001ff"},
};

std::string chars(size_t n, char c) { return std::string(n, c); }

// The check applies to the low eight bits of the index: 256 and 0x1000 both leave 0 and are
// refused like 0 itself, while 17 and 255 lie above the last user. An empty call list shows that
// the refusal comes before any slot is used.
TEST_F(Users, IndexesOutsideOneToSixteenAreRefusedWithoutACall) {
  char buffer[64];
  for (uint32_t index : {0u, 17u, 255u, 256u, 0x1000u}) {
    for (const auto& p : kNumbers) {
      EXPECT_EQ(p.get(index, buffer, sizeof buffer), 2u) << p.name << " " << index;
      EXPECT_EQ(p.set(index, p.sample), 2u) << p.name << " " << index;
    }
    EXPECT_EQ(UserGetName(index, buffer, sizeof buffer), 2u);
    EXPECT_EQ(UserSetName(index, "bob"), 2u);
    EXPECT_EQ(UserSetPassword(index, "pw"), 2u);
    EXPECT_EQ(UserValidate(index, "bob", "pw"), 2u);
    EXPECT_EQ(UserGetUserID(index, buffer, sizeof buffer), 2u);
  }
  EXPECT_TRUE(state().calls.empty());
  // Only the low eight bits are the user: 257 is user 1, 272 user 16.
  EXPECT_EQ(UserSetLanPrivilege(257, "3"), 0u);
  EXPECT_EQ(UserSetLanPrivilege(272, "2"), 0u);
  ASSERT_EQ(state().calls.size(), 2u);
  EXPECT_EQ(state().calls[0].user, 1);
  EXPECT_EQ(state().calls[1].user, 16);
  EXPECT_EQ(UserGetUserID(16, buffer, 4), 0u);
  EXPECT_STREQ(buffer, "16");
  // Three bytes would hold "16" and its terminator, but this getter asks for a fixed four.
  EXPECT_EQ(UserGetUserID(16, buffer, 3), 2u);
}

TEST_F(Users, EveryNumberRoundTripsAndReportsSlotFailures) {
  for (const auto& p : kNumbers) {
    // Calls made for the previous property are dropped so that the size of 1 below counts this
    // write alone.
    state().calls.clear();
    ASSERT_EQ(p.set(5, p.sample), 0u) << p.name;
    ASSERT_EQ(state().calls.size(), 1u);
    EXPECT_EQ(state().calls[0].slot, p.writeSlot) << p.name;
    EXPECT_EQ(state().calls[0].user, 5);
    char buffer[32] = {};
    ASSERT_EQ(p.get(5, buffer, sizeof buffer), 0u) << p.name;
    EXPECT_STREQ(buffer, p.sample) << p.name;
    EXPECT_EQ(state().calls.back().slot, p.readSlot);
    EXPECT_EQ(p.set(5, nullptr), 2u);
    EXPECT_EQ(p.get(5, nullptr, 32), 2u);
    // Failures are set by slot number, so the properties later in the list, which have other
    // slots, still start out working.
    state().fail[p.readSlot] = state().fail[p.writeSlot] = true;
    std::string before(buffer);
    EXPECT_EQ(p.set(5, p.sample), 11u) << p.name;
    EXPECT_EQ(p.get(5, buffer, sizeof buffer), 11u) << p.name;
    if (p.readSlot != 115) {  // 115 zeroes the buffer first
      EXPECT_EQ(std::string(buffer), before) << p.name;
    }
  }
}

struct PrivilegeCase {
  const char* text;
  AccessorStatus status;
  uint32_t sent;
};

// Whole decimal numbers and the "0x" form are sent; blank gives 14; any
// other text 2 and nothing is sent.
TEST_F(Users, PrivilegeTexts) {
  // The largest accepted number is 4294967295; one more is refused and not cut to fit. Blanks
  // around a number are allowed, but a sign, a blank inside it or trailing letters are not, and
  // "0x" needs at least one digit.
  const PrivilegeCase cases[] = {
      {"15", 0, 15},
      {"0", 0, 0},
      {"4", 0, 4},
      {"1", 0, 1},
      {" 3 ", 0, 3},
      {"511", 0, 511},
      {"0x000001ff", 0, 0x1ff},
      {"0X1FF", 0, 0x1ff},
      {"0x00000000", 0, 0},
      {"4294967295", 0, 0xFFFFFFFFu},
      {"0xffffffff", 0, 0xFFFFFFFFu},
      {"", 14, 0},
      {"   ", 14, 0},
      {"abc", 2, 0},
      {"0x", 2, 0},
      {"12ab", 2, 0},
      {"-1", 2, 0},
      {"+4", 2, 0},
      {"4294967296", 2, 0},
      {"0x100000000", 2, 0},
      {"0x1g", 2, 0},
      {"3 4", 2, 0},
  };
  for (Setter set : {UserSetLanPrivilege, UserSetSerialPrivilege, UserSetKivPrivilege}) {
    for (const auto& c : cases) {
      // Clearing here makes calls[0] the call of this row, and lets a refused row prove that it
      // sent nothing.
      state().calls.clear();
      EXPECT_EQ(set(2, c.text), c.status) << "'" << c.text << "'";
      if (c.status == 0) {
        ASSERT_EQ(state().calls.size(), 1u) << c.text;
        EXPECT_EQ(state().calls[0].value, c.sent) << c.text;
      } else {
        EXPECT_TRUE(state().calls.empty()) << c.text;
      }
    }
  }
  // The controller privilege text is at most 31 characters.
  EXPECT_EQ(UserSetKivPrivilege(2, (chars(30, '0') + "7").c_str()), 0u);
  // 31 zeros and the 7 make 32 characters. The line above has 31 and passes, so the limit concerns
  // the length of the text and not its value, which is 7 both times.
  EXPECT_EQ(UserSetKivPrivilege(2, (chars(31, '0') + "7").c_str()), 2u);
}

// A privilege word saved as read and written back keeps admin rights.
TEST_F(Users, KivPrivilegeWrittenBackAsReadIsKept) {
  state().value[2][115] = 0x1ff;
  // "0x", eight digits and the terminator need exactly 11 bytes; the call with 10 below is
  // refused.
  char buffer[11];
  ASSERT_EQ(UserGetKivPrivilege(2, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "0x000001ff");
  EXPECT_EQ(UserGetKivPrivilege(2, buffer, 10), 2u);
  // This writes back what the first read left in the buffer, so it also relies on the refused read
  // in between not having changed it.
  ASSERT_EQ(UserSetKivPrivilege(2, buffer), 0u);
  EXPECT_EQ(state().value[2][115], 0x1ffu);
}

TEST_F(Users, CodesAreShownOnlyWhenTheyFit) {
  state().value[3][35] = 15;
  char buffer[8] = "QQQQQQQ";
  EXPECT_EQ(UserGetLanPrivilege(3, buffer, 1), 2u);
  // "15" needs three bytes, so two are refused and the old text stays, while "5" fits in two
  // further down. The length needed here follows the value.
  EXPECT_EQ(UserGetLanPrivilege(3, buffer, 2), 2u);
  EXPECT_STREQ(buffer, "QQQQQQQ");
  EXPECT_EQ(UserGetLanPrivilege(3, buffer, 3), 0u);
  EXPECT_STREQ(buffer, "15");
  state().value[3][37] = 5;
  EXPECT_EQ(UserGetSerialPrivilege(3, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "5");
}

TEST_F(Users, BooleanTexts) {
  for (Setter set : {UserEnable, UserSolEnable}) {
    // The match is exact: no blanks, leading zeros or words, in contrast to the privilege texts,
    // which allow blanks around the number.
    for (const char* bad : {"", "2", "yes", "01", " 1", "true"}) EXPECT_EQ(set(4, bad), 2u) << bad;
    EXPECT_TRUE(state().calls.empty());
    EXPECT_EQ(set(4, "0"), 0u);
    EXPECT_EQ(set(4, "1"), 0u);
    ASSERT_EQ(state().calls.size(), 2u);
    EXPECT_EQ(state().calls[0].value, 0u);
    EXPECT_EQ(state().calls[1].value, 1u);
    state().calls.clear();
  }
  char buffer[2];
  // Only a stored 1 reads as "1". Other values such as 2 or 0xFF read as "0" with status 0, not as
  // an error.
  for (uint32_t stored : {0u, 1u, 2u, 0xFFu}) {
    state().value[4][43] = stored;
    ASSERT_EQ(UserEnabled(4, buffer, 2), 0u);
    EXPECT_STREQ(buffer, stored == 1 ? "1" : "0");
  }
  EXPECT_EQ(UserEnabled(4, buffer, 1), 2u);
}

TEST_F(Users, NameAndPasswordLimits) {
  const std::string name16 = chars(16, 'n');
  EXPECT_EQ(UserSetName(6, (name16 + "x").c_str()), 2u);
  EXPECT_TRUE(state().calls.empty());
  ASSERT_EQ(UserSetName(6, name16.c_str()), 0u);
  // A name of 16 characters needs 17 bytes with its terminator, so this buffer is one short and
  // the read is refused, not cut.
  char small[16];
  EXPECT_EQ(UserGetName(6, small, sizeof small), 2u);
  char buffer[17];
  ASSERT_EQ(UserGetName(6, buffer, sizeof buffer), 0u);
  EXPECT_EQ(std::string(buffer), name16);
  EXPECT_EQ(UserSetName(6, ""), 0u);
  ASSERT_EQ(UserGetName(6, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");

  state().calls.clear();
  // 20 characters is the longest password. 17 is tried below as well, because it is longer than a
  // name may be and must still pass.
  EXPECT_EQ(UserSetPassword(6, chars(21, 'p').c_str()), 2u);
  EXPECT_EQ(UserSetPassword(6, nullptr), 2u);
  EXPECT_TRUE(state().calls.empty());
  EXPECT_EQ(UserSetPassword(6, chars(20, 'p').c_str()), 0u);
  EXPECT_EQ(UserSetPassword(6, chars(17, 'p').c_str()), 0u);
  EXPECT_EQ(UserSetPassword(6, ""), 0u);  // the removal of a user writes it empty
  EXPECT_EQ(state().calls.size(), 3u);

  state().fail[38] = state().fail[39] = state().fail[40] = true;
  EXPECT_EQ(UserSetName(6, "a"), 11u);
  EXPECT_EQ(UserGetName(6, buffer, sizeof buffer), 11u);
  EXPECT_EQ(UserSetPassword(6, "a"), 11u);
}

TEST_F(Users, Validate) {
  ASSERT_EQ(UserSetName(7, "alice"), 0u);
  ASSERT_EQ(UserSetPassword(7, "Secret-77"), 0u);
  EXPECT_EQ(UserValidate(7, "alice", "Secret-77"), 0u);
  // A wrong password and a failing slot both give 11, while a missing or overlong argument gives 2
  // without a call.
  EXPECT_EQ(UserValidate(7, "alice", "wrong"), 11u);
  EXPECT_EQ(UserValidate(7, "bob", "Secret-77"), 11u);
  state().calls.clear();
  EXPECT_EQ(UserValidate(7, nullptr, "x"), 2u);
  EXPECT_EQ(UserValidate(7, "alice", nullptr), 2u);
  EXPECT_EQ(UserValidate(7, chars(17, 'a').c_str(), "x"), 2u);
  EXPECT_EQ(UserValidate(7, "alice", chars(21, 'p').c_str()), 2u);
  EXPECT_TRUE(state().calls.empty());
  state().fail[41] = true;
  EXPECT_EQ(UserValidate(7, "alice", "Secret-77"), 11u);
}

TEST_F(Users, NoPasswordByteInTheTrace) {
  const std::string secret = "Wq9Kx4Tr";
  // Each path that handles the password runs with full tracing: a successful write, a match, a
  // mismatch, an overlong text and a failing slot.
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  TraceLogMessage(TRACE_LEVEL_ERROR, "trace is on\n");
  EXPECT_EQ(UserSetName(8, "carol"), 0u);
  EXPECT_EQ(UserSetPassword(8, secret.c_str()), 0u);
  EXPECT_EQ(UserValidate(8, "carol", secret.c_str()), 0u);
  EXPECT_EQ(UserValidate(8, "carol", (secret + "x").c_str()), 11u);
  EXPECT_EQ(UserSetPassword(8, (secret + chars(20, 'z')).c_str()), 2u);
  state().fail[40] = true;
  EXPECT_EQ(UserSetPassword(8, secret.c_str()), 11u);
  std::string out = testing::internal::GetCapturedStdout();
  // The trace settings are global, so they are switched off again before other tests run.
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  // Searching an empty capture for the password would succeed without proving a thing, so first
  // the trace must be seen to hold output.
  EXPECT_NE(out.find("ASSERT FAILED"), std::string::npos);
  // Looks for each run of three neighbouring characters, six for this eight-character password, so
  // that a password printed in part is found too.
  for (size_t i = 0; i + 3 <= secret.size(); ++i) EXPECT_EQ(out.find(secret.substr(i, 3)), std::string::npos) << out;
}

TEST(UsersUnbound, FailWithoutATable) {
  // The rest of the test has meaning only with no table bound, so it stops here if an earlier test
  // left one behind.
  ASSERT_EQ(g_pKivIpmi, nullptr);
  char buffer[32];
  // The arguments are all valid, so the 11 can only come from the missing table. It is the same
  // status that a failing slot gives.
  EXPECT_EQ(UserEnabled(1, buffer, sizeof buffer), 11u);
  EXPECT_EQ(UserSetName(1, "x"), 11u);
  EXPECT_EQ(UserGetName(1, buffer, sizeof buffer), 11u);
  EXPECT_EQ(UserValidate(1, "x", "y"), 11u);
}

}  // namespace
