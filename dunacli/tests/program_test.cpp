// The program's parts without a controller: option parsing, path
// classification, the login reply parsers, packet framing and sockets.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "src/cmdline.h"
#include "src/redirect.h"
#include "src/sockets.h"
#include "src/weblogin.h"

// ParseAddressOption returns the error text, empty on success, and hands back address and port
// separately. The rows cover three failures: a bad port after a good address, which still stores
// the address; brackets around something that is not IPv6, which stores none; and a value that is
// no IP address at all. Host names belong to the last group, even "localhost".
TEST(AddressOption, Table) {
  struct Case {
    const char* value;
    const char* error;
    const char* address;
    int port;
  } cases[] = {
      {"10.0.0.5", "", "10.0.0.5", 443},
      {"10.0.0.5:444", "", "10.0.0.5", 444},
      {"[fe80::1]:444", "", "fe80::1", 444},
      {"[fe80::1]", "", "fe80::1", 443},
      {"[fe80::1]::444", "", "fe80::1", 444},
      {"fe80::1", "", "fe80::1", 443},
      {"::1", "", "::1", 443},
      {"10.0.0.5:", " Invalid IP address and port No", "10.0.0.5", 443},
      {"10.0.0.5::80", " Invalid IP address and port No", "10.0.0.5", 443},
      {"10.0.0.5:0", " Invalid IP address and port No", "10.0.0.5", 443},
      {"10.0.0.5:65536", " Invalid IP address and port No", "10.0.0.5", 443},
      {"10.0.0.5:44x", " Invalid IP address and port No", "10.0.0.5", 443},
      {"10.0.0.5:65535", "", "10.0.0.5", 65535},
      {"[fe80::1]:", " Invalid IP address and port No", "fe80::1", 443},
      {"[fe80::1]:99999", " Invalid IP address and port No", "fe80::1", 443},
      {"x[fe80::1]:444", " Invalid IPv6 address and port No", "", 443},
      {"[fe80::zz]:444", " Invalid IPv6 address and port No", "", 443},
      {"[10.0.0.5]", " Invalid IPv6 address and port No", "", 443},
      {"myhost", " Invalid IP address", "myhost", 443},
      {"myhost:443", " Invalid IP address", "myhost", 443},
      {"localhost", " Invalid IP address", "localhost", 443},
      {"[fe80::1", " Invalid IP address", "", 443},
      {"fe80::1]", " Invalid IP address", "", 443},
      {"", " Invalid IP address", "", 443},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string address;
    // Starts at the default 443, so the rows without a usable port show that this value survives.
    int port = 443;
    EXPECT_EQ(ParseAddressOption(c.value, &address, &port), c.error);
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(port, c.port);
  }
  // A value without an address keeps the one an earlier -r set.
  std::string address = "10.1.1.1";
  int port = 443;
  // The same text failed in the table, where the address was empty. Here an address is already
  // held, so there is no error.
  EXPECT_EQ(ParseAddressOption("[fe80::1", &address, &port), "");
  EXPECT_EQ(address, "10.1.1.1");
}

// The same path can classify differently under the floppy flag: "test.iso" is an image only for a
// CD and "floppy.img" only for a floppy. The extension counts in either case, but ".img" inside a
// folder name does not, and "x.img.img" gives 0 as well. A drive path such as "a:\" is stored as
// the upper-case letter alone. "im" and the empty path are shorter than any extension and must
// still be handled.
TEST(MediumPath, Classification) {
  struct Case {
    const char* path;
    bool floppy;
    const char* stored;
    int image;
  } cases[] = {
      {"a.IMG", true, "a.IMG", 1},
      {"floppy.img", true, "floppy.img", 1},
      {"/img.img/x", true, "/img.img/x", 0},
      {"x.img.img", true, "x.img.img", 0},
      {"A:\\", true, "A", 0},
      {"a:\\", false, "A", 0},
      {"/dev/sdb", true, "/dev/sdb", 1},
      {"/dev/fd0", true, "/dev/fd0", 1},
      {"/dev/sr0", false, "/dev/sr0", 0},
      {"test.iso", false, "test.iso", 1},
      {"TEST.ISO", false, "TEST.ISO", 1},
      {"test.iso", true, "test.iso", 0},
      {"floppy.img", false, "floppy.img", 0},
      {"im", true, "im", 0},
      {"", true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MediumChoice m = ClassifyMedium(c.path, c.floppy);
    EXPECT_EQ(m.stored, c.stored);
    EXPECT_EQ(m.image, c.image);
  }
}

// The value is looked for between the SESSION_COOKIE and IPMI_PRIV markers. Class 1 covers a
// missing marker, markers in the wrong order, and an empty value or one with a space or tab in it.
// Class 5 is expected when the markers touch or the text between them is too long.
TEST(LoginReplies, SessionCookie) {
  std::string v;
  EXPECT_TRUE(ParseSessionCookie("x 'SESSION_COOKIE' : 'abc123','IPMI_PRIV' : 4 }", &v).ok());
  EXPECT_EQ(v, "abc123");
  struct Bad {
    const char* body;
    int cls;
  } bad[] = {
      {"nothing", 1},
      {"'SESSION_COOKIE' : 'abc'", 1},
      {"IPMI_PRIV 'SESSION_COOKIE' : 'abc'", 1},
      {"SESSION_COOKIEIPMI_PRIV", 5},
      {"'SESSION_COOKIE' : '','IPMI_PRIV'", 1},
      {"'SESSION_COOKIE' : 'a b','IPMI_PRIV'", 1},
      {"'SESSION_COOKIE' : 'a\tb','IPMI_PRIV'", 1},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.body);
    EXPECT_EQ(ParseSessionCookie(b.body, &v).errorClass, b.cls);
  }
  std::string big = "SESSION_COOKIE" + std::string(1100, 'x') + "IPMI_PRIV";
  EXPECT_EQ(ParseSessionCookie(big, &v).errorClass, 5);
  std::string line;
  EXPECT_TRUE(BuildCookieLine("abc", &line).ok());
  EXPECT_EQ(line, "SessionCookie\tabc\r\n");
  // The name, tab and line end take 16 characters, so 83 make a line of 99, which passes, and 84
  // make one of 100, which is refused.
  EXPECT_TRUE(BuildCookieLine(std::string(83, 'v'), &line).ok());
  EXPECT_EQ(BuildCookieLine(std::string(84, 'v'), &line).errorClass, 5);
}

TEST(LoginReplies, CookieJarRewrite) {
  const std::string jar =
      "# HTTP cookie file.\n"
      "# Edit at your own risk.\n\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tlang\tEN\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\ttest\t1\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tafter\tx\n";
  std::string out;
  // The line replaces the name and value fields of the "test" cookie. What stands before it is
  // kept, and the "after" cookie behind it is dropped.
  ASSERT_TRUE(RewriteCookieJar(jar, "SessionCookie\tv\r\n", &out).ok());
  EXPECT_EQ(out,
            "# HTTP cookie file.\n# Edit at your own risk.\n\n127.0.0.1\tFALSE\t/\tFALSE\t0\tlang\tEN\n"
            "127.0.0.1\tFALSE\t/\tFALSE\t0\tSessionCookie\tv\r\n");
  // An IPv6 host is written without the port wget adds to it.
  ASSERT_TRUE(RewriteCookieJar("::1:8443\tFALSE\t/\tFALSE\t0\ttest\t1\n", "L", &out, "::1:8443").ok());
  EXPECT_EQ(out, "::1\tFALSE\t/\tFALSE\t0\tL");
  // The jar's host has no port here. Its final ":2" belongs to the address and must not be cut off
  // as if it were one.
  ASSERT_TRUE(RewriteCookieJar("fe80::1:2\tFALSE\t/\tFALSE\t0\ttest\t1\n", "L", &out, "fe80::1:2:443").ok());
  EXPECT_EQ(out, "fe80::1:2\tFALSE\t/\tFALSE\t0\tL");
  // Without the host argument nothing is cut, so the port stays in the host field.
  ASSERT_TRUE(RewriteCookieJar("10.0.0.5:8443\tFALSE\t/\tFALSE\t0\ttest\t1\n", "L", &out).ok());
  EXPECT_EQ(out, "10.0.0.5:8443\tFALSE\t/\tFALSE\t0\tL");
  // "test" elsewhere than in a cookie's name field does not count.
  EXPECT_EQ(RewriteCookieJar("# test\ntest.example\tFALSE\t/\tFALSE\t0\tother\ttest\n", "L", &out).errorClass, 1);
  EXPECT_EQ(RewriteCookieJar("", "L", &out).errorClass, 1);
  EXPECT_EQ(RewriteCookieJar("h\tFALSE\t/\tFALSE\t0\ttest\n", "L", &out).errorClass, 1);  // 6 fields
  // Oversized input has its own class, 5, apart from the 1 for a jar without a usable "test"
  // cookie.
  EXPECT_EQ(RewriteCookieJar(std::string(70000, 'x'), "L", &out).errorClass, 5);
}

// The token must be followed by "},": a lone brace, or a "}," that only comes before the marker,
// is class 1. The port parser in the second half likewise needs its closing comma.
TEST(LoginReplies, SessionTokenAndPort) {
  std::string t;
  EXPECT_TRUE(ParseSessionToken("{ 'SESSION_TOKEN' : 'Tok3nABCDEF12345' },", &t).ok());
  EXPECT_EQ(t, "Tok3nABCDEF12345");
  // One character more than the 16 accepted above gives class 5, so a long token is refused here
  // and not cut.
  EXPECT_EQ(ParseSessionToken("{ 'SESSION_TOKEN' : 'Tok3nABCDEF123456' },", &t).errorClass, 5);
  EXPECT_EQ(ParseSessionToken("{ 'SESSION_TOKEN' : 'abc' }", &t).errorClass, 1);
  EXPECT_EQ(ParseSessionToken("}, 'SESSION_TOKEN' : 'abc' ", &t).errorClass, 1);
  EXPECT_EQ(ParseSessionToken("'SESSION_TOKEN' : '' },", &t).errorClass, 1);
  EXPECT_EQ(ParseSessionToken("SESSION_TOKEN},", &t).errorClass, 1);
  EXPECT_EQ(ParseSessionToken("nothing", &t).text, "");

  struct Case {
    const char* body;
    bool secure;
    int cls, port;
  } cases[] = {
      {"{ 'V_STR_PORT' : 5120, 'V_STR_SECURE_PORT' : 5124, }", false, 0, 5120},
      {"{ 'V_STR_PORT' : 5120, 'V_STR_SECURE_PORT' : 5124, }", true, 0, 5124},
      {"{ 'V_STR_PORT' : '5120', }", false, 0, 5120},
      {"{ 'V_STR_PORT' : 5120 }", false, 1, 0},
      {"{ 'V_STR_SECURE_PORT' : 5124, }", false, 1, 0},
      {"{ 'V_STR_PORT' : 5120, }", true, 1, 0},
      {"{ 'V_STR_PORT' : , }", false, 1, 0},
      {"{ 'V_STR_PORT' : 1234567, }", false, 5, 0},
      {"{ 'V_STR_PORT' : 65535, }", false, 1, 0},
      {"{ 'V_STR_PORT' : 0, }", false, 1, 0},
      {"{ 'V_STR_PORT' : 12ab, }", false, 1, 0},
      {"{ 'V_STR_PORT':5120, }", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    int port = 0;
    LoginError e = ParseMediaPort(c.body, c.secure, &port);
    EXPECT_EQ(e.errorClass, c.cls);
    // The port is compared only on success, so the 0 in the failing rows is a filler and promises
    // nothing about the out-parameter.
    if (e.ok()) {
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(LoginReplies, FormBodyAndUrlHost) {
  EXPECT_EQ(LoginFormBody("admin", "pw"), "WEBVAR_USERNAME=admin&WEBVAR_PASSWORD=pw&WEBVAR_ISZUQLOGIN=0");
  // The separators & and = inside a name or password must be escaped, or they would split the form
  // into other fields. A space becomes "+", so a real "+" has to become %2B.
  EXPECT_EQ(LoginFormBody("a&b=c", "p w%+"), "WEBVAR_USERNAME=a%26b%3Dc&WEBVAR_PASSWORD=p+w%25%2B&WEBVAR_ISZUQLOGIN=0");
  EXPECT_EQ(UrlHost("10.0.0.5"), "10.0.0.5");
  // The brackets keep the colons of an IPv6 address from being read as the start of a port.
  EXPECT_EQ(UrlHost("fe80::1"), "[fe80::1]");
}

// ---- packets over a socket pair ----

namespace {
// A connected pair of stream sockets: the code under test works on a, the test reads and writes on
// b. The destructor closes both ends.
struct Pair {
  int a = -1, b = -1;
  Pair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    a = fds[0];
    b = fds[1];
  }
  ~Pair() {
    if (a >= 0) close(a);
    if (b >= 0) close(b);
  }
  // Loops because a stream read may return less than asked. It blocks while fewer than n bytes
  // have come and the other end is open; at end of stream it returns what arrived.
  std::vector<uint8_t> ReadAll(size_t n) {
    std::vector<uint8_t> out(n);
    size_t done = 0;
    while (done < n) {
      ssize_t r = read(b, out.data() + done, n - done);
      if (r <= 0) break;
      done += size_t(r);
    }
    out.resize(done);
    return out;
  }
  void Write(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write(b, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
};

// A bare 32-byte header with the payload length little-endian at byte 12. sig must hold at least 8
// characters. The checksum stays 0, and RecvIusbPacket takes such headers all the same.
std::vector<uint8_t> Header(uint32_t payload, const char* sig = "IUSB    ") {
  std::vector<uint8_t> h(32, 0);
  std::memcpy(h.data(), sig, 8);
  wire::putLe32(&h[12], payload);
  return h;
}
}  // namespace

TEST(Packets, AuthPacketBytes) {
  Pair p;
  SocketChannel ch(p.a);
  auto buf = std::make_unique<IUSB_SCSI_PACKET>();
  // The 0xEE filling shows up in the comparison below if SendAuthPacket leaves any byte of the
  // packet unset.
  std::memset(buf->raw, 0xEE, 200);
  ASSERT_EQ(SendAuthPacket(ch, "Tok3nABCDEF12345XYZ", buf.get()), 0);
  // 161 bytes are the 32-byte header and the 129 bytes of payload that byte 12 announces.
  std::vector<uint8_t> got = p.ReadAll(161);
  std::vector<uint8_t> want(161, 0);
  std::memcpy(want.data(), "IUSB    ", 8);
  want[12] = 129;
  want[41] = 0xF2;
  // The token given has 19 characters, and only the first 16 are sent.
  std::memcpy(&want[63], "Tok3nABCDEF12345", 16);
  EXPECT_EQ(got, want);
  // Filled again, so that the zeros after the short token cannot be left over from the first send.
  std::memset(buf->raw, 0xEE, 200);
  ASSERT_EQ(SendAuthPacket(ch, "short", buf.get()), 0);
  got = p.ReadAll(161);
  EXPECT_EQ(got[63], 's');
  // "short" takes bytes 63 to 67, so 68 is the first byte of padding; 79 is the first byte after
  // the 16 reserved for the token.
  EXPECT_EQ(got[68], 0);
  EXPECT_EQ(got[79], 0);
}

TEST(Packets, ReceiveFraming) {
  auto buf = std::make_unique<IUSB_SCSI_PACKET>();
  {
    Pair p;
    SocketChannel ch(p.a);
    std::vector<uint8_t> pkt = Header(3);
    pkt.insert(pkt.end(), {1, 2, 3});
    // Split in pieces: the receive collects them.
    std::thread writer([&] {
      // Runs on its own thread while the receive below waits for the rest of the packet.
      for (uint8_t byte : pkt) {
        ASSERT_EQ(write(p.b, &byte, 1), 1);
      }
    });
    EXPECT_EQ(RecvIusbPacket(ch, buf.get()), 0);
    writer.join();
    EXPECT_EQ(buf->raw[32], 1);
    EXPECT_EQ(buf->raw[34], 3);
    // Payload 0: only the header is fresh.
    buf->raw[40] = 0x77;
    p.Write(Header(0));
    EXPECT_EQ(RecvIusbPacket(ch, buf.get()), 0);
    EXPECT_EQ(buf->raw[40], 0x77);
  }
  struct Bad {
    std::vector<uint8_t> bytes;
    const char* printed;
  };
  // Announces 100 bytes of payload but carries 18, as 50 less the 32-byte header.
  std::vector<uint8_t> truncated = Header(100);
  truncated.resize(50);
  // 262175 is one more than the buffer takes after the header. 0xFFFFFFFF checks that the limit
  // holds where adding 32 in 32 bits would wrap round to 31. The two packets that end early fail
  // without printing anything.
  const Bad bad[] = {
      {Header(0, "IUSB   X"), "Wrong Signature received  \n"},
      {Header(0, "USB     "), "Wrong Signature received  \n"},
      {Header(262175), "Oversized packet received  \n"},
      {Header(0xFFFFFFFF), "Oversized packet received  \n"},
      {truncated, ""},
      {std::vector<uint8_t>(10, 'I'), ""},
  };
  for (const Bad& b : bad) {
    Pair p;
    SocketChannel ch(p.a);
    p.Write(b.bytes);
    // Ends the stream, so a receive that still wants bytes fails instead of waiting forever.
    shutdown(p.b, SHUT_WR);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RecvIusbPacket(ch, buf.get()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), b.printed);
  }
  // The largest payload the buffer holds is taken.
  Pair p;
  SocketChannel ch(p.a);
  std::vector<uint8_t> big = Header(262174);
  big.resize(32 + 262174, 0x42);
  // The packet may be larger than the socket's buffer, and a write on this thread could then block
  // with nobody reading.
  std::thread writer([&] { p.Write(big); });
  EXPECT_EQ(RecvIusbPacket(ch, buf.get()), 0);
  writer.join();
  // The header and 262174 bytes fill the packet exactly, so the last byte of the buffer must have
  // been written.
  EXPECT_EQ(buf->raw[iusb::kPacketSize - 1], 0x42);
}

TEST(Packets, AnswerHeaderAndChecksum) {
  auto req = std::make_unique<IUSB_SCSI_PACKET>();
  auto res = std::make_unique<IUSB_SCSI_PACKET>();
  std::memset(req->raw, 0, 64);
  std::memcpy(req->raw, "IUSB    ", 8);
  // Gives neighbouring bytes different values, so a byte copied to the wrong place is noticed.
  for (size_t i = 8; i < 32; ++i) req->raw[i] = uint8_t(i * 7);
  // A stale checksum in the request, which must not upset the sum of the answer's header.
  req->raw[11] = 0x5A;
  BuildAnswerHeader(*req, 0, res.get());
  // Even without data the payload counts the 29 fixed bytes that follow the header.
  EXPECT_EQ(res->PayloadLength(), 29u);
  EXPECT_EQ(res->raw[19], 0x80);
  unsigned sum = 0;
  for (size_t i = 0; i < 32; ++i) sum += res->raw[i];
  EXPECT_EQ(sum % 256, 0u);
  // Leaves out the bytes the answer sets itself: the checksum at 11, the length at 12 to 15 and
  // the flag at 19.
  for (size_t i : {8u, 9u, 10u, 16u, 17u, 18u, 20u, 31u}) EXPECT_EQ(res->raw[i], req->raw[i]) << i;
  BuildAnswerHeader(*req, 2048, res.get());
  EXPECT_EQ(res->PayloadLength(), 2048u + 29);
  sum = 0;
  for (size_t i = 0; i < 32; ++i) sum += res->raw[i];
  EXPECT_EQ(sum % 256, 0u);
}

TEST(Packets, EjectAndAckText) {
  auto p = std::make_unique<IUSB_SCSI_PACKET>();
  std::memset(p->raw, 0, 100);
  p->raw[41] = 0x1B;
  // The command starts at byte 41, so this is its byte 4. In START STOP UNIT (0x1B) bit 1 asks for
  // load or eject and bit 0 for start; only eject without start counts.
  p->raw[45] = 0x02;
  EXPECT_TRUE(IsEjectCommand(*p));
  p->raw[45] = 0x03;  // start set: a load
  EXPECT_FALSE(IsEjectCommand(*p));
  // The same bits under another opcode are no eject.
  p->raw[41] = 0x00;
  p->raw[45] = 0x02;
  EXPECT_FALSE(IsEjectCommand(*p));

  std::memset(p->raw, 'A', iusb::kPacketSize);
  p->SetPayloadLength(40);  // bytes 63-71 carried
  char text[300];
  EXPECT_EQ(AckText(*p, text, sizeof text), 9u);
  EXPECT_STREQ(text, "AAAAAAAAA");
  // An absurd length is held to the output buffer, with one byte kept for the terminator: 299
  // characters of 300.
  p->SetPayloadLength(0xFFFFFFFF);
  EXPECT_EQ(AckText(*p, text, sizeof text), sizeof text - 1);
  // The packet now ends at byte 42, before the text at 63. The length must come out as 0 and not
  // wrap below zero.
  p->SetPayloadLength(10);
  EXPECT_EQ(AckText(*p, text, sizeof text), 0u);
}

// ---- sockets ----

TEST(Sockets, ListeningHalfAndRefusedConnect) {
  // Port 0 lets the system choose a free one, which getsockname then reports.
  int server = InitializeServer(0, "127.0.0.1");
  ASSERT_GE(server, 0);
  struct sockaddr_in a;
  socklen_t len = sizeof a;
  ASSERT_EQ(getsockname(server, reinterpret_cast<struct sockaddr*>(&a), &len), 0);
  uint16_t port = ntohs(a.sin_port);
  // The system completes the connection while it waits in the listen queue, so one thread can
  // connect first and accept afterwards.
  int client = InitializeClient("127.0.0.1", port, 0);
  ASSERT_GE(client, 0);
  testing::internal::CaptureStdout();
  int accepted = WaitForClientConnection(server);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Waiting on Accept\n");
  ASSERT_GE(accepted, 0);
  ShutDownClient(client);
  ShutDownServer(accepted);
  ShutDownServer(server);

  testing::internal::CaptureStdout();
  // Nothing listens on the port any more. 111 is ECONNREFUSED on Linux.
  EXPECT_EQ(InitializeClient("127.0.0.1", port, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Client connect failure 111\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(InitializeClient("no.such.host.invalid", 1, 0), -1);
  // Only the start of the message is compared, because the resolver's own text after it varies.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't resolve server name no.such.host.invalid: "),
            std::string::npos);
}

TEST(Sockets, TlsFailuresAndCommonName) {
  CSslSocket s;
  // Without a connection each call must fail cleanly: Send and Receive answer -1, Accept answers
  // 1.
  EXPECT_EQ(s.Send("x", 1, 0), -1);
  EXPECT_EQ(s.Receive(nullptr, 0, 0), -1);
  EXPECT_EQ(s.Accept(nullptr, "", 0), 1);
  s.Close();
  int server = InitializeServer(0, "127.0.0.1");
  struct sockaddr_in a;
  socklen_t len = sizeof a;
  getsockname(server, reinterpret_cast<struct sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  // A peer that is not TLS: the handshake fails and the object holds nothing.
  std::thread peer([&] {
    // Needs a thread of its own, since the client's handshake on the main thread waits for this
    // reply.
    int c = accept(server, nullptr, nullptr);
    const char junk[] = "HTTP/1.0 400 nonsense\r\n\r\n";
    ssize_t ignored = write(c, junk, sizeof junk);
    (void)ignored;
    close(c);
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(SSL_InitializeClient(&s, "127.0.0.1", port), -1);
  std::string out = testing::internal::GetCapturedStdout();
  peer.join();
  EXPECT_NE(out.find("Error Connecting to the ssl socket \n"), std::string::npos);
  EXPECT_NE(out.find("Unable to create SSL socket for media redirection\n "), std::string::npos);
  EXPECT_FALSE(s.Holds());
  close(server);

  EXPECT_EQ(s.Create(0, nullptr, nullptr, 0, 0), 1);
  testing::internal::CaptureStdout();
  // Here 0 is the failure, unlike Create above, which reports it with 1.
  EXPECT_EQ(s.LoadSecurityLibrary("/no/such/ca.pem"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading trust store\n");
  EXPECT_FALSE(s.Holds());

  X509* cert = X509_new();
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("LocalHost"), -1, -1, 0);
  testing::internal::CaptureStderr();
  // The common name is compared without regard to case, and as a whole: "localhost2" does not
  // match.
  EXPECT_EQ(verifycert(cert, "localhost"), 1);
  EXPECT_EQ(verifycert(cert, "localhost2"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "verifycert - Common Name on certificate: LocalHost\nverifycert - Common Name on certificate: LocalHost\n");
  // Missing arguments give -1, which keeps them apart from the 0 of a name that does not match.
  EXPECT_EQ(verifycert(nullptr, "x"), -1);
  EXPECT_EQ(verifycert(cert, nullptr), -1);
  X509_free(cert);
  X509* none = nullptr;
  EXPECT_EQ(getPeerCert(nullptr, &none), -1);
}
