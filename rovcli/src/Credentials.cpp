/*
 * Fetches a temporary user name and password from a server with one HTTP request over TLS.
 * requestCredentials() encodes the login, connects, reads until the headers end, and lets
 * scanReplyHeaders() find the status and body length. The body is then completed and handed to
 * readCredentialsBody(), which steps through it with readXmlElement() and fills the result. The
 * encoded password, the request and the reply body are overwritten after use.
 */
#include "rovcli/src/Credentials.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include <openssl/crypto.h>

#include "rovcli/src/ASocket.h"
#include "rovcli/src/ATrace.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/ProtocolTUNR.h"
#include "rovcli/src/RovError.h"

namespace rov {

namespace {

const char kTag[] = "RovcliAPP::GetCredentials";
constexpr size_t kRequestBuffer = 512;
constexpr int kFirstRead = 4096;
constexpr int kLineBuffer = 1024;

// Copies at most size-1 characters and terminates.
void setField(char* field, size_t size, const std::string& v) {
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(field, v.data(), n);
  field[n] = 0;
}

void appendChar(char* field, size_t size, size_t& used, char c) {
  if (used + 1 < size) {
    field[used++] = c;
    field[used] = 0;
  }
}

// Digits only (trailing blanks allowed), bounded; -1 when it is not that.
long boundedLength(const char* text) {
  const char* p = text;
  long v = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Stopping at the first digit that passes the limit keeps a long run of digits from
    // overflowing v.
    if (v > kMaxCredentialsBody) return -1;
    ++p;
    ++digits;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (digits == 0 || *p != 0) return -1;
  return v;
}

}  // namespace

CredentialsResult::~CredentialsResult() { wipe(); }

void CredentialsResult::wipe() {
  // clear() alone would leave the characters in memory, so they are overwritten first.
  if (!tempPassword.empty()) OPENSSL_cleanse(&tempPassword[0], tempPassword.size());
  tempPassword.clear();
}

std::string urlEncode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3 + 3);
  // Unsigned, so that bytes from 128 up give table indexes 0 to 15. A blank becomes %20, and the
  // two UTF-8 bytes of an accented e become %C3%A9.
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Copies one line without its line end and returns the bytes consumed, line end included: "A\r\nB"
// gives "A" and 3. A line longer than the buffer is cut but still consumed whole. 0 tells the
// caller to stop, also when the line end is the last thing in the source, although the line has
// then been filled in.
int readHttpLine(const char* source, int sourceLength, char* line, int lineSize) {
  if (lineSize <= 0) return 0;
  std::memset(line, 0, size_t(lineSize));
  if (!source || sourceLength <= 0) return 0;
  int i = 0;
  int copied = 0;
  int limit = sourceLength - 1;
  while (i < limit && source[i] != '\r' && source[i] != '\n') {
    if (copied < lineSize - 1) line[copied++] = source[i];
    ++i;
  }
  if (i < sourceLength && source[i] == '\r') {
    ++i;
    if (i < sourceLength && source[i] == '\n') ++i;
  } else if (i < sourceLength && source[i] == '\n') {
    ++i;
  }
  return i == sourceLength ? 0 : i;
}

// Reads the next element from e.position and moves the position past it. "<status>0</status>" at
// position 0 gives name "status", content "0" and position 18. When nothing more can be read the
// position stays as it was, which is how the caller knows to stop.
void readXmlElement(const char* body, XmlElement& e) {
  if (!body) return;
  long total = long(std::strlen(body));
  long P = e.position;
  if (P < 0 || P >= total) return;
  // L is the last character's index counted from P; fewer than eleven remaining characters are not
  // searched for an element.
  long L = total - P - 1;
  if (L < 10) return;
  const char* s = body + P;
  long i = 0;
  while (i <= L && s[i] != '<') ++i;
  if (i > L) return;
  if (i + 1 <= L && s[i + 1] == '!') {
    setField(e.name, sizeof e.name, "!");
    long j = i;
    while (j + 1 <= L && !(s[j] == '-' && s[j + 1] == '>')) ++j;
    if (j + 1 > L) return;
    // The position is left on the '-' of "->", from where the next call looks for the next '<'.
    // The name "!" matches no field the caller wants.
    e.position = int32_t(P + j);
    return;
  }
  if (i + 1 <= L && s[i + 1] == '/') {
    while (i <= L && s[i] != '>') ++i;
    if (i > L) return;
  }
  // The loop below advances before it tests, so step back to keep the current '<'. After a closing
  // tag, i is on its '>' and the search simply goes on.
  if (s[i] == '<') --i;
  do {
    ++i;
  } while (i <= L && s[i] != '<');
  if (i > L) return;
  // Name.
  size_t used = 0;
  e.name[0] = 0;
  ++i;
  while (i <= L && s[i] != '>' && s[i] != ' ') {
    if (s[i] != '/') appendChar(e.name, sizeof e.name, used, s[i]);
    ++i;
  }
  if (i <= L && s[i] == ' ') {
    used = 0;
    while (i <= L && s[i] != '=' && s[i] != '>' && s[i] != '/') {
      if (s[i] != ' ' || used) appendChar(e.attributeName, sizeof e.attributeName, used, s[i]);
      ++i;
    }
    if (i <= L && s[i] == '=') {
      ++i;
      if (i <= L && s[i] == '/') ++i;
      used = 0;
      while (i <= L && s[i] != '>') {
        if (s[i] != '"') appendChar(e.attributeValue, sizeof e.attributeValue, used, s[i]);
        ++i;
      }
    }
  }
  if (i <= L && s[i] == '>') {
    used = 0;
    ++i;
    // L + 1 is the terminating zero, so this index stays inside the string.
    while (i <= L + 1 && s[i] != '<' && s[i] != 0) {
      appendChar(e.content, sizeof e.content, used, s[i]);
      ++i;
    }
  }
  // Only a closing tag is skipped here; a nested opening tag is left for the next call.
  if (i + 1 <= L && s[i] == '<' && s[i + 1] == '/') {
    while (i <= L && s[i] != '>') ++i;
    if (i <= L) ++i;
  }
  e.position = int32_t(P + i);
}

// Returns length when there is no empty line yet, and also when the empty line ends the data
// exactly. The read loop takes both as a reason to read on.
size_t replyHeaderEnd(const char* reply, size_t length) {
  // The body starts after the first empty line (CR LF CR LF, or LF LF).
  for (size_t k = 0; k + 1 < length; ++k) {
    if (reply[k] == '\n' && reply[k + 1] == '\n') return k + 2;
    if (k + 3 < length && std::memcmp(reply + k, "\r\n\r\n", 4) == 0) return k + 4;
  }
  return length;
}

ReplyHeaders scanReplyHeaders(const char* reply, size_t length) {
  ReplyHeaders h;
  h.bodyStart = replyHeaderEnd(reply, length);
  char line[kLineBuffer];
  size_t at = 0;
  while (at < length) {
    int n = readHttpLine(reply + at, int(length - at), line, kLineBuffer);
    if (n == 0) break;
    trace(3, "%s header: %s\n", kTag, line);
    if (std::strncmp(line, "HTTP", 4) == 0) {
      // In "HTTP/1.0 200 OK" the status starts at index 9, and atoi stops at the blank after it.
      h.status = std::strlen(line) > 9 ? std::atoi(line + 9) : 0;
      if (h.status != 200) {
        h.statusOk = false;
        return h;
      }
    }
    if (strncasecmp(line, "Content-length:", 15) == 0) {
      // The value is read from the seventeenth character on.
      h.bodyLength = std::strlen(line) > 16 ? boundedLength(line + 16) : -1;
      // An unusable length becomes 0, which requestCredentials() treats as a failed request.
      if (h.bodyLength < 0) h.bodyLength = 0;
      break;
    }
    at += size_t(n);
  }
  return h;
}

// Returns 0 for status 0 with two credential elements, and -1 for status 0 with fewer. Without a
// status element, or with status 1, the starting value 1 remains and becomes -2.
int readCredentialsBody(const char* body, size_t length, CredentialsResult& result) {
  int outcome = 1;
  int count = 0;
  XmlElement e;
  std::memset(&e, 0, sizeof e);
  // The reader works on a terminated copy.
  std::string text(body, length);
  const char* b = text.c_str();
  // The length up to the first zero byte, so the unfilled tail of a short body is not parsed.
  long limit = long(std::strlen(b));
  while (e.position < limit) {
    int32_t before = e.position;
    readXmlElement(b, e);
    if (e.position == before) break;
    unsigned char first = static_cast<unsigned char>(e.content[0]);
    if (first >= 1 && first <= 127) {
      if (std::strcmp(e.name, "status") == 0) {
        outcome = std::atoi(e.content);
        // A non-zero status ends the reading, so later elements are ignored.
        if (outcome != 0) break;
      } else if (std::strcmp(e.name, "vport") == 0) {
        result.vmPort = std::atoi(e.content);
      } else if (std::strcmp(e.name, "userName") == 0) {
        result.tempUserName = e.content;
        ++count;
        trace(2, "%s temporary user: %s\n", kTag, e.content);
      } else if (std::strcmp(e.name, "password") == 0) {
        result.wipe();
        result.tempPassword = e.content;
        ++count;
        trace(2, "%s temporary password: ********\n", kTag);
      }
    }
    int32_t keep = e.position;
    // The reader leaves the content field untouched for an empty element, so without this clearing
    // the previous element's text would be taken again. Only the position carries over.
    OPENSSL_cleanse(&e, sizeof e);
    e.position = keep;
  }
  OPENSSL_cleanse(&e, sizeof e);
  if (!text.empty()) OPENSSL_cleanse(&text[0], text.size());
  if ((count == 0 || count == 1) && outcome != 1) outcome = -1;
  if (outcome == 1) outcome = -2;
  return outcome;
}

int requestCredentials(const CredentialsInput& in, CredentialsResult& result) {
  std::string user = urlEncode(in.user);
  std::string password = urlEncode(in.password);
  // Holds a reference and wipes in its destructor, so the early returns and exceptions below are
  // covered too.
  struct Wipe {
    std::string& s;
    ~Wipe() {
      if (!s.empty()) OPENSSL_cleanse(&s[0], s.size());
    }
  } wipePassword{password};
  const char* prefix = "GET /data/templogin?user=";
  const char* middle = "&password=";
  const char* suffix = " HTTP/1.0\r\n\r\n";
  size_t needed = std::strlen(prefix) + user.size() + std::strlen(middle) + password.size() + std::strlen(suffix);
  // Tested on the encoded sizes, where an escaped byte takes three characters, and before any
  // connection is made.
  if (needed + 1 > kRequestBuffer) {
    // The request does not fit its buffer: nothing is sent.
    trace(0, "%s user name and password too long\n", kTag);
    return -1;
  }

  auto socket = std::make_unique<ASocket>(in.host, in.port, true);
  trace(1, "%s socket connected to %s:%i\n", kTag, in.host.c_str(), in.port);
  if (socket->startSsl(VerifyMode::On, false) == 0) {
    // The text is copied before the socket holding it is destroyed. If applyCertificatePolicy()
    // returns, a new connection makes its handshake with verification off.
    std::string text = socket->getCertificateError();
    socket.reset();
    applyCertificatePolicy(text, in.stopOnCertError);
    socket = std::make_unique<ASocket>(in.host, in.port, true);
    socket->startSsl(VerifyMode::Off, false);
  }
  socket->setSslActive(true);

  std::string request = std::string(prefix) + user + middle + password + suffix;
  struct Wipe wipeRequest {
    request
  };
  trace(1, "%s request: GET /data/templogin?user=%s&password=********\n", kTag, user.c_str());
  socket->writeString(request.c_str());

  // The header may come in several reads (a web server may send its status
  // line on its own): read until the empty line that ends it, at most 4096
  // bytes, or until the connection ends.
  std::vector<char> reply(kFirstRead + 1, 0);
  size_t length = 0;
  while (length < size_t(kFirstRead) && replyHeaderEnd(reply.data(), length) == length) {
    int got = socket->read(reinterpret_cast<uint8_t*>(reply.data()), int(length), kFirstRead - int(length));
    if (got <= 0) break;
    length += size_t(got);
  }
  ReplyHeaders h = scanReplyHeaders(reply.data(), length);
  if (!h.statusOk || h.bodyLength == 0) {
    socket->close();
    return -1;
  }
  // Body bytes that came with the headers are kept; the rest is read exactly.
  std::vector<char> body(size_t(h.bodyLength) + 1, 0);
  // Bytes beyond the stated length are ignored. With headers ending at 120, 200 bytes read and a
  // body length of 300, 80 bytes are copied and 220 remain to be read.
  size_t have = h.bodyStart < length ? std::min(length - h.bodyStart, size_t(h.bodyLength)) : 0;
  if (have) std::memcpy(body.data(), reply.data() + h.bodyStart, have);
  OPENSSL_cleanse(reply.data(), reply.size());
  if (have < size_t(h.bodyLength)) {
    int n = socket->readFully(reinterpret_cast<uint8_t*>(body.data()), int(have), int(size_t(h.bodyLength) - have));
    if (n == -1) {
      // What did not arrive stays zero; the reader sees only what came.
      trace(0, "%s short reply body\n", kTag);
    }
  }
  socket->close();
  socket.reset();
  int outcome = readCredentialsBody(body.data(), size_t(h.bodyLength), result);
  OPENSSL_cleanse(body.data(), body.size());
  return outcome;
}

}  // namespace rov
