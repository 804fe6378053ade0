// Malformed controller replies to the readers of the system interface and the
// parameter areas, over a library double: each gives its error or a bounded
// result, never a read past a block, and no block is left unreleased.
#include "ipmi/areas/ipmi_lan.h"
#include "ipmi/areas/ipmi_serial.h"
#include "ipmi/areas/ipmi_sol.h"
#include "ipmi/areas/ipmi_system.h"
#include "reply_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using replyfake::Reply;
using Bytes = std::vector<uint8_t>;

// A string parameter block: revision, set selector, 16 data bytes.
Reply stringBlock(uint8_t set, Bytes data) {
  // Pads short data with zeros or cuts it to 16 bytes, so the block is 18 bytes whatever a case
  // passes. In set 0 the first two data bytes are the encoding and the announced length, which
  // leaves 14 for text.
  data.resize(16);
  Bytes b = {0x11, set};
  b.insert(b.end(), data.begin(), data.end());
  return Reply{0, true, b};
}

// An F0h block: revision, set, block selector, data.
Reply ipv6Block(uint8_t set, Bytes data) {
  // Unlike stringBlock, nothing is padded here: the block ends where the case's data ends, so a
  // case can announce more bytes than it holds.
  Bytes b = {0x11, set, 0x01};
  b.insert(b.end(), data.begin(), data.end());
  return Reply{0, true, b};
}

// One row of the table: the replies are queued in the order the reader asks for them, and calls is
// the exact number of requests expected, so a reader that goes on after a failure is caught too.
struct Case {
  const char* name;
  std::vector<Reply> replies;
  std::function<KivIpmiStatus(KivIpmi*, std::string&)> run;
  KivIpmiStatus rc;
  std::string out;
  int calls;
};

// The buffer starts unset, so it is copied only on success; a failing case leaves out empty.
KivIpmiStatus bios(KivIpmi* t, std::string& out) {
  uint32_t e = 0;
  char text[256];
  KivIpmiStatus rc = getBiosVersion(t, &e, text);
  if (!rc) out = text;
  return rc;
}

// The text is copied even after an error, so a row also shows that a failed read leaves no partial
// address behind.
KivIpmiStatus ipv6(KivIpmi* t, std::string& out) {
  char text[40] = {};
  KivIpmiStatus rc = getPetIpv6AlertDest(t, 1, text);
  out = text;
  return rc;
}

// The record's manufacturer and tag as "manufacturer|tag".
KivIpmiStatus sysInfo(KivIpmi* t, std::string& out) {
  SysInfoRecord rec;
  KivIpmiStatus rc = getSysInfo(t, &rec);
  // The tag may fill its seven bytes with no terminator, as in "tag length 9", so the copy stops
  // at seven. Both fields are read after a failure too, where they must be empty.
  out = std::string(rec.productManufacturer) + "|" + std::string(rec.systemTag, strnlen(rec.systemTag, 7));
  return rc;
}

// The three replies getSysInfo takes after the FRU area, in request order. The tag's first byte is
// its announced length; the revision byte is put in front here.
std::vector<Reply> sysInfoTail(Bytes tag) {
  tag.insert(tag.begin(), 0x11);
  return {stringBlock(0, {0x00, 0x01, 'd'}), Reply{0, true, tag}, Reply{0, true, {0x11, 0x02}}};
}

// One FRU reply and the three of the tail make the 4 calls these rows expect.
std::vector<Reply> withFru(Bytes area, Bytes tag = {0x01, 'T'}) {
  std::vector<Reply> r = {Reply{0, true, area}};
  for (const auto& x : sysInfoTail(tag)) r.push_back(x);
  return r;
}

// The top two bits of typeLength give the encoding and the low six the length in bytes: 0xC1 is
// 8-bit text of 1 byte, 0xBF is 6-bit text of 63. In 6-bit text each value has 20h added, lowest
// bits first: A1h 08h gives 21h and 22h, hence "AB".
Bytes fruArea(uint8_t typeLength, Bytes field) {
  Bytes a = {0x01, 0x08, 0x00, typeLength};
  a.insert(a.end(), field.begin(), field.end());
  return a;
}

std::string nOf(size_t n, char c) { return std::string(n, c); }

// Byte 21h reads low digit first, as "12". 63 such bytes hold 126 digits, but the field keeps 63,
// so the text ends in the middle of a pair with '1'.
std::string bcd63() {
  std::string s;
  while (s.size() < 63) s += "12";
  return s.substr(0, 63);
}

TEST(MalformedReplies, Table) {
  std::vector<Reply> full255 = {
      stringBlock(0, {0x00, 0xFF, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'})};
  // Block 0 carries 14 characters and blocks 1 to 15 carry 16 each: 14 + 240 = 254, one less than
  // the announced 255. The reader must stop after 16 calls with what it has.
  for (uint8_t s = 1; s <= 15; ++s) full255.push_back(stringBlock(s, Bytes(16, 'a')));
  const Case cases[] = {
      {"string length 0", {stringBlock(0, {0x00, 0x00, 'x'})}, bios, 0, "", 1},
      {"string length 1", {stringBlock(0, {0x00, 0x01, 'x', 'y'})}, bios, 0, "x", 1},
      {"string length 2", {stringBlock(0, {0x00, 0x02, 'x', 'y', 'z'})}, bios, 0, "xy", 1},
      {"string length 255", full255, bios, 0, nOf(254, 'a'), 16},
      {"string block 0 without data", {Reply{0, false, {}}}, bios, 11, "", 1},
      {"string block 1 fails", {stringBlock(0, {0x00, 0x20}), Reply{0x10CC, false, {}}}, bios, 11, "", 2},
      {"F0h length 0", {ipv6Block(0, {0x00, 0x00})}, ipv6, 0, "", 1},
      {"F0h length 1", {ipv6Block(0, {0x00, 0x01, 0, 0, 0, 'a'})}, ipv6, 0, "", 1},
      {"F0h length 2", {ipv6Block(0, {0x00, 0x02, 0, 0, 0, 'a'})}, ipv6, 0, "", 1},
      {"F0h length 4", {ipv6Block(0, {0x00, 0x04, 0, 0, 0, 'a', 'b'})}, ipv6, 0, "a", 1},
      {"F0h length 255 cut to 39",
       [] {
         std::vector<Reply> r = {
             ipv6Block(0, {0x00, 0xFF, 0, 0, 0, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'})};
         // The length counts the three zero bytes before the text, so block 0 covers 14 of the 255
         // bytes. The other 241 need 16 more blocks, giving 17 calls although the text is full at
         // 39 characters: 11 from block 0 and 28 from the next two.
         for (uint8_t s = 1; s <= 16; ++s) r.push_back(ipv6Block(s, Bytes(16, 'b')));
         return r;
       }(),
       ipv6, 0, nOf(11, 'a') + nOf(28, 'b'), 17},
      {"F0h second block fails", {ipv6Block(0, {0x00, 0x20}), Reply{0x10C9, true, {}}}, ipv6, 11, "", 2},
      {"tag length 9", withFru(fruArea(0xC1, {'M'}), {0x09, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}), sysInfo, 0,
       "M|ABCDEFG", 4},
      {"tag length 0", withFru(fruArea(0xC1, {'M'}), {0x00, 'A'}), sysInfo, 0, "M|", 4},
      {"FRU 8-bit length 63", withFru(fruArea(0xFF, Bytes(63, 'q'))), sysInfo, 0, nOf(63, 'q') + "|T", 4},
      {"FRU binary length 63", withFru(fruArea(0x3F, Bytes(63, 'r'))), sysInfo, 0, nOf(63, 'r') + "|T", 4},
      {"FRU BCD plus length 63", withFru(fruArea(0x7F, Bytes(63, 0x21))), sysInfo, 0, bcd63() + "|T", 4},
      {"FRU 6-bit length 63", withFru(fruArea(0xBF, Bytes(63, 0x00))), sysInfo, 0, nOf(63, ' ') + "|T", 4},
      {"FRU 6-bit length 1", withFru(fruArea(0x81, {0x21})), sysInfo, 0, "A|T", 4},
      {"FRU 6-bit length 2", withFru(fruArea(0x82, {0xA1, 0x08})), sysInfo, 0, "AB|T", 4},
      {"FRU without a block",
       [] {
         // Status 0 without a block only leaves the manufacturer empty and the other reads go on,
         // whereas an error status, as in "FRU fails", ends the whole read with 11 after one call.
         std::vector<Reply> r = {Reply{0, false, {}}};
         for (const auto& x : sysInfoTail({0x01, 'T'})) r.push_back(x);
         return r;
       }(),
       sysInfo, 0, "|T", 4},
      {"FRU fails", {Reply{0x10CB, true, {}}}, sysInfo, 11, "|", 1},
  };
  for (const auto& c : cases) {
    // The script is shared by the whole process, so it is reset to keep one case's replies and
    // counters out of the next.
    replyfake::script() = replyfake::Script();
    for (const auto& r : c.replies) replyfake::script().replies.push_back(r);
    replyfake::Table tb;
    std::string out;
    EXPECT_EQ(c.run(&tb.table, out), c.rc) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(replyfake::script().calls, c.calls) << c.name;
    // Each block handed out must be given back on failing paths as well, including a block that
    // came with an error status.
    EXPECT_EQ(replyfake::script().blocksOut, 0) << c.name;
  }
}

// Well-formed replies whose value has no meaning to the getter: unknown baud rates give 13,
// unknown connect modes and address sources give 12.
TEST(MalformedReplies, UnknownCodes) {
  const struct {
    const char* name;
    Bytes data;  // revision and data
    std::function<KivIpmiStatus(KivIpmi*, uint32_t*)> get;
    KivIpmiStatus rc;
  } cases[] = {
      {"SOL rate 4", {0x11, 0x04}, [](KivIpmi* t, uint32_t* v) { return getSolBaudRate(t, v); }, 13},
      {"SOL rate FFh", {0x11, 0xFF}, [](KivIpmi* t, uint32_t* v) { return getSolBaudRate(t, v); }, 13},
      {"serial rate 5", {0x11, 0x00, 0x05}, [](KivIpmi* t, uint32_t* v) { return getSerialBaudRate(t, v); }, 13},
      {"serial rate 0", {0x11, 0x00, 0x00}, [](KivIpmi* t, uint32_t* v) { return getSerialBaudRate(t, v); }, 13},
      {"mode 101b", {0x11, 0x05}, [](KivIpmi* t, uint32_t* v) { return getSerialConnectMode(t, v); }, 12},
      {"mode 111b", {0x11, 0x07}, [](KivIpmi* t, uint32_t* v) { return getSerialConnectMode(t, v); }, 12},
      {"mode 010b", {0x11, 0x02}, [](KivIpmi* t, uint32_t* v) { return getSerialConnectMode(t, v); }, 12},
      {"address source 0", {0x11, 0x00}, [](KivIpmi* t, uint32_t* v) { return getNicUseDhcpState(t, v); }, 12},
      {"address source 3", {0x11, 0x03}, [](KivIpmi* t, uint32_t* v) { return getNicUseDhcpState(t, v); }, 12},
      {"address source 4", {0x11, 0x04}, [](KivIpmi* t, uint32_t* v) { return getNicUseDhcpState(t, v); }, 12},
  };
  for (const auto& c : cases) {
    replyfake::script() = replyfake::Script();
    replyfake::script().replies.push_back(Reply{0, true, c.data});
    replyfake::Table tb;
    // 77 is a marker that no getter would be expected to produce here; finding it unchanged shows
    // that a refused code never reaches the caller's variable.
    uint32_t v = 77;
    EXPECT_EQ(c.get(&tb.table, &v), c.rc) << c.name;
    EXPECT_EQ(v, 77u) << c.name;
    EXPECT_EQ(replyfake::script().blocksOut, 0) << c.name;
  }
  // Status 0 without a block is a failed read.
  replyfake::script() = replyfake::Script();
  replyfake::script().replies.push_back(Reply{0, false, {}});
  replyfake::Table tb;
  uint8_t mac[6] = {};
  EXPECT_EQ(getNicMacAddr(&tb.table, mac), 11u);
}

}  // namespace
