// The temporary credentials request against the simulated web server, and the
// reply readers on their own.
#include <gtest/gtest.h>

#include <cstring>

#include "rovcli/src/Credentials.h"
#include "rovcli/src/RovError.h"
#include "rovcli/tests/PeerHarness.h"

using namespace rov;

namespace {

// Quotes a raw HTTP reply for use inside the peer's JSON scenario. Quote, backslash, CR and LF are
// escaped and other bytes pass as they are, so a body with further control characters would need
// more cases here.
std::string json(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += c;
    } else if (c == '\r')
      o += "\\r";
    else if (c == '\n')
      o += "\\n";
    else
      o += c;
  }
  return o + "\"";
}

// The length header argument carries its own colon and blank. The blank matters: the length is
// read from the seventeenth character of the line, right after the 16 of "Content-length: ".
std::string reply(const std::string& body, const std::string& lengthHeader = "Content-length: ") {
  return "HTTP/1.0 200 OK\r\nServer: sim\r\n" + lengthHeader + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The port differs from 443, the result when a reply names no vport, so a test can tell a port
// that was read from the default.
const char kGood[] =
    "<?xml version=\"1.0\"?><root><status>0</status><userName>tmpuser</userName>"
    "<password>tmp-pass</password><vport>5900</vport></root>";

class Credentials : public testing::Test {
 protected:
  void SetUp() override { rovtest::trustTestCa(); }

  // Each call starts a new peer with this one reply and leaves it in peer_, so later journal
  // checks see the latest call's traffic. The extra text goes in front of the credentials member
  // and must end with its own comma. The outcome is returned, and r is the caller's, not reset
  // here.
  int request(const std::string& raw, CredentialsResult& r, const std::string& user = "admin",
              const std::string& password = "secret", const std::string& extra = "") {
    peer_ = std::make_unique<rovtest::Peer>(
        "{" + extra + "\"credentials\": {\"replies\": [{\"raw\": " + json(raw) + "}]}}", dir_);
    CredentialsInput in;
    in.host = "127.0.0.1";
    in.port = peer_->httpsPort();
    in.user = user;
    in.password = password;
    return requestCredentials(in, r);
  }
  // Declared before peer_ so that it is destroyed after it: the directory outlives the peer that
  // was given it.
  rovtest::TempDir dir_;
  std::unique_ptr<rovtest::Peer> peer_;
};

}  // namespace

TEST_F(Credentials, ReplyTable) {
  struct Case {
    const char* what;
    std::string raw;
    int outcome;
    const char* user;
    const char* password;
    int port;
  };
  const std::string big(600, ' ');
  // Outcome 0 needs status 0 and both a name and a password. A missing or unusable length gives
  // -1, and status 1 or no status gives -2. Order counts for status 5: placed first it gives -1
  // with empty fields, placed last it gives 5 with the name and password already filled in. The
  // long body holds eight runs of 600 blanks, so its elements lie far apart and it passes 4800
  // bytes.
  const Case cases[] = {
      {"complete", reply(kGood), 0, "tmpuser", "tmp-pass", 5900},
      {"no vport", reply("<status>0</status><userName>u1</userName><password>p1</password>"), 0, "u1", "p1", 443},
      {"header case", reply(kGood, "CONTENT-LENGTH: "), 0, "tmpuser", "tmp-pass", 5900},
      {"long body",
       reply(std::string("<status>0</status>") + big + "<userName>u</userName>" + big + "<password>p</password>" + big +
             big + big + big + big + big),
       0, "u", "p", 443},
      {"status 302", "HTTP/1.0 302 Found\r\nContent-length: 5\r\n\r\nhello", -1, "", "", 443},
      {"no length", "HTTP/1.0 200 OK\r\n\r\n" + std::string(kGood), -1, "", "", 443},
      {"length 0", "HTTP/1.0 200 OK\r\nContent-length: 0\r\n\r\n", -1, "", "", 443},
      {"length not digits", "HTTP/1.0 200 OK\r\nContent-length: 12x\r\n\r\n123456789012", -1, "", "", 443},
      {"length too large", "HTTP/1.0 200 OK\r\nContent-length: 70000\r\n\r\nabc", -1, "", "", 443},
      {"status 1", reply("<status>1</status><userName>u</userName><password>p</password>"), -2, "", "", 443},
      {"status 0, user only", reply("<status>0</status><userName>u</userName>"), -1, "u", "", 443},
      {"user, no status", reply("<userName>u</userName><password>p</password>"), -2, "u", "p", 443},
      {"empty password", reply("<status>0</status><userName>u</userName><password></password>"), -1, "u", "", 443},
      {"status 5 first", reply("<status>5</status><userName>u</userName><password>p</password>"), -1, "", "", 443},
      {"status 5 last", reply("<userName>u</userName><password>p</password><status>5</status>"), 5, "u", "p", 443},
  };
  // One peer answers the cases' requests in turn, each with its own reply.
  std::string replies;
  for (const Case& c : cases) replies += std::string(replies.empty() ? "" : ", ") + "{\"raw\": " + json(c.raw) + "}";
  peer_ = std::make_unique<rovtest::Peer>("{\"credentials\": {\"replies\": [" + replies + "]}}", dir_);
  // Must walk the table in the same order as the loop that built the replies, or a case would be
  // checked against another's reply.
  for (const Case& c : cases) {
    CredentialsInput in{"127.0.0.1", peer_->httpsPort(), "admin", "secret", false};
    // A fresh result per case, so that a name or port from the case before can't satisfy a check.
    CredentialsResult r;
    EXPECT_EQ(requestCredentials(in, r), c.outcome) << c.what;
    EXPECT_EQ(r.tempUserName, c.user) << c.what;
    EXPECT_EQ(r.tempPassword, c.password) << c.what;
    EXPECT_EQ(r.vmPort, c.port) << c.what;
  }
}

TEST_F(Credentials, LengthWithoutBlankLosesFirstDigit) {
  // "Content-length:120" is read from its seventeenth character: 20 bytes.
  std::string body = std::string(kGood);
  // This shortens the body, as kGood has 128 bytes. The header's 120 is then true, and the loss of
  // its first digit alone makes the read stop at 20 bytes, inside the XML declaration.
  body.resize(120, ' ');
  CredentialsResult r;
  // The 20 bytes hold no status element: refused credentials.
  EXPECT_EQ(request("HTTP/1.0 200 OK\r\nContent-length:120\r\n\r\n" + body, r), -2);
  EXPECT_EQ(r.tempUserName, "");
}

TEST_F(Credentials, BodyArrivingLaterIsRead) {
  std::string raw = reply(kGood);
  // The 4 steps over the two line ends, so the first piece is the whole header and the second the
  // whole body. A reader that took the header's arrival for the whole reply would find no
  // elements.
  size_t split = raw.find("\r\n\r\n") + 4;
  peer_ = std::make_unique<rovtest::Peer>(
      "{\"credentials\": {\"replies\": [{\"raw\": " + json(raw) + ", \"split\": " + std::to_string(split) + "}]}}",
      dir_);
  CredentialsInput in{"127.0.0.1", peer_->httpsPort(), "admin", "secret", false};
  CredentialsResult r;
  EXPECT_EQ(requestCredentials(in, r), 0);
  EXPECT_EQ(r.tempUserName, "tmpuser");
}

TEST_F(Credentials, HeaderArrivingInPiecesIsRead) {
  // A web server may send its status line in one TLS record and the rest of
  // the header in the next: the header is read up to its empty line.
  const std::string raw = reply(kGood);
  // Each split is the number of bytes in the first piece. The status line with its line end gives
  // 17; 9 bytes into the length line cuts after "Content-l"; 3 bytes into the closing sequence
  // leaves a single LF for the second piece.
  const struct {
    const char* what;
    size_t split;
  } cases[] = {
      {"after the status line", raw.find("\r\n") + 2},
      {"inside the length line", raw.find("Content-length: ") + 9},
      {"inside the empty line", raw.find("\r\n\r\n") + 3},
      {"inside the status line", 4},
  };
  // One peer answers the cases' requests in turn, each split its own way.
  std::string replies;
  for (const auto& c : cases)
    replies += std::string(replies.empty() ? "" : ", ") + "{\"raw\": " + json(raw) +
               ", \"split\": " + std::to_string(c.split) + ", \"pause\": 0.05}";
  peer_ = std::make_unique<rovtest::Peer>("{\"credentials\": {\"replies\": [" + replies + "]}}", dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CredentialsInput in{"127.0.0.1", peer_->httpsPort(), "admin", "secret", false};
    CredentialsResult r;
    EXPECT_EQ(requestCredentials(in, r), 0);
    EXPECT_EQ(r.tempUserName, "tmpuser");
    EXPECT_EQ(r.tempPassword, "tmp-pass");
    EXPECT_EQ(r.vmPort, 5900);
  }
}

// The result counts the bytes up to and including the empty line: 17 for the status line plus 2
// gives 19. Bare LF line ends work too. With no empty line yet the result is the full size, as
// with the 18 bytes that stop at a lone CR, so a result equal to the size doesn't prove the header
// complete.
TEST(CredentialsReaders, HeaderEnd) {
  const struct {
    std::string text;
    size_t end;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n", 17},
      {"HTTP/1.0 200 OK\r\n\r\nbody", 19},
      {"HTTP/1.0 200 OK\n\nbody", 17},
      {"HTTP/1.0 200 OK\r\n\r", 18},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(replyHeaderEnd(c.text.data(), c.text.size()), c.end) << c.text;
}

TEST_F(Credentials, RequestIsEncoded) {
  CredentialsResult r;
  EXPECT_EQ(request(reply(kGood), r, "a b&c", "p\xC3\xA9/1"), 0);
  // The journal shows an underscore where the request line has a blank, and stars in place of the
  // password, which is why the password needs the digest check below.
  EXPECT_TRUE(peer_->waitFor("line=GET_/data/templogin?user=a%20b%26c&password=********_HTTP/1.0 "));
  // The password as sent, encoded: its digest (the journal keeps no password).
  EXPECT_TRUE(peer_->waitFor("password_sha256=" + rovtest::sha256Hex("p%C3%A9%2F1")));
}

TEST_F(Credentials, OverlongNameAndPasswordAreNotSent) {
  CredentialsResult r;
  // 463 bytes of encoded name and password still fit; 464 do not.
  EXPECT_EQ(request(reply(kGood), r, std::string(263, 'u'), std::string(200, 'p')), 0);
  EXPECT_EQ(request(reply(kGood), r, std::string(264, 'u'), std::string(200, 'p')), -1);
  // Gives a connection time to reach the journal; without the wait, a count of zero could just
  // mean that it was read too soon.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(peer_->lines("https-connect").size(), 0u);
  // Just 155 characters before encoding, but each & becomes three bytes: 154 * 3 + 3 = 465. The
  // limit therefore applies to the encoded text.
  EXPECT_EQ(request(reply(kGood), r, std::string(154, '&'), "&"), -1);  // 465 encoded bytes
}

TEST_F(Credentials, CertificatePolicy) {
  const auto& c = rovtest::certs();
  std::string certs = "\"cert\": \"" + c.selfCert + "\", \"key\": \"" + c.selfKey + "\", ";
  CredentialsResult r;
  // Both streams are captured apart because the alert goes to stderr and the notice about
  // continuing to stdout. Reading a capture also ends it, which has to happen before stderr can be
  // captured again below.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(request(reply(kGood), r, "admin", "secret", certs), 0);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Security Alert: Certificate is invalid - self-signed certificate\n");
  EXPECT_EQ(out, "Continuing execution. Use -S option for rovcli to stop execution on certificate-related errors.\n");
  // Two connections but one request: one of the connections ends without asking for anything, so
  // the credentials are sent once.
  EXPECT_EQ(peer_->lines("https-connect").size(), 2u);
  EXPECT_EQ(peer_->lines("https-request").size(), 1u);

  peer_ = std::make_unique<rovtest::Peer>("{" + certs + "\"credentials\": {\"replies\": []}}", dir_);
  // The last field is what turns the alert into a stop. The call then throws instead of returning
  // an outcome, and the peer needs no replies because no request reaches it.
  CredentialsInput in{"127.0.0.1", peer_->httpsPort(), "admin", "secret", true};
  testing::internal::CaptureStderr();
  EXPECT_THROW(requestCredentials(in, r), CertificateStop);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Security Alert: Certificate is invalid - self-signed certificate\nRovcli not continuing execution.\n");
  // The peer saw the handshake fail: that connection carries no request.
  EXPECT_NE(peer_->firstLine("https-handshake-failed"), "") << peer_->journal();
  EXPECT_EQ(peer_->lines("https-request").size(), 0u);
}

TEST(CredentialsReaders, UrlEncode) {
  EXPECT_EQ(urlEncode("a b&c"), "a%20b%26c");
  EXPECT_EQ(urlEncode("Az09"), "Az09");
  // The explicit length keeps the leading zero byte, which would otherwise end the string. Letters
  // and digits pass unchanged, while even the hyphen is encoded, with upper-case hex digits.
  EXPECT_EQ(urlEncode(std::string("\x00\xff-", 3)), "%00%FF%2D");
}

TEST(CredentialsReaders, HttpLine) {
  char line[8];
  // The return value is the offset of the next line, with CR LF, a lone CR and a lone LF each
  // taken as one line end.
  EXPECT_EQ(readHttpLine("ab\r\ncd", 6, line, 8), 4);
  EXPECT_STREQ(line, "ab");
  EXPECT_EQ(readHttpLine("ab\ncd", 5, line, 8), 3);
  EXPECT_EQ(readHttpLine("ab\rcd", 5, line, 8), 3);
  EXPECT_EQ(readHttpLine("abc\r\n", 5, line, 8), 0);  // consumes everything: 0 ends the scan
  // The offset counts the whole line, 13 characters and its LF, although the buffer holds 7 and a
  // terminator. A scan thus moves on correctly past a line that was cut. The final hyphen leaves a
  // byte over, so the result isn't 0.
  EXPECT_EQ(readHttpLine("0123456789abc\n-", 15, line, 8), 14);
  EXPECT_STREQ(line, "0123456");  // cut to the buffer
}

TEST(CredentialsReaders, XmlElementTable) {
  struct Case {
    const char* body;
    const char* name;
    const char* attrName;
    const char* attrValue;
    const char* content;
  };
  // An overlong name is cut to 19 characters, yet its content is still found. A comment yields the
  // name ! and no content.
  const Case cases[] = {
      {"<status>0</status>......", "status", "", "", "0"},
      {"<a x=\"1\">text</a>.......", "a", "x", "1", "text"},
      {"<averyveryverylongelementname>c</averyveryverylongelementname>", "averyveryverylongel", "", "", "c"},
      {"<!-- comment -->........", "!", "", "", ""},
      {"short", "", "", "", ""},
  };
  for (const Case& c : cases) {
    XmlElement e;
    // Zeroed first so that fields the reader leaves alone compare as empty strings, as the row
    // "short" expects.
    std::memset(&e, 0, sizeof e);
    readXmlElement(c.body, e);
    EXPECT_STREQ(e.name, c.name) << c.body;
    EXPECT_STREQ(e.attributeName, c.attrName) << c.body;
    EXPECT_STREQ(e.attributeValue, c.attrValue) << c.body;
    EXPECT_STREQ(e.content, c.content) << c.body;
  }
  // Content longer than its field is cut, never written past.
  std::string body = "<password>" + std::string(300, 'x') + "</password>..........";
  XmlElement e;
  std::memset(&e, 0, sizeof e);
  readXmlElement(body.c_str(), e);
  // The 300 characters are cut to 127, followed by the terminator that strlen relies on.
  EXPECT_EQ(std::strlen(e.content), 127u);
}

TEST(CredentialsReaders, MalformedRepliesTable) {
  // Unclosed tags, runs of slashes and bytes above 0x7F must all end in a refusal. Which of the
  // two codes comes back is left open. The row with status 0 and an unclosed userName shows that a
  // good status isn't enough.
  const char* bodies[] = {"",
                          "<",
                          "<<<<<<<<<<<<<<<<",
                          "</////////////>",
                          "<status",
                          "<!-----------",
                          "<a b=/////////>",
                          "<status>0</status><userName>",
                          "\x80\x81<userName>\xff</userName>"};
  for (const char* b : bodies) {
    CredentialsResult r;
    int outcome = readCredentialsBody(b, std::strlen(b), r);
    EXPECT_TRUE(outcome == -1 || outcome == -2) << b << " gave " << outcome;
  }
  const char* heads[] = {"", "HTTP", "HTTP/1.0 2", "Content-length: 99999999999999999999\r\n\r\n",
                         "Content-length:\r\n\r\n"};
  for (const char* h : heads) {
    ReplyHeaders r = scanReplyHeaders(h, std::strlen(h));
    // Either sign is enough to make a reply unusable: a status that isn't OK or a length of 0. The
    // length of twenty nines doesn't fit in 64 bits.
    EXPECT_TRUE(!r.statusOk || r.bodyLength == 0) << h;
  }
}
