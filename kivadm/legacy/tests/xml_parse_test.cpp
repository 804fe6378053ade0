// The XML transport's text handling: escapes, decoding, reply tags, hex
// words, reply headers and the envelope; and the TFTP packet layouts.
#include <gtest/gtest.h>

#include <string>

#include "legacy/tftp.h"
#include "legacy/xml/xmltcp.h"

using namespace kivlegacy;

namespace {

// Escaping and decoding are checked as inverses: each input goes to its escaped form and the
// decoder must bring the same text back.
TEST(XmlText, EscapeAndDecodeTable) {
  struct Case {
    std::string in, escaped;
  } cases[] = {
      {"getniccfg", "getniccfg"}, {"a\"b", "a&quot;b"}, {"<&>'", "&lt;&amp;&gt;&apos;"}, {"", ""}, {"100%", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[64];
    ASSERT_EQ(0, xmlTcpConvertSpecialCharacters(c.in.c_str(), out, sizeof out));
    EXPECT_EQ(c.escaped, out);
    char back[64];
    ASSERT_EQ(0, xmlTcpCleanupSpecialCharacters(out, back, sizeof back));
    EXPECT_EQ(c.in, back);
  }
  // Nothing is cut: a result that does not fit is refused whole.
  char out[7];
  // The quote becomes six characters, which with the terminator fill the seven bytes exactly. With
  // the extra letter the result needs eight, so the call returns 514 and leaves an empty string.
  EXPECT_EQ(0, xmlTcpConvertSpecialCharacters("\"", out, sizeof out));
  EXPECT_EQ(514, xmlTcpConvertSpecialCharacters("a\"", out, sizeof out));
  EXPECT_STREQ("", out);

  // Decoding makes one pass, so text produced by decoding an ampersand is not decoded again. An
  // entity without its semicolon is left as it stands.
  struct Decode {
    std::string in, out;
  } decodes[] = {
      {"a&lt;b&gt;", "a<b>"},
      {"&amp;lt;", "&lt;"},    // decoded once
      {"&nbsp;&", "&nbsp;&"},  // other ampersands stay
      {"&quot&apos;", "&quot'"},
  };
  for (const Decode& d : decodes) {
    char buf[64];
    ASSERT_EQ(0, xmlTcpCleanupSpecialCharacters(d.in.c_str(), buf, sizeof buf));
    EXPECT_EQ(d.out, buf) << d.in;
  }
  // The decoder, unlike the escaper above, cuts: four bytes hold three characters and the
  // terminator.
  char cut[4];
  xmlTcpCleanupSpecialCharacters("abcdef", cut, sizeof cut);
  EXPECT_STREQ("abc", cut);

  char pct[16];
  EXPECT_EQ(0, xmlTcpConvertEncodedCharacters("a%b%%", pct, sizeof pct));
  EXPECT_STREQ("a%%b%%%%", pct);
  // Eight percent signs double to sixteen characters, one byte too many with the terminator. This
  // function reports that with 1, not 514.
  EXPECT_EQ(1, xmlTcpConvertEncodedCharacters("%%%%%%%%", pct, sizeof pct));
}

TEST(XmlText, TagsAndHexWords) {
  char out[8];
  // The first pair of tags wins when there are several.
  EXPECT_EQ(0, xmlTcpExtractXmlData("<RC>0x1</RC><RC>2</RC>", out, sizeof out, "<RC>", "</RC>"));
  EXPECT_STREQ("0x1", out);
  EXPECT_EQ(512, xmlTcpExtractXmlData("<RC>0x1", out, sizeof out, "<RC>", "</RC>"));
  EXPECT_EQ(512, xmlTcpExtractXmlData("</RC>0x1<RC>", out, sizeof out, "<RC>", "</RC>"));
  // Eight characters and a terminator do not fit in eight bytes, so the value is refused with the
  // same 512 as a missing or misplaced tag; seven characters fit.
  EXPECT_EQ(512, xmlTcpExtractXmlData("<RC>12345678</RC>", out, sizeof out, "<RC>", "</RC>"));
  EXPECT_EQ(0, xmlTcpExtractXmlData("<RC>1234567</RC>", out, sizeof out, "<RC>", "</RC>"));

  // The prefix is optional in either case, but at least one digit must follow it. Nine digits pass
  // 32 bits, and a leading space or sign is refused, which strtoul would let through.
  struct Hex {
    const char* text;
    bool ok;
    uint32_t value;
  } words[] = {
      {"0x140008", true, 0x140008},
      {"0", true, 0},
      {"FFFFFFFF", true, 0xFFFFFFFF},
      {"0X1a", true, 0x1A},
      {"", false, 0},
      {"0x", false, 0},
      {"0xZZ", false, 0},
      {" 0x1", false, 0},
      {"100000000", false, 0},
      {"-1", false, 0},
  };
  for (const Hex& h : words) {
    uint32_t v = 12345;
    EXPECT_EQ(h.ok, xmlParseHexWord(h.text, &v)) << h.text;
    if (h.ok) {
      EXPECT_EQ(h.value, v) << h.text;
    }
  }
}

TEST(XmlText, ReplyHeaders) {
  // A 200 reply needs a well-formed Content-Length to be usable, while the 407 and 500 rows pass
  // without one and give length 0. A bad length still leaves the status reported; a bad status
  // line gives status 0.
  struct Case {
    const char* text;
    int usable;
    int status;
    uint32_t length;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 180\r\n\r\n", 1, 200, 180},
      {"HTTP/1.1 200 OK\r\nContent-Length:7\r\n\r\n", 1, 200, 7},
      {"HTTP/1.1 200 OK\r\nContent-Length:  0 \r\n\r\n", 1, 200, 0},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", 0, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 0, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1 2\r\n\r\n", 0, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", 0, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1234567890\r\n\r\n", 0, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12", 0, 200, 0},
      {"HTTP/1.1 407 Proxy\r\n\r\n", 1, 407, 0},
      {"HTTP/1.1 500\r\n\r\n", 1, 500, 0},
      {"HTTP/1.1 20 OK\r\n\r\n", 0, 0, 0},
      {"HTTP/1.1 2000 OK\r\n\r\n", 0, 0, 0},
      {"garbage\r\n\r\n", 0, 0, 0},
      {"HTTP/1.1\r\n200 OK\r\n\r\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Neither start value is expected by a row, so an output the parser forgot to set would show.
    uint32_t length = 99;
    int status = -1;
    EXPECT_EQ(c.usable, xmlParseHttpHeaders(c.text, &length, &status)) << c.text;
    EXPECT_EQ(c.status, status) << c.text;
    if (c.usable) {
      EXPECT_EQ(c.length, length) << c.text;
    }
  }
}

TEST(XmlText, EnvelopeLimit) {
  char out[1100];
  ASSERT_EQ(0, xmlTcpBuildEnvelope("getniccfg", out, sizeof out));
  // The fixed part of the envelope is 170 characters, so the nine of the command make 179.
  EXPECT_EQ(170u + 9u, std::string(out).size());
  // The limit is the function's own: 1023 characters pass and 1024 are refused, though the buffer
  // has room for both.
  EXPECT_EQ(0, xmlTcpBuildEnvelope(std::string(1023 - 170, 'x').c_str(), out, sizeof out));
  EXPECT_EQ(514, xmlTcpBuildEnvelope(std::string(1024 - 170, 'x').c_str(), out, sizeof out));
}

TEST(TftpPackets, Layouts) {
  uint8_t p[64];
  // Two bytes of opcode, six of name, five of mode and two terminators make 15, so a 14-byte
  // buffer is refused below.
  ASSERT_EQ(15, tftpBuildRequest(TFTP_RRQ, "fw.bin", p, sizeof p));
  // The literal is split after the zero byte because a hex escape would take the f of the name as
  // another digit. The explicit length keeps the embedded zeros.
  EXPECT_EQ(std::string("\x01\x00"
                        "fw.bin\0octet\0",
                        15),
            std::string(reinterpret_cast<char*>(p), 15));
  EXPECT_EQ(-1, tftpBuildRequest(TFTP_WRQ, "fw.bin", p, 14));
  const uint8_t data[3] = {9, 8, 7};
  // Block numbers go out low byte first: 0x1234 is sent as 34 12.
  ASSERT_EQ(7, tftpBuildData(0x1234, data, 3, p, sizeof p));
  EXPECT_EQ(std::string("\x03\x00\x34\x12\x09\x08\x07", 7), std::string(reinterpret_cast<char*>(p), 7));
  // The size must be refused before the data is read, as the array holds three bytes only.
  EXPECT_EQ(-1, tftpBuildData(1, data, TFTP_BLOCK_SIZE + 1, p, sizeof p));
  tftpBuildAck(0x0102, p);
  EXPECT_EQ(std::string("\x04\x00\x02\x01", 4), std::string(reinterpret_cast<char*>(p), 4));
  TftpPacket t;
  EXPECT_EQ(-1, tftpParsePacket(p, 3, &t));
  // The error text ends at its zero byte, so the x behind it is dropped; without a zero, as in the
  // next packet, it ends where the packet ends.
  const uint8_t err[] = {5, 0, 0, 0, 'A', 'C', 'K', 0, 'x'};
  ASSERT_EQ(0, tftpParsePacket(err, sizeof err, &t));
  EXPECT_EQ(TFTP_ERROR, t.opcode);
  EXPECT_EQ("ACK", tftpErrorText(t));
  const uint8_t unterminated[] = {5, 0, 1, 0, 'n', 'o'};
  ASSERT_EQ(0, tftpParsePacket(unterminated, sizeof unterminated, &t));
  EXPECT_EQ("no", tftpErrorText(t));
}

}  // namespace
