/*
 * Pins down the string checks and conversions, mostly through tables of texts and expected
 * results, where 1 means accepted or done and 0 refused. Checks and conversions are separate
 * functions and do not always read a text alike, so a leading zero means octal to StrValidateType
 * but decimal to StrToUINT8. Null arguments are tested beside the tables, since a failing row
 * prints its text. The last test turns on the global trace settings to see that a refused argument
 * leaves a trace line, then switches them off again.
 */
#include "kivcommon/strlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kivcommon/tracelog.h"

namespace {

struct TextCase {
  const char* text;
  int expected;
};

// The type is the numeric code handed to StrValidateType; the group comments in its table tell
// which code stands for which kind of value.
struct TypeCase {
  const char* text;
  uint32_t type;
  int expected;
};

// A prefix without digits still counts as numeric, so "0x" and "-0x" pass, while a lone "-" does
// not. Just the lower-case x is recognised.
TEST(StrChecks, Numeric) {
  const TextCase cases[] = {
      {"-12", 1}, {"0x12", 1}, {"0x", 1},  {"-0x", 1},  {"12", 1},  {"0", 1},
      {"-", 0},   {"", 0},     {"1.5", 0}, {"0X12", 0}, {"12a", 0}, {" 1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsNumeric(c.text), c.expected) << c.text;
  EXPECT_EQ(StrIsNumeric(nullptr), 0);
}

// Unlike StrIsNumeric, this check wants at least one digit after the prefix, so "0x" fails here.
TEST(StrChecks, HexValue) {
  const TextCase cases[] = {
      {"0x1F", 1}, {"0xff", 1}, {"0x0", 1}, {"0x", 0}, {"0X1F", 0}, {"1F", 0}, {"0x1G", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsHexValue(c.text), c.expected) << c.text;
}

TEST(StrChecks, CharacterDomainAndItsZeroXRule) {
  EXPECT_EQ(StrIsInCharacterDomain("abc", "abc"), 1);
  EXPECT_EQ(StrIsInCharacterDomain("abd", "abc"), 0);
  EXPECT_EQ(StrIsInCharacterDomain("", "abc"), 0);
  EXPECT_EQ(StrIsInCharacterDomain("abc", ""), 0);
  EXPECT_EQ(StrIsInCharacterDomain(nullptr, "abc"), 0);
  EXPECT_EQ(StrIsInCharacterDomain("abc", nullptr), 0);
  // Neither '0' nor 'x' is in the domain "z"; the prefix is skipped, not matched against it.
  EXPECT_EQ(StrIsInCharacterDomain("0x", "z"), 1);    // "0x" alone passes
  EXPECT_EQ(StrIsInCharacterDomain("0xzz", "z"), 1);  // tested from the third character
  EXPECT_EQ(StrIsInCharacterDomain("0Xzz", "z"), 0);  // only a lower-case x counts

  // The result is 1 when the text contains none of the listed characters: "abx" shares the x with
  // "xyz" and gives 0, and an empty list gives 1. Empty or null text gives 0.
  EXPECT_EQ(StrCharactersExist("abc", "xyz"), 1);
  EXPECT_EQ(StrCharactersExist("abx", "xyz"), 0);
  EXPECT_EQ(StrCharactersExist("", "xyz"), 0);
  EXPECT_EQ(StrCharactersExist(nullptr, "xyz"), 0);
  EXPECT_EQ(StrCharactersExist("abc", nullptr), 0);
  EXPECT_EQ(StrCharactersExist("abc", ""), 1);

  EXPECT_EQ(StrIsAlphanumeric("abC9"), 1);
  EXPECT_EQ(StrIsAlphanumeric("ab_9"), 0);
  EXPECT_EQ(StrIsAlphanumericUnderScore("ab_9"), 1);
  EXPECT_EQ(StrIsAlphabetic("abC"), 1);
  EXPECT_EQ(StrIsAlphabetic("ab1"), 0);
  EXPECT_EQ(StrIsAlphabetic(""), 0);
  // This check refuses the underscore, which StrIsValidDomainName accepts in "my_host.example".
  EXPECT_EQ(StrIsDomainName("a-b.c"), 1);
  EXPECT_EQ(StrIsDomainName("-ab"), 0);
  EXPECT_EQ(StrIsDomainName(".ab"), 0);
  EXPECT_EQ(StrIsDomainName("a_b"), 0);
}

TEST(StrChecks, ComparisonsAndSimpleTests) {
  EXPECT_EQ(StrLength(nullptr), 0u);
  EXPECT_EQ(StrLength("abc"), 3u);
  EXPECT_EQ(StrIsEmpty(""), 1);
  EXPECT_EQ(StrIsEmpty("a"), 0);
  // Null is not reported as empty, so a 0 from StrIsEmpty does not prove that there is text.
  EXPECT_EQ(StrIsEmpty(nullptr), 0);
  EXPECT_EQ(StrEqual("abc", "abc"), 1);
  EXPECT_EQ(StrEqual("abc", "ABC"), 0);
  EXPECT_EQ(StrEqual(nullptr, "abc"), 0);
  EXPECT_EQ(StrEqualNoCase("GetConfig", "getconfig"), 1);
  EXPECT_EQ(StrEqualNoCase("getconfi", "getconfig"), 0);
  EXPECT_EQ(StrFind("cfgLanNetworking", "Lan"), 1);
  EXPECT_EQ(StrFind("cfgLanNetworking", "lan"), 0);
  // StrToUpper works in place and needs a writable array. The byte 0xE9 lies outside ASCII and
  // must stay as it is.
  char text[] = "ab1-\xe9z";
  EXPECT_EQ(StrToUpper(text), 1);
  EXPECT_STREQ(text, "AB1-\xe9Z");
  EXPECT_EQ(StrToUpper(nullptr), 0);
  EXPECT_EQ(StrIsBoolean("1"), 1);
  EXPECT_EQ(StrIsBoolean("0"), 1);
  EXPECT_EQ(StrIsBoolean("01"), 0);
  EXPECT_EQ(StrIsBoolean(nullptr), 0);
}

TEST(StrChecks, ValidateType) {
  // The base follows the prefix, so "0377" is octal 255 and fits type 2, while "0400" is 256 and
  // does not. For types 6 and 7 the length decides: "-2147483648" has 11 characters and fails, and
  // "4294967296" has 10 and passes although it is above 2^32-1.
  const TypeCase cases[] = {
      // unsigned 8-bit, with the automatic base
      {"255", 2, 1},
      {"0xff", 2, 1},
      {"0377", 2, 1},
      {"256", 2, 0},
      {"-1", 2, 0},
      {"0400", 2, 0},
      {"0255", 2, 1},  // octal 173
      {"", 2, 0},
      {"abc", 2, 0},
      {"0x", 2, 1},
      // signed 8-bit
      {"-128", 3, 1},
      {"127", 3, 1},
      {"-129", 3, 0},
      {"128", 3, 0},
      {"-0x80", 3, 1},
      {"0xFFFFFF80", 3, 1},  // hexadecimal read unsigned and taken as signed: -128
      {"0xFFFFFF7F", 3, 0},
      // 16-bit
      {"65535", 4, 1},
      {"65536", 4, 0},
      {"-32768", 5, 1},
      {"32767", 5, 1},
      {"-32769", 5, 0},
      {"32768", 5, 0},
      // 32-bit: numeric and at most 10 characters, no range test
      {"4294967295", 6, 1},
      {"-2147483648", 7, 0},
      {"2147483647", 7, 1},
      {"-1", 6, 1},
      {"12345678901", 6, 0},
      // a reading above 2^32-1 saturates before the range test: it never wraps
      // into the range of a smaller type
      {"4294967296", 2, 0},
      {"4294967296", 4, 0},
      {"9999999999", 3, 0},
      {"9999999999", 5, 0},
      {"-9999999999", 3, 0},
      {"-4294967295", 2, 0},
      {"-4294967296", 2, 0},
      {"4294967296", 6, 1},
      // '-' negates modulo 2^32 for the unsigned types
      {"-429496729", 6, 1},
      {"-429496729", 2, 0},
      {"-0", 2, 1},
      // boolean and address
      {"1", 10, 1},
      {"0", 10, 1},
      {"true", 10, 0},
      {"2", 10, 0},
      {"192.168.0.1", 14, 1},
      {"192.168.0", 14, 1},
      {"1.2.3", 14, 0},
      // string and unknown codes
      {"anything", 0, 1},
      {"1", 1, 0},
      {"1", 8, 0},
      {"1", 9, 0},
      {"1", 11, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrValidateType(c.text, c.type), c.expected) << c.text << " type " << c.type;
  // Null passes as a string, code 0, but fails as a number or a boolean.
  EXPECT_EQ(StrValidateType(nullptr, 0), 1);
  EXPECT_EQ(StrValidateType(nullptr, 2), 0);
  EXPECT_EQ(StrValidateType(nullptr, 10), 0);
  EXPECT_EQ(StrIsUINT8("255"), 1);
  EXPECT_EQ(StrIsUINT16("65536"), 0);
  EXPECT_EQ(StrIsUINT32("0x1bb"), 1);
  EXPECT_EQ(StrIsINT32("-5"), 1);
}

TEST(StrChecks, IpAddress) {
  // A result of 1 does not promise four parts: "10.20.30" is accepted while "1.2.3" is not. Parts
  // above 255 or longer than three digits are refused, as is anything after the last digit.
  const TextCase cases[] = {
      {"192.168.0.1", 1}, {"0.0.0.0", 1},   {"10.20.30", 1},   {"255.255.255.255", 1},
      {"1.2.3.4.5", 0},   {"256.1.1.1", 0}, {"1.2.3", 0},      {"1.2.3.1000", 0},
      {"1.2.3.256", 0},   {"1.2.3.4a", 0},  {"1111.2.3.4", 0}, {"255.255.255.2550", 0},
      {"1.2.3.4 ", 0},    {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsIpAddress(c.text), c.expected) << c.text;
  EXPECT_EQ(StrIsIpAddress(nullptr), 0);
}

TEST(StrChecks, IPv6Address) {
  // Well-formed addresses can still be refused for what they denote. Loopback fails in both
  // spellings, multicast ff02 fails, and so does link-local, which runs from fe80 to febf. The
  // neighbour below, fe7f, passes, but fec0 above does not. A "::" needs a group after it, so
  // "2001:db8::" fails, and it cannot stand beside seven written groups that already fill the
  // rest.
  const TextCase cases[] = {
      {"2001:db8::1", 1},
      {"0:0:0:0:0:0:0:0", 1},
      {"2001:0db8:0000:0000:0000:0000:0000:0001", 1},
      {"1:2:3:4:5:6:7:8", 1},
      {"1:2:3:4:5:6:7:8:", 1},  // a ':' at the very end only separates
      {"::2", 1},
      {"::1", 0},
      {"0:0:0:0:0:0:0:1", 0},
      {"fe80::1", 0},
      {"FEBF::1", 0},
      {"fec0::1", 0},
      {"fe7f::1", 1},
      {"ff02::1", 0},
      {"2001:db8::", 0},
      {"1:2:3:4:5:6:7:8:9", 0},
      {"1:2:3:4:5:6:7::8", 0},
      {"12345::1", 0},
      {"1:2:3:4:5:6:7", 0},
      {"2001::db8::1", 0},
      {"2001:::1", 0},
      {":1:2:3:4:5:6:7", 0},
      {"::", 0},
      {"", 0},
      {"2001:db8::g", 0},
      {"2001:0db8:0000:0000:0000:0000:0000:000001", 0},  // 41 characters
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsValidIPv6Address(c.text), c.expected) << c.text;
  EXPECT_EQ(StrIsValidIPv6Address(nullptr), 0);
}

TEST(StrChecks, ExtractAddrFields) {
  char out[STR_IPV6_EXPANDED_SIZE];
  // Three groups are written, so "::" stands for the five zero groups that bring the total to
  // eight.
  ASSERT_EQ(StrExtractAddrFields("2001:db8::1", out), 1);
  EXPECT_STREQ(out, "2001:0db8:0000:0000:0000:0000:0000:0001");
  ASSERT_EQ(StrExtractAddrFields("1::", out), 0);
  ASSERT_EQ(StrExtractAddrFields(":1::2", out), 1);  // a leading ':' of the head is dropped
  EXPECT_STREQ(out, "0001:0000:0000:0000:0000:0000:0000:0002");
  ASSERT_EQ(StrExtractAddrFields("1:2:3:4:5:6:7:8", out), 1);
  EXPECT_STREQ(out, "0001:0002:0003:0004:0005:0006:0007:0008");
  // Eight groups of four digits and seven colons make 39 characters, so the buffer needs 40 bytes
  // with the terminator.
  EXPECT_EQ(strlen(out), 39u);
}

TEST(StrChecks, DomainName) {
  const TextCase cases[] = {
      {"example.com", 1},
      {"my_host.example", 1},
      {"example.com.", 1},
      {"a1.b2", 1},
      {"example", 0},
      {"-example.com", 0},
      {"example..com", 0},
      {"192.168.0.1", 0},
      {"exa mple.com", 0},
      {"exa@mple.com", 0},
      {"", 0},
      {".example.com", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsValidDomainName(c.text), c.expected) << c.text;
  EXPECT_EQ(StrIsValidDomainName(nullptr), 0);
}

TEST(StrChecks, EmailAddress) {
  // The part behind the '@' needs no dot, so "a@b" passes here although "example" fails as a
  // domain name.
  const TextCase cases[] = {
      {"Xavier@example.com", 1},
      {"a@b", 1},
      {"first.last-x_y@mail.example.org", 1},
      {"example.com", 0},
      {".a@example.com", 0},
      {"a@example.com.", 0},
      {"a@@example.com", 0},
      {"a@b@c", 0},
      {"a@", 0},  // nothing behind the '@'
      {"", 0},
      {"a b@example.com", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsValidEmailAddress(c.text), c.expected) << c.text;
  // 64 characters, the '@' and 63 more make 128, which is accepted; one more is refused.
  std::string longest = std::string(64, 'a') + "@" + std::string(63, 'b');
  EXPECT_EQ(StrIsValidEmailAddress(longest.c_str()), 1);
  std::string tooLong = longest + "b";
  EXPECT_EQ(StrIsValidEmailAddress(tooLong.c_str()), 0);
  EXPECT_EQ(StrIsValidEmailAddress(nullptr), 0);
}

TEST(StrConversions, Unsigned) {
  // The narrow conversions keep the low bits of the 32-bit result and do not saturate at their own
  // limits: 300 is 0x12C, whose low byte 0x2C is 44, and 70000 is 0x11170, which leaves 0x70.
  // Range errors therefore go unnoticed unless the text is checked first. Reading stops at the
  // first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
  struct {
    const char* text;
    uint32_t u8, u16, u32;
  } cases[] = {
      {"255", 255, 255, 255},
      {"0255", 255, 255, 255},  // decimal here, unlike the check
      {"0x1F", 0x1F, 0x1F, 0x1F},
      {"300", 44, 300, 300},
      {"70000", 0x70, 70000 & 0xFFFF, 70000},
      {"4294967295", 0xFF, 0xFFFF, 0xFFFFFFFFu},
      {"4294967296", 0xFF, 0xFFFF, 0xFFFFFFFFu},  // saturates instead of wrapping to 0
      {"99999999999", 0xFF, 0xFFFF, 0xFFFFFFFFu},
      {"-1", 0xFF, 0xFFFF, 0xFFFFFFFFu},  // negated modulo 2^32
      {"-4294967295", 1, 1, 1},
      {"-4294967296", 0xFF, 0xFFFF, 0xFFFFFFFFu},  // above 2^32-1: saturated, not negated
      {"12abc", 12, 12, 12},
      {"abc", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToUINT8(c.text), c.u8) << c.text;
    EXPECT_EQ(StrToUINT16(c.text), c.u16) << c.text;
    EXPECT_EQ(StrToUINT32(c.text), c.u32) << c.text;
  }
  EXPECT_EQ(StrToUINT32(nullptr), 0u);
}

TEST(StrConversions, Signed) {
  // Decimal text is clamped to the signed range, but hexadecimal text keeps its bit pattern, so
  // "0xFFFFFFFF" becomes -1 and not INT32_MAX.
  struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"-5", -5},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},  // saturates at the signed limits
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"0xFFFFFFFF", -1},  // hexadecimal read unsigned and taken as signed
      {"0x10", 16},
      {"010", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToINT32(c.text), c.value) << c.text;
  EXPECT_EQ(StrToBoolean("1"), 1);
  EXPECT_EQ(StrToBoolean("0"), 0);
  // The number itself comes back, not a normalised 0 or 1, so comparing the result with 1 is
  // meaningful only for text that StrIsBoolean accepts.
  EXPECT_EQ(StrToBoolean("7"), 7);
  EXPECT_EQ(StrToBoolean(nullptr), 0);
}

TEST(StrConversions, IpAddress) {
  uint8_t out[4] = {0, 0, 0, 0};
  EXPECT_EQ(StrToIpAddress("192.168.0.120", out, 4), 1);
  EXPECT_EQ(out[0], 192);
  EXPECT_EQ(out[1], 168);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 120);
  // Exactly four nonempty parts are required here, and the size passed must be 4, so 5 is refused
  // even for a good address.
  EXPECT_EQ(StrToIpAddress("1.2.3", out, 4), 0);
  EXPECT_EQ(StrToIpAddress("1.2.3.4.5", out, 4), 0);
  EXPECT_EQ(StrToIpAddress("1..3.4", out, 4), 0);
  EXPECT_EQ(StrToIpAddress("1.2.3.1000", out, 4), 0);
  EXPECT_EQ(StrToIpAddress("1.2.3.4", out, 5), 0);
  EXPECT_EQ(StrToIpAddress(nullptr, out, 4), 0);
  EXPECT_EQ(StrToIpAddress("9.8.7.6", nullptr, 4), 0);
}

TEST(StrConversions, DisplayTime) {
  char out[64];
  // The input is 14 digits in the order year, month, day, hour, minute, second. The output has 19
  // characters, hence 20 bytes with the terminator.
  ASSERT_EQ(StrToDisplayTime("20130415093012", out, sizeof out), 1);
  EXPECT_STREQ(out, "04/15/2013 09:30:12");
  EXPECT_EQ(StrToDisplayTime("2013041509301", out, sizeof out), 0);
  // Input of the wrong length clears the buffer, so the text from the previous call is gone.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(StrToDisplayTime(nullptr, out, sizeof out), 0);
  EXPECT_EQ(StrToDisplayTime("20130415093012", nullptr, 64), 0);

  // Exactly the room for the text and its terminator.
  char exact[20];
  EXPECT_EQ(StrToDisplayTime("20130415093012", exact, sizeof exact), 1);
  EXPECT_STREQ(exact, "04/15/2013 09:30:12");

  // A buffer below 20 bytes is never written past, and the result says so.
  char guarded[16];
  memset(guarded, 'G', sizeof guarded);
  // The call is told of 8 bytes while the array has 16, so an overrun would show in the 'G' bytes
  // behind them. Seven characters and the terminator fit, and the result is 0 although the buffer
  // holds the shortened text.
  EXPECT_EQ(StrToDisplayTime("20130415093012", guarded, 8), 0);
  EXPECT_STREQ(guarded, "04/15/2");
  for (size_t i = 8; i < sizeof guarded; ++i) EXPECT_EQ(guarded[i], 'G') << i;
}

TEST(StrChecks, RejectedArgumentsTraceTheAssertion) {
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  StrEqual(nullptr, "a");
  std::string out = testing::internal::GetCapturedStdout();
  // The level goes back to 0 before the expectations so that later tests do not print traces.
  TraceLogSetLevel(0);
  // The line names strlib.cpp, the place of the assertion, and not the file of the caller.
  EXPECT_NE(out.find("ERROR: strlib.cpp ["), std::string::npos) << out;
  EXPECT_NE(out.find("]: ** ASSERT FAILED\n"), std::string::npos) << out;
}

}  // namespace
