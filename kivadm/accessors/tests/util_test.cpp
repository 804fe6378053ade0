// Value helpers and the start status map of the accessor layer.
#include "accessors/syscore.h"
#include "accessors/util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SscanfIPaddress, Cases) {
  const struct {
    const char* text;
    AccessorStatus rc;
    uint8_t b[4];
  } cases[] = {
      {"192.168.0.1", 0, {192, 168, 0, 1}},
      {"0.0.0.0", 0, {0, 0, 0, 0}},
      {"255.255.255.255", 0, {255, 255, 255, 255}},
      {"10.1.2.3.4", 0, {10, 1, 2, 3}},  // text after the fourth number is ignored
      {"192.168.0.256", 2, {}},
      {"10.1.2", 14, {}},
      {"", 14, {}},
      {"a.b.c.d", 14, {}},
      {"-1.0.0.0", 2, {}},
  };
  for (const auto& c : cases) {
    // 0xEE appears in no expected address, so a byte left untouched by a successful call would
    // show up, and a refused call can be seen to have left the first byte alone.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(SscanfIPaddress(c.text, out), c.rc) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.b, c.b + 4)) << c.text;
    } else {
      EXPECT_EQ(out[0], 0xEE) << "nothing written for " << c.text;
    }
  }
  uint8_t out[4];
  EXPECT_EQ(SscanfIPaddress(nullptr, out), 14u);
}

TEST(SprintfIPaddress, Cases) {
  char buf[16];
  const uint8_t zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(SprintfIPaddress(buf, zero), 0u);
  EXPECT_STREQ(buf, "0.0.0.0");
  // The longest possible text: 15 characters and the NUL fill buf exactly.
  const uint8_t max[4] = {255, 255, 255, 255};
  EXPECT_EQ(SprintfIPaddress(buf, max), 0u);
  EXPECT_STREQ(buf, "255.255.255.255");
  EXPECT_EQ(SprintfIPaddress(nullptr, max), 14u);
}

TEST(ValidateBooleanValue, OnlyExactlyZeroOrOne) {
  EXPECT_EQ(ValidateBooleanValue("0"), 1);
  EXPECT_EQ(ValidateBooleanValue("1"), 1);
  // Each text is one that a looser number or flag parser might take: a repeated digit, blanks on
  // either side, a word.
  const char* refused[] = {"00", "1 ", "", "2", "true", " 1"};
  for (const char* t : refused) EXPECT_EQ(ValidateBooleanValue(t), 0) << "'" << t << "'";
  EXPECT_EQ(ValidateBooleanValue(nullptr), 0);
}

TEST(TokenizeString, Cases) {
  const struct {
    const char* text;
    char sep;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}},
      {"a,,b", ',', {"a"}},  // an empty run ends the list
      {",a", ',', {}},
      {"", ',', {}},
      {"abc", ',', {"abc"}},
      {"a,b,", ',', {"a", "b"}},
      {"x/y=z/w", '/', {"x", "y=z", "w"}},
  };
  for (const auto& c : cases) {
    // The count starts at 99 to show that TokenizeString resets it even when the text has no
    // tokens.
    TokenList list{99, nullptr};
    ASSERT_EQ(TokenizeString(c.text, c.sep, &list), 0u) << c.text;
    ASSERT_EQ(list.count, c.tokens.size()) << c.text;
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_EQ(list.tokens[i], c.tokens[i]) << c.text;
    FreeTokens(&list);
  }
  TokenList list{};
  EXPECT_EQ(TokenizeString(nullptr, ',', &list), 2u);
  EXPECT_EQ(TokenizeString("a", 0, &list), 2u);
  EXPECT_EQ(TokenizeString("a", ',', nullptr), 2u);
  // Releasing must accept a null list and a list without a token array, so callers can free
  // unconditionally.
  FreeTokens(nullptr);
  TokenList empty{0, nullptr};
  FreeTokens(&empty);
}

TEST(FwcoreInitStatusMap, Table) {
  const struct {
    KivIpmiStatus in;
    AccessorStatus out;
  } cases[] = {{0, 0}, {2, 12}, {3, 23}, {4, 2}, {11, 11}, {1, 1}, {5, 1}, {6, 1}, {7, 1}, {15, 1}};
  // The mapping is no identity: 2, 3 and 4 become 12, 23 and 2, while the codes 5, 6, 7 and 15 all
  // collapse to 1.
  for (const auto& c : cases) EXPECT_EQ(FwcoreInitStatusMap(c.in), c.out) << c.in;
}
