// The XML transport: firmware text commands as XML documents posted over one
// kept-alive TLS connection, after a form login that returns a session id.
#include "legacy/xml/xmltcp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kivcommon/termtext.h"
#include "kivcommon/xmlentities.h"
#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "legacy/transports.h"
#include "legacy/xml/sslsocket.h"

namespace kivlegacy {

namespace {

// Session state shared by the whole transport: xmlTcpInit connects and logs in, runCommand sends
// szLocalSid as the cookie of its posts, and xmlTcpUninit logs out and clears all three. Requests
// pass through textRequest, xmlTcpSendMessage and sendOnce to the one socket, and replies come
// back as text that is searched for tags. bSidValid lets xmlTcpInit skip the login, and bLoggedOn
// tells xmlTcpUninit that there is a session to end. No lock guards this state or the socket, so
// calls must not overlap.
char szLocalSid[XML_SID_SIZE] = {};
uint32_t bSidValid = 0;
uint32_t bLoggedOn = 0;
// The one TLS socket of the run. Never destroyed: at exit libssl may
// already have cleaned up after itself.
CSSLSocket& sslSocket = *new CSSLSocket();
// Host, port and credentials for xmlTcpInit, which has to find them here: xmlTcpSetSessionInfo
// must come first.
OKIV_TRANSPORT_INFO g_xmlInfo = libkivDefaultSessionInfo();

// Total tries for a request, the first one included.
constexpr int kAttempts = 3;
constexpr int kConnectWaitMs = 3000;
constexpr int kHeaderLines = 1024;
constexpr int kMaxContentDigits = 9;
constexpr int kFirstPollWaitMs = 10000;
constexpr int kPollWaitMs = 5000;
// Values of the RC tag that are turned into library status codes. The first two are checked only
// at login, kNoRights at login and for commands, kNoRightsOld only for commands. Tags are read as
// hexadecimal, so kNoRightsOld (decimal 99) matches a tag of 63, not one of 99.
constexpr uint32_t kWrongPassword = 0x140004;
constexpr uint32_t kWrongUser = 0x140005;
constexpr uint32_t kNoRights = 0x14000C;
constexpr uint32_t kNoRightsOld = 99;

const char kEnvelopeHead[] = "<?xml version='1.0'?><?RMCXML version='1.0'?><RMCSEQ><REQ CMD=\"xml2cli2\"><CMDINPUT>";
const char kEnvelopeTail[] = "</CMDINPUT><MAXOUTPUTLEN>0x0fff</MAXOUTPUTLEN><PREPEND_RC>N</PREPEND_RC></REQ></RMCSEQ>";

// Returns zeroed memory, or null instead of throwing, so callers test the pointer and report
// LIBKIV_NO_MEMORY.
std::unique_ptr<char[]> allocText(size_t n) {
  std::unique_ptr<char[]> p(new (std::nothrow) char[n]);
  if (p) std::memset(p.get(), 0, n);
  return p;
}

// The login wait is shown on a terminal only.
bool showsProgress() { return libkivOutputEnabled() && KivadmStdoutIsTerminal(); }

void wipeProgressLine() {
  if (!showsProgress()) return;
  std::fputs("\r", stdout);
  // 73 blanks cover the 47-character prompt of xmlTcpInit and up to 26 progress dots after it.
  for (int i = 0; i < 73; ++i) std::fputc(' ', stdout);
  std::fputs("\r", stdout);
  std::fflush(stdout);
}

// The hexadecimal value of a tag: 1 found and valid, 0 missing, -1 present
// but not a hexadecimal word.
int hexTag(const char* text, const char* open, const char* close, uint32_t* value) {
  char buf[64];
  if (xmlTcpExtractXmlData(text, buf, sizeof buf, open, close) != 0) {
    // A tag too long for any word is present but malformed.
    const char* at = std::strstr(text, open);
    // Extraction fails both for a missing tag and for content that does not fit buf (64 or more
    // characters). Searching for the pair again tells them apart, because callers treat a missing
    // tag more mildly than a malformed one.
    return at && std::strstr(at + std::strlen(open), close) ? -1 : 0;
  }
  // An empty tag such as <RC></RC> ends here too and gives -1, since a word without digits does
  // not parse.
  return xmlParseHexWord(buf, value) ? 1 : -1;
}

// Whether a request may go out again after part of it was already written: a GET, or any method on
// a URI containing "tftp". Other posts, such as commands and the login, may not.
bool resendable(const char* method, const char* uri) {
  return std::strcmp(method, "GET") == 0 || (uri && std::strstr(uri, "tftp"));
}

// A request whose reply is text (terminated at its length); reply holds
// XML_REPLY_SIZE + 1 bytes.
int textRequest(int family, const char* method, const char* uri, const char* sid, const char* body, int bodyLength,
                char* reply, int* size) {
  *size = XML_REPLY_SIZE;
  // The size passed down is XML_REPLY_SIZE although the buffer has one byte more, so even a reply
  // that fills it leaves room for the terminator at reply[*size].
  const int st = xmlTcpSendMessage(family, method, uri, sid, reinterpret_cast<const uint8_t*>(body), bodyLength,
                                   reinterpret_cast<uint8_t*>(reply), size);
  if (st == 0) reply[*size] = '\0';
  return st;
}

// The RC tag of a reply: as hexTag; a missing tag is traced.
int replyRc(const char* reply, uint32_t* rc) {
  const int found = hexTag(reply, "<RC>", "</RC>", rc);
  if (found == 0) LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to extract return code in response!\n");
  return found;
}

int g_exchangeDeadlineMs = XML_EXCHANGE_DEADLINE_MS;

// The exchange's deadline on the socket, lifted however the exchange ends.
struct ExchangeDeadline {
  explicit ExchangeDeadline(CSSLSocket& s) : socket(s) { socket.SetDeadline(g_exchangeDeadlineMs); }
  ~ExchangeDeadline() { socket.SetDeadline(0); }
  // A copy would lift the deadline when it is destroyed, while the exchange is still reading.
  ExchangeDeadline(const ExchangeDeadline&) = delete;
  ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;
  CSSLSocket& socket;
};

// One attempt; *wrote tells whether any byte of the request went out.
int sendOnce(const char* method, const char* uri, const char* sid, const uint8_t* body, int bodyLength, uint8_t* reply,
             int* replySize, char* headers, uint8_t* in, bool* wrote) {
  *wrote = false;
  if (!sslSocket.SetRequestInfo(method, uri ? uri : "", "HTTP/1.1")) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to set HTTP Request Info\n");
    return LIBKIV_SEND_FAILED;
  }
  std::string extra;
  // Only a non-empty id gives a cookie line, so the login, which passes null, goes out without
  // one.
  if (sid && *sid) extra += std::string("Cookie: sid=") + sid + "; path=/cgi/\r\n";
  if (bodyLength > 0) extra += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  if (uri && std::strstr(uri, "tftp")) extra += "Content-Type: application/octet-stream\r\n";
  // A logout asks the controller to close the connection; other requests keep it open for the next
  // one.
  extra += (uri && std::strstr(uri, "logout")) ? "Connection: close\r\n" : "Connection: Keep-Alive\r\n";
  if (extra.size() >= static_cast<size_t>(kHeaderLines) || !sslSocket.AddRequestHeaders(extra.c_str()))
    return LIBKIV_SEND_FAILED;
  const int w = sslSocket.Write(body, static_cast<uint32_t>(bodyLength > 0 ? bodyLength : 0));
  if (sslSocket.LastWriteSent() > 0) {
    *wrote = true;
    libkivNoteRequestWritten();
  }
  // Write returns the body length, so for a request without a body it gives 0 on success and on
  // failure alike. LastWriteSent tells the two apart.
  if (sslSocket.LastWriteSent() == 0 || w != (bodyLength > 0 ? bodyLength : 0)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Unable to write to OKIV\n");
    return LIBKIV_WRITE_FAILED;
  }
  // Starts the clock only once the request is written and covers both the headers and the body.
  // The destructor lifts the deadline on every return below, so it does not linger into the next
  // write.
  const ExchangeDeadline deadline(sslSocket);
  uint32_t contentLength = 0;
  int status = 0;
  const int headerLength = xmlReadHttpHeaders(&sslSocket, headers, XML_REPLY_SIZE, &contentLength, 0, &status);
  // From here on, a reply whose body is not read leaves the connection
  // unusable: the next request connects again before its write.
  if (status == 403 || status == 407) {
    sslSocket.Drop();
    return LIBKIV_PROXY_ERROR;
  }
  if (headerLength == 0) {
    sslSocket.Drop();
    return LIBKIV_SEND_FAILED;
  }
  if (contentLength > static_cast<uint32_t>(XML_REPLY_SIZE)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP,
                       "Buffer not big enough for content body, content-length = %u, respbuffer = %d\n", contentLength,
                       XML_REPLY_SIZE);
    sslSocket.Drop();
    return LIBKIV_SEND_FAILED;
  }
  // Clears the caller's full capacity, since *replySize still holds the room here and becomes the
  // length only on success.
  std::memset(reply, 0, static_cast<size_t>(*replySize));
  // Any other status (except 403 and 407, handled above) counts as a completed exchange with an
  // empty reply, so text callers see it as a reply without tags. Only a status other than 200
  // drops the connection: a 200 with length 0 has no body left to read.
  if (status != 200 || contentLength == 0) {
    if (status != 200) sslSocket.Drop();
    *replySize = 0;
    return 0;
  }
  // Headers and body together must fit XML_REPLY_SIZE, not just the body. headerLength counts the
  // terminator, hence the -1: 200 header characters arrive as 201 and leave XML_REPLY_SIZE - 200
  // bytes for the body.
  if (static_cast<uint32_t>(headerLength - 1) + contentLength > static_cast<uint32_t>(XML_REPLY_SIZE)) {
    sslSocket.Drop();
    return LIBKIV_SEND_FAILED;
  }
  // The body goes into a separate buffer first, so a read that stops short never leaves a partial
  // reply with the caller.
  const int got = sslSocket.Read(in, contentLength, 0);
  if (got < 1 || static_cast<uint32_t>(got) != contentLength) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Unable to read from OKIV, rc = %d\n", got);
    sslSocket.Drop();
    return LIBKIV_READ_FAILED;
  }
  // No Drop here: the body has been read to its end, so the connection is still in step for the
  // next request.
  if (static_cast<int>(contentLength) > *replySize) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Output buffer too small!!\n");
    return LIBKIV_SEND_FAILED;
  }
  std::memcpy(reply, in, contentLength);
  *replySize = static_cast<int>(contentLength);
  return 0;
}

// A text command's reply: RC and the decoded output (see xmlTcpObjectName).
int runCommand(const char* command, char* out, int outSize, int* fwStatus) {
  const size_t length = std::strlen(command);
  // Every character may become a six-character entity.
  auto escaped = allocText(length * 6 + 1);
  auto envelope = allocText(XML_ENVELOPE_SIZE);
  auto reply = allocText(XML_REPLY_SIZE + 1);
  auto output = allocText(XML_REPLY_SIZE + 1);
  if (!escaped || !envelope || !reply || !output) return LIBKIV_NO_MEMORY;
  if (xmlTcpConvertSpecialCharacters(command, escaped.get(), static_cast<int>(length * 6 + 1)) != 0)
    return LIBKIV_INVALID_PARAMETER;
  if (xmlTcpBuildEnvelope(escaped.get(), envelope.get(), XML_ENVELOPE_SIZE) != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Command envelope too long\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  int size = 0;
  // The length includes the terminating zero, so the posted body and its Content-Length are one
  // byte longer than the envelope text. The login body is sent the same way.
  int st = textRequest(3, "POST", "/cgi/bin", szLocalSid, envelope.get(),
                       static_cast<int>(std::strlen(envelope.get())) + 1, reply.get(), &size);
  if (st != 0) return st;
  uint32_t rc = 0;
  const int found = replyRc(reply.get(), &rc);
  // A reply without an RC tag counts as success with empty output. *fwStatus is not written, so it
  // keeps the -1 that xmlTcpObjectName put there.
  if (found == 0) {
    std::memset(out, 0, static_cast<size_t>(outSize));
    return 0;
  }
  if (found < 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Malformed return code in response\n");
    return LIBKIV_INVALID_RESPONSE;
  }
  *fwStatus = static_cast<int>(rc);
  if (rc == kNoRights || rc == kNoRightsOld) return LIBKIV_INSUFFICIENT_PRIVILEGE;
  // Output text takes precedence over the code: RC 5 with text returns 0 and leaves 5 in
  // *fwStatus, while RC 5 without text returns 5. Callers therefore have to look at *fwStatus even
  // when the result is 0.
  if (xmlTcpExtractXmlData(reply.get(), output.get(), XML_REPLY_SIZE + 1, "<CMDOUTPUT>", "</CMDOUTPUT>") == 0 &&
      output[0] != '\0') {
    xmlTcpCleanupSpecialCharacters(output.get(), out, outSize);
    return 0;
  }
  return rc == 0 ? 0 : static_cast<int>(rc);
}

}  // namespace

bool xmlTcpSidValid() { return bSidValid != 0; }
bool xmlTcpLoggedOn() { return bLoggedOn != 0; }
// Hands out the live buffer, not a copy: its contents change with a login and are cleared by
// xmlTcpUninit.
const char* xmlTcpLocalSid() { return szLocalSid; }
CSSLSocket& xmlTcpSocket() { return sslSocket; }

int xmlTcpSetSessionInfo(const OKIV_TRANSPORT_INFO* info) { return libkivCopySessionInfo(&g_xmlInfo, info); }
const OKIV_TRANSPORT_INFO& xmlTcpSessionInfo() { return g_xmlInfo; }

// ------------------------------------------------------------------ texts

int xmlTcpExtractXmlData(const char* text, char* out, int outSize, const char* openTag, const char* closeTag) {
  if (!text || !out || outSize <= 0 || !openTag || !closeTag) return LIBKIV_UNKNOWN_FAILURE;
  // The search is literal, so an opening tag that carries attributes is not found by its plain
  // form.
  const char* open = std::strstr(text, openTag);
  if (!open) return LIBKIV_UNKNOWN_FAILURE;
  const char* start = open + std::strlen(openTag);
  const char* close = std::strstr(start, closeTag);
  if (!close) return LIBKIV_UNKNOWN_FAILURE;
  const size_t n = static_cast<size_t>(close - start);
  // One byte is kept for the terminator: <SID>ab</SID> has n = 2 and needs outSize 3. On failure
  // out is left untouched.
  if (n + 1 > static_cast<size_t>(outSize)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "buffer for XML data is too small!\n");
    return LIBKIV_UNKNOWN_FAILURE;
  }
  std::memcpy(out, start, n);
  out[n] = '\0';
  return 0;
}

// Accepts digits with or without a 0x prefix and nothing else, blanks included. *value is written
// only on success, so "1F" gives 1 * 16 + 15 = 31 and "0x" alone is refused.
bool xmlParseHexWord(const char* text, uint32_t* value) {
  if (!text || !value) return false;
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    int d;
    if (*p >= '0' && *p <= '9')
      d = *p - '0';
    else if (*p >= 'a' && *p <= 'f')
      d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F')
      d = *p - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<uint64_t>(d);
    // Checked after each digit, so v stays far below the 64-bit limit however long the text is.
    // Leading zeros are harmless, while 100000000 fails at its ninth digit.
    if (v > 0xFFFFFFFFull) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

int xmlTcpConvertSpecialCharacters(const char* text, char* out, int outSize) {
  if (!text || !out || outSize <= 0) return LIBKIV_INVALID_PARAMETER;
  // The result only has to fit, terminator included.
  return kivxml::EncodeEntities(text, out, static_cast<size_t>(outSize), 0) ? 0 : LIBKIV_INVALID_PARAMETER;
}

int xmlTcpCleanupSpecialCharacters(const char* text, char* out, int outSize) {
  if (!text || !out || outSize <= 0) return LIBKIV_INVALID_PARAMETER;
  kivxml::DecodeEntities(text, out, static_cast<size_t>(outSize));
  return 0;
}

// Doubles each '%' and copies the rest unchanged. Returns 1 with an empty result when the text
// does not fit.
int xmlTcpConvertEncodedCharacters(const char* text, char* out, int outSize) {
  if (!text || !out || outSize <= 0) return 1;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    const int add = *p == '%' ? 2 : 1;
    // Using >= keeps a byte for the terminator: with outSize 4, "a%" becomes "a%%" and just fits,
    // while "ab%" is refused.
    if (n + add >= outSize) {
      out[0] = '\0';
      return 1;
    }
    out[n++] = *p;
    if (*p == '%') out[n++] = '%';
  }
  out[n] = '\0';
  return 0;
}

// The command is pasted in as it stands, so it must already have gone through
// xmlTcpConvertSpecialCharacters; a raw '<' would break the document.
int xmlTcpBuildEnvelope(const char* command, char* out, int outSize) {
  if (!command || !out || outSize <= 0) return LIBKIV_INVALID_PARAMETER;
  const size_t total = std::strlen(kEnvelopeHead) + std::strlen(command) + std::strlen(kEnvelopeTail);
  // XML_ENVELOPE_SIZE limits the envelope even when the caller's buffer is larger. With the length
  // checked first, snprintf cannot cut off the closing tags.
  if (total + 1 > static_cast<size_t>(outSize) || total + 1 > static_cast<size_t>(XML_ENVELOPE_SIZE))
    return LIBKIV_INVALID_PARAMETER;
  std::snprintf(out, static_cast<size_t>(outSize), "%s%s%s", kEnvelopeHead, command, kEnvelopeTail);
  return 0;
}

// ------------------------------------------------------------------ requests

int xmlParseHttpHeaders(const char* text, uint32_t* contentLength, int* httpStatus) {
  if (!text || !contentLength) return 0;
  *contentLength = 0;
  if (httpStatus) *httpStatus = 0;
  // Status line: "HTTP/x.y NNN ...": the number between the first two spaces.
  if (std::strncmp(text, "HTTP/", 5) != 0) return 0;
  const char* lineEnd = std::strstr(text, "\r\n");
  const char* sp1 = std::strchr(text, ' ');
  // A space found beyond the first line belongs to some later header and must not be taken for the
  // one before the status.
  if (!lineEnd || !sp1 || sp1 > lineEnd) return 0;
  const char* p = sp1 + 1;
  int status = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9' && digits < 3) {
    status = status * 10 + (*p++ - '0');
    ++digits;
  }
  // Exactly three digits, then a space or the end of the line. "HTTP/1.1 200 OK" gives 200; with
  // "2000" the loop stops after 200 and the fourth digit causes the refusal.
  if (digits != 3 || (*p != ' ' && p != lineEnd)) return 0;
  if (httpStatus) *httpStatus = status;
  // Other statuses are accepted without a Content-Length, because sendOnce does not read their
  // body. *contentLength stays 0.
  if (status != 200) return 1;
  const char* field = std::strstr(text, "Content-Length:");
  if (!field) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to find Content-Length field in HTTP headers!!\n");
    return 0;
  }
  const char* value = field + std::strlen("Content-Length:");
  const char* end = std::strstr(value, "\r\n");
  if (!end) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to find line termination for Content-Length field\n");
    return 0;
  }
  // Digits only (blanks around them allowed), and bounded.
  while (value < end && (*value == ' ' || *value == '\t')) ++value;
  const char* last = end;
  while (last > value && (last[-1] == ' ' || last[-1] == '\t')) --last;
  // At most nine digits, so the largest value, 999999999, fits 32 bits and the loop below cannot
  // overflow. A field with only blanks is refused as well.
  if (last == value || last - value > kMaxContentDigits) return 0;
  uint32_t n = 0;
  for (const char* q = value; q < last; ++q) {
    if (*q < '0' || *q > '9') return 0;
    n = n * 10 + static_cast<uint32_t>(*q - '0');
  }
  *contentLength = n;
  return 1;
}

// Zero or less restores the default. The value is read when an exchange starts waiting for its
// reply, so one already under way keeps its old deadline.
void xmlTcpSetExchangeDeadline(int ms) { g_exchangeDeadlineMs = ms > 0 ? ms : XML_EXCHANGE_DEADLINE_MS; }

int xmlReadHttpHeaders(CSSLSocket* sock, char* out, uint32_t size, uint32_t* contentLength, int /*waitMs*/,
                       int* httpStatus) {
  if (httpStatus) *httpStatus = 0;
  if (!sock || !out || size == 0 || !contentLength) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid parameters passed\n");
    return 0;
  }
  *contentLength = 0;
  std::memset(out, 0, size);
  if (!sock->ReadHttpHeaders(out, size)) return 0;
  if (!xmlParseHttpHeaders(out, contentLength, httpStatus)) return 0;
  // The terminator is counted, so even the shortest success differs from 0, which means failure.
  // sendOnce subtracts it again.
  return static_cast<int>(std::strlen(out)) + 1;
}

int xmlTcpSendMessage(int /*family*/, const char* method, const char* uri, const char* sid, const uint8_t* body,
                      int bodyLength, uint8_t* reply, int* replySize) {
  if (!reply || !replySize || *replySize <= 0 || !method) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid parameters\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  auto headers = allocText(kHeaderLines);
  auto in = allocText(XML_REPLY_SIZE);
  if (!headers || !in) return LIBKIV_NO_MEMORY;
  auto replyHeaders = allocText(XML_REPLY_SIZE);
  if (!replyHeaders) return LIBKIV_NO_MEMORY;
  // *replySize is the capacity on the way in and the reply length on the way out, so each attempt
  // starts again from the saved capacity.
  const int room = *replySize;
  int st = LIBKIV_UNKNOWN_FAILURE;
  // Up to kAttempts tries, as long as repeating is allowed. A command post that could not be
  // written is tried three times; one that was written but whose reply was lost is tried once, and
  // its error is returned.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool wrote = false;
    *replySize = room;
    st = sendOnce(method, uri, sid, body, bodyLength, reply, replySize, replyHeaders.get(),
                  reinterpret_cast<uint8_t*>(in.get()), &wrote);
    if (st == 0) return 0;
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Request %s %s failed, status = %d\n", method, uri ? uri : "", st);
    // Requests that change things may have been carried out: never twice.
    if (wrote && !resendable(method, uri)) break;
  }
  return st;
}

// ------------------------------------------------------------------ login

int xmlTcpLogin(int family, const char* user, const char* password, char* sidOut, int outSize) {
  if (!user || !password || !sidOut || outSize <= 0) return LIBKIV_INVALID_PARAMETER;
  // Blanks the progress line on every return from here on, so later output starts on a clean line.
  struct Wipe {
    ~Wipe() { wipeProgressLine(); }
  } wipe;
  auto reply = allocText(XML_REPLY_SIZE + 1);
  auto poll = allocText(XML_REPLY_SIZE + 1);
  auto body = allocText(XML_ENVELOPE_SIZE);
  if (!reply || !poll || !body) return LIBKIV_NO_MEMORY;
  // A '&' would split the form's fields: refused rather than sent mangled.
  if (std::strchr(user, '&') || std::strchr(password, '&')) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "User name or password holds '&'\n");
    return LIBKIV_LOGIN_FAILED;
  }
  std::string form = std::string("user=") + user + "&passwd=" + password;
  const int converted = xmlTcpConvertEncodedCharacters(form.c_str(), body.get(), XML_ENVELOPE_SIZE);
  // The form holds the password, so it is overwritten before the result is checked and the failure
  // path is covered too. The converted body gets the same treatment right after the request,
  // whatever its outcome.
  std::fill(form.begin(), form.end(), '\0');
  if (converted != 0) {
    std::memset(body.get(), 0, XML_ENVELOPE_SIZE);
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Login body too long\n");
    return LIBKIV_LOGIN_FAILED;
  }
  int size = 0;
  int st = textRequest(family, "POST", "/cgi/login_rkivadm", nullptr, body.get(),
                       static_cast<int>(std::strlen(body.get())) + 1, reply.get(), &size);
  std::memset(body.get(), 0, XML_ENVELOPE_SIZE);
  if (st != 0) return st;
  uint32_t rc = 0;
  const int found = replyRc(reply.get(), &rc);
  if (found == 0) return LIBKIV_LOGIN_FAILED;
  if (found < 0) return LIBKIV_INVALID_RESPONSE;
  if (rc == kWrongPassword || rc == kWrongUser) return LIBKIV_AUTH_FAILED;
  if (rc == kNoRights) return LIBKIV_INSUFFICIENT_PRIVILEGE;
  // Any other firmware code is passed on unchanged, so the result can be a raw RC value as well as
  // a library status.
  if (rc != 0) return static_cast<int>(rc);

  char sid[XML_SID_SIZE + 1];
  // The id must fit both the caller's buffer and XML_SID_SIZE with its terminator; a longer one is
  // refused, since a shortened id would not name the session.
  if (xmlTcpExtractXmlData(reply.get(), sid, sizeof sid, "<SID>", "</SID>") != 0 ||
      std::strlen(sid) >= static_cast<size_t>(outSize) || std::strlen(sid) >= static_cast<size_t>(XML_SID_SIZE)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "No usable session id in the login reply\n");
    return LIBKIV_LOGIN_FAILED;
  }
  // The id goes into a header line: one that could end it or add a cookie
  // attribute is refused.
  if (std::strpbrk(sid, "\r\n;")) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid SID\n");
    return LIBKIV_INVALID_SID;
  }
  std::snprintf(sidOut, static_cast<size_t>(outSize), "%s", sid);
  if (std::strlen(sid) <= 31) {
    std::snprintf(szLocalSid, sizeof szLocalSid, "%s", sid);
    bSidValid = 1;
  }

  uint32_t state = 0;
  const int hasState = hexTag(reply.get(), "<STATE>", "</STATE>", &state);
  if (hasState < 0) return LIBKIV_LOGIN_FAILED;
  // A missing STATE tag or a state of 0 means the login is complete. Any other value starts the
  // polling, whether or not it equals XML_STATE_PENDING.
  if (hasState == 0 || state == 0) return 0;
  for (int polls = 0; polls < XML_LOGIN_MAX_POLLS; ++polls) {
    if (showsProgress()) {
      std::fputs(".", stdout);
      std::fflush(stdout);
    }
    // Both sleeps run in each round: 10 + 5 = 15 seconds before the first poll and 5 + 5 = 10
    // seconds before each later one.
    OSCommonSleep(polls == 0 ? kFirstPollWaitMs : kPollWaitMs);
    OSCommonSleep(kPollWaitMs);
    int pollSize = 0;
    st = textRequest(family, "GET", "/cgi/postlogin_rr", sid, nullptr, 0, poll.get(), &pollSize);
    // When a poll fails or its reply has no STATE tag, the last known state is returned. It is
    // nonzero at this point, so the caller sees a login that did not complete.
    if (st != 0) return static_cast<int>(state);
    uint32_t next = 0;
    const int got = hexTag(poll.get(), "<STATE>", "</STATE>", &next);
    if (got == 0) return static_cast<int>(state);
    if (got < 0) return LIBKIV_LOGIN_FAILED;
    state = next;
    if (state == 0) return 0;
    if (state != XML_STATE_PENDING) return static_cast<int>(state);
  }
  LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Login still pending after %d polls\n", XML_LOGIN_MAX_POLLS);
  return static_cast<int>(state);
}

int xmlTcpLogout(int family, const char* sid) {
  if (!sid) return LIBKIV_INVALID_PARAMETER;
  if (!*sid) return LIBKIV_LOGOUT_FAILED;
  auto reply = allocText(XML_REPLY_SIZE + 1);
  if (!reply) return LIBKIV_NO_MEMORY;
  int size = 0;
  int st = textRequest(family, "GET", "/cgi/logout_rkivadm", sid, nullptr, 0, reply.get(), &size);
  if (st != 0) return st;
  uint32_t rc = 0;
  const int found = replyRc(reply.get(), &rc);
  // A reply without an RC tag counts as a logout but leaves the flags set; xmlTcpUninit clears
  // them itself afterwards.
  if (found == 0) return 0;
  if (found < 0) return LIBKIV_INVALID_RESPONSE;
  if (rc == 0) {
    bSidValid = 0;
    bLoggedOn = 0;
  }
  return static_cast<int>(rc);
}

// ------------------------------------------------------------------ start and stop

int xmlTcpInit() {
  if (g_xmlInfo.transportType != OKIV_TRANSPORT_TYPE_XML) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid transport session info!\n");
    return LIBKIV_INIT_FAILED;
  }
  // Seven characters is the shortest dotted IPv4 form, four single digits and three dots. Shorter
  // host names are refused as well.
  if (std::strlen(g_xmlInfo.hostName) <= 6) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid IP Address\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  if (!bSidValid) std::memset(szLocalSid, 0, sizeof szLocalSid);
  if (showsProgress()) {
    std::fputs("User authentication in progress. Please wait...", stdout);
    std::fflush(stdout);
  }
  struct Wipe {
    ~Wipe() { wipeProgressLine(); }
  } wipe;
  // Has to come before Connect, which fails with SSL_STATUS_NOT_LOADED when libssl is not loaded.
  if (!LoadSSLLibrary()) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Failed to load the SSL Library Interface\n");
    return LIBKIV_SSL_LOAD_FAILED;
  }
  // A port of -1 stands for the HTTPS default, 443.
  const int port = g_xmlInfo.port == -1 ? 443 : g_xmlInfo.port;
  if (sslSocket.Connect(g_xmlInfo.hostName, static_cast<uint32_t>(port), kConnectWaitMs) != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Unable to connect to OKIV using SSL socket [%s:%d]\n", g_xmlInfo.hostName,
                       port);
    sslSocket.Close();
    return LIBKIV_CONNECT_FAILED;
  }
  // An id that is still valid, for instance from an earlier xmlTcpLogin, is reused and no
  // credentials are sent.
  if (!bSidValid) {
    const int s = xmlTcpLogin(static_cast<int>(g_xmlInfo.qelType), g_xmlInfo.userName, g_xmlInfo.password, szLocalSid,
                              sizeof szLocalSid);
    if (s != 0) {
      LIBKIV_TRACE_WARN(TRACE_COMP_XMLTCP, "Login failed!, status = %d\n", s);
      sslSocket.Close();
      return s;
    }
    // An empty SID tag passes the checks in xmlTcpLogin, which can then return 0 without a usable
    // id; it is caught here.
    if (!szLocalSid[0]) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid SID\n");
      sslSocket.Close();
      return LIBKIV_INVALID_SID;
    }
  }
  bLoggedOn = 1;
  bSidValid = 1;
  return 0;
}

int xmlTcpUninit() {
  if (bLoggedOn) {
    // The order matters: the logout needs the open connection and the id, and the socket must be
    // closed before libssl is unloaded below. The logout's result is ignored, so the local state
    // is cleared even if the controller did not answer.
    xmlTcpLogout(static_cast<int>(g_xmlInfo.qelType), szLocalSid);
    sslSocket.Close();
    std::memset(szLocalSid, 0, sizeof szLocalSid);
    bLoggedOn = 0;
    bSidValid = 0;
  }
  UnloadSSLLibrary();
  return 0;
}

// ------------------------------------------------------------------ operations

int xmlTcpObjectName(int /*family*/, const char* command, char* out, int outSize, int* fwStatus) {
  // -1 marks that no firmware code was received; runCommand replaces it once an RC tag has been
  // parsed. Both outputs are reset before the parameter check, so a refused call does not leave
  // old data behind.
  if (fwStatus) *fwStatus = -1;
  if (out && outSize > 0) std::memset(out, 0, static_cast<size_t>(outSize));
  if (!command || !out || outSize <= 0 || !fwStatus) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid parameters\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  const size_t length = std::strlen(command);
  if (length == 0 || length >= static_cast<size_t>(XML_MAX_COMMAND)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Invalid command length\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  return runCommand(command, out, outSize, fwStatus);
}

int xmlTcpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus) {
  if (!out || outSize <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  auto command = allocText(XML_ENVELOPE_SIZE);
  auto output = allocText(XML_REPLY_SIZE);
  if (!command || !output) return LIBKIV_NO_MEMORY;
  // Index 0 means no index, and the option is left out: group 1, object 2, index 0 gives "getoid
  // -G1 -O2".
  if (index != 0) {
    std::snprintf(command.get(), XML_ENVELOPE_SIZE, "getoid -G%d -O%d -i%d", group, object, index);
  } else {
    std::snprintf(command.get(), XML_ENVELOPE_SIZE, "getoid -G%d -O%d", group, object);
  }
  int st = xmlTcpObjectName(family, command.get(), output.get(), XML_REPLY_SIZE, fwStatus);
  if (st != 0) return st;
  // xmlTcpObjectName returns 0 for a failed command that printed text, so the firmware code is
  // checked before that text is parsed as a value. A reply without an RC tag also stops here, with
  // -1.
  if (*fwStatus != 0) return *fwStatus;
  // "g i o kind attr access name value": the value follows the seventh space.
  const char* p = output.get();
  // Seven fields are skipped and the rest is taken whole, so a value may contain spaces: "1 2 0 a
  // b c Name my box" gives "my box".
  for (int spaces = 0; spaces < 7; ++spaces) {
    p = std::strchr(p, ' ');
    if (!p) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "Unexpected field format from firmware getoid response\n");
      return LIBKIV_INVALID_RESPONSE;
    }
    ++p;
  }
  // The value ends at the first line break, or at the end of the output when there is none.
  const char* end = std::strstr(p, "\r\n");
  const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
  if (n > static_cast<size_t>(outSize - 1)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_XMLTCP, "User buffer too small!!\n");
    return LIBKIV_BUFFER_TOO_SMALL;
  }
  std::memcpy(out, p, n);
  out[n] = '\0';
  return 0;
}

// Returns what xmlTcpObjectName returns, so 0 can come with a nonzero *fwStatus when the firmware
// printed a message. Callers check both.
int xmlTcpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus) {
  if (!value || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  char command[256];
  char output[256];
  const int n =
      index != 0 ? std::snprintf(command, sizeof command, "setoid -G%d -O%d -i%d \"%s\"", group, object, index, value)
                 : std::snprintf(command, sizeof command, "setoid -G%d -O%d \"%s\"", group, object, value);
  // snprintf reports the full length it needed, so 256 or more means the command was cut and must
  // not be sent. The complete command can have at most 255 characters.
  if (n < 0 || n >= static_cast<int>(sizeof command)) {
    std::memset(command, 0, sizeof command);
    return LIBKIV_INVALID_PARAMETER;
  }
  const int st = xmlTcpObjectName(family, command, output, sizeof output, fwStatus);
  // The value may be a secret such as a password, so the command is cleared on both ways out.
  std::memset(command, 0, sizeof command);
  return st;
}

}  // namespace kivlegacy
