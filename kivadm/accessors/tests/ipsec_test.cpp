// The IPsec and IKE policy accessors against an in-process table whose
// indexed slots keep one record per instance (offsets written here from the
// layouts).
#include "accessors/ipsec.h"
#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using accdouble::IndexedSlots;
using Ipsec = IndexedSlots<IPSecGroupRecord, 123>;
using Ike = IndexedSlots<IkeGroupRecord, 70>;

// Tests two groups of indexed policy records, IPsec with instances 1 to 16 and IKE with 1 to 4.
// Setters run from tables through runSetCases, which compares the logged index, mask and whole
// record with the row. Getter tests fill a stored record byte by byte and read it back as text
// through get. The slot doubles keep their records, log and fail flag per type rather than per
// fixture, so SetUp resets both before each test.
typedef AccessorStatus (*Getter)(uint32_t, char*, uint16_t);
typedef AccessorStatus (*Setter)(uint32_t, const char*);

class Policies : public ::testing::Test {
 protected:
  void SetUp() override {
    Ipsec::reset();
    Ike::reset();
    t_.getKivIPSecGroup = Ipsec::get;
    t_.setKivIPSecGroup = Ipsec::set;
    t_.getKivIkeGroup = Ike::get;
    t_.setKivIkeGroup = Ike::set;
  }
  // Must stay ahead of scope_, which takes its address and so has to be destroyed first.
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

// Gives the text on success and "status N" otherwise, so one comparison covers both. Refilling b
// with '#' stops text left by an earlier call from matching.
std::string get(Getter f, uint32_t index, uint16_t length = 64) {
  static char b[64];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(index, b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}
Bytes lengthAndText(const std::string& t) {
  // Every byte starts as the length and the copy then overwrites all but the first: "p" becomes 1,
  // 'p'. The length has to fit in one byte.
  Bytes b(t.size() + 1, uint8_t(t.size()));
  std::copy(t.begin(), t.end(), b.begin() + 1);
  return b;
}

// In refused rows mask, offset and bytes are fillers that are not compared. text is a std::string
// and cannot be null, so null is tested outside the tables.
struct SetCase {
  Setter set;
  uint32_t index;
  std::string text;
  AccessorStatus rc;
  uint16_t mask;
  size_t offset;
  Bytes bytes;
};

// Slots must be the group that the setters in the table write to, or the log checked here stays
// empty. A failed ASSERT leaves only this function, and the calling test goes on.
template <typename Slots>
void runSetCases(const std::vector<SetCase>& cases) {
  for (const auto& c : cases) {
    // Leaves this row's write alone in the log, so a refused row can require it to be empty.
    Slots::writes.clear();
    EXPECT_EQ(c.set(c.index, c.text.c_str()), c.rc) << c.text << " #" << c.index;
    if (c.rc != 0) {
      EXPECT_TRUE(Slots::writes.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(Slots::writes.size(), 1u) << c.text;
    EXPECT_EQ(std::get<0>(Slots::writes[0]), int(c.index)) << c.text;
    EXPECT_EQ(std::get<1>(Slots::writes[0]), c.mask) << c.text;
    EXPECT_EQ(std::get<2>(Slots::writes[0]), Slots::with(c.offset, c.bytes)) << c.text;
  }
}

TEST_F(Policies, IpsecSettersAndInstanceRange) {
  const std::string n20(20, 'n'), a40(40, 'a'), digits20 = "12345678901234567890";
  // Offsets follow from the field sizes: a length byte and 20 characters put the address at 21,
  // and its 1 + 40 bytes put the prefix at 62. Each field has its own mask bit, in layout order.
  // Numbers are stored low byte first and cut to size: prefix 300 becomes 44, port 65536 becomes
  // 0, and 70000 is kept as its low 16 bits, 0x1170. An empty text gives 2, but "abc" or a number
  // beyond 32 bits gives 14.
  runSetCases<Ipsec>({
      {IPSecSetFrPlyName, 3, n20, 0, 0x1, 0, lengthAndText(n20)},
      {IPSecSetFrPlyName, 3, n20 + "n", 2, 0, 0, {}},
      {IPSecSetFrPlyName, 0, "p", 2, 0, 0, {}},
      {IPSecSetFrPlyName, 17, "p", 2, 0, 0, {}},
      {IPSecSetFrPlyName, 16, "p", 0, 0x1, 0, lengthAndText("p")},
      {IPSecSetRemoteAddr, 1, a40, 0, 0x2, 21, lengthAndText(a40)},
      {IPSecSetRemoteAddr, 1, a40 + "a", 2, 0, 0, {}},
      {IPSecSetRemotePrefix, 1, "24", 0, 0x4, 62, {0x18}},
      {IPSecSetRemotePrefix, 1, "300", 0, 0x4, 62, {44}},
      {IPSecSetRemotePrefix, 1, "", 2, 0, 0, {}},
      {IPSecSetRemotePrefix, 1, "abc", 14, 0, 0, {}},
      {IPSecSetProtocolPort, 2, "500", 0, 0x8, 63, {0xF4, 0x01}},
      {IPSecSetProtocolPort, 2, "65536", 0, 0x8, 63, {0, 0}},
      {IPSecSetProtocolPort, 2, digits20, 14, 0, 0, {}},
      {IPSecSetProtocolPort, 2, "4294967296", 14, 0, 0, {}},
      {IPSecSetProtocolPortDir, 2, "1", 0, 0x10, 65, {1}},
      {IPSecSetLocalPort, 2, "4500", 0, 0x20, 66, {0x94, 0x11}},
      {IPSecSetLocalPortDir, 2, "1", 0, 0x40, 68, {1}},
      {IPSecSetLocalPortDir, 2, "2", 2, 0, 0, {}},
      {IPSecSetRemotePort, 2, "22", 0, 0x80, 69, {22, 0}},
      {IPSecSetRemotePortDir, 2, "0", 0, 0x100, 71, {0}},
      {IPSecSetTrnfmGrp, 4, "3", 0, 0x200, 72, {3}},
      {IPSecSetTrnfmGrpSet, 4, "70000", 0, 0x400, 73, {0x70, 0x11, 0, 0}},
      {IPSecSetTrnfmGrpSet, 4, "0x10", 0, 0x400, 73, {16, 0, 0, 0}},
      {IPSecSetTrnfmGrpSet, 4, digits20, 14, 0, 0, {}},
      {IPSecSetTunnelAddr, 5, "2001:db8::9", 0, 0x800, 77, lengthAndText("2001:db8::9")},
      {IPSecSetTunnelTrnfmGrp, 5, "2", 0, 0x1000, 118, {2}},
      {IPSecSetTunnelTrnfmGrpSet, 5, "20", 0, 0x2000, 119, {20, 0, 0, 0}},
  });
  EXPECT_EQ(IPSecSetFrPlyName(1, nullptr), 2u);
  Ipsec::fail = true;
  EXPECT_EQ(IPSecSetRemotePort(1, "1"), 11u);
}

TEST_F(Policies, IpsecGettersReadTheirInstance) {
  // A reference into the stored record, so the bytes set below are what the getters for instance 7
  // read.
  Bytes& r = Ipsec::at(7);
  Bytes name = lengthAndText("web-policy");
  std::copy(name.begin(), name.end(), r.begin());
  Bytes address = lengthAndText("10.0.0.0");
  std::copy(address.begin(), address.end(), r.begin() + 21);
  r[62] = 8;
  r[63] = 0x50;  // port 80
  r[65] = 2;
  r[66] = 0xFF;
  r[67] = 0xFF;
  r[72] = 1;
  // Low byte first, these four bytes make 0x12345678, which is 305419896 in the getter's text.
  r[73] = 0x78;
  r[74] = 0x56;
  r[75] = 0x34;
  r[76] = 0x12;
  r[77] = 45;  // beyond the 40-byte area: 40
  std::fill(r.begin() + 78, r.begin() + 118, 't');
  r[118] = 3;
  EXPECT_EQ(get(IPSecGetFrPlyName, 7), "web-policy");
  // The ten-character name would fit in 20 bytes; the limit follows the field, which holds up to
  // 20 characters, and not the text.
  EXPECT_EQ(get(IPSecGetFrPlyName, 7, 20), "status 2");
  EXPECT_EQ(get(IPSecGetRemoteAddr, 7), "10.0.0.0");
  EXPECT_EQ(get(IPSecGetRemoteAddr, 7, 40), "status 2");
  EXPECT_EQ(get(IPSecGetRemotePrefix, 7), "8");
  EXPECT_EQ(get(IPSecGetProtocolPort, 7), "80");
  EXPECT_EQ(get(IPSecGetProtocolPortDir, 7), "2") << "the stored byte";
  EXPECT_EQ(get(IPSecGetLocalPort, 7), "65535");
  EXPECT_EQ(get(IPSecGetLocalPort, 7, 5), "status 2");
  EXPECT_EQ(get(IPSecGetTrnfmGrp, 7), "1");
  EXPECT_EQ(get(IPSecGetTrnfmGrpSet, 7), "305419896");
  EXPECT_EQ(get(IPSecGetTunnelAddr, 7), std::string(40, 't'));
  EXPECT_EQ(get(IPSecGetTunnelTrnfmGrp, 7), "3");
  EXPECT_EQ(get(IPSecGetRemotePort, 8), "0") << "another instance";
  EXPECT_EQ(get(IPSecGetRemotePort, 17), "status 2");
  EXPECT_EQ(get(IPSecGetRemotePort, 0), "status 2");

  // Drops the reads counted so far, so the check below covers the instance number calls alone.
  Ipsec::reads = 0;
  EXPECT_EQ(get(IPSecGetInstanceID, 5, 4), "5");
  EXPECT_EQ(get(IPSecGetInstanceID, 16, 4), "16");
  // Even a one-digit number needs 4 bytes offered.
  EXPECT_EQ(get(IPSecGetInstanceID, 5, 3), "status 2");
  EXPECT_EQ(get(IPSecGetInstanceID, 17, 4), "status 2");
  EXPECT_EQ(Ipsec::reads, 0) << "the instance number is not read";
  Ipsec::fail = true;
  EXPECT_EQ(get(IPSecGetFrPlyName, 7), "status 11");
}

TEST_F(Policies, IkeSettersCodesAndInstanceRange) {
  // Instances end at 4 here, and the code fields have narrow ranges: mode 3, group 2 and hash 2
  // are refused before any write. Lifetime 28800 is 0x7080, stored as 80 70. Hash 4294967296 fails
  // in the number parsing with 14, ahead of the range check.
  runSetCases<Ike>({
      {IkeSetFrPlyName, 1, "ike-1", 0, 0x1, 0, lengthAndText("ike-1")},
      {IkeSetFrPlyName, 5, "ike-5", 2, 0, 0, {}},
      {IkeSetRemoteAddr, 2, "192.0.2.0", 0, 0x2, 21, lengthAndText("192.0.2.0")},
      {IkeSetRemotePrefix, 2, "24", 0, 0x4, 62, {24}},
      {IkeSetRemotePrefix, 2, "x", 14, 0, 0, {}},
      {IkeSetSaLifetime, 4, "28800", 0, 0x8, 63, {0x80, 0x70}},
      {IkeSetSaLifetime, 5, "28800", 2, 0, 0, {}},
      {IkeSetSaLifetime, 4, "12345678901234567890", 14, 0, 0, {}},
      {IkeSetPfsMode, 1, "2", 0, 0x10, 65, {2}},
      {IkeSetPfsMode, 1, "3", 2, 0, 0, {}},
      {IkeSetDhGrp, 1, "1", 0, 0x20, 66, {1}},
      {IkeSetDhGrp, 1, "2", 2, 0, 0, {}},
      {IkeSetAuth, 1, "2", 0, 0x40, 67, {2}},
      {IkeSetAuth, 1, "3", 2, 0, 0, {}},
      {IkeSetEncryption, 2, "1", 0, 0x80, 68, {1}},
      {IkeSetEncryption, 2, "2", 2, 0, 0, {}},
      {IkeSetHash, 3, "257", 0, 0x100, 69, {1}},  // the range check sees the low 8 bits
      {IkeSetHash, 3, "2", 2, 0, 0, {}},
      {IkeSetHash, 3, "4294967296", 14, 0, 0, {}},
  });
}

TEST_F(Policies, IkeGetters) {
  Bytes& r = Ike::at(4);
  // Only the lifetime, mode and hash bytes are set; the other fields stay zero and must read as
  // "0" or as empty text.
  r[63] = 0x80;
  r[64] = 0x70;
  r[65] = 1;
  r[69] = 1;
  EXPECT_EQ(get(IkeGetSaLifetime, 4, 5), "status 2") << "28800 needs 6 bytes";
  EXPECT_EQ(get(IkeGetSaLifetime, 4, 6), "28800");
  EXPECT_EQ(get(IkeGetPfsMode, 4), "1");
  EXPECT_EQ(get(IkeGetHash, 4), "1");
  EXPECT_EQ(get(IkeGetDhGrp, 4), "0");
  EXPECT_EQ(get(IkeGetAuth, 4), "0");
  EXPECT_EQ(get(IkeGetEncryption, 4), "0");
  EXPECT_EQ(get(IkeGetFrPlyName, 4), "");
  EXPECT_EQ(get(IkeGetRemoteAddr, 4), "");
  EXPECT_EQ(get(IkeGetRemotePrefix, 4), "0");
  EXPECT_EQ(get(IkeGetHash, 5), "status 2");
  EXPECT_EQ(get(IkeGetInstanceID, 4, 4), "4");
  EXPECT_EQ(get(IkeGetInstanceID, 5, 4), "status 2");
  // Ten calls reach the slot, among them the lifetime call with too short a buffer, whose length
  // is judged after the read. Instance 5 and the instance number calls add none.
  EXPECT_EQ(Ike::reads, 10);
}

}  // namespace
