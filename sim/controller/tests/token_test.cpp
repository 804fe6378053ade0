// The controller's token store: header and chunk answers, masked writes, the
// checks of a write image, the identity tokens and the one-shot length faults.
#include "sim/controller/controller.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

using namespace kivsim;

namespace {

Response read(State& s, uint8_t token, uint8_t index, uint16_t offset, uint8_t count) {
  return dispatch(s, Request{0x2E, 0x02, {token, index, uint8_t(offset), uint8_t(offset >> 8), count}});
}

Response write(State& s, uint8_t token, uint8_t index, uint16_t mask, const Bytes& data, int totalDelta = 0,
               uint8_t headerByte = 1) {
  size_t len = data.size() + 5;
  Bytes req{token,
            index,
            uint8_t(len),
            uint8_t(len >> 8),
            uint8_t(len + totalDelta),
            uint8_t((len + totalDelta) >> 8),
            headerByte,
            uint8_t(mask),
            uint8_t(mask >> 8)};
  req.insert(req.end(), data.begin(), data.end());
  return dispatch(s, Request{0x2E, 0x03, req});
}

// The whole payload, chunk by chunk.
Bytes payload(State& s, uint8_t token, uint8_t index) {
  Response h = read(s, token, index, 0, 5);
  EXPECT_EQ(h.cc, 0);
  if (h.cc) return {};
  unsigned total = unsigned(h.data[1] | h.data[2] << 8);
  Bytes p;
  for (unsigned at = 5; at < total;) {
    Response c = read(s, token, index, uint16_t(at), 16);
    EXPECT_EQ(c.cc, 0);
    if (c.cc || c.data.empty() || c.data[0] == 0) break;
    p.insert(p.end(), c.data.begin() + 1, c.data.end());
    at += c.data[0];
  }
  return p;
}

}  // namespace

TEST(TokenStore, HeaderAndChunksOfASeededToken) {
  State s = defaultState();
  Response h = read(s, 0x0C, 0, 0, 5);
  ASSERT_EQ(h.cc, 0);
  EXPECT_EQ(h.data, (Bytes{5, 16, 0, 1, 0, 0}));
  Response c = read(s, 0x0C, 0, 5, 16);
  ASSERT_EQ(c.cc, 0);
  EXPECT_EQ(c.data, (Bytes{11, 1, 4, 0, 0x08, 0x07, 0, 0, 80, 0, 0xBB, 0x01}));
  c = read(s, 0x0C, 0, 13, 16);
  EXPECT_EQ(c.data, (Bytes{3, 0, 0xBB, 0x01}));
  EXPECT_EQ(s.get("tok.0C.00"), "010400080700005000BB01");
}

TEST(TokenStore, RequestsOutOfRange) {
  State s = defaultState();
  const struct {
    Response r;
    uint8_t cc;
    const char* what;
  } cases[] = {
      {read(s, 0x0C, 0, 0, 16), 0xCC, "header count other than 5"},
      {read(s, 0x0C, 0, 5, 17), 0xCC, "chunk over 16"},
      {read(s, 0x0C, 0, 5, 0), 0xCC, "chunk of 0"},
      {read(s, 0x0C, 0, 3, 2), 0xCC, "inside the header"},
      {read(s, 0x0C, 0, 16, 1), 0xC9, "past the end"},
      {read(s, 0x0C, 1, 0, 5), 0xCB, "index of a single token"},
      {read(s, 0x08, 0, 0, 5), 0xCB, "e-mail alert 0"},
      {read(s, 0x08, 5, 0, 5), 0xCB, "e-mail alert 5"},
      {read(s, 0x24, 41, 0, 5), 0xCB, "user domain 41"},
      {read(s, 0x26, 0, 0, 5), 0xC1, "a token this store does not keep"},
      {dispatch(s, Request{0x2E, 0x02, {0x0C, 0, 0, 0}}), 0xC7, "short request"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.cc, c.cc) << c.what;
  EXPECT_EQ(read(s, 0x24, 40, 0, 5).cc, 0);
  EXPECT_EQ(read(s, 0x04, 0, 0, 5).cc, 0) << "user 0 has a privilege word";
}

TEST(TokenStore, WritesTakeTheMaskedFields) {
  State s = defaultState();
  // SNMP: agent enabled, get community, set community; only the set community is selected.
  ASSERT_EQ(write(s, 0x05, 0, 0x4, {0, 1, 'x', 3, 'k', 'i', 'v'}).cc, 0);
  Bytes p = payload(s, 0x05, 0);
  EXPECT_EQ(p, (Bytes{1, 6, 'p', 'u', 'b', 'l', 'i', 'c', 3, 'k', 'i', 'v'}));
  // A write may stop after the last field it sets.
  ASSERT_EQ(write(s, 0x0C, 0, 0x2, {0, 9}).cc, 0);
  EXPECT_EQ(payload(s, 0x0C, 0)[1], 9);
  // A read-only field is never taken, whatever the mask.
  ASSERT_EQ(write(s, 0x0C, 0, 0xFFFF, {1, 2, 77, 0, 0, 0, 0, 80, 0, 0xBB, 1}).cc, 0);
  EXPECT_EQ(payload(s, 0x0C, 0)[2], 0);
  // The whole IPv6 block with any bit of its 8-bit mask.
  Bytes block(49, 0x61);
  ASSERT_EQ(write(s, 0x01, 0, 0x80, block).cc, 0);
  EXPECT_EQ(payload(s, 0x01, 0), block);
}

TEST(TokenStore, MalformedWritesAreRefused) {
  State s = defaultState();
  const struct {
    Response r;
    uint8_t cc;
    const char* what;
  } cases[] = {
      {write(s, 0x05, 0, 0x1, {1}, 1), 0xC7, "total length other than the image's"},
      {write(s, 0x05, 0, 0x1, {1}, 0, 2), 0xCC, "header byte 2"},
      {write(s, 0x05, 0, 0x2, {1}), 0xCC, "a selected field the write does not carry"},
      {write(s, 0x05, 0, 0x2, {1, 33}), 0xCC, "a text longer than its field"},
      {write(s, 0x0F, 0, 0x1, {0}), 0xD5, "the information token"},
      {write(s, 0x08, 5, 0x1, {1}), 0xCB, "e-mail alert 5"},
      {dispatch(s, Request{0x2E, 0x03, {0x05, 0, 9, 0, 9, 0, 1}}), 0xC7, "image shorter than its length"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.cc, c.cc) << c.what;
  EXPECT_EQ(payload(s, 0x05, 0), (Bytes{1, 6, 'p', 'u', 'b', 'l', 'i', 'c', 7, 'p', 'r', 'i', 'v', 'a', 't', 'e'}));
}

TEST(TokenStore, IdentityTokensFollowTheControllerFacts) {
  State s = defaultState();
  s.setU("id.fw_major", 4);
  s.setU("id.fw_minor", 0x20);
  s.setU("id.fw_build", 7);
  Bytes fw = payload(s, 0x10, 0);
  ASSERT_GE(fw.size(), 8u);
  EXPECT_EQ(Bytes(fw.begin(), fw.begin() + 8), (Bytes{4, '4', '.', '2', '0', 1, '7', 0}));
  Bytes info = payload(s, 0x0F, 0);
  EXPECT_EQ(Bytes(info.begin(), info.begin() + 4), (Bytes{3, 'K', 'I', 'V'}));
  // The other firmware update fields are kept as written.
  Bytes w{0, 0, 1, 0, 0, 0, 0};  // versions (ignored), TFTP enabled, unassigned
  ASSERT_EQ(write(s, 0x10, 0, 0x4, w).cc, 0);
  EXPECT_EQ(payload(s, 0x10, 0)[7], 1);
}

TEST(TokenStore, LengthFaultsFireOnce) {
  State s = defaultState();
  s.set("tok.fault.0C", "header 3");
  EXPECT_EQ(read(s, 0x0C, 0, 0, 5).data, (Bytes{3, 16, 0, 1}));
  EXPECT_EQ(read(s, 0x0C, 0, 0, 5).data[0], 5);
  s.set("tok.fault.0C", "chunk 0");
  EXPECT_EQ(read(s, 0x0C, 0, 0, 5).data[0], 5) << "a chunk fault leaves the header alone";
  EXPECT_EQ(read(s, 0x0C, 0, 5, 16).data, (Bytes{0}));
  s.set("tok.fault.0C", "chunk 20");
  EXPECT_EQ(read(s, 0x0C, 0, 5, 16).data.size(), 21u);
  EXPECT_FALSE(s.has("tok.fault.0C"));
}

// A fresh controller answers from its defaults table where the table holds a
// token's index: the administrator (user 2) has every controller privilege
// (1FFh), the other users none.
TEST(TokenStore, SeedsOfTheDefaultsTableAreWhatAFreshControllerReads) {
  State s = defaultState();
  EXPECT_EQ(payload(s, 0x04, 2), (Bytes{0xFF, 0x01, 0x00, 0x00}));
  EXPECT_EQ(payload(s, 0x04, 3), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

// The link-local address of the IPv6 settings (token 20h, field 20h) comes
// from the controller NIC's MAC address 00:1e:c9:12:34:56.
TEST(TokenStore, LinkLocalAddressFollowsTheNicAddress) {
  State s = defaultState();
  Bytes p = payload(s, 0x20, 0);
  std::string text(p.begin(), p.end());
  EXPECT_NE(text.find("fe80::21e:c9ff:fe12:3456"), std::string::npos);
  EXPECT_EQ(text.find("feaa:bbcc"), std::string::npos);
}

// On every kind the link-local address follows the MAC address the kind
// answers with: the modular kind's chassis slot address when it has one.
TEST(TokenStore, LinkLocalAddressFollowsTheKindsMacAddress) {
  struct Case {
    unsigned typeCode;
    const char* chassisMac;  // hex, "" to keep the default
    const char* nicMac;      // hex, "" to keep the default
    const char* expected;
  };
  const Case cases[] = {
      {0x01, "", "", "fe80::21e:c9ff:fe12:3456"},
      {0x81, "", "", "fe80::21e:c9ff:feaa:bbcc"},
      {0x81, "001A2B3C4D5E", "", "fe80::21a:2bff:fe3c:4d5e"},
      {0x81, "000000000000", "", "fe80::21e:c9ff:fe12:3456"},  // no slot address: the NIC's
      {0x01, "", "102030405060", "fe80::1220:30ff:fe40:5060"},
      {0x01, "", "020000000001", "fe80::ff:fe00:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    State s = defaultState();
    s.setU("id.type_code", c.typeCode);
    if (*c.chassisMac) s.set("oem.chassis_mac", c.chassisMac);
    if (*c.nicMac) s.set("lan.5.0", c.nicMac);
    Bytes p = payload(s, 0x20, 0);
    std::string text(p.begin(), p.end());
    const std::string field = std::string(1, char(std::strlen(c.expected))) + c.expected;
    EXPECT_NE(text.find(field), std::string::npos) << text;
  }
}
