// Frame building, reply validation, checksum, MD5 and CHAP values, the
// service header and the small wait rules: no peer needed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/digest/md5.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/csocket.h"
#include "legacy/os/oscommon.h"

using namespace kivlegacy;

namespace {

// The buffer is exactly payload plus 5 bytes, four of header and one of checksum, so a builder
// that wanted spare room would fail here. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::vector<uint8_t> frameOf(uint8_t type, uint8_t id, bool getevents, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(payload.size() + 5);
  EXPECT_EQ(0, spcmpBuildFrame(type, id, getevents, payload.data(), static_cast<int>(payload.size()), out.data(),
                               static_cast<int>(out.size())));
  return out;
}

// With nul set, the terminator becomes part of the payload and counts towards the frame's length
// field.
std::vector<uint8_t> bytesOf(const std::string& s, bool nul) {
  std::vector<uint8_t> v(s.begin(), s.end());
  if (nul) v.push_back(0);
  return v;
}

std::string hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

}  // namespace

// The length 12 is 4 header bytes, 7 for "getnic" with its terminator and 1 checksum. The bytes
// before the checksum add up to 759, which is 0xF7 in the low byte, so the checksum is 0x09 and
// the whole frame sums to zero modulo 256.
TEST(SpcmpFrame, TextCommandHasExactBytes) {
  auto f = frameOf(SPCMP_TYPE_COMMAND, 0x21, false, bytesOf("getnic", true));
  std::vector<uint8_t> want = {0x50, 12, 0, 0x21, 'g', 'e', 't', 'n', 'i', 'c', 0};
  uint8_t sum = 0;
  for (uint8_t b : want) sum = static_cast<uint8_t>(sum + b);
  want.push_back(static_cast<uint8_t>(0x100 - sum));
  EXPECT_EQ(want, f);
  uint8_t all = 0;
  for (uint8_t b : f) all = static_cast<uint8_t>(all + b);
  EXPECT_EQ(0, all);
}

// The flag is ORed into the low nibble of the type byte: 0x50 becomes 0x58. The length is stored
// low byte first and covers the whole frame, here 13 payload bytes plus 5, so 18.
TEST(SpcmpFrame, GeteventsSetsBitThree) {
  auto f = frameOf(SPCMP_TYPE_COMMAND, 7, true, bytesOf("getevents -A", true));
  EXPECT_EQ(0x58, f[0]);
  EXPECT_EQ(f.size(), static_cast<size_t>(f[1] | (f[2] << 8)));
}

TEST(SpcmpFrame, RefusesEmptyOversizedAndShortRoom) {
  uint8_t out[16];
  uint8_t p[4] = {1, 2, 3, 4};
  EXPECT_EQ(514, spcmpBuildFrame(3, 0, false, nullptr, 4, out, sizeof out));
  EXPECT_EQ(514, spcmpBuildFrame(3, 0, false, p, 0, out, sizeof out));
  // Four payload bytes need a frame of 9, one more than the 8 offered.
  EXPECT_EQ(514, spcmpBuildFrame(3, 0, false, p, 4, out, 8));
  std::vector<uint8_t> big(0x10000);
  std::vector<uint8_t> room(0x10010);
  // The room is ample here, so the 16-bit length field sets the limit: 0xFFFB + 5 is 0x10000 and
  // no longer fits, while 0xFFFA + 5 is 0xFFFF and just does.
  EXPECT_EQ(514, spcmpBuildFrame(3, 0, false, big.data(), 0xFFFB, room.data(), static_cast<int>(room.size())));
  EXPECT_EQ(0, spcmpBuildFrame(3, 0, false, big.data(), 0xFFFA, room.data(), static_cast<int>(room.size())));
}

// On the wire the index comes before the object, although the arguments run group, object, index.
// A read sets the top bit of the group byte (1 becomes 0x81, 8 becomes 0x88); a write leaves it
// clear, so 17 stays 0x11.
TEST(SpcmpFrame, ObjectPayloads) {
  uint8_t read[4];
  spcmpBuildReadPayload(1, 2, 0, read);
  EXPECT_EQ("81000200", hex(read, 4));
  spcmpBuildReadPayload(8, 3, 16, read);
  EXPECT_EQ("88100300", hex(read, 4));

  uint8_t write[16];
  int n = spcmpBuildWritePayload(17, 4, 0, "0x3", write, sizeof write);
  ASSERT_EQ(8, n);
  EXPECT_EQ("1100043078330000", hex(write, 8));
  // By the layout above a value takes 3 bytes in front and 2 zero bytes behind, so these 12
  // characters would need 17 bytes of the 16 available.
  EXPECT_EQ(-1, spcmpBuildWritePayload(17, 4, 0, "0123456789ab", write, sizeof write));
}

// An index of 0 leaves the -i option out altogether; any change to that alters the text sent for
// plain objects.
TEST(SpcmpFrame, SetoidCommandForms) {
  char out[512];
  ASSERT_EQ(0, spcmpBuildSetoidCommand(17, 2, 0, "host a", out, sizeof out));
  EXPECT_STREQ("setoid -G 17 -O 2 \"host a\"", out);
  ASSERT_EQ(0, spcmpBuildSetoidCommand(8, 3, 5, "root", out, sizeof out));
  EXPECT_STREQ("setoid -G 8 -O 3 -i 5 \"root\"", out);
  // Sized so that the finished command has 511 characters and fills the 512-byte buffer together
  // with its terminator. One more character must give 514 rather than a cut command.
  std::string longValue(511 - std::strlen("setoid -G 8 -O 3 -i 5 \"\""), 'v');
  EXPECT_EQ(0, spcmpBuildSetoidCommand(8, 3, 5, longValue.c_str(), out, sizeof out));  // 511 characters
  longValue += 'v';
  EXPECT_EQ(514, spcmpBuildSetoidCommand(8, 3, 5, longValue.c_str(), out, sizeof out));
}

// ---------------------------------------------------------------- replies

namespace {

// Lays out 8 header bytes, the data and a closing zero byte, so a reply without data is nine bytes
// long. A lengthField of 0 or more replaces the true size, which lets a case announce a length
// that its bytes do not have.
std::vector<uint8_t> reply(uint8_t typeNibble, uint8_t id, uint8_t status, const std::string& data,
                           int lengthField = -1) {
  std::vector<uint8_t> r = {static_cast<uint8_t>(typeNibble << 4), 0, 0, id, status, 0, 0, 0};
  for (char ch : data) r.push_back(static_cast<uint8_t>(ch));
  r.push_back(0);
  int len = lengthField < 0 ? static_cast<int>(r.size()) : lengthField;
  r[1] = static_cast<uint8_t>(len);
  r[2] = static_cast<uint8_t>(len >> 8);
  return r;
}

// Takes the reply by value, so the caller's bytes stay as they were. The type is in the high
// nibble, and filling the low one shows that the parser compares the high nibble alone.
std::vector<uint8_t> withLowBits(std::vector<uint8_t> r) {
  r[0] |= 0x0F;
  return r;
}

// One row of the table below. Where want is an error, fw holds -7, the value the loop stores
// beforehand, to show that the parser left the output untouched.
struct ReplyCase {
  const char* name;
  SpcmpReplyKind kind;
  std::vector<uint8_t> bytes;
  int received;  // -1: all of bytes
  int capacity;
  int answerSize;  // 0: no answer buffer
  int want;
  std::string data;
  int fw;
};

}  // namespace

// The rows also fix the order of the checks: with id and type both wrong the id wins (523, not
// 524). Nine bytes are too few for the service kind but a valid empty answer over TCP. A 32-byte
// answer buffer takes 31 data bytes, as the terminator needs the last one. A TCP frame that stops
// short of its announced length is 525 when there was room for more (12 of 15 bytes, capacity 37),
// but 526 when it filled the room (37 of 49).
TEST(SpcmpReply, ValidationTable) {
  const auto S = SpcmpReplyKind::Service;
  const auto T = SpcmpReplyKind::Tcp;
  std::vector<ReplyCase> cases = {
      {"local ok", S, reply(6, 9, 0, "abc"), -1, 37, 32, 0, "abc", 0},
      {"local firmware status", S, reply(6, 9, 49, "x"), -1, 37, 32, 0, "x", 49},
      {"local nine bytes", S, reply(6, 9, 0, ""), -1, 37, 32, 525, "", -7},
      {"tcp nine bytes", T, reply(6, 9, 12, ""), -1, 37, 32, 0, "", 12},
      {"id and type wrong", S, reply(8, 10, 0, "abc"), -1, 37, 32, 523, "", -7},
      {"tcp id and type wrong", T, reply(8, 10, 0, "abc"), -1, 37, 32, 523, "", -7},
      {"type wrong", S, reply(8, 9, 0, "abc"), -1, 37, 32, 524, "", -7},
      {"low type bits ignored", S, withLowBits(reply(6, 9, 0, "e")), -1, 37, 32, 0, "e", 0},
      {"data fills buffer", S, reply(6, 9, 0, std::string(32, 'd')), -1, 37, 32, 526, "", -7},
      {"data one below buffer", S, reply(6, 9, 0, std::string(31, 'd')), -1, 37, 32, 0, std::string(31, 'd'), 0},
      {"tcp data fills buffer", T, reply(6, 9, 0, std::string(32, 'd')), -1, 41, 32, 526, "", -7},
      {"tcp cut before its length", T, reply(6, 9, 0, "abcdef"), 12, 37, 32, 525, "", -7},
      {"tcp longer than the room", T, reply(6, 9, 0, std::string(40, 'd')), 37, 37, 32, 526, "", -7},
      {"tcp status only, long", T, reply(4, 9, 3, std::string(40, 'd')), 37, 37, 0, 0, "", 3},
      {"tcp length field below five", T, reply(6, 9, 0, "abc", 4), -1, 37, 32, 525, "", -7},
      {"tcp extra bytes after the frame", T, reply(6, 9, 0, "ab", 11), -1, 37, 32, 0, "ab", 0},
      {"three bytes", T, reply(6, 9, 0, "abc"), 3, 37, 32, 525, "", -7},
      {"local three bytes", S, reply(6, 9, 0, "abc"), 3, 37, 32, 525, "", -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char answer[64];
    // The filler makes a missing terminator visible: the string compared below would run on into
    // the Z bytes.
    std::memset(answer, 'Z', sizeof answer);
    int fw = -7;
    int received = c.received < 0 ? static_cast<int>(c.bytes.size()) : c.received;
    // A good reply carries the request type plus one, 3 answered by 4 and 5 by 6. Rows with nibble
    // 8 are therefore sent as type 5 and must mismatch.
    uint8_t type = (c.bytes[0] >> 4) == 4 ? 3 : 5;
    int st = spcmpParseReply(c.kind, c.bytes.data(), received, c.capacity, type, 9, c.answerSize ? answer : nullptr,
                             c.answerSize, &fw);
    EXPECT_EQ(c.want, st);
    EXPECT_EQ(c.fw, fw);
    if (st == 0 && c.answerSize) {
      EXPECT_EQ(c.data, std::string(answer));  // terminated
    }
  }
}

TEST(SpcmpReply, NullAndZeroBuffer) {
  auto r = reply(6, 1, 0, "a");
  int fw = 0;
  EXPECT_EQ(525, spcmpParseReply(SpcmpReplyKind::Tcp, nullptr, 10, 10, 5, 1, nullptr, 0, &fw));
  char one[1];
  // A buffer of size 0 is an error because not even the terminator fits, unlike a null buffer,
  // which asks for the status alone.
  EXPECT_EQ(526, spcmpParseReply(SpcmpReplyKind::Tcp, r.data(), 10, 10, 5, 1, one, 0, &fw));
}

// ---------------------------------------------------------------- checksum, MD5, CHAP

TEST(Checksum, TwosComplementOfByteSum) {
  // 1 + 2 + 3 is 6, and 0x100 - 6 is 0xFA. A sum that is a multiple of 256, such as 0xFF + 0xFF +
  // 2 = 0x200, gives 0, and so do null input and lengths of 0 or less.
  const uint8_t a[] = {1, 2, 3};
  EXPECT_EQ(0xFA, OSCommonGetChecksum(a, 3));
  const uint8_t z[] = {0};
  EXPECT_EQ(0, OSCommonGetChecksum(z, 1));
  const uint8_t w[] = {0xFF, 0xFF, 0x02};
  EXPECT_EQ(0x00, OSCommonGetChecksum(w, 3));
  EXPECT_EQ(0, OSCommonGetChecksum(nullptr, 3));
  EXPECT_EQ(0, OSCommonGetChecksum(a, 0));
  EXPECT_EQ(0, OSCommonGetChecksum(a, -1));
}

// The last input has 80 characters, more than one 64-byte MD5 block, so it also covers carrying
// state from block to block.
TEST(Md5, Rfc1321Vectors) {
  struct {
    const char* in;
    const char* hex;
  } v[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& t : v) {
    uint8_t d[16];
    ASSERT_EQ(0, MD5Digest(t.in, std::strlen(t.in), d));
    EXPECT_EQ(t.hex, hex(d, 16)) << t.in;
  }
}

// The pieces join to "message digest" and must give the digest listed for it above; the empty
// update in between must change nothing.
TEST(Md5, PiecesEqualOneShotAndFinalReleases) {
  MD5Context ctx;
  ASSERT_EQ(0, MD5Init(&ctx));
  EXPECT_EQ(0, MD5Update(&ctx, "mess", 4));
  EXPECT_EQ(0, MD5Update(&ctx, "", 0));
  EXPECT_EQ(0, MD5Update(&ctx, "age digest", 10));
  uint8_t d[16];
  ASSERT_EQ(0, MD5Final(d, &ctx));
  EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", hex(d, 16));
  EXPECT_EQ(nullptr, ctx.evp);
  // A finished context is not used again by mistake.
  EXPECT_EQ(-1, MD5Update(&ctx, "x", 1));
  EXPECT_EQ(-1, MD5Final(d, &ctx));
}

// The fixed result ties together the identifier, the password and the challenge bytes 0 to 15. A
// change to what serves as the secret, or to the order of hashing, shows up here.
TEST(Chap, ResponseUsesDigestOfPasswordAsSecret) {
  uint8_t challenge[16];
  for (int i = 0; i < 16; ++i) challenge[i] = static_cast<uint8_t>(i);
  uint8_t v[16];
  ASSERT_EQ(0, chapResponseValue(0x2a, "pw", challenge, 16, v));
  EXPECT_EQ("424e586ca41023d26df920d83553f2b2", hex(v, 16));
}

// ---------------------------------------------------------------- service header, waits

TEST(ServiceHeader, LittleEndianFields) {
  uint8_t b[12];
  // The length 0x0102 has two different bytes, so a swapped order would show: it must come out as
  // 02 01 00 00.
  KivServiceHeaderEncode({KIV_SERVICE_SIGNATURE, KIV_SERVICE_MSG_DATA, 0x0102}, b);
  EXPECT_EQ(
      "a6150899020000000201"
      "0000",
      hex(b, 12));
  auto h = KivServiceHeaderDecode(b);
  EXPECT_EQ(KIV_SERVICE_SIGNATURE, h.signature);
  EXPECT_EQ(2u, h.type);
  EXPECT_EQ(0x102u, h.length);
}

// From 1000 ms up the wait is cut down to whole seconds, so 2999 becomes 2000. Shorter waits are
// kept to the millisecond, and negative ones become 0.
TEST(Waits, ConnectWaitRounding) {
  struct {
    int in, want;
  } t[] = {{3000, 3000}, {1500, 1000}, {999, 999}, {1000, 1000}, {2999, 2000}, {1, 1}, {0, 0}, {-5, 0}};
  for (auto c : t) EXPECT_EQ(c.want, CSocketConnectWaitMs(c.in)) << c.in;
}

// A negative limit does not mean an endless wait: it is replaced by the 60-second ceiling.
TEST(Waits, ServiceConnectIsAlwaysBounded) {
  EXPECT_EQ(0, KivClientConnectLimitMs(0));
  EXPECT_EQ(1000, KivClientConnectLimitMs(1000));
  EXPECT_EQ(KIV_CONNECT_FOREVER_LIMIT_MS, KivClientConnectLimitMs(-1));
  EXPECT_EQ(60000, KIV_CONNECT_FOREVER_LIMIT_MS);
}

TEST(Waits, TcpPortByLoginKind) {
  EXPECT_EQ(5869, spcmpTcpPortForLoginKind(3));
  EXPECT_EQ(5869, spcmpTcpPortForLoginKind(4));
  EXPECT_EQ(5860, spcmpTcpPortForLoginKind(1));
  EXPECT_EQ(5860, spcmpTcpPortForLoginKind(0));
}
