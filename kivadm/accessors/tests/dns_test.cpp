// The DNS accessors against an in-process table whose slots 118 / 119 keep a
// 333-byte record (offsets written here from the group's layout) and log
// each write with its mask.
#include "accessors/dns.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Dns = accdouble::RecordSlots<DnsDdnsGroupRecord, 333>;
using Bytes = Dns::Bytes;

// The test's view of the stand-in's state.
struct View {
  // These are references to the static state of Dns, not copies: assigning g.stored changes what
  // the next getter reads, and g.writes grows as the setters run.
  Bytes& stored = Dns::stored;
  std::vector<std::pair<uint16_t, Bytes>>& writes = Dns::writes;
  bool& fail = Dns::fail;
} g;

class DnsAccessors : public ::testing::Test {
 protected:
  // The state sits in statics, so without the reset one test's record, log and failure flag would
  // carry over to the next. scope_ was built earlier from the address of t_, which is why slots
  // filled here still take effect.
  void SetUp() override {
    Dns::reset();
    t_.getKivDnsDdnsGroup = Dns::get;
    t_.setKivDnsDdnsGroup = Dns::set;
  }
  // Declared before scope_ so that it is destroyed after it; the scope refers to this table.
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// Folds status and text into one comparable string. The buffer is static, so it is refilled with
// '#' to keep an earlier call's text from passing as this one's result. length must not exceed
// 300, the size of b.
std::string get(Getter f, uint16_t length = 300) {
  static char b[300];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

Bytes with(size_t offset, const Bytes& bytes) { return Dns::with(offset, bytes); }

TEST_F(DnsAccessors, ServerAddressesKeepTheLowEightBits) {
  // Each part of the address is cut to one byte: 300 is 0x12C and is sent as 0x2C, 256 becomes 0
  // and 4294967295 becomes 255. Text after the fourth number is ignored, while three numbers are a
  // format failure. The 32-character text is refused for its length, although it begins with a
  // valid address.
  const struct {
    Setter set;
    const char* text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {DnsSetPrimaryServerAddress, "10.1.2.3", ACCESSOR_SUCCESS, 2, 1, {10, 1, 2, 3}},
      {DnsSetPrimaryServerAddress, "300.1.1.1", ACCESSOR_SUCCESS, 2, 1, {0x2C, 1, 1, 1}},
      {DnsSetPrimaryServerAddress, "10.1.2.3xyz", ACCESSOR_SUCCESS, 2, 1, {10, 1, 2, 3}},
      {DnsSetPrimaryServerAddress, "10.1.2", ACCESSOR_FORMAT_FAILED, 0, 0, {}},
      {DnsSetPrimaryServerAddress, "", ACCESSOR_FORMAT_FAILED, 0, 0, {}},
      {DnsSetPrimaryServerAddress, nullptr, ACCESSOR_BAD_ARGUMENT, 0, 0, {}},
      {DnsSetPrimaryServerAddress, "10.1.2.3                        ", ACCESSOR_BAD_ARGUMENT, 0, 0, {}},  // 32
      {DnsSetSecondaryServerAddress, "10.1.2.3", ACCESSOR_SUCCESS, 4, 5, {10, 1, 2, 3}},
      {DnsSetSecondaryServerAddress, "4294967295.0.0.256", ACCESSOR_SUCCESS, 4, 5, {255, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    g.writes.clear();
    EXPECT_EQ(c.set(c.text), c.rc);
    if (c.rc == ACCESSOR_SUCCESS) {
      ASSERT_EQ(g.writes.size(), 1u);
      EXPECT_EQ(g.writes[0].first, c.mask);
      // The entire record is compared, so a stray byte in a neighbouring field fails the case too.
      EXPECT_EQ(g.writes[0].second, with(c.offset, c.bytes));
    } else {
      EXPECT_TRUE(g.writes.empty());
    }
  }
}

TEST_F(DnsAccessors, ServerGettersCheckTheDefaultsWidthThenTheText) {
  // One run of eight bytes fills both addresses: the primary at 1 to 4, the secondary at 5 to 8.
  g.stored = with(1, {192, 168, 100, 200, 10, 0, 0, 1});
  EXPECT_EQ(get(DnsGetPrimaryServerAddress, 11), "status 2");
  EXPECT_EQ(get(DnsGetPrimaryServerAddress, 12), "status 2");  // needs 16
  EXPECT_EQ(get(DnsGetPrimaryServerAddress, 16), "192.168.100.200");
  EXPECT_EQ(get(DnsGetSecondaryServerAddress, 12), "10.0.0.1");
}

TEST_F(DnsAccessors, NamesAndTheirLimits) {
  std::string n64(64, 'k'), n65(65, 'k'), d255(255, 'd'), d256(256, 'd');
  EXPECT_EQ(DnsSetKivName(n65.c_str()), ACCESSOR_TEXT_TOO_LONG);
  EXPECT_EQ(DnsSetDomainName(d256.c_str()), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(DnsSetKivName(nullptr), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(DnsSetDomainName(nullptr), ACCESSOR_BAD_ARGUMENT);
  EXPECT_TRUE(g.writes.empty());
  EXPECT_EQ(DnsSetKivName(n64.c_str()), ACCESSOR_SUCCESS);
  EXPECT_EQ(DnsSetDomainName(d255.c_str()), ACCESSOR_SUCCESS);
  ASSERT_EQ(g.writes.size(), 2u);
  EXPECT_EQ(g.writes[0].first, 16);
  // Names are kept as a length byte followed by the characters, without a terminator. The 64
  // characters fill bytes 11 to 74, right up to the flag at 75; the domain name's 255 fill 77 to
  // 331 of the 333.
  EXPECT_EQ(g.writes[0].second[10], 64);
  EXPECT_EQ(std::string(g.writes[0].second.begin() + 11, g.writes[0].second.begin() + 75), n64);
  EXPECT_EQ(g.writes[1].first, 64);
  EXPECT_EQ(g.writes[1].second[76], 255);
  EXPECT_EQ(std::string(g.writes[1].second.begin() + 77, g.writes[1].second.begin() + 332), d255);

  g.stored = g.writes[0].second;
  // The 64 characters fit but their terminator doesn't, hence 65 on the next line.
  EXPECT_EQ(get(DnsGetKivName, 64), "status 2");
  EXPECT_EQ(get(DnsGetKivName, 65), n64);
  g.stored = g.writes[1].second;
  EXPECT_EQ(get(DnsGetDomainName, 256), d255);
  EXPECT_EQ(get(DnsGetDomainName, 255), "status 10");
}

TEST_F(DnsAccessors, AStoredNameLengthBeyondItsAreaIsRefused) {
  // The name area is 64 bytes: a length above that is a malformed answer.
  for (uint8_t n : {65, 200, 255}) {
    // 65 is the smallest length that overruns the area.
    g.stored = with(10, {n});
    char b[300] = "untouched";
    EXPECT_EQ(DnsGetKivName(b, sizeof b), ACCESSOR_UNKNOWN_VALUE);
    EXPECT_STREQ(b, "untouched");
  }
}

TEST_F(DnsAccessors, DomainNameFitsOrGivesTen) {
  g.stored = with(76, {8, 'M', 'Y', 'D', 'O', 'M', 'A', 'I', 'N'});
  EXPECT_EQ(get(DnsGetDomainName, 9), "MYDOMAIN");
  // Two checks with different results: a length of 8 fails the fixed minimum and gives 2, whatever
  // the name. A length of 9 passes it and gives 10 if the stored name then turns out too long.
  EXPECT_EQ(get(DnsGetDomainName, 8), "status 2");
  g.stored = with(76, {9, 'M', 'Y', 'D', 'O', 'M', 'A', 'I', 'N', 'S'});
  char b[16] = "untouched";
  EXPECT_EQ(DnsGetDomainName(b, 9), ACCESSOR_BUFFER_TOO_SMALL);
  EXPECT_STREQ(b, "untouched");
}

TEST_F(DnsAccessors, Flags) {
  // The value 2 separates the two readings: DnsFromDhcp reports it as "0", DnsDomainNameFromDhcp
  // as "1".
  g.stored = with(0, {2});
  g.stored[75] = 2;
  g.stored[9] = 1;
  EXPECT_EQ(get(DnsFromDhcp), "0");
  EXPECT_EQ(get(DnsDomainNameFromDhcp), "1");
  EXPECT_EQ(get(DnsEnabled), "1");
  EXPECT_EQ(get(DnsDomainNameFromDhcp, 5), "status 2");
  EXPECT_EQ(get(DnsFromDhcp, 1), "status 2");
  g.fail = true;
  char b[8] = "xxxxxxx";
  EXPECT_EQ(DnsDomainNameFromDhcp(b, sizeof b), ACCESSOR_INTERFACE_FAILED);
  // This getter writes "0" even when the read fails, so callers must look at the status and not at
  // the text.
  EXPECT_STREQ(b, "0");
  g.fail = false;

  const struct {
    Setter set;
    const char* text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
  } cases[] = {
      {DnsEnable, "yes", ACCESSOR_BAD_ARGUMENT, 0, 0},
      {DnsEnable, nullptr, ACCESSOR_BAD_ARGUMENT, 0, 0},
      {DnsEnable, "1", ACCESSOR_SUCCESS, 8, 9},
      {DnsEnableDhcp, "1", ACCESSOR_SUCCESS, 1, 0},
      {DnsDomainNameEnableDhcp, "1", ACCESSOR_SUCCESS, 32, 75},
      {DnsDomainNameEnableDhcp, "2", ACCESSOR_BAD_ARGUMENT, 0, 0},
  };
  for (const auto& c : cases) {
    g.writes.clear();
    EXPECT_EQ(c.set(c.text), c.rc);
    if (c.rc == ACCESSOR_SUCCESS) {
      ASSERT_EQ(g.writes.size(), 1u);
      EXPECT_EQ(g.writes[0].first, c.mask);
      EXPECT_EQ(g.writes[0].second, with(c.offset, {1}));
    } else {
      EXPECT_TRUE(g.writes.empty());
    }
  }
}

}  // namespace
