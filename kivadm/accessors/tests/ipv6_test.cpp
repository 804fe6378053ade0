// The IPv6 and IPv6 URL accessors against an in-process table whose slots
// keep an 812-byte and an 82-byte record (offsets written here from the
// layouts, apart from the accessors' descriptors).
#include "accessors/ipv6.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Ipv6 = accdouble::RecordSlots<IPv6ExtGroupRecord, 812>;
using Url = accdouble::RecordSlots<IPv6URLGroupRecord, 82>;
using Bytes = Ipv6::Bytes;
// Getters fill a caller's buffer of the given size and return 0 on success; setters take only the
// text and report through the same status type.
typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// The record doubles keep their bytes, write log and fail flag in static members, so SetUp resets
// both before hooking them into the table; otherwise one test's writes or failure flag would reach
// the next.
class Ipv6Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    Ipv6::reset();
    Url::reset();
    t_.getKivIPv6ExtGroup = Ipv6::get;
    t_.setKivIPv6ExtGroup = Ipv6::set;
    t_.getKivIPv6URLGroup = Url::get;
    t_.setKivIPv6URLGroup = Url::set;
  }
  // Must stay declared before scope_, which takes its address: members are built in this order and
  // destroyed in reverse, so the table outlives the scope that refers to it.
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

// Folds both results into one string so a single comparison covers them: the text on status 0,
// otherwise "status 2" and the like. length may not exceed the 128 bytes of b.
std::string get(Getter f, uint16_t length = 128) {
  static char b[128];
  // The buffer is static, so without this fill a getter that wrote nothing could pass on the text
  // of the call before.
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

// Writes raw bytes into the stored record. The offset is not checked: offset plus size must stay
// within 812.
void store(size_t offset, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), Ipv6::stored.begin() + long(offset));
}
// Stores a length byte and then the characters, without a terminator. Bytes of a longer earlier
// text stay behind it, so only the length byte marks the end. The text must fit that byte, at most
// 255 characters.
void storeText(size_t lengthAt, const std::string& text) {
  Ipv6::stored[lengthAt] = uint8_t(text.size());
  std::copy(text.begin(), text.end(), Ipv6::stored.begin() + long(lengthAt) + 1);
}
// The same layout as a byte list: "::1" gives 3, ':', ':', '1'. The vector starts out filled with
// the length, and the copy replaces all but the first byte.
Bytes lengthAndText(const std::string& t) {
  Bytes b(t.size() + 1, uint8_t(t.size()));
  std::copy(t.begin(), t.end(), b.begin() + 1);
  return b;
}

TEST_F(Ipv6Settings, SettersSendTheirFieldAlone) {
  const std::string a39(39, 'f'), a40(40, 'f');
  // The prefix length rows pin down the parsing: "300" is stored as its low byte, 300 - 256 = 44;
  // a leading blank is skipped; "0x40" stops at the x and gives 0. Five digits are refused with 2,
  // text without a leading number with 14.
  const struct {
    Setter set;
    std::string text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {IPv6Enabled, "1", 0, 0x1, 0, {1}},
      {IPv6Enabled, "0", 0, 0x1, 0, {0}},
      {IPv6Enabled, "yes", 2, 0, 0, {}},
      {IPv6SetIPAddress, a39, 0, 0x2, 1, lengthAndText(a39)},
      {IPv6SetIPAddress, "FE80::1", 0, 0x2, 1, lengthAndText("FE80::1")},  // unchanged, no syntax test
      {IPv6SetIPAddress, a40, 2, 0, 0, {}},
      {IPv6SetIPGateway, "fe80::fe", 0, 0x4, 42, lengthAndText("fe80::fe")},
      {IPv6SetIPGateway, a40, 2, 0, 0, {}},
      {IPv6SetPrefixLen, "64", 0, 0x8, 83, {0x40}},
      {IPv6SetPrefixLen, "300", 0, 0x8, 83, {44}},
      {IPv6SetPrefixLen, " 7", 0, 0x8, 83, {7}},
      {IPv6SetPrefixLen, "0x40", 0, 0x8, 83, {0}},
      {IPv6SetPrefixLen, "12345", 2, 0, 0, {}},
      {IPv6SetPrefixLen, "abc", 14, 0, 0, {}},
      {IPv6SetPrefixLen, "", 14, 0, 0, {}},
      {IPv6SetAutoConfig, "1", 0, 0x10, 84, {1}},
      {IPv6SetAutoConfig, "2", 2, 0, 0, {}},
      {IPv6SetAutoDns, "1", 0, 0x80, 167, {1}},
      {IPv6SetDnsSr1Address, "2001:db8::53", 0, 0x100, 168, lengthAndText("2001:db8::53")},
      {IPv6SetDnsSr2Address, a39, 0, 0x200, 209, lengthAndText(a39)},
      {IPv6SetDnsSr2Address, a40, 2, 0, 0, {}},
  };
  for (const auto& c : cases) {
    Ipv6::writes.clear();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc) << c.text;
    // Refused text must not reach the table, and such rows have no write to compare.
    if (c.rc != 0) {
      EXPECT_TRUE(Ipv6::writes.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(Ipv6::writes.size(), 1u) << c.text;
    EXPECT_EQ(Ipv6::writes[0].first, c.mask) << c.text;
    // Compares the whole record, so a byte set outside the field fails the case even when the mask
    // is right.
    EXPECT_EQ(Ipv6::writes[0].second, Ipv6::with(c.offset, c.bytes)) << c.text;
  }
  for (Setter s : {IPv6Enabled, IPv6SetIPAddress, IPv6SetPrefixLen, IPv6SetDnsSr1Address, IPv6URLSet})
    EXPECT_EQ(s(nullptr), 2u);
  // The text is valid here, so 11 can only come from the failing table operation, as opposed to 2
  // for a bad argument.
  Ipv6::fail = true;
  EXPECT_EQ(IPv6SetIPAddress("::1"), 11u);
}

TEST_F(Ipv6Settings, GettersAndTheirBufferChecks) {
  store(0, {1});
  storeText(1, "2001:db8::7");
  storeText(42, "2001:db8::1");
  store(83, {64});
  store(84, {2});
  storeText(85, "fe80::21e:c9ff:fe00:1");
  store(167, {2});
  storeText(168, "2001:db8::53");
  EXPECT_EQ(get(IPv6Enable), "1");
  EXPECT_EQ(get(IPv6GetIPAddress), "2001:db8::7");
  EXPECT_EQ(get(IPv6GetIPAddress, 40), "status 2") << "41 bytes whatever is stored";
  // 41 is the smallest size accepted: 40 characters and the terminator.
  EXPECT_EQ(get(IPv6GetIPGateway, 41), "2001:db8::1");
  EXPECT_EQ(get(IPv6GetPrefixLen), "64");
  EXPECT_EQ(get(IPv6GetPrefixLen, 2), "status 2") << "64 and its NUL need 3";
  EXPECT_EQ(get(IPv6GetAutoConfig), "0") << "only a stored 1 is on";
  EXPECT_EQ(get(IPv6GetAutoDns), "2") << "the stored byte as a number";
  EXPECT_EQ(get(IPv6GetLinkAddress), "fe80::21e:c9ff:fe00:1");
  // The text has 21 characters and needs 22 bytes. Unlike the address getter, this one measures
  // the stored text.
  EXPECT_EQ(get(IPv6GetLinkAddress, 21), "status 2") << "does not fit: nothing written";
  EXPECT_EQ(get(IPv6GetDnsSr1Address), "2001:db8::53");
  EXPECT_EQ(get(IPv6GetDnsSr2Address), "");
  EXPECT_EQ(get(IPv6GetLinkAddress, 1), "status 2");
  store(0, {2});
  EXPECT_EQ(get(IPv6Enable), "0");
  // A stored length beyond the 40-byte area counts as 40.
  Ipv6::stored[1] = 200;
  // Fills bytes 2 to 41, the whole address area. Byte 42 is already the gateway's length, so
  // trusting the stored 200 would run into the next fields.
  std::fill(Ipv6::stored.begin() + 2, Ipv6::stored.begin() + 42, 'a');
  EXPECT_EQ(get(IPv6GetIPAddress), std::string(40, 'a'));
  Ipv6::fail = true;
  EXPECT_EQ(get(IPv6GetLinkAddress), "status 11");
  // Still 2 while the table fails: the buffer check comes before the read.
  EXPECT_EQ(get(IPv6Enable, 1), "status 2");
  EXPECT_EQ(IPv6Enable(nullptr, 10), 2u);
}

TEST_F(Ipv6Settings, ExtendedAddressOffsets) {
  const struct {
    Getter address, prefix;
    // From address 3 on, each block is a prefix byte, a length byte and 40 characters, so offsets
    // advance by 42: 266, 308, 350. Address 2 breaks the pattern, with its text at 126 and its
    // prefix at 251.
    size_t prefixAt, lengthAt;
  } rows[] = {
      {IPv6GetExtAddr2, IPv6GetExtAddr2PrefixLen, 251, 126},   {IPv6GetExtAddr3, IPv6GetExtAddr3PrefixLen, 266, 267},
      {IPv6GetExtAddr4, IPv6GetExtAddr4PrefixLen, 308, 309},   {IPv6GetExtAddr5, IPv6GetExtAddr5PrefixLen, 350, 351},
      {IPv6GetExtAddr6, IPv6GetExtAddr6PrefixLen, 392, 393},   {IPv6GetExtAddr7, IPv6GetExtAddr7PrefixLen, 434, 435},
      {IPv6GetExtAddr8, IPv6GetExtAddr8PrefixLen, 476, 477},   {IPv6GetExtAddr9, IPv6GetExtAddr9PrefixLen, 518, 519},
      {IPv6GetExtAddr10, IPv6GetExtAddr10PrefixLen, 560, 561}, {IPv6GetExtAddr11, IPv6GetExtAddr11PrefixLen, 602, 603},
      {IPv6GetExtAddr12, IPv6GetExtAddr12PrefixLen, 644, 645}, {IPv6GetExtAddr13, IPv6GetExtAddr13PrefixLen, 686, 687},
      {IPv6GetExtAddr14, IPv6GetExtAddr14PrefixLen, 728, 729}, {IPv6GetExtAddr15, IPv6GetExtAddr15PrefixLen, 770, 771},
  };
  // Every address and prefix length distinct, so a getter reading a neighbour's bytes shows.
  for (size_t i = 0; i < std::size(rows); ++i) {
    Ipv6::stored[rows[i].prefixAt] = uint8_t(100 + i);
    storeText(rows[i].lengthAt, "2001:db8::" + std::to_string(i + 2));
  }
  Ipv6::stored[252] = 10;  // link-local prefix length
  // Reads start only after all blocks are filled; otherwise a wrong offset might hit a block still
  // empty.
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(get(rows[i].address), "2001:db8::" + std::to_string(i + 2)) << i + 2;
    EXPECT_EQ(get(rows[i].prefix), std::to_string(100 + i)) << i + 2;
  }
  EXPECT_EQ(get(IPv6GetLinkLocalPrefixLen), "10");
  // Unassigned: the empty text. The last block ends at the record's end.
  storeText(435, "");
  EXPECT_EQ(get(IPv6GetExtAddr7), "");
  Ipv6::stored[771] = 255;
  // Characters 772 to 811 are the record's last 40 bytes, so the stored length of 255 must be cut
  // to 40 to stay inside it.
  std::fill(Ipv6::stored.begin() + 772, Ipv6::stored.end(), 'z');
  EXPECT_EQ(get(IPv6GetExtAddr15), std::string(40, 'z'));
}

TEST_F(Ipv6Settings, UrlLimits) {
  const std::string u80(80, 'u');
  ASSERT_EQ(IPv6URLSet(u80.c_str()), 0u);
  ASSERT_EQ(Url::writes.size(), 1u);
  EXPECT_EQ(Url::writes[0].first, 1u);
  EXPECT_EQ(Url::writes[0].second, Url::with(0, lengthAndText(u80)));
  EXPECT_EQ(IPv6URLSet(std::string(81, 'u').c_str()), 2u);
  // The count is still 1: the 81-character text sent nothing.
  EXPECT_EQ(Url::writes.size(), 1u);
  Url::stored = Url::with(0, lengthAndText("https://[2001:db8::7]"));
  // The stored URL has only 21 characters, yet 82 bytes are required, enough for the full
  // 81-character area and its terminator.
  EXPECT_EQ(get(IPv6URLGet, 81), "status 2");
  EXPECT_EQ(get(IPv6URLGet, 82), "https://[2001:db8::7]");
  Url::stored[0] = 90;  // beyond the 81-byte area: 81 characters
  std::fill(Url::stored.begin() + 1, Url::stored.end(), 'v');
  EXPECT_EQ(get(IPv6URLGet, 100), std::string(81, 'v'));
  Url::fail = true;
  EXPECT_EQ(IPv6URLSet("x"), 11u);
  EXPECT_EQ(get(IPv6URLGet), "status 11");
}

}  // namespace
