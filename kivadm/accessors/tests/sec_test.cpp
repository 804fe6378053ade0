// The access policy accessors against an in-process table whose slots
// 164 / 165 keep a 19-byte record (offsets written here from the layout).
#include "accessors/sec.h"
#include "kivcommon/tracelog.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Sec = accdouble::RecordSlots<OobSecurityRecord, 19>;
using Bytes = Sec::Bytes;

// Both slots point at the shared record and every other member of the table stays null, because t_
// is value-initialised; an accessor that called another slot would find no function there.
class AccessPolicy : public ::testing::Test {
 protected:
  void SetUp() override {
    Sec::reset();
    t_.getKivOobSecurity = Sec::get;
    t_.setKivOobSecurity = Sec::set;
  }
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// The static buffer holds 64 bytes, so length must not exceed 64. Refilling it with '#' keeps text
// of an earlier call from passing as a result, and a nonzero status becomes "status N" so one
// string comparison covers both outcomes.
std::string get(Getter f, uint16_t length = 64) {
  static char b[64];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

// Each field has its own mask bit, and the offsets 0, 1, 5, 9, 10, 11 and 15 follow from widths 1,
// 4, 4, 1, 1, 4 and 4, 19 bytes in all. Numbers are little-endian: 300 is 2C 01 00 00. The fail
// count has one byte, so 300 is stored as 300 - 256 = 44. Text of 32 characters is refused, while
// 31 zeros still parse as 0.
TEST_F(AccessPolicy, SettersSendTheirFieldAlone) {
  const std::string t32(32, '1');
  const struct {
    Setter set;
    std::string text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {SecSetEnforcedClientIp, "192.168.1.0", ACCESSOR_SUCCESS, 2, 1, {0xC0, 0xA8, 0x01, 0x00}},
      {SecSetEnforcedClientIp, "192.168.1", ACCESSOR_FORMAT_FAILED, 0, 0, {}},
      {SecSetEnforcedClientIp, "192.168.1.300", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {SecSetEnforcedClientIp, "host.example", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {SecSetEnforcedClientIp, t32, ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {SecSetEnforcedClientIpMask, "255.255.255.0", ACCESSOR_SUCCESS, 4, 5, {0xFF, 0xFF, 0xFF, 0x00}},
      {SecEnforcedClientIpEnable, "1", ACCESSOR_SUCCESS, 1, 0, {1}},
      {SecEnforcedClientIpEnable, "on", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {SecSetEnforcedIpBlockEnable, "1", ACCESSOR_SUCCESS, 8, 9, {1}},
      {SecSetEnforcedIpBlockFailcount, "300", ACCESSOR_SUCCESS, 16, 10, {44}},
      {SecSetEnforcedIpBlockFailcount, "0x10", ACCESSOR_SUCCESS, 16, 10, {16}},
      {SecSetEnforcedIpBlockFailWindow, "60", ACCESSOR_SUCCESS, 32, 11, {60, 0, 0, 0}},
      {SecSetEnforcedIpBlockPenaltyTime, "300", ACCESSOR_SUCCESS, 64, 15, {0x2C, 0x01, 0, 0}},
      {SecSetEnforcedIpBlockPenaltyTime, t32, ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {SecSetEnforcedIpBlockPenaltyTime, std::string(31, '0'), ACCESSOR_SUCCESS, 64, 15, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the size check below would also count writes of earlier rows.
    Sec::writes.clear();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc);
    if (c.rc == ACCESSOR_SUCCESS) {
      ASSERT_EQ(Sec::writes.size(), 1u);
      EXPECT_EQ(Sec::writes[0].first, c.mask);
      EXPECT_EQ(Sec::writes[0].second, Sec::with(c.offset, c.bytes));
    } else {
      // Refused text must be caught before the set slot is called.
      EXPECT_TRUE(Sec::writes.empty());
    }
  }
  for (Setter s : {SecSetEnforcedClientIp, SecSetEnforcedClientIpMask, SecEnforcedClientIpEnable,
                   SecSetEnforcedIpBlockFailcount, SecSetEnforcedIpBlockPenaltyTime})
    EXPECT_EQ(s(nullptr), ACCESSOR_BAD_ARGUMENT);
}

TEST_F(AccessPolicy, GettersAndTheirWidths) {
  Sec::stored = Sec::with(0, {1, 10, 0, 0, 0, 255, 255, 255, 255, 2, 5, 60, 0, 0, 0, 0x2C, 0x01, 0, 0});
  EXPECT_EQ(get(SecEnforcedClientIpEnabled), "1");
  EXPECT_EQ(get(SecGetEnforcedClientIp, 11), "status 2");
  EXPECT_EQ(get(SecGetEnforcedClientIp, 12), "10.0.0.0");
  EXPECT_EQ(get(SecGetEnforcedClientIpMask, 12), "status 2");  // the text needs 16
  EXPECT_EQ(get(SecGetEnforcedClientIpMask, 16), "255.255.255.255");
  EXPECT_EQ(get(SecGetEnforcedIpBlockEnabled), "0");  // only a stored 1 is on
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailcount), "5");
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailWindow, 1), "status 2");
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailWindow, 3), "60");
  EXPECT_EQ(get(SecGetEnforcedIpBlockPenaltyTime, 3), "status 2");  // "300" needs 4
  EXPECT_EQ(get(SecGetEnforcedIpBlockPenaltyTime, 4), "300");
  // With the slots failing, valid arguments and an ample buffer still give an error from both
  // directions.
  Sec::fail = true;
  EXPECT_EQ(get(SecGetEnforcedIpBlockFailcount), "status 11");
  EXPECT_EQ(SecSetEnforcedClientIp("10.0.0.1"), ACCESSOR_INTERFACE_FAILED);
}

}  // namespace
