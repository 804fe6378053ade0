// Byte layout of every TOSK message the client sends and reads, and the
// receiver's limits.
#include <gtest/gtest.h>

#include <cstring>

#include "common/byteorder.h"
#include "rovcli/src/ATrace.h"
#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKPacket.h"
#include "rovcli/tests/PeerHarness.h"

using namespace rov;
using rovtest::hex;
using rovtest::unhex;

namespace {

// Header and body are joined by a bar, so an expected string shows where the 12-byte header ends;
// a message without a body ends in the bar.
std::string wireOf(const TOSKPacket& p) {
  auto h = p.writeHeader();
  auto b = p.writeBody();
  return hex(h.data(), h.size()) + "|" + hex(b.data(), b.size());
}

// Builds a peer's message by hand, with big-endian numbers. A negative total means the true one,
// header included (5 body bytes give 17); other values go in as given, so a case can announce a
// length its bytes do not have.
std::vector<uint8_t> message(uint16_t type, uint16_t id, const std::vector<uint8_t>& body, long total = -1) {
  uint32_t t = total < 0 ? uint32_t(12 + body.size()) : uint32_t(total);
  wire::Builder b;
  b.bytes("TOSK", 4).be32(t).be16(type).be16(id).bytes(body.data(), body.size());
  return b.data();
}

// The authentication bytes run from A0 to BF, so checking the first and the last also shows where
// the block lies in the body.
LoginMessage login(const std::string& user) {
  LoginMessage m;
  m.setUserName(user);
  uint8_t auth[32];
  for (int i = 0; i < 32; ++i) auth[i] = uint8_t(0xA0 + i);
  m.setAuthData(auth, 32);
  return m;
}

}  // namespace

TEST(ToskEncode, MessagesWithoutBody) {
  EXPECT_EQ(wireOf(Heartbeat()), "544f534b0000000c04000000|");
  EXPECT_EQ(wireOf(GetVDiskInfo()), "544f534b0000000c0200ffff|");
  EXPECT_EQ(GetVDiskInfo().getBodyLength(), 0u);
  EXPECT_EQ(wireOf(VDiskRelease(3)), "544f534b0000000c02200003|");
}

// The 141 bytes are a zero, 96 for the name and its end, 32 of authentication data from offset 97
// and 12 zeros. With the header that makes 153, the 99h in the total.
TEST(ToskEncode, LoginRequestLayout) {
  struct Case {
    std::string user;
    std::string first5;
  };
  // Offset 3 holds the name's length unless the name reaches it: "ab" keeps 02 there, while "root"
  // puts its second 'o' in that place.
  const Case cases[] = {
      {"ab", "0061620200"},
      {"root", "00726f6f74"},
      {"a", "0061000100"},
      {"", "0000000000"},
  };
  for (const Case& c : cases) {
    LoginMessage m = login(c.user);
    auto b = m.writeBody();
    // Must stop the test on a wrong size, since the checks below index up to offset 140.
    ASSERT_EQ(b.size(), 141u);
    EXPECT_EQ(hex(b.data(), 5), c.first5) << c.user;
    EXPECT_EQ(b[96], 0);
    EXPECT_EQ(b[97], 0xA0);
    EXPECT_EQ(b[128], 0xA0 + 31);
    for (int i = 129; i < 141; ++i) EXPECT_EQ(b[i], 0) << i;
    auto h = m.writeHeader();
    EXPECT_EQ(hex(h.data(), 12), "544f534b0000009901000000");
  }
  // "a": the name overwrites offset 1 on, so the length byte 01 stays at 3.
  auto b = login("a").writeBody();
  EXPECT_EQ(b[1], 'a');
}

// A name of 95 characters fills offsets 1 to 95 and leaves offset 96 as its ending zero; one more
// would take that byte and is refused.
TEST(ToskEncode, LoginRequestRefusals) {
  EXPECT_NO_THROW(login(std::string(95, 'u')).writeBody());
  try {
    login(std::string(96, 'u')).writeBody();
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Invalid username specified for login request.");
  }
  LoginMessage m;
  uint8_t auth[31] = {0};
  // Outside the try on purpose: the setter has to take the 31 bytes, and the refusal comes when
  // the body is written.
  m.setAuthData(auth, 31);
  try {
    m.writeBody();
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Invalid auth data length in login request.");
  }
  LoginMessage fresh;  // "root" and no authentication data yet
  EXPECT_THROW(fresh.writeBody(), RovError);
}

TEST(ToskEncode, MapRequests) {
  VDiskRequest cd(2, 2048, 1000, true);
  const uint8_t toc[4] = {0, 2, 1, 1};
  cd.setToc(toc, 4);
  // The table's 16-bit length, 0004, stands before its bytes. Without a table it is 0000 and the
  // total falls from 28 to 24.
  EXPECT_EQ(wireOf(cd), "544f534b0000001c02100002|00000800000003e801ff000400020101");
  VDiskRequest cdNoToc(0, 2048, 5, false);
  EXPECT_EQ(wireOf(cdNoToc), "544f534b0000001802100000|000008000000000500ff0000");

  struct Case {
    uint32_t capacity;
    uint8_t byte9;
  };
  // Byte 9 is the capacity capped at 255. 256 tells a cap from a cut to the low byte, which would
  // give 0.
  for (Case c : {Case{100, 100}, Case{255, 255}, Case{256, 255}, Case{2880, 255}, Case{0, 0}}) {
    VDiskRequest2 fl(1, 512, c.capacity, false, 80, 2, 18);
    auto b = fl.writeBody();
    ASSERT_EQ(b.size(), 14u);
    EXPECT_EQ(b[9], c.byte9) << c.capacity;
  }
  // The last two arguments go out as their low bytes, 0x102 as 02 and 0x112 as 12, while 80 takes
  // two bytes, 0050.
  VDiskRequest2 fl(1, 512, 2880, true, 80, 0x102, 0x112);
  EXPECT_EQ(wireOf(fl), "544f534b0000001a02110001|0000020000000b4001ff00500212");
}

TEST(ToskEncode, ReadResponseAndClientStatus) {
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(wireOf(ReadResponse(5, 0x01020304, 2, data, 4)), "544f534b0000001803000005|010203040000000201020304");
  EXPECT_EQ(wireOf(ClientStatusMessage(7, -1)), "544f534b0000001004100007|ffffffff");
  EXPECT_EQ(wireOf(ClientStatusMessage(0, 7)), "544f534b0000001004100000|00000007");
}

// A response read in place: the room is sized first, the data filled, a
// short read cuts it to its whole blocks; the total and the count follow.
TEST(ToskEncode, ReadResponseFilledInPlaceAndShortened) {
  ReadResponse r(3, 9, 4, 8);  // room for four blocks of two bytes
  for (int i = 0; i < 8; ++i) r.data()[i] = uint8_t(0xA0 + i);
  EXPECT_EQ(wireOf(r), "544f534b0000001c03000003|0000000900000004a0a1a2a3a4a5a6a7");
  // The arguments are the blocks and then the bytes kept, so the total is 12 + 8 + 4 = 24.
  r.shorten(2, 4);
  EXPECT_EQ(r.getLength(), 24u);
  EXPECT_EQ(wireOf(r), "544f534b0000001803000003|0000000900000002a0a1a2a3");
}

TEST(ToskEncode, UnusedDirectionsThrow) {
  try {
    VDiskWrite().writeBody();
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Not supported");
  }
  try {
    DeviceStatus().getLength();
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Not supported yet.");
  }
}

// The casts are unchecked and rely on the type code having chosen the class. References such as
// info point into p's packet, so they are read before p takes the next one.
TEST(ToskDecode, ControllerMessages) {
  PacketReceiver r;
  auto m = message(0x8100, 0, {8, 1, 2, 'h', 'i'});
  auto p = r.decode(m.data(), m.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getType(), 0x8100);
  EXPECT_EQ(static_cast<LoginResponse&>(*p).getStatus(), 8);

  // After the two bytes that carry the count, each entry takes four: type, status and a big-endian
  // 16-bit value.
  m = message(0x8200, 0, {0, 3, 2, 0, 0, 0, 4, 1, 0x12, 0x34, 1, 0, 0, 0});
  p = r.decode(m.data(), m.size());
  auto& info = static_cast<VDiskInfo&>(*p);
  ASSERT_EQ(info.getEntries().size(), 3u);
  EXPECT_EQ(info.getEntries()[1].type, 4);
  EXPECT_EQ(info.getEntries()[1].status, 1);
  EXPECT_EQ(info.getEntries()[1].value, 0x1234);

  // A count larger than the body allows: only the entries present.
  m = message(0x8200, 0, {0, 9, 2, 0, 0, 0, 4, 0});
  // Six bytes follow the count of 9: one whole entry, and two bytes that are too few for another.
  p = r.decode(m.data(), m.size());
  EXPECT_EQ(static_cast<VDiskInfo&>(*p).getEntries().size(), 1u);

  m = message(0x8300, 4, {0, 0, 1, 0, 0, 0, 0, 64, 0, 0, 0, 16});
  p = r.decode(m.data(), m.size());
  auto& rr = static_cast<ReadRequest&>(*p);
  EXPECT_EQ(rr.getDiskId(), 4);
  EXPECT_EQ(rr.getFirstBlock(), 256u);
  EXPECT_EQ(rr.getBlockCount(), 64u);
  EXPECT_EQ(rr.getMaxBlocks(), 16u);

  // The data starts at offset 8, after two 32-bit fields, and its length comes from the total: 11
  // - 8 = 3 bytes.
  m = message(0x8310, 1, {0, 0, 0, 5, 0, 0, 0, 1, 0xAA, 0xBB, 0xCC});
  p = r.decode(m.data(), m.size());
  auto& w = static_cast<VDiskWrite&>(*p);
  EXPECT_EQ(w.getDiskId(), 1);
  EXPECT_EQ(w.getFirstBlock(), 5u);
  EXPECT_EQ(w.getData(), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

  m = message(0x8410, 2, {0xFF, 0xFF, 0xFF, 0xF8});
  p = r.decode(m.data(), m.size());
  EXPECT_EQ(static_cast<DeviceStatus&>(*p).getStatus(), -8);
  EXPECT_EQ(p->getDiskId(), 2);

  m = message(0x8240, 3, {});
  p = r.decode(m.data(), m.size());
  EXPECT_EQ(p->getType(), 0x8240);
  EXPECT_EQ(p->getDiskId(), 3);
  EXPECT_EQ(p->getName(), "Disk Release");
}

TEST(ToskDecode, MalformedInputTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Null when the decoder is to throw the announced total as an int instead of a RovError.
    const char* text;
    long intThrown;
  };
  std::vector<uint8_t> bad = message(0x8100, 0, {0, 0});
  bad[0] = 'X';
  // The header still announces 24 bytes, but only 21 are there.
  std::vector<uint8_t> midBody = message(0x8300, 0, std::vector<uint8_t>(12, 0));
  midBody.resize(midBody.size() - 3);
  // A total of 32780 leaves a body of 32768, one above the limit. The seven-byte write is one
  // short of its two leading fields, so its data length comes out as -1.
  const Case cases[] = {
      {"empty stream", {}, "Socket Closed by peer.", -1},
      {"short header", {'T', 'O', 'S', 'K', 0, 0}, "Socket Closed by peer.", -1},
      {"bad magic", bad, "Bad magic string while reading TOSK packet.", -1},
      {"end of stream mid-body", midBody, "Socket Closed by peer.", -1},
      {"total 11", message(0x8100, 0, {}, 11), nullptr, 11},
      {"total 0", message(0x8100, 0, {}, 0), nullptr, 0},
      {"body 32768", message(0x8300, 0, {}, 32780), nullptr, 32780},
      {"body 4 GiB", message(0x8300, 0, {}, 0xFFFFFFFFl), nullptr, -1 /* as int */},
      {"short login response", message(0x8100, 0, {0}), "Malformed", 0},
      {"short vdisk info", message(0x8200, 0, {0}), "Malformed", 0},
      {"short read request", message(0x8300, 0, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), "Malformed", 0},
      {"write with negative data length", message(0x8310, 0, {0, 0, 0, 0, 0, 0, 0}), "Malformed", 0},
      {"short device status", message(0x8410, 0, {0, 0, 0}), "Malformed", 0},
  };
  for (const Case& c : cases) {
    PacketReceiver r;
    try {
      r.decode(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RovError& e) {
      // Checked first, because the search below cannot take a null text.
      ASSERT_NE(c.text, nullptr) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.what << ": " << e.what();
    } catch (int total) {
      EXPECT_EQ(c.text, nullptr) << c.what;
      EXPECT_EQ(total, int(c.intThrown)) << c.what;
    }
  }
}

TEST(ToskDecode, LimitsAndUnknownTypes) {
  PacketReceiver r;
  // Exactly 32767 body bytes are read (an unknown type, consumed whole).
  std::vector<uint8_t> big = message(0x7777, 0, std::vector<uint8_t>(32767, 0x5A));
  std::vector<uint8_t> next = message(0x8410, 9, {0, 0, 0, 6});
  std::vector<uint8_t> both = big;
  both.insert(both.end(), next.begin(), next.end());
  // Total 12 of an unknown type: consumed, nothing returned.
  std::vector<uint8_t> empty = message(0x1234, 0, {});
  both.insert(both.end(), empty.begin(), empty.end());
  both.insert(both.end(), next.begin(), next.end());
  MemoryInputStream in(both.data(), both.size());
  // Null means an unknown type, not the end of the stream; the next call must find the following
  // message at its first byte.
  EXPECT_EQ(r.receive(in), nullptr);
  auto p = r.receive(in);
  ASSERT_TRUE(p);
  EXPECT_EQ(static_cast<DeviceStatus&>(*p).getStatus(), 6);
  EXPECT_EQ(r.receive(in), nullptr);
  p = r.receive(in);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getDiskId(), 9);
  // Nothing was left unread or read twice across the four messages.
  EXPECT_EQ(in.position(), both.size());

  // A 32767-byte write body is taken.
  std::vector<uint8_t> body(32767, 1);
  auto w = message(0x8310, 0, body);
  p = r.decode(w.data(), w.size());
  // The two leading fields take 8 of the 32767 bytes.
  EXPECT_EQ(static_cast<VDiskWrite&>(*p).getData().size(), 32759u);
}

TEST(ToskDecode, ByteOrderReaders) {
  const uint8_t b[] = {0, 0, 1, 2};
  EXPECT_EQ(readU32BE(b, 0), 258u);
  EXPECT_EQ(readU16BE(b, 2), 258u);
}
