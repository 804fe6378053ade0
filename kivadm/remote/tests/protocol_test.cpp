// The remote mode's parts that need no peer: reply parsing (malformed input
// included), entity coding, trace masking, the option reader, host and port
// forms, word joining and the loading of the TLS library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "remote/remotekivadm.h"
#include "remote/transport/linux/sslsocket.h"
#include "remote/transport/xmlhttp.h"

namespace {

// Checks the protocol helpers with literal input and without a connection: reply headers and tags,
// entity coding, masking of traced commands, the command line's options, host and words, and the
// TLS loader and request header buffer. Each row of the header table is a HeaderCase, where a
// length of 0 means refusal; the later tables use local structs. Some helpers keep state outside
// their arguments: the option reader works on optind and optarg, which readAll resets for each
// list, and the loader sets pSsl and pSslLib, so its test ends with an unload.
struct HeaderCase {
  const char* headers;
  uint32_t length;  // 0: refused
  uint32_t status;
  uint32_t contentLength;
};

TEST(RemoteProtocol, ReplyHeadersMalformedTable) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n";
  // The returned length is one more than the header's characters: the second text has 38 and gives
  // 39, and an empty text gives 1, which leaves 0 free to mean refused. A 200 reply must carry a
  // usable Content-Length, while the 302 and 403 replies pass without one. A status that cannot be
  // read gives 0 but does not refuse the header.
  const HeaderCase cases[] = {
      {ok.c_str(), static_cast<uint32_t>(ok.size() + 1), 200, 12},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 39, 200, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length:7\r\n\r\n", 38, 200, 7},
      {"HTTP/1.1 200 OK\r\n\r\n", 0, 200, 0},                                 // no Content-Length
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", 0, 200, 0},           // negative
      {"HTTP/1.1 200 OK\r\nContent-Length: 12ab\r\n\r\n", 0, 200, 0},         // not digits
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", 0, 200, 0},             // empty
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", 0, 200, 0},  // does not fit
      {"HTTP/1.1 200 OK\r\nContent-Length: 5", 0, 200, 0},                    // no line end
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n", 37, 302, 0},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", 27, 403, 0},
      {"HTTP/1.1 2x0 OK\r\n\r\n", 20, 0, 0},  // status not a number
      {"HTTP/1.1\r\n\r\n", 13, 0, 0},         // one space
      {"", 1, 0, 0},
  };
  for (const auto& c : cases) {
    // Both outputs start at 7 and are compared for refused headers too: the length must have been
    // set to 0, and the status must still be reported as 200.
    uint32_t length = 7;
    uint32_t status = 7;
    EXPECT_EQ(xmlParseHttpHeaders(c.headers, &length, &status), c.length) << c.headers;
    EXPECT_EQ(status, c.status) << c.headers;
    EXPECT_EQ(length, c.contentLength) << c.headers;
  }
}

// The buffer of 8 holds 7 characters and the ending NUL, so "1234567" is the longest text that
// fits and one more is refused, not cut. The end tag has to follow the start tag, and the first
// pair wins when there are several.
TEST(RemoteProtocol, TagExtraction) {
  char out[8];
  EXPECT_EQ(xmlHttpExtractXmlData("<A>abc</A>", out, sizeof out, "<A>", "</A>"), 0);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(xmlHttpExtractXmlData("<A></A>", out, sizeof out, "<A>", "</A>"), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(xmlHttpExtractXmlData("<A>1234567</A>", out, sizeof out, "<A>", "</A>"), 0);
  EXPECT_EQ(xmlHttpExtractXmlData("<A>12345678</A>", out, sizeof out, "<A>", "</A>"), 1);  // no room for NUL
  EXPECT_EQ(xmlHttpExtractXmlData("</A><A>x", out, sizeof out, "<A>", "</A>"), 1);         // end before start
  EXPECT_EQ(xmlHttpExtractXmlData("<B>x</B>", out, sizeof out, "<A>", "</A>"), 1);
  EXPECT_EQ(xmlHttpExtractXmlData("<A>x</A><A>y</A>", out, sizeof out, "<A>", "</A>"), 0);
  EXPECT_STREQ(out, "x");
}

// Result 1 means that no complete tag pair was found, 2 that the pair is there but holds no 32-bit
// hexadecimal number. The 0x is optional, so "14" reads as 20 decimal. The bound is on the value
// and not on the digits: leading zeros are fine, 0x100000000 is one too large. CMDRC must not be
// taken for RC, although its name ends in it.
TEST(RemoteProtocol, HexTagsMalformedTable) {
  const struct {
    const char* reply;
    int result;
    uint32_t value;
  } cases[] = {
      {"<RC>0x0</RC>", 0, 0},
      {"<RC>0x140004</RC>", 0, 0x140004},
      {"<RC>0X1f</RC>", 0, 0x1f},
      {"<RC>14</RC>", 0, 0x14},
      {"<RC>0xFFFFFFFF</RC>", 0, 0xFFFFFFFFu},
      {"<RC>0x00000000140004</RC>", 0, 0x140004},
      {"<RC>0x100000000</RC>", 2, 0},
      {"<RC></RC>", 2, 0},
      {"<RC>0x</RC>", 2, 0},
      {"<RC>zz</RC>", 2, 0},
      {"<RC>0x1 </RC>", 2, 0},
      {"<RC>-1</RC>", 2, 0},
      {"<RC>0x12345678901234567890123456789012345678901234567890123456789012345678</RC>", 2, 0},
      {"<CMDRC>0</CMDRC>", 1, 0},
      {"<RC>0x1", 1, 0},
  };
  for (const auto& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(xmlHttpReadHexTag(c.reply, "RC", &value, nullptr, 0), c.result) << c.reply;
    if (c.result == 0) {
      EXPECT_EQ(value, c.value) << c.reply;
    }
  }
}

// Encoding replaces the five XML characters, and decoding turns back just those entities: "&amp"
// without its semicolon and the unknown "&nbsp;" stay as they are.
TEST(RemoteProtocol, EntityCoding) {
  char out[64];
  EXPECT_EQ(xmlHttpConvertSpecialCharacters("a\"b<c&d>e'f", out, sizeof out), 0);
  EXPECT_STREQ(out, "a&quot;b&lt;c&amp;d&gt;e&apos;f");
  xmlHttpCleanupSpecialCharacters("x &lt; y &amp;&quot;&apos;&gt; &amp &nbsp;", out, sizeof out);
  EXPECT_STREQ(out, "x < y &\"'> &amp &nbsp;");
  // The decoder cuts where the encoder refuses: 4 bytes hold "abc" and the NUL.
  xmlHttpCleanupSpecialCharacters("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
  // A lone '&' at the end of the text must not send the decoder looking for an entity beyond it.
  xmlHttpCleanupSpecialCharacters("&", out, sizeof out);
  EXPECT_STREQ(out, "&");
}

TEST(RemoteProtocol, EncodingThatDoesNotFitIsRefusedNotCut) {
  char out[2048];
  // Before the last of 2040 characters 2039 bytes are used and 9 are left, which is enough.
  std::string plain(2040, 'a');
  EXPECT_EQ(xmlHttpConvertSpecialCharacters(plain.c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::string(out), plain);
  // The encoder needs 7 bytes of room before each character.
  EXPECT_EQ(xmlHttpConvertSpecialCharacters(std::string(2043, 'a').c_str(), out, sizeof out), 1);
  // Before character 2043 the buffer has 6 bytes left, one too few. A refusal leaves an empty
  // string, so a caller cannot send a shortened command by mistake.
  EXPECT_STREQ(out, "");
  // 500 characters would fit as they are, but each '&' grows to the 5 bytes of "&amp;", 2500 in
  // all.
  EXPECT_EQ(xmlHttpConvertSpecialCharacters(std::string(500, '&').c_str(), out, sizeof out), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(xmlHttpConvertSpecialCharacters(std::string(3000, 'a').c_str(), out, sizeof out), 1);
}

// The mask has eight asterisks whatever the value's length, so the trace does not give the length
// away. config is recognised in either case, and a quoted value with a blank is masked as one. In
// the file form each value after the first line is masked, the harmless name included. getconfig
// carries no value, and a -p with nothing behind it has nothing to hide.
TEST(RemoteProtocol, TraceMaskTable) {
  const struct {
    const char* command;
    const char* shown;
  } cases[] = {
      {"kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 2 Secret1",
       "kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 2 ********"},
      {"kivadm CONFIG -g cfgLanNetworking -o cfgNicEnable \"my value\"",
       "kivadm CONFIG -g cfgLanNetworking -o cfgNicEnable ********"},
      {"kivadm config -f -c -g cfgUserAdmin\ncfgUserAdminName=bob\ncfgUserAdminPassword=Secret2\n",
       "kivadm config -f -c -g cfgUserAdmin\ncfgUserAdminName=********\ncfgUserAdminPassword=********\n"},
      {"kivadm testkmsconnectivity -u kms -p Secret3 -x", "kivadm testkmsconnectivity -u kms -p ******** -x"},
      {"kivadm getconfig -g cfgSerial", "kivadm getconfig -g cfgSerial"},
      {"kivadm getsysinfo -p", "kivadm getsysinfo -p"},
  };
  for (const auto& c : cases) {
    char out[512];
    xmlHttpMaskCommand(c.command, out, sizeof out);
    EXPECT_STREQ(out, c.shown) << c.command;
  }
}

// One colon separates host and port; several colons without brackets are an IPv6 address and the
// port stays 443. Brackets are accepted only with a port behind them. A separate port text
// switches the splitting off, so "h:1" with "0x1bb" keeps "h:1" as the host and takes port 443.
// Ports may be hexadecimal, but 0, 65536, an empty text and a name are refused with 2.
TEST(RemoteEntry, HostAndPortTable) {
  const struct {
    const char* remote;
    const char* portText;
    int status;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"192.168.0.120", nullptr, 0, "192.168.0.120", 443},
      {"192.168.0.120:444", nullptr, 0, "192.168.0.120", 444},
      {"h:0x1bb", nullptr, 0, "h", 443},
      {"fe80::1", nullptr, 0, "fe80::1", 443},
      {"[fe80::1]:444", nullptr, 0, "fe80::1", 444},
      {"[fe80::1]", nullptr, 2, "", 0},
      {"[fe80::1]x", nullptr, 2, "", 0},
      {"[fe80::1]:", nullptr, 2, "", 0},
      {"[fe80::1", nullptr, 2, "", 0},
      {"h:0", nullptr, 2, "", 0},
      {"h:", nullptr, 2, "", 0},
      {"h:65536", nullptr, 2, "", 0},
      {"h:http", nullptr, 2, "", 0},
      {"h:1", "0x1bb", 0, "h:1", 443},
      {"fe80::1", "8443", 0, "fe80::1", 8443},
      {"h", "0", 2, "", 0},
      {"h", "", 2, "", 0},
  };
  for (const auto& c : cases) {
    char host[REMOTE_KIVADM_HOST_AREA];
    uint16_t port = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RemoteKivadmHostPort(c.remote, c.portText, host, &port), c.status) << c.remote;
    std::string err = testing::internal::GetCapturedStderr();
    // Host and port are compared only on success, when nothing may be written to standard error;
    // each refusal has to print a message.
    if (c.status == 0) {
      EXPECT_STREQ(host, c.host) << c.remote;
      EXPECT_EQ(port, c.port) << c.remote;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err, "") << c.remote;
    }
  }
}

// Runs the option reader over one list and returns what it saw as letter=value, with "(null)" for
// an option without a value. rest receives the first word left unread, or "(end)". The words are
// taken by value because argv points into them and needs writable text.
std::vector<std::string> readAll(std::vector<std::string> words, std::string* rest) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  // The reader's position is global: without both resets a second list would be read from where
  // the previous one stopped.
  optind = 1;
  getopt2Reset();
  std::vector<std::string> seen;
  int c;
  while ((c = getopt2(static_cast<int>(words.size()), argv.data(), "v:l:L:t:iSu:p:r:P:d")) != -1) {
    seen.push_back(std::string(1, static_cast<char>(c)) + "=" + (optarg != nullptr ? optarg : "(null)"));
  }
  *rest = optind < static_cast<int>(words.size()) ? words[optind] : "(end)";
  return seen;
}

// Reading stops at the first word that is not an option, so the -u after getconfig is left for the
// controller and is not taken as the login's user. A value may be joined to its letter or follow
// as the next word.
TEST(RemoteEntry, OptionReader) {
  std::string rest;
  EXPECT_EQ(readAll({"kivadm", "-r", "h", "-uadmin", "-p", "pw", "getconfig", "-u", "x"}, &rest),
            (std::vector<std::string>{"r=h", "u=admin", "p=pw"}));
  EXPECT_EQ(rest, "getconfig");
  // Options without values may share one word. The "--" ends the options and is itself passed
  // over, so "-x" is the next word.
  EXPECT_EQ(readAll({"kivadm", "-dSi", "-r", "h", "--", "-x"}, &rest),
            (std::vector<std::string>{"d=(null)", "S=(null)", "i=(null)", "r=h"}));
  EXPECT_EQ(rest, "-x");
  // An unknown letter comes back as itself without a value, so the caller can name it in its
  // message. A single "-" is an ordinary word and ends the reading.
  EXPECT_EQ(readAll({"kivadm", "-x:", "-", "y"}, &rest), (std::vector<std::string>{"x=(null)", ":=(null)"}));
  EXPECT_EQ(rest, "-");
  // An option whose value is missing also comes back under its own letter; the caller has to
  // notice the null optarg.
  EXPECT_EQ(readAll({"kivadm", "-dr"}, &rest), (std::vector<std::string>{"d=(null)", "r=(null)"}));
  EXPECT_EQ(rest, "(end)");
  EXPECT_EQ(readAll({"kivadm", "-v", "3", "-l", "x", "-L", "y", "getsysinfo"}, &rest),
            (std::vector<std::string>{"v=3", "l=x", "L=y"}));
  EXPECT_EQ(rest, "getsysinfo");
}

// Blank and empty words get quotes so that they stay separate words in the joined line. A quote
// inside a word is passed on as it is and does not cause quoting by itself.
TEST(RemoteEntry, JoiningQuotesBlankAndEmptyWords) {
  std::string a = "getconfig", b = "a b", c = "", d = "say\"x";
  char* words[] = {&a[0], &b[0], &c[0], &d[0]};
  char line[64];
  EXPECT_EQ(RemoteKivadmJoinWords(4, words, line, sizeof line), 0);
  EXPECT_STREQ(line, "getconfig \"a b\" \"\" say\"x");
  testing::internal::CaptureStderr();
  // 9 characters, a blank and 61 more make 71, too many for the 64 bytes of line, so the call
  // fails with a message and does not shorten the command.
  std::string big(61, 'w');
  char* one[] = {&a[0], &big[0]};
  EXPECT_EQ(RemoteKivadmJoinWords(2, one, line, sizeof line), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Command line too long\n");
}

// The loader tries the names of a list that ends with null. After a failure both globals have to
// be null.
TEST(RemoteSockets, LibraryLoading) {
  const char* none[] = {"libkiv-no-such-ssl.so.9", nullptr};
  EXPECT_EQ(LoadSSLLibraryFrom(none), 0);
  EXPECT_EQ(pSsl, nullptr);
  EXPECT_EQ(pSslLib, nullptr);
  // A library that lacks one of the names is refused and released.
  const std::string missing = std::string(KIV_SIM_DIR) + "/libssl4/libssl.so.4";
  // The file has to be readable first: if it were absent, the loader would fail for that reason
  // and the check for the lacking name would prove nothing.
  ASSERT_EQ(access(missing.c_str(), R_OK), 0) << missing;
  const char* partial[] = {missing.c_str(), nullptr};
  EXPECT_EQ(LoadSSLLibraryFrom(partial), 0);
  EXPECT_EQ(pSsl, nullptr);
  EXPECT_EQ(pSslLib, nullptr);
  // The refused attempts must not prevent a later regular load, and the unload clears both globals
  // again.
  ASSERT_EQ(LoadSSLLibrary(), 1);
  EXPECT_NE(pSsl, nullptr);
  EXPECT_EQ(UnloadSSLLibrary(), 1);
  EXPECT_EQ(pSsl, nullptr);
  EXPECT_EQ(pSslLib, nullptr);
}

TEST(RemoteSockets, RequestHeaderLimits) {
  SslSocket socket;
  // Zeroing makes the header an empty, terminated string. Host and port have to be set before the
  // request line is built, because the Host line is made from them.
  memset(&socket, 0, sizeof socket);
  snprintf(socket.host, sizeof socket.host, "127.0.0.1");
  socket.port = 443;
  ASSERT_EQ(SSLSocketSetRequestInfo(&socket, "GET", "/cgi-bin/discover", "HTTP/1.1"), 1);
  EXPECT_STREQ(socket.header, "GET /cgi-bin/discover HTTP/1.1\r\nUser-Agent: libkiv\r\nHost: 127.0.0.1:443\r\n");
  // The header has 73 characters so far, and this line of 402 brings it to 475, still within the
  // limit. The 60 characters tried next would make 535.
  std::string longLine = std::string(400, 'x') + "\r\n";
  EXPECT_EQ(SSLSocketAddRequestHeaders(&socket, longLine.c_str()), 1);
  std::string before = socket.header;
  // A line that would pass 510 characters is left out whole.
  EXPECT_EQ(SSLSocketAddRequestHeaders(&socket, std::string(60, 'y').c_str()), 0);
  EXPECT_EQ(socket.header, before);
  // A request line that is too long by itself is refused as well.
  EXPECT_EQ(SSLSocketSetRequestInfo(&socket, "GET", std::string(600, 'p').c_str(), "HTTP/1.1"), 0);
}

}  // namespace
