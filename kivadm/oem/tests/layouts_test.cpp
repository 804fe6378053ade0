// The group layouts and the pack and unpack walks: every record byte has one
// field, golden payloads of the edge cases, malformed payloads.
#include "oem/kivextgroups.h"

#include "common/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The token must name a known group, because g is dereferenced right after the check. The check is
// an EXPECT since gtest's ASSERT macros need a function that returns void.
const KivExtLayout& layoutOf(uint8_t token) {
  const KivExtGroup* g = kivExtGroupByToken(token);
  EXPECT_NE(g, nullptr) << int(token);
  return *g->layout;
}

// Index of the field with this name (the first one).
size_t fieldIndex(const KivExtLayout& l, const char* name) {
  for (size_t i = 0; i < l.count; ++i)
    if (std::strcmp(l.fields[i].name, name) == 0) return i;
  // The test is marked failed but carries on with field 0, so further mismatches after this
  // message may only be its consequence.
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// A zeroed record of one group, filled by field name instead of offset. The setters return the
// object so that calls can be chained, and pack() leaves the record unchanged, so one Rec can be
// packed again with another mask.
struct Rec {
  const KivExtLayout& l;
  Bytes b;
  explicit Rec(uint8_t token) : l(layoutOf(token)), b(l.recordSize, 0) {}
  KivExtPlace place(const char* name) const { return kivExtPlace(l, fieldIndex(l, name)); }
  // Writes the length in the field's own width, one byte or two with the low byte first, and the
  // characters into the area, which may lie elsewhere in the record. The copy stops at the area's
  // size but the length does not follow it, so the text should fit: 300 characters in a field with
  // a one-byte length would store 44.
  Rec& text(const char* name, const std::string& s) {
    KivExtPlace p = place(name);
    if (p.width == 2)
      wire::putLe16(&b[p.offset], uint16_t(s.size()));
    else
      b[p.offset] = uint8_t(s.size());
    std::memcpy(&b[p.areaOffset], s.data(), s.size() < p.areaSize ? s.size() : p.areaSize);
    return *this;
  }
  // Stores the low bytes of v, lowest first, as many as the field is wide: 5900 (0x170C) in two
  // bytes becomes 0x0C, 0x17. On a text field this sets the length and leaves the area alone.
  Rec& num(const char* name, uint32_t v) {
    KivExtPlace p = place(name);
    for (uint16_t i = 0; i < p.width; ++i) b[p.offset + i] = uint8_t(v >> (8 * i));
    return *this;
  }
  KivIpmiStatus pack(uint16_t mask, Bytes& out) const {
    // The 0xEE filler makes a byte that kivExtPack counts but does not write stand out against the
    // expected payload.
    out.assign(l.recordSize, 0xEE);
    uint16_t n = 0;
    KivIpmiStatus rc = kivExtPack(l, b.data(), mask, out.data(), out.size(), &n);
    // Cuts the buffer to the reported length; as n starts at 0, a refused pack that reports none
    // leaves out empty.
    out.resize(n);
    return rc;
  }
};

// Joins payload pieces in order. A braced piece lists its bytes, so {0, 0} is two zeros, while
// Bytes(6, 0) is six zeros.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Marks each record byte with the index of the field that claims it. A field that overlaps
// another, runs past the record or leaves a gap fails here, as does a layout whose size disagrees
// with its group.
TEST(Layouts, EveryRecordByteBelongsToExactlyOneField) {
  size_t n = 0;
  const KivExtGroup* const* groups = kivExtGroups(&n);
  // Adding or removing a group means changing this number.
  EXPECT_EQ(n, 34u);
  for (size_t g = 0; g < n; ++g) {
    const KivExtLayout& l = *groups[g]->layout;
    EXPECT_EQ(l.recordSize, groups[g]->recordSize) << groups[g]->name;
    std::vector<int> owner(l.recordSize, -1);
    uint32_t masks = 0;
    for (size_t i = 0; i < l.count; ++i) {
      KivExtPlace p = kivExtPlace(l, i);
      // An ASSERT in the lambda leaves only the lambda, so after a bad claim the loop still goes
      // on to the next field.
      auto claim = [&](size_t from, size_t len) {
        for (size_t k = from; k < from + len; ++k) {
          ASSERT_LT(k, owner.size()) << groups[g]->name << " field " << l.fields[i].name;
          ASSERT_EQ(owner[k], -1) << groups[g]->name << " byte " << k << " of " << l.fields[i].name;
          owner[k] = int(i);
        }
      };
      claim(p.offset, p.width);
      // A text field claims two ranges, its length and its area, which need not touch: in group
      // 0x2D one length is at 2 and its area starts at 261.
      if (p.areaSize) claim(p.areaOffset, p.areaSize);
      // A mask bit may select one field only. Fields with mask 0 pass, as they add no bit.
      EXPECT_EQ(masks & l.fields[i].mask, 0u) << groups[g]->name << ": mask bit twice, " << l.fields[i].name;
      masks |= l.fields[i].mask;
    }
    for (size_t k = 0; k < owner.size(); ++k) ASSERT_NE(owner[k], -1) << groups[g]->name << " byte " << k;
  }
}

// Literal offsets, independent of the arithmetic in kivExtPlace. The coverage test above would
// still pass if two fields of equal size swapped places; this one notices it for the fields
// listed.
TEST(Layouts, FieldPlacesOfTheRecords) {
  struct Case {
    uint8_t token;
    const char* field;
    uint16_t offset, width;
  } cases[] = {
      {0x0C, "HTTPS port", 9, 2},
      {0x0D, "access privilege", 11, 1},
      {0x07, "directory schema type", 776, 1},
      {0x07, "single sign-on enabled", 777, 1},
      {0x07, "domain controller 1", 781, 1},
      {0x07, "certificate validation enabled", 2323, 1},
      {0x2D, "look-up domain name", 2, 1},
      {0x2D, "global catalog root domain", 4, 1},
      {0x29, "search filter", 2316, 2},
      {0x22, "PFS mode", 65, 1},
      {0x21, "transform group set", 73, 4},
      {0x13, "penalty time", 15, 4},
      {0x19, "daylight saving offset", 4, 1},
      {0x11, "console login command", 49, 1},
  };
  for (const auto& c : cases) {
    const KivExtLayout& l = layoutOf(c.token);
    KivExtPlace p = kivExtPlace(l, fieldIndex(l, c.field));
    EXPECT_EQ(p.offset, c.offset) << c.field;
    EXPECT_EQ(p.width, c.width) << c.field;
  }
  // The two areas lie in the opposite order to their fields: field 2 has its text at 261, while
  // the later field 4 has its text at 5.
  EXPECT_EQ(kivExtPlace(layoutOf(0x2D), 2).areaOffset, 261);
  EXPECT_EQ(kivExtPlace(layoutOf(0x2D), 4).areaOffset, 5);
}

// What the accessors' field descriptors are checked against: the field at a
// record offset, with its width and mask bit.
TEST(Layouts, FieldAtARecordOffset) {
  KivExtPlace p{};
  const KivExtField* f = kivExtFieldAt(layoutOf(0x0C), 9, &p);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "HTTPS port");
  EXPECT_EQ(f->mask, 0x20);
  EXPECT_EQ(p.width, 2);
  // An offset within a text area finds the field that owns it, and the place returned is that of
  // the whole field, with its length at 2.
  f = kivExtFieldAt(layoutOf(0x2D), 300, &p);  // inside the look-up domain name's area
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mask, 0x4);
  EXPECT_EQ(p.offset, 2);
  f = kivExtFieldAt(layoutOf(0x07), 779, &p);  // the record-only reserved bytes
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mask, 0);
  // The port takes bytes 9 and 10, so 11 is the first offset past the record.
  EXPECT_EQ(kivExtFieldAt(layoutOf(0x0C), 11, &p), nullptr);
}

// Pins the exact bytes of a write. Fields outside the mask keep their place as zeros, and an
// unselected text shrinks to a zero length, so the fields after it move forward.
TEST(Pack, GoldenPayloads) {
  Bytes out;
  {
    Rec r(0x12);
    r.num("unassigned", 0x11223344).text("SMTP server address", "mail.example.com");
    // The number goes out low byte first as 44 33 22 11, and the text as its length 16 and 16
    // characters, with no padding to the size of its area.
    ASSERT_EQ(r.pack(0x2 | 0x10, out), 0u);
    EXPECT_EQ(out, cat({{0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 16}, str("mail.example.com"), {0, 0}}));
  }
  {
    Rec r(0x0E);
    r.num("port", 5900).num("attached", 1);
    // The record has attached set to 1, yet only the port, 0x170C, shows up in the payload.
    ASSERT_EQ(r.pack(0x8, out), 0u);
    EXPECT_EQ(out, (Bytes{0x00, 0x00, 0x00, 0x0C, 0x17, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  }
  {
    Rec r(0x28);
    r.text("server 1", "one").text("server 2", "syslog.example.com").text("server 3", "three");
    // Lengths in this group take two bytes. Servers 1 and 3 are filled but not selected, so each
    // leaves just a zero length around server 2.
    ASSERT_EQ(r.pack(0x8, out), 0u);
    EXPECT_EQ(out, cat({{0, 0, 0, 0, 0, 18, 0}, str("syslog.example.com"), {0, 0}}));
  }
  {
    Rec r(0x2D);
    r.text("look-up domain name", "example").text("global catalog root domain", "root");
    // The payload follows the field order, not the order of the areas in the record. The 7
    // characters and five single bytes make 12.
    ASSERT_EQ(r.pack(0x4, out), 0u);
    EXPECT_EQ(out, cat({{0, 0, 7}, str("example"), {0, 0}}));
    EXPECT_EQ(out.size(), 12u);
  }
  {
    Rec r(0x07);
    r.text("controller domain", "example.com").num("certificate validation enabled", 1);
    // The controller domain is filled but not selected: of it only a zero length is left among the
    // 18 zeros ahead of the certificate byte.
    ASSERT_EQ(r.pack(0x8000, out), 0u);
    EXPECT_EQ(out, cat({Bytes(1 + 4 + 3 + 1 + 2 + 1 + 6, 0), {1}}));
    r.num("reserved text", 3);  // the length byte of the reserved text
    // The reserved length 3 is followed by 3 zero bytes, and the domain comes after them. The
    // certificate byte is still 1 in the record but travels as 0, because 0x8000 is no longer in
    // the mask.
    ASSERT_EQ(r.pack(0x4 | 0x8, out), 0u);
    EXPECT_EQ(out, cat({Bytes(5, 0), {3, 0, 0, 0, 11}, str("example.com"), Bytes(1 + 1 + 2 + 1 + 6 + 1, 0)}));
  }
  {
    Rec r(0x22);
    r.num("PFS mode", 2).num("SA lifetime", 28800);
    // The lifetime is not selected, so the two bytes ahead of the mode stay zero.
    ASSERT_EQ(r.pack(0x10, out), 0u);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
  }
  {
    Rec r(0x21);
    r.num("transform group", 5).num("transform group set", 0x0A0B0C0D);
    ASSERT_EQ(r.pack(0x400, out), 0u);
    EXPECT_EQ(out, cat({Bytes(13, 0), {0x0D, 0x0C, 0x0B, 0x0A}, Bytes(1 + 1 + 4, 0)}));
  }
  {
    Rec r(0x20);
    r.text("address", "2001:db8::1").text("link-local address", "fe80::1").text("DNS server 2", "2001:db8::53");
    // The link-local address is filled in the record, but the expected payload holds no text for
    // it, just zeros between the address and DNS server 2.
    ASSERT_EQ(r.pack(0x2 | 0x20 | 0x40 | 0x200, out), 0u);
    EXPECT_EQ(out, cat({{0, 11}, str("2001:db8::1"), {0, 0, 0, 0, 0, 0, 0, 12}, str("2001:db8::53"), Bytes(6, 0)}));
  }
  {
    Rec r(0x25);
    r.num("CRL check", 1).num("smart-card logon state", 1);
    ASSERT_EQ(r.pack(0x2, out), 0u);
    EXPECT_EQ(out, (Bytes{0, 1}));
  }
}

// One golden payload for each packed group not covered above.
TEST(Pack, GoldenPayloadOfEveryPackedGroup) {
  // The nums and texts fill the record, the mask picks what is sent, and the payload lists the
  // expected bytes. Several rows fill fields outside their mask to show that those do not leak
  // into the payload.
  struct Case {
    uint8_t token;
    std::vector<std::pair<const char*, uint32_t>> nums;
    std::vector<std::pair<const char*, std::string>> texts;
    uint16_t mask;
    Bytes payload;
  } cases[] = {
      {0x05,
       {{"agent enabled", 1}},
       {{"community name for get", "pub"}, {"community name for set", "pri"}},
       0x5,
       cat({{1, 0, 3}, str("pri")})},
      {0x06,
       {{"DNS servers from DHCP", 1}, {"DNS server 1", 0x010200C0}, {"DNS registration enabled", 1}},
       {{"controller name", "kiv"}, {"domain name", "ex.com"}},
       0x2 | 0x10 | 0x40,
       cat({{0, 0xC0, 0x00, 0x02, 0x01, 0, 0, 0, 0, 0, 3}, str("kiv"), {0, 6}, str("ex.com")})},
      {0x08,
       {{"enabled", 1}},
       {{"destination address", "a@b"}, {"custom message", "hi"}},
       0x6,
       cat({{0, 3}, str("a@b"), {2}, str("hi")})},
      {0x09,
       {{"key size", 2048}},
       {{"common name", "kiv"}, {"country code", "US"}},
       0x1 | 0x40,
       cat({{0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 2}, str("US"), {0}})},
      {0x10,
       {{"TFTP update enabled", 1}},
       {{"firmware version", "1.0"}, {"TFTP server address", "10.0.0.1"}},
       0x1 | 0x4 | 0x40,
       cat({{3}, str("1.0"), {0, 1, 0, 0, 0, 0, 0, 0, 8}, str("10.0.0.1")})},
      {0x11,
       {{"serial console enabled", 1}, {"baud rate", 115200}, {"history buffer size", 9}},
       {{"escape key", "^]"}},
       0x1 | 0x10 | 0x40,
       cat({{1, 0, 0, 0, 0, 0, 0, 0x00, 0xC2, 0x01, 0x00, 0, 2}, str("^]"), {0, 0, 0, 0, 0}})},
      {0x18,
       {{"teaming mode", 2}, {"primary interface", 1}, {"up delay", 7}},
       {{"ARP IP target", "10.1.1.1"}},
       0x1 | 0x8 | 0x100,
       cat({{2, 0, 0, 0, 0, 0, 8}, str("10.1.1.1"), Bytes(1 + 4 + 4 + 4, 0), {1}})},
      {0x1B,
       {{"privilege mask", 0x1FF}},
       {{"group name", "admins"}, {"group domain", "d"}},
       0x1 | 0x4,
       cat({{6}, str("admins"), {0, 0xFF, 0x01, 0, 0}})},
      {0x23, {}, {{"controller URL", "http://[::1]"}}, 0x1, cat({{12}, str("http://[::1]")})},
      {0x24, {}, {{"domain name", "example.com"}}, 0x1, cat({{11}, str("example.com")})},
      {0x27,
       {{"enabled", 1}},
       {{"user name", "u"}, {"password", "p"}, {"share name", "//h/s"}},
       0x1 | 0x8 | 0x10,
       cat({{1, 0, 0, 1}, str("p"), {5, 0}, str("//h/s")})},
      {0x29,
       {{"enabled", 1}, {"port", 636}},
       {{"server", "ldap"}, {"bind password", "pw"}},
       0x1 | 0x2 | 0x4 | 0x100,
       cat({{1, 4, 0}, str("ldap"), {0x7C, 0x02, 0, 0, 0, 0, 0, 2}, str("pw"), {0, 0, 0}})},
      {0x2A,
       {{"privilege mask", 5}},
       {{"group distinguished name", "cn=a"}},
       0x1 | 0x2,
       cat({{4, 0}, str("cn=a"), {5, 0, 0, 0}})},
  };
  for (const auto& c : cases) {
    Rec r(c.token);
    for (const auto& n : c.nums) r.num(n.first, n.second);
    for (const auto& t : c.texts) r.text(t.first, t.second);
    Bytes out;
    ASSERT_EQ(r.pack(c.mask, out), 0u) << int(c.token);
    EXPECT_EQ(out, c.payload) << "token " << std::hex << int(c.token);
    // The payload is then read into a fresh record. Unselected fields travelled as zeros, so the
    // result must equal a record with just the selected ones: for token 0x05 the name for set,
    // "pri", comes back, while the name for get, "pub", is gone.
    Rec back(c.token);
    ASSERT_EQ(kivExtUnpack(back.l, out.data(), out.size(), back.b.data()), 0u) << int(c.token);
    Rec selected(c.token);  // what a read of this payload must give: the selected fields only
    for (const auto& n : c.nums)
      if (r.l.fields[fieldIndex(r.l, n.first)].mask & c.mask) selected.num(n.first, n.second);
    for (const auto& t : c.texts)
      if (r.l.fields[fieldIndex(r.l, t.first)].mask & c.mask) selected.text(t.first, t.second);
    EXPECT_EQ(back.b, selected.b) << "token " << std::hex << int(c.token);
  }
}

// Covers only the read direction, as this group has no setter in kGroupSlots. The texts are packed
// tightly in the payload but land at fixed record offsets 1, 291 and 367, each right after its
// length byte.
TEST(Unpack, ControllerInformation) {
  Bytes p = cat({{3}, str("KIV"), {0, 4}, str("mono"), {0, 2}, str("r1")});
  Rec r(0x0F);
  ASSERT_EQ(kivExtUnpack(r.l, p.data(), p.size(), r.b.data()), 0u);
  EXPECT_EQ(r.b[0], 3);
  EXPECT_EQ(std::string(r.b.begin() + 1, r.b.begin() + 4), "KIV");
  EXPECT_EQ(r.b[290], 4);
  EXPECT_EQ(std::string(r.b.begin() + 291, r.b.begin() + 295), "mono");
  EXPECT_EQ(r.b[366], 2);
  EXPECT_EQ(std::string(r.b.begin() + 367, r.b.begin() + 369), "r1");
}

// Checks the longest text each field accepts and, for limited fields, that one more is refused.
// Rows marked false already use 255, the largest value a one-byte length can hold, so there is no
// longer length to try.
TEST(Pack, TextLimits) {
  struct Case {
    uint8_t token;
    const char* field;
    uint16_t mask;
    size_t ok;     // the longest text sent
    bool limited;  // ok + 1 gives 10
  } cases[] = {
      {0x11, "escape key", 0x40, 32, true},
      {0x11, "console login command", 0x100, 129, true},
      {0x10, "firmware version", 0x1, 17, true},
      {0x10, "TFTP file path", 0x10, 255, false},
      {0x10, "firmware build version", 0x2, 32, true},
      {0x10, "TFTP server address", 0x40, 40, true},
      {0x09, "country code", 0x40, 4, true},
      {0x29, "search filter", 0x200, 1025, true},
      {0x29, "server", 0x2, 1025, true},
      {0x2A, "group distinguished name", 0x1, 1025, true},
      {0x06, "controller name", 0x10, 64, true},
      {0x23, "controller URL", 0x1, 81, true},
      {0x08, "destination address", 0x2, 64, true},
      {0x08, "custom message", 0x4, 32, true},
      {0x22, "policy name", 0x1, 20, true},
      {0x21, "tunnel address", 0x800, 40, true},
      {0x28, "server 3", 0x10, 512, true},
      {0x27, "share name", 0x10, 512, true},
      {0x27, "password", 0x8, 255, false},
      {0x20, "DNS server 1", 0x100, 40, true},
  };
  for (const auto& c : cases) {
    Rec r(c.token);
    Bytes out;
    r.text(c.field, std::string(c.ok, 'x'));
    EXPECT_EQ(r.pack(c.mask, out), 0u) << c.field;
    // Selects everything except the field under test; the other texts are empty and so cannot
    // cause a refusal themselves.
    EXPECT_EQ(r.pack(uint16_t(~c.mask), out), 0u) << c.field << ": an unselected text is not checked";
    if (c.limited) {
      // Raises only the stored length and adds no character, so the refusal must come from the
      // length alone and nothing is written beyond the area.
      KivExtPlace p = r.place(c.field);
      if (p.width == 2)
        wire::putLe16(&r.b[p.offset], uint16_t(c.ok + 1));
      else
        r.b[p.offset] = uint8_t(c.ok + 1);
      EXPECT_EQ(r.pack(c.mask, out), KIV_IPMI_INVALID_LENGTH) << c.field;
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(Unpack, GoldenRecords) {
  {
    // Directory service: the reserved text's 3 bytes are skipped.
    Bytes p = cat({{1, 0x78, 0, 0, 0, 3, 'a', 'b', 'c', 11},
                   str("example.com"),
                   {3},
                   str("kiv"),
                   {2, 0xAA, 0xBB, 1},
                   Bytes(6, 0),
                   {1}});
    Rec r(0x07);
    ASSERT_EQ(kivExtUnpack(r.l, p.data(), p.size(), r.b.data()), 0u);
    // The length 3 is kept at byte 5, while the area from 6 to 261 stays zero although the payload
    // carried "abc".
    EXPECT_EQ(r.b[5], 3);
    for (size_t i = 6; i < 262; ++i) ASSERT_EQ(r.b[i], 0) << i;
    EXPECT_EQ(r.b[262], 11);
    EXPECT_EQ(std::string(r.b.begin() + 263, r.b.begin() + 274), "example.com");
    // The payload's 0xAA and 0xBB after the schema type are dropped: the 1 behind them goes to
    // 777, and 778 to 780 stay zero.
    EXPECT_EQ(r.b[776], 2);
    EXPECT_EQ(r.b[777], 1);
    EXPECT_EQ(r.b[778] | r.b[779] | r.b[780], 0);
    EXPECT_EQ(r.b[2323], 1);
  }
  {
    Bytes p = cat({{1, 0}, {7}, str("example"), {1, 4}, str("root")});
    Rec r(0x2D);
    ASSERT_EQ(kivExtUnpack(r.l, p.data(), p.size(), r.b.data()), 0u);
    EXPECT_EQ(r.b[2], 7);
    EXPECT_EQ(r.b[4], 4);
    EXPECT_EQ(std::string(r.b.begin() + 261, r.b.begin() + 268), "example");
    EXPECT_EQ(std::string(r.b.begin() + 5, r.b.begin() + 9), "root");
  }
  {
    // IPv6 addresses: link-local and extended addresses filled, reserved bytes 0.
    Bytes p = cat({{1, 0, 0, 64, 1, 7},
                   str("fe80::1"),
                   {4},
                   str("a::2"),
                   {0, 0, 0},
                   {0xFF, 48, 10},
                   Bytes(12, 0xFF),
                   {9, 56, 4},
                   str("b::3")});
    // Appends entries 4 to 15, each a byte k, a length and the text "c::k". The text is 4
    // characters up to 9 and 5 from 10 on, so an entry read from the wrong place gives a wrong
    // text.
    for (int k = 4; k <= 15; ++k) {
      std::string a = "c::" + std::to_string(k);
      p = cat({p, {uint8_t(k)}, {uint8_t(a.size())}, str(a)});
    }
    Rec r(0x20);
    ASSERT_EQ(kivExtUnpack(r.l, p.data(), p.size(), r.b.data()), 0u);
    KivExtPlace ll = r.place("link-local address");
    EXPECT_EQ(r.b[ll.offset], 7);
    EXPECT_EQ(std::string(r.b.begin() + ll.areaOffset, r.b.begin() + ll.areaOffset + 7), "fe80::1");
    // Adding 40 steps over the text area of DNS server 2. Of the 15 payload bytes that belong
    // here, 48 and 10 are kept, and the 0xFF bytes before and after them must come out as 0.
    size_t reservedAt = r.place("DNS server 2").areaOffset + 40;
    EXPECT_EQ(r.b[reservedAt], 0);
    EXPECT_EQ(r.b[reservedAt + 1], 48);
    EXPECT_EQ(r.b[reservedAt + 2], 10);
    for (size_t i = reservedAt + 3; i < reservedAt + 15; ++i) ASSERT_EQ(r.b[i], 0) << i;
    KivExtPlace e15 = r.place("extended address 15");
    // The byte in front of the length is the one sent ahead of each entry, here 15.
    EXPECT_EQ(r.b[e15.offset - 1], 15);
    EXPECT_EQ(std::string(r.b.begin() + e15.areaOffset, r.b.begin() + e15.areaOffset + 5), "c::15");
  }
  {
    // The lifetime is sent as 0x80, 0x70, which is 0x7080 or 28800, and lands at record offset 63;
    // the 3 right behind it is the mode.
    Bytes p = {0, 0, 0, 0x80, 0x70, 3, 2, 1, 2, 3};
    Rec r(0x22);
    ASSERT_EQ(kivExtUnpack(r.l, p.data(), p.size(), r.b.data()), 0u);
    EXPECT_EQ(r.b[65], 3) << "PFS mode between the SA lifetime and the group";
    EXPECT_EQ(wire::getLe16(&r.b[63]), 0x7080);
  }
}

TEST(Unpack, MalformedPayloadsAreRefused) {
  // Lengths are tested against the field's limit and against the bytes left: 0x02, 0x04 is 1026,
  // one more than TextLimits allows for that name, and a length of 4 with two characters behind it
  // runs out. Stopping cleanly between two fields is refused as well, as {1, 0} shows for token
  // 0x05.
  struct Case {
    uint8_t token;
    Bytes payload;
    const char* what;
  } cases[] = {
      {0x05, {}, "empty"},
      {0x05, {1}, "ends before a text"},
      {0x05, {1, 33}, "text longer than its area"},
      {0x05, {1, 4, 'a', 'b'}, "text runs past the payload"},
      {0x05, {1, 0}, "last field missing"},
      {0x0E, {1, 1, 0, 0x0C}, "ends inside a u16"},
      {0x28, {1, 0, 2, 0x01, 0x02}, "text16 length 513"},
      {0x27, {1, 0, 0xFF}, "255-byte area, text runs past"},
      {0x07, {1, 0, 0, 0, 0, 0xFF}, "reserved text skips past the end"},
      {0x2A, {0x02, 0x04}, "1026-byte group name"},
      {0x2D, {0, 0, 0xFF}, "look-up text past the end"},
  };
  for (const auto& c : cases) {
    Rec r(c.token);
    EXPECT_EQ(kivExtUnpack(r.l, c.payload.data(), c.payload.size(), r.b.data()), KIV_IPMI_INVALID_FORMAT) << c.what;
  }
}

// Fills the selectable fields of each group with a pattern, packs them all and unpacks the result,
// so that both walks must agree on order and widths. It cannot notice an error they share; the
// golden payloads are there for that.
TEST(Walks, UnpackOfAPackedFullRecordGivesItBack) {
  size_t n = 0;
  const KivExtGroup* const* groups = kivExtGroups(&n);
  for (size_t g = 0; g < n; ++g) {
    const KivExtLayout& l = *groups[g]->layout;
    // Such a write leaves out fields that a read requires, and unpack refuses a payload whose last
    // fields are missing.
    if (l.writeFields != l.count) continue;  // a shorter write
    Bytes rec(l.recordSize, 0);
    uint16_t all = 0;
    for (size_t i = 0; i < l.count; ++i) {
      const KivExtField& f = l.fields[i];
      KivExtPlace p = kivExtPlace(l, i);
      all |= f.mask;
      // These stay zero in the record: a field without a mask bit cannot be selected, and for a
      // length-only field unpack does not bring the text back.
      if (!f.mask || f.form == KX_LENGTH_ONLY) continue;
      if (p.areaSize) {
        // Uses the longest text allowed: the limit if there is one, otherwise the area, capped at
        // 255 so that it fits a one-byte length. An unlimited area of 256 bytes gets 255.
        uint16_t len = uint16_t(f.limit ? f.limit : (p.areaSize < 255 ? p.areaSize : 255));
        if (p.width == 2)
          wire::putLe16(&rec[p.offset], len);
        else
          rec[p.offset] = uint8_t(len);
        // The letters start one further along for each field, so two texts that change places do
        // not compare equal.
        for (uint16_t k = 0; k < len; ++k) rec[p.areaOffset + k] = uint8_t('a' + (i + k) % 26);
      } else {
        // Neighbouring fields and bytes get different values: a two-byte field with index 2 holds
        // 15 and 16.
        for (uint16_t k = 0; k < p.width; ++k) rec[p.offset + k] = uint8_t(i * 7 + k + 1);
      }
    }
    Bytes buf(l.recordSize, 0);
    uint16_t len = 0;
    ASSERT_EQ(kivExtPack(l, rec.data(), all, buf.data(), buf.size(), &len), 0u) << groups[g]->name;
    Bytes back(l.recordSize, 0);
    ASSERT_EQ(kivExtUnpack(l, buf.data(), len, back.data()), 0u) << groups[g]->name;
    // Read-only fields travel as zero; every selected field comes back.
    for (size_t i = 0; i < l.count; ++i) {
      KivExtPlace p = kivExtPlace(l, i);
      if (!l.fields[i].mask || l.fields[i].form == KX_LENGTH_ONLY) continue;
      for (uint16_t k = 0; k < p.width; ++k) ASSERT_EQ(back[p.offset + k], rec[p.offset + k]) << groups[g]->name;
      // Compares the whole area, not just the text, so the bytes after it must have stayed zero
      // too.
      for (uint16_t k = 0; k < p.areaSize; ++k)
        ASSERT_EQ(back[p.areaOffset + k], rec[p.areaOffset + k]) << groups[g]->name << " " << l.fields[i].name;
    }
  }
}

}  // namespace
