// The controller web service protocol of the remote mode.
#include "remote/transport/xmlhttp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/byteorder.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "kivcommon/xmlentities.h"

namespace {

// The deadline of one exchange on the connection's socket (the socket of a
// redirection included), lifted when the exchange ends however it ends.
class ExchangeDeadline {
 public:
  // Keeps the connection instead of its socket, because reconnect swaps the socket in the middle
  // of an exchange. Both start and the destructor therefore look up the socket that is current at
  // that moment.
  explicit ExchangeDeadline(XmlHttpConnection* connection) : connection_(connection) {}
  ~ExchangeDeadline() { SSLSocketSetDeadline(connection_->socket, 0); }
  // Called after a request has gone out, so the send itself is not under the deadline and the
  // request repeated after a redirection gets a full new one.
  void start() { SSLSocketSetDeadline(connection_->socket, XML_HTTP_EXCHANGE_DEADLINE_MS); }
  ExchangeDeadline(const ExchangeDeadline&) = delete;
  ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

 private:
  XmlHttpConnection* connection_;
};

// The mask has a fixed length, so a trace does not reveal how long the hidden value was.
const char kMask[] = "********";

// A macro and not just an array, because xmlHttpLogin also pastes the text into a trace format at
// compile time, where only a string literal can be joined.
#define LOGIN_BODY_FORMAT \
  "<?xml version='1.0'?><LOGIN><REQ><USERNAME>%s</USERNAME><PASSWORD>%s</PASSWORD></REQ></LOGIN>"
const char kLoginBody[] = LOGIN_BODY_FORMAT;
// The placeholder takes the command after entity encoding; a raw '<' or '&' in it would break the
// XML.
const char kExecBody[] =
    "<?xml version='1.0'?><EXEC><REQ><CMDINPUT>%s</CMDINPUT><MAXOUTPUTLEN>0x0fff</MAXOUTPUTLEN></REQ></EXEC>";

// The text with the content of every <tag>...</tag> replaced by the mask.
std::string maskTag(const char* text, const char* startTag, const char* endTag) {
  // Works on a copy, so the caller's text stays as it is. For example, "<SID>abc</SID>" becomes
  // "<SID>********</SID>".
  std::string s(text);
  size_t from = 0;
  for (;;) {
    size_t start = s.find(startTag, from);
    if (start == std::string::npos) break;
    start += strlen(startTag);
    size_t end = s.find(endTag, start);
    // Without an end tag everything up to the end of the text is masked, so a reply that was cut
    // still hides its value.
    if (end == std::string::npos) end = s.size();
    s.replace(start, end - start, kMask);
    // The search resumes behind the inserted mask. The offset is computed from the mask's length,
    // as the replacement may have made the string shorter or longer.
    from = start + strlen(kMask);
  }
  return s;
}

// The request header block as the trace shows it: the session id masked.
std::string maskCookie(const char* headers) {
  std::string s(headers);
  const std::string key = "Cookie: sid=";
  size_t at = s.find(key);
  if (at != std::string::npos) {
    size_t start = at + key.size();
    size_t end = s.find(';', start);
    // sendOnce writes "; path=" after the id, so the semicolon is the usual end; the line end and
    // the end of the text are fallbacks that mask more rather than less.
    if (end == std::string::npos) end = s.find("\r\n", start);
    if (end == std::string::npos) end = s.size();
    s.replace(start, end - start, kMask);
  }
  return s;
}

bool isConnected(const XmlHttpConnection* connection) { return connection->socket != nullptr; }

// Reopens the record's connection to its host and port.
uint32_t reconnect(XmlHttpConnection* connection, uint16_t timeoutMs) {
  // The old socket is closed before the new one is opened, and the field is overwritten either
  // way. After a failed attempt it is null, which isConnected reports as not connected.
  SSLSocketClose(connection->socket);
  connection->socket = SSLSocketConnect(connection->host, connection->port, timeoutMs);
  return connection->socket != nullptr ? XML_HTTP_OK : XML_HTTP_NO_CONNECTION;
}

// Sends one request on the current socket and reads nothing back; xmlHttpSendMessage reads the
// reply. The headers collect in the socket's header area and leave together with the body in
// SSLSocketWrite.
uint32_t sendOnce(XmlHttpConnection* connection, const char* method, const char* path, const char* sessionId,
                  const void* body, uint32_t bodyLength) {
  SslSocket* socket = connection->socket;
  if (!SSLSocketSetRequestInfo(socket, method, path, "HTTP/1.1")) return XML_HTTP_FAILED;
  // The fixed part of the cookie line takes 30 characters and a terminator, so 64 spare bytes are
  // enough for an id shorter than XML_HTTP_SID_SIZE, which xmlHttpLogin enforces.
  char line[XML_HTTP_SID_SIZE + 64];
  // Discover and login pass no id and so send no cookie.
  if (sessionId != nullptr && *sessionId != '\0') {
    snprintf(line, sizeof line, "Cookie: sid=%s; path=%s\r\n", sessionId, "/cgi-bin/");
    SSLSocketAddRequestHeaders(socket, line);
  }
  if (bodyLength != 0) {
    snprintf(line, sizeof line, "Content-Length: %u\r\n", bodyLength);
    SSLSocketAddRequestHeaders(socket, line);
  }
  // The path decides the content type by substring: a putfile body starts with a binary chunk
  // header and is not text.
  if (strstr(path, "tftp") != nullptr || strstr(path, "putfile") != nullptr || strstr(path, "getfile") != nullptr) {
    SSLSocketAddRequestHeaders(socket, "Content-Type: application/octet-stream\r\n");
  }
  // A logout is the last request of a session, so it asks the peer to close; the other requests
  // keep the connection open for the next one.
  SSLSocketAddRequestHeaders(
      socket, strstr(path, "logout") != nullptr ? "Connection: close\r\n" : "Connection: Keep-Alive\r\n");
  TRACE_DEBUG("HTTP request headers:\n%s\n", maskCookie(socket->header).c_str());
  // A partial write cannot be continued here: Content-Length has already announced bodyLength
  // bytes, so the request counts as failed.
  if (SSLSocketWrite(socket, body, bodyLength) != bodyLength) {
    TRACE_ERROR("Failed to send the request %s %s\n", method, path);
    return XML_HTTP_FAILED;
  }
  return XML_HTTP_OK;
}

// The whole text must be hexadecimal, with or without 0x, and the result is stored only on
// success. "0x140004" gives 1310724, while "12 " and "0x" are refused.
bool parseHex(const char* text, uint32_t* value) {
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  if (*p == '\0') return false;
  uint64_t v = 0;
  for (; *p != '\0'; ++p) {
    if (!isxdigit(static_cast<unsigned char>(*p))) return false;
    v = v * 16 + static_cast<uint64_t>(isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (tolower(*p) - 'a' + 10));
    // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and the
    // 64-bit value cannot overflow. Nine significant digits such as 123456789 are refused; leading
    // zeros do no harm.
    if (v > 0xFFFFFFFFull) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// A 64 KiB work area, freed at the end of the scope.
struct Area {
  // The area is zero-filled, and data is null when the allocation fails, so users test data before
  // the first access. Copying is disabled because two owners would free the same block.
  explicit Area(size_t size) : data(static_cast<char*>(calloc(size, 1))), size(size) {}
  ~Area() { free(data); }
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  char* data;
  size_t size;
};

// A half-open range of offsets into the line, end being one past the last character. Offsets
// instead of copies let the caller rebuild the line with its original blanks.
struct Word {
  size_t start;
  size_t end;
};

// Words of one line: blank-separated, a double-quoted stretch belongs to its word.
std::vector<Word> splitWords(const std::string& line) {
  // The quotes stay part of the word: the line set -p "a b" yields three words, the last being "a
  // b" with its quotes. A quote that is not closed runs to the end of the line.
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
      // A quote may open in the middle of a word, so name="a b" is one word and is masked as a
      // whole.
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    words.push_back({start, i});
  }
  return words;
}

bool equalNoCase(const std::string& a, const char* b) {
  if (a.size() != strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Produces the form of a command that may be traced. The first line decides which rules apply:
// "set config name value" is shown as "set config name ********", and with -f on that line the
// values are masked in the lines that follow instead. The word after -p is masked in whichever
// line it stands.
void xmlHttpMaskCommand(const char* command, char* out, uint32_t outSize) {
  if (out == nullptr || outSize == 0) return;
  out[0] = '\0';
  if (command == nullptr) return;
  std::string text(command);
  std::string result;
  bool configText = false;
  bool fileSection = false;
  size_t lineStart = 0;
  // The bound includes text.size(), so a text ending in a newline gets one more, empty line and
  // keeps that newline in the result.
  for (int lineNumber = 0; lineStart <= text.size(); ++lineNumber) {
    size_t lineEnd = text.find('\n', lineStart);
    bool last = lineEnd == std::string::npos;
    std::string line = text.substr(lineStart, last ? std::string::npos : lineEnd - lineStart);
    std::vector<Word> words = splitWords(line);
    std::vector<bool> masked(words.size(), false);
    if (lineNumber == 0) {
      for (size_t w = 0; w < words.size(); ++w) {
        std::string word = line.substr(words[w].start, words[w].end - words[w].start);
        // Only the second word of the first line selects the configuration rules, in upper or
        // lower case; "config" elsewhere is an ordinary word.
        if (w == 1 && equalNoCase(word, "config")) configText = true;
        if (word == "-f") fileSection = true;
      }
      // The single-object form: the value is the last word.
      if (configText && !fileSection && words.size() > 2) masked[words.size() - 1] = true;
    }
    // The bound w + 1 keeps the access to the following word in range; a -p at the end of the line
    // has nothing to mask.
    for (size_t w = 0; w + 1 < words.size(); ++w) {
      if (line.compare(words[w].start, words[w].end - words[w].start, "-p") == 0) masked[w + 1] = true;
    }
    std::string shown;
    size_t at = 0;
    for (size_t w = 0; w < words.size(); ++w) {
      // The text between two words is copied from the line itself, so tabs and repeated blanks
      // appear as they were given.
      shown += line.substr(at, words[w].start - at);
      shown += masked[w] ? std::string(kMask) : line.substr(words[w].start, words[w].end - words[w].start);
      at = words[w].end;
    }
    shown += line.substr(at);
    // Every value of a configuration section's "name=value" lines.
    if (lineNumber > 0 && configText) {
      // The cut is made at the first '=', so a value that holds one itself is still hidden
      // entirely: "key=a=b" becomes "key=********".
      size_t eq = shown.find('=');
      if (eq != std::string::npos) shown = shown.substr(0, eq + 1) + kMask;
    }
    result += shown;
    if (last) break;
    result += '\n';
    lineStart = lineEnd + 1;
  }
  // The cut to outSize comes after the masking, so a small buffer shortens the result but cannot
  // bring back a hidden value.
  snprintf(out, outSize, "%s", result.c_str());
}

XmlHttpConnection* xmlHttpInit(void) {
  if (!LoadSSLLibrary()) {
    TRACE_ERROR("Failed to load the SSL Library Interface\n");
    return nullptr;
  }
  // Zero-filling gives the record its starting state: no socket, so isConnected is false, and an
  // empty session id, which xmlHttpLogout and xmlHttpPutFile take as no session.
  XmlHttpConnection* connection = static_cast<XmlHttpConnection*>(calloc(1, sizeof(XmlHttpConnection)));
  if (connection == nullptr) {
    TRACE_ERROR("Failed to allocate memory for connection context\n");
    // Gives back the library loaded above, so a null result leaves the caller nothing to release.
    UnloadSSLLibrary();
  }
  return connection;
}

void xmlHttpUninit(XmlHttpConnection* connection) {
  if (connection == nullptr) {
    TRACE_ASSERT();
  } else {
    // The connection is closed before the library is unloaded, since the TLS objects of the socket
    // belong to that library. No logout is sent here; a session to be ended on the controller
    // needs xmlHttpLogout first.
    xmlHttpDisconnect(connection);
    free(connection);
  }
  UnloadSSLLibrary();
}

// Expects a record without an open socket, because the socket field is overwritten without closing
// what it held.
uint32_t xmlHttpConnect(XmlHttpConnection* connection, const char* host, uint16_t port, uint16_t timeoutMs) {
  if (connection == nullptr || host == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_MISSING_ARGUMENT;
  }
  TRACE_DEBUG("Connecting to %s port %u\n", host, port);
  connection->socket = SSLSocketConnect(host, port, timeoutMs);
  if (connection->socket == nullptr) return XML_HTTP_NO_CONNECTION;
  // Host and port are recorded only after a successful connect. They are what reconnect uses for a
  // redirection, and followRefresh replaces the host but keeps this port.
  snprintf(connection->host, sizeof connection->host, "%s", host);
  connection->port = port;
  return XML_HTTP_OK;
}

uint32_t xmlHttpDisconnect(XmlHttpConnection* connection) {
  if (connection == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_MISSING_ARGUMENT;
  }
  SSLSocketClose(connection->socket);
  // Cleared so that isConnected and xmlHttpDeadlinePassed see a closed connection and not a stale
  // pointer. The session id, host and port stay in the record.
  connection->socket = nullptr;
  return XML_HTTP_OK;
}

// Returns the size of the header text including its terminator, or 0 when a 200 reply has no
// usable length. The status is stored even when 0 is returned.
uint32_t xmlParseHttpHeaders(const char* headers, uint32_t* contentLength, uint32_t* statusCode) {
  *contentLength = 0;
  *statusCode = 0;
  const char* first = strchr(headers, ' ');
  const char* second = first != nullptr ? strchr(first + 1, ' ') : nullptr;
  // Accepts one to three digits between the first two blanks. In "HTTP/1.1 200 OK" the blanks are
  // at offsets 8 and 12, and the difference of 4 is the largest allowed; otherwise the status
  // stays 0.
  if (second != nullptr && second - first > 1 && second - first <= 4) {
    uint32_t code = 0;
    bool digits = true;
    for (const char* p = first + 1; p < second; ++p) {
      if (!isdigit(static_cast<unsigned char>(*p))) digits = false;
      // For a character that is no digit this sum is meaningless, but digits is then false and the
      // sum is dropped.
      code = code * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (digits) *statusCode = code;
  }
  // Only a 200 reply must state its length; the others are judged by their status and their bodies
  // are not read.
  if (*statusCode == 200) {
    const char* field = strstr(headers, "Content-Length:");
    if (field == nullptr) {
      TRACE_ERROR("Content-Length missing from the reply headers\n");
      return 0;
    }
    const char* p = field + strlen("Content-Length:");
    while (*p == ' ') ++p;
    // The value must end in a line break and have at most nine digits, so it is no more than
    // 999999999 and fits uint32_t. The comparison with the real area size follows in
    // xmlHttpSendMessage.
    const char* end = strstr(p, "\r\n");
    uint64_t value = 0;
    // Digits only, nothing else up to the line end, and a value the
    // reply area could hold.
    if (end == nullptr || end == p || end - p > 9) {
      TRACE_ERROR("Unusable Content-Length in the reply headers\n");
      return 0;
    }
    for (const char* q = p; q < end; ++q) {
      if (!isdigit(static_cast<unsigned char>(*q))) {
        TRACE_ERROR("Unusable Content-Length in the reply headers\n");
        return 0;
      }
      value = value * 10 + static_cast<uint64_t>(*q - '0');
    }
    *contentLength = static_cast<uint32_t>(value);
  }
  // The added 1 counts the terminator. The body is placed behind it, so the headers remain a
  // searchable string in the same area, and a valid result cannot be 0.
  return static_cast<uint32_t>(strlen(headers)) + 1;
}

uint32_t xmlReadHttpHeaders(SslSocket* socket, char* buffer, uint32_t size, uint32_t* contentLength,
                            uint32_t* statusCode) {
  *contentLength = 0;
  *statusCode = 0;
  // A failed read returns 0 with a status of 0, which the caller can tell from a refusal that
  // carried a status.
  if (!SSLSocketReadHttpHeaders(socket, buffer, size)) return 0;
  TRACE_DEBUG("HTTP reply headers:\n%s", buffer);
  return xmlParseHttpHeaders(buffer, contentLength, statusCode);
}

// Runs one complete exchange, repeating the same request after each redirection. On entry
// replyLength holds the size of reply; after success it holds the body length. After a failure it
// is unchanged and the reply is not to be used.
uint32_t xmlHttpSendMessage(XmlHttpConnection* connection, const char* method, const char* path, const char* sessionId,
                            const void* body, uint32_t bodyLength, char* reply, uint32_t* replyLength) {
  if (connection == nullptr || reply == nullptr || method == nullptr || path == nullptr || replyLength == nullptr ||
      *replyLength == 0) {
    TRACE_ERROR("Invalid parameters\n");
    return XML_HTTP_MISSING_ARGUMENT;
  }
  // The capacity is kept apart because the same variable later receives the body length, while the
  // clearing below needs the full size.
  uint32_t replySize = *replyLength;
  Area area(XML_HTTP_REPLY_AREA);
  if (area.data == nullptr) return XML_HTTP_NO_MEMORY;
  TRACE_DEBUG("Request: %s %s (%u body bytes)\n", method, path, bodyLength);
  // Declared outside the loop so that its destructor runs on every return below and the connection
  // does not carry a deadline into the next request.
  ExchangeDeadline deadline(connection);
  for (uint32_t redirections = 0;; ++redirections) {
    uint32_t rc = sendOnce(connection, method, path, sessionId, body, bodyLength);
    if (rc != XML_HTTP_OK) return rc;
    deadline.start();
    uint32_t contentLength = 0;
    uint32_t status = 0;
    uint32_t headerLength =
        xmlReadHttpHeaders(connection->socket, area.data, XML_HTTP_REPLY_AREA, &contentLength, &status);
    if (status == 403 || status == 407) {
      TRACE_ERROR("HTTP %u: forbidden or proxy authentication required\n", status);
      return XML_HTTP_FORBIDDEN;
    }
    // Reached when no headers came, or when a 200 reply had no usable Content-Length; in both
    // cases the extent of the body is unknown.
    if (headerLength == 0) return XML_HTTP_FAILED;
    if (status == 302) {
      // Location must be present, but its value is not evaluated: the next round sends the same
      // method, path and body again.
      if (strstr(area.data, "Location: ") == nullptr) return XML_HTTP_MISSING_ARGUMENT;
      // The counter starts at 0, so with a limit of N there are at most N reconnects and N + 1
      // requests.
      if (redirections >= XML_HTTP_MAX_REDIRECTIONS) {
        TRACE_ERROR("Too many redirections\n");
        return XML_HTTP_FAILED;
      }
      // The new connection goes to the record's own host and port.
      if (reconnect(connection, 1000) != XML_HTTP_OK) {
        TRACE_ERROR("Failed to reconnect for the redirection\n");
        return XML_HTTP_NO_CONNECTION;
      }
      continue;
    }
    if (status != 200) {
      if (status == 500) TRACE_ERROR("Internal Server Error occurred\n");
      if (status == 404) TRACE_ERROR("File Not Found\n");
      TRACE_ERROR("HTTP status %u\n", status);
      return XML_HTTP_FAILED;
    }
    // Added in 64 bits so the sum cannot wrap. This is what keeps the body read below within the
    // area.
    if (static_cast<uint64_t>(headerLength) + contentLength > XML_HTTP_REPLY_AREA) {
      TRACE_ERROR("Reply too large: %u bytes\n", contentLength);
      return XML_HTTP_FAILED;
    }
    // An empty body is a success. The reply is cleared so that the caller finds an empty string
    // and not older content.
    if (contentLength == 0) {
      memset(reply, 0, replySize);
      *replyLength = 0;
      return XML_HTTP_OK;
    }
    char* bodyArea = area.data + headerLength;
    uint32_t got = SSLSocketRead(connection->socket, bodyArea, contentLength, SSL_SOCKET_IDLE_WAIT_MS);
    // The capacity must cover headers and body together, although only the body is copied: 201
    // header bytes and a body of 100 need a reply of at least 301 bytes. As headerLength is at
    // least 1, at least one zero byte always follows the body.
    if (got == 0 || got < contentLength || static_cast<uint64_t>(headerLength) + got > replySize) {
      if (got != 0 && got < contentLength) TRACE_ERROR("Reply body cut short: %u of %u bytes\n", got, contentLength);
      // Here contentLength is not 0, so a complete body can only have come this way because the
      // reply buffer was too small.
      if (got == contentLength) TRACE_ERROR("Output buffer too small!!\n");
      memset(reply, 0, replySize);
      return XML_HTTP_FAILED;
    }
    memcpy(reply, bodyArea, got);
    // The zero tail ends the body as a string, which the tag searches in the callers depend on.
    memset(reply + got, 0, replySize - got);
    *replyLength = contentLength;
    // Only replies declared as text are traced, as others may be binary. The session id in a login
    // reply is masked first.
    if (strstr(area.data, "Content-Type: text") != nullptr) {
      std::string shown(reply, strnlen(reply, got));
      TRACE_DEBUG("HTTP reply body:\n%s\n", maskTag(shown.c_str(), "<SID>", "</SID>").c_str());
    }
    return XML_HTTP_OK;
  }
}

// Copies what stands between the first start tag and the next end tag. The result is 0 when found
// and 1 when a tag is missing or the text does not fit, and then out is left untouched.
int xmlHttpExtractXmlData(const char* reply, char* out, uint32_t outSize, const char* startTag, const char* endTag) {
  if (reply == nullptr || out == nullptr || startTag == nullptr || endTag == nullptr) return 1;
  const char* start = strstr(reply, startTag);
  if (start == nullptr) return 1;
  start += strlen(startTag);
  const char* end = strstr(start, endTag);
  if (end == nullptr) return 1;
  size_t length = static_cast<size_t>(end - start);
  // One byte is reserved for the terminator, which the memset below supplies: a 64-byte buffer
  // takes at most 63 characters.
  if (length + 1 > outSize) return 1;
  memset(out, 0, outSize);
  memcpy(out, start, length);
  return 0;
}

// Returns 0 with the number, 1 when the tag is missing and 2 when its content is no 32-bit
// hexadecimal value. Callers turn 1 and 2 into different results.
int xmlHttpReadHexTag(const char* reply, const char* tag, uint32_t* value, char* text, uint32_t textSize) {
  char startTag[32];
  char endTag[32];
  // The opening bracket is part of the search text, so looking for RC does not hit the end of
  // <CMDRC>. The buffers take tag names of up to 28 characters.
  snprintf(startTag, sizeof startTag, "<%s>", tag);
  snprintf(endTag, sizeof endTag, "</%s>", tag);
  char local[64];
  if (xmlHttpExtractXmlData(reply, local, sizeof local, startTag, endTag) != 0) {
    // Present but too long to be a number is malformed, not missing.
    const char* start = strstr(reply, startTag);
    return start != nullptr && strstr(start, endTag) != nullptr ? 2 : 1;
  }
  // Copied before parsing, so the caller has the original spelling even when it turns out to be no
  // number.
  if (text != nullptr && textSize != 0) snprintf(text, textSize, "%s", local);
  if (!parseHex(local, value)) {
    TRACE_ERROR("%s is not a hexadecimal value: %s\n", tag, local);
    return 2;
  }
  return 0;
}

int xmlHttpConvertSpecialCharacters(const char* text, char* out, uint32_t outSize) {
  if (text == nullptr || out == nullptr || outSize == 0) return 1;
  // Cleared first, and again on failure, so a partly encoded text is not left for a caller to
  // send.
  memset(out, 0, outSize);
  // Room for the longest entity and the terminator before every character.
  if (!kivxml::EncodeEntities(text, out, outSize, XML_HTTP_ENCODE_ROOM)) {
    memset(out, 0, outSize);
    return 1;
  }
  return 0;
}

void xmlHttpCleanupSpecialCharacters(const char* text, char* out, uint32_t outSize) {
  if (out == nullptr || outSize == 0) return;
  out[0] = '\0';
  if (text == nullptr) return;
  kivxml::DecodeEntities(text, out, outSize);
}

namespace {

// A GET whose reply carries RC: the transport result, 7 when RC is missing,
// 1 when it is not hexadecimal, else 0 with its value.
uint32_t getWithRc(XmlHttpConnection* connection, const char* path, const char* sessionId, char* reply,
                   uint32_t* value) {
  // No size is passed in, so reply must be an area of XML_HTTP_REPLY_AREA bytes.
  uint32_t length = XML_HTTP_REPLY_AREA;
  uint32_t rc = xmlHttpSendMessage(connection, "GET", path, sessionId, nullptr, 0, reply, &length);
  if (rc != XML_HTTP_OK) return rc;
  int tag = xmlHttpReadHexTag(reply, "RC", value, nullptr, 0);
  if (tag == 1) return XML_HTTP_MISSING_TAG;
  if (tag == 2) return XML_HTTP_FAILED;
  return XML_HTTP_OK;
}

}  // namespace

// Fills endpoint with four strings at fixed distances of XML_HTTP_ENDPOINT_FIELD bytes; the buffer
// must have XML_HTTP_ENDPOINT_AREA bytes. It needs no session.
uint32_t xmlHttpDiscover(XmlHttpConnection* connection, char* endpoint) {
  if (connection == nullptr || endpoint == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_MISSING_ARGUMENT;
  }
  memset(endpoint, 0, XML_HTTP_ENDPOINT_AREA);
  Area reply(XML_HTTP_REPLY_AREA);
  if (reply.data == nullptr) return XML_HTTP_NO_MEMORY;
  uint32_t value = 0;
  uint32_t rc = getWithRc(connection, "/cgi-bin/discover", nullptr, reply.data, &value);
  if (rc != XML_HTTP_OK) return rc;
  if (value != 0) {
    TRACE_ERROR("Discover failed, rc = %08x\n", value);
    // A refusal by the controller still returns XML_HTTP_OK, since the exchange worked. The caller
    // recognises it by the fields, which are all empty.
    return XML_HTTP_OK;
  }
  static const char* const kTags[][2] = {{"<ENDPOINTTYPE>", "</ENDPOINTTYPE>"},
                                         {"<ENDPOINTVER>", "</ENDPOINTVER>"},
                                         {"<PROTOCOLTYPE>", "</PROTOCOLTYPE>"},
                                         {"<PROTOCOLVER>", "</PROTOCOLVER>"}};
  for (int i = 0; i < 4; ++i) {
    char* field = endpoint + i * XML_HTTP_ENDPOINT_FIELD;
    // A value too long for its field counts as missing too. The fields before it are already
    // filled when the function returns here.
    if (xmlHttpExtractXmlData(reply.data, field, XML_HTTP_ENDPOINT_FIELD, kTags[i][0], kTags[i][1]) != 0) {
      TRACE_ERROR("Discover reply lacks %s\n", kTags[i][0]);
      return XML_HTTP_MISSING_TAG;
    }
    TRACE_DEBUG("%s%s\n", kTags[i][0], field);
  }
  return XML_HTTP_OK;
}

namespace {

// Follows an HTTPS refresh in a login reply: 1 when the login must be sent
// again on the new connection, else 0 (the reply at hand is examined).
int followRefresh(XmlHttpConnection* connection, const char* reply) {
  const char* url = strstr(reply, "URL=https://");
  const char* colon = url != nullptr ? strchr(url + strlen("URL=https://"), ':') : nullptr;
  if (url == nullptr || colon == nullptr) {
    TRACE_ERROR("Invalid response received for HTTPS redirection\n");
    return 0;
  }
  const char* host = url + strlen("URL=https://");
  size_t length = static_cast<size_t>(colon - host);
  SSLSocketClose(connection->socket);
  // Cleared at once because the length check below can return without opening a new socket.
  connection->socket = nullptr;
  if (length > XML_HTTP_HOST_SIZE - 1) {
    TRACE_ERROR("Refresh host too long\n");
    return 0;
  }
  // memcpy copies no terminator, so the zeroes written here end the new name and remove the rest
  // of a longer old one. The new host stays in the record for later reconnects.
  memset(connection->host, 0, sizeof connection->host);
  memcpy(connection->host, host, length);
  TRACE_DEBUG("Following the HTTPS refresh to %s\n", connection->host);
  connection->socket = SSLSocketConnect(connection->host, connection->port, 3000);
  if (connection->socket == nullptr) {
    TRACE_ERROR("Failed to connect to the refresh host %s\n", connection->host);
    return 0;
  }
  return 1;
}

// Polls the session state until the validation ends.
uint32_t pollState(XmlHttpConnection* connection, char* reply) {
  // The first round judges the login reply itself; each later round judges the answer to a status
  // request, which overwrites the same buffer. A login reply with STATE 0 therefore ends here
  // without a wait or a request.
  for (uint32_t polls = 0;; ++polls) {
    uint32_t state = 0;
    int tag = xmlHttpReadHexTag(reply, "STATE", &state, nullptr, 0);
    if (tag == 2) return XML_HTTP_LOGIN_VALIDATION;
    if (tag == 1) {
      // A login reply without STATE means there is nothing to wait for. Once polling has begun, a
      // missing STATE is a failure.
      if (polls == 0) return XML_HTTP_OK;
      return XML_HTTP_LOGIN_VALIDATION;
    }
    // States 0 and 1 both end the wait successfully.
    if (state <= 1) return XML_HTTP_OK;
    // The first reply may hold any state above 1 and is still polled once; from then on only the
    // validating state keeps the loop going.
    if (polls > 0 && state != XML_HTTP_STATE_VALIDATING) {
      TRACE_ERROR("Login attempt failed! login state = %08x\n", state);
      return XML_HTTP_LOGIN_VALIDATION;
    }
    if (polls >= XML_HTTP_MAX_STATE_POLLS) {
      TRACE_ERROR("Login validation did not end after %u polls\n", polls);
      return XML_HTTP_LOGIN_VALIDATION;
    }
    KivadmProgressShow(".");
    OSSleep(polls == 0 ? XML_HTTP_FIRST_POLL_WAIT_MS : XML_HTTP_NEXT_POLL_WAIT_MS);
    uint32_t length = XML_HTTP_REPLY_AREA;
    // The request carries the stored session id, so xmlHttpLogin must have saved it before
    // calling. Any transport failure is reported as a failed validation.
    if (xmlHttpSendMessage(connection, "GET", "/cgi-bin/ssn_stat", connection->sessionId, nullptr, 0, reply, &length) !=
        XML_HTTP_OK) {
      return XML_HTTP_LOGIN_VALIDATION;
    }
  }
}

}  // namespace

uint32_t xmlHttpLogin(XmlHttpConnection* connection, const char* user, const char* password) {
  if (connection == nullptr || user == nullptr || password == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_MISSING_ARGUMENT;
  }
  if (!isConnected(connection)) {
    TRACE_ERROR("Socket not connected\n");
    return XML_HTTP_NOT_CONNECTED;
  }
  Area reply(XML_HTTP_REPLY_AREA);
  Area work(XML_HTTP_REPLY_AREA);
  // sizeof counts the two placeholders and the terminator, so adding both lengths leaves enough
  // room and the body is not cut.
  size_t bodySize = sizeof kLoginBody + strlen(user) + strlen(password);
  Area request(bodySize);
  if (reply.data == nullptr || work.data == nullptr || request.data == nullptr) return XML_HTTP_NO_MEMORY;
  snprintf(request.data, bodySize, kLoginBody, user, password);
  // The terminator is sent as part of the body and is counted in Content-Length;
  // xmlHttpSendCommand does the same.
  uint32_t bodyLength = static_cast<uint32_t>(strlen(request.data)) + 1;
  for (uint32_t refreshes = 0;; ++refreshes) {
    TRACE_DEBUG("Login body: " LOGIN_BODY_FORMAT "\n", user, kMask);
    uint32_t length = XML_HTTP_REPLY_AREA;
    uint32_t rc = xmlHttpSendMessage(connection, "POST", "/cgi-bin/login", nullptr, request.data, bodyLength,
                                     reply.data, &length);
    if (rc != XML_HTTP_OK) return rc;
    // A reply without a refresh is the normal way out of the loop. With one, the login is posted
    // again on the connection that followRefresh opened.
    if (strstr(reply.data, "META HTTP-EQUIV=\"refresh\"") == nullptr) break;
    if (refreshes >= XML_HTTP_MAX_REFRESHES) {
      TRACE_ERROR("Too many HTTPS refreshes\n");
      return XML_HTTP_FAILED;
    }
    // When the refresh cannot be followed, the reply at hand is still examined, and without an RC
    // it gives XML_HTTP_MISSING_TAG.
    if (!followRefresh(connection, reply.data)) break;
  }
  uint32_t value = 0;
  char rcText[64] = "";
  int tag = xmlHttpReadHexTag(reply.data, "RC", &value, rcText, sizeof rcText);
  if (tag == 1) return XML_HTTP_MISSING_TAG;
  if (tag == 2) return XML_HTTP_FAILED;
  if (value != 0) {
    TRACE_ERROR("Login failed, rc = %s\n", rcText);
    // These two codes are compared as text, so only this exact spelling matches; another spelling
    // of the same number is returned as a value below.
    if (strcmp(rcText, "0x140004") == 0) return XML_HTTP_LOGIN_BAD_USER;
    if (strcmp(rcText, "0x140005") == 0) return XML_HTTP_LOGIN_BAD_PASSWORD;
    if (value == XML_HTTP_RC_LOGIN_REFUSED) return XML_HTTP_LOGIN_REFUSED;
    // Other codes are passed on unchanged, so the result of a login can be a controller code as
    // well as one of the XML_HTTP results.
    return value;
  }
  // The work area is as large as the reply, so the extraction does not fail for lack of room and
  // an overlong id reaches its own check below.
  if (xmlHttpExtractXmlData(reply.data, work.data, XML_HTTP_REPLY_AREA, "<SID>", "</SID>") != 0) {
    TRACE_ERROR("Login reply lacks SID\n");
    return XML_HTTP_MISSING_TAG;
  }
  if (strlen(work.data) >= XML_HTTP_SID_SIZE) {
    TRACE_ERROR("SID buffer too small\n");
    return XML_HTTP_MISSING_TAG;
  }
  // The session id goes into the Cookie header line.
  if (strpbrk(work.data, "\r\n;") != nullptr) {
    TRACE_ERROR("SID holds characters a cookie cannot carry\n");
    return XML_HTTP_MISSING_TAG;
  }
  // Saved before the polling, whose requests need it. It stays saved when the validation fails, so
  // xmlHttpLogout can still be tried for that session.
  snprintf(connection->sessionId, sizeof connection->sessionId, "%s", work.data);
  TRACE_DEBUG("Session id: %s\n", kMask);
  return pollState(connection, reply.data);
}

const char* xmlHttpCommandFailureText(uint32_t result) {
  switch (result) {
    case XML_HTTP_LOGIN_REPLY:
      return "the KIV answered with a login reply instead of the command's result";
    case XML_HTTP_MISSING_TAG:
      return "the reply holds no status (RC)";
    case XML_HTTP_NO_SESSION:
      return "there is no session with the KIV";
    // Covers all remaining results, so the caller gets a text for whatever code it passes.
    default:
      return "no whole reply to the command came back";
  }
}

// Reports on two levels: the return value tells whether a usable reply came back, commandStatus
// what the controller said about the command. XML_HTTP_OK can come with a nonzero status, so
// callers must look at both.
uint32_t xmlHttpSendCommand(XmlHttpConnection* connection, const char* command, char* output, uint32_t outputSize,
                            uint32_t* commandStatus) {
  // Set to failure before the arguments are checked, so no early return leaves a status that looks
  // like success.
  if (commandStatus != nullptr) *commandStatus = 1;
  if (output != nullptr && outputSize != 0) memset(output, 0, outputSize);
  if (connection == nullptr || command == nullptr || output == nullptr || outputSize == 0 || commandStatus == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_FAILED;
  }
  size_t length = strlen(command);
  if (length == 0 || length >= XML_HTTP_COMMAND_AREA) {
    TRACE_ERROR("Invalid command length\n");
    return XML_HTTP_FAILED;
  }
  Area encoded(XML_HTTP_COMMAND_AREA);
  // The masked text can be longer than the command, as a value of one character becomes eight;
  // whatever exceeds this area is cut, in the trace only.
  Area shown(XML_HTTP_COMMAND_AREA + 64);
  Area reply(XML_HTTP_REPLY_AREA);
  Area work(XML_HTTP_REPLY_AREA);
  // The encoded command is shorter than XML_HTTP_COMMAND_AREA, so the finished body always fits.
  size_t bodySize = sizeof kExecBody + XML_HTTP_COMMAND_AREA;
  Area body(bodySize);
  if (encoded.data == nullptr || shown.data == nullptr || reply.data == nullptr || work.data == nullptr ||
      body.data == nullptr) {
    return XML_HTTP_FAILED;
  }
  // A command that does not fit encoded is refused, never sent cut.
  if (xmlHttpConvertSpecialCharacters(command, encoded.data, XML_HTTP_COMMAND_AREA) != 0) {
    TRACE_ERROR("Command too long once encoded\n");
    return XML_HTTP_FAILED;
  }
  snprintf(body.data, bodySize, kExecBody, encoded.data);
  uint32_t bodyLength = static_cast<uint32_t>(strlen(body.data)) + 1;
  xmlHttpMaskCommand(command, shown.data, XML_HTTP_COMMAND_AREA + 64);
  TRACE_DEBUG("Exec command: %s\n", shown.data);
  uint32_t replyLength = XML_HTTP_REPLY_AREA;
  uint32_t rc = xmlHttpSendMessage(connection, "POST", "/cgi-bin/exec", connection->sessionId, body.data, bodyLength,
                                   reply.data, &replyLength);
  if (rc != XML_HTTP_OK) return rc;
  // A login document (a session the controller ended, a proxy's answer)
  // holds an RC of its own but no command ran: no success.
  if (strstr(reply.data, "<EXEC") == nullptr &&
      (strstr(reply.data, "<LOGIN>") != nullptr || strstr(reply.data, "<LOGIN ") != nullptr)) {
    TRACE_ERROR("Login document as the reply of a command\n");
    return XML_HTTP_LOGIN_REPLY;
  }
  uint32_t value = 0;
  int tag = xmlHttpReadHexTag(reply.data, "RC", &value, nullptr, 0);
  if (tag == 1) return XML_HTTP_MISSING_TAG;
  if (tag == 2) return XML_HTTP_FAILED;
  *commandStatus = value;
  // The refusal is handed over in commandStatus with an empty output; the reply is not searched
  // for command results.
  if (value == XML_HTTP_RC_LOGIN_REFUSED) return XML_HTTP_OK;
  uint32_t cmdrc = 0;
  tag = xmlHttpReadHexTag(reply.data, "CMDRC", &cmdrc, nullptr, 0);
  // Without CMDRC the RC itself becomes the return value, and the output stays empty.
  if (tag == 1) return value;
  if (tag == 2) {
    *commandStatus = 1;
    return XML_HTTP_FAILED;
  }
  // The command's own code takes precedence, but a zero does not hide an RC: RC 0 with CMDRC 5
  // gives 5, RC 3 with CMDRC 0 gives 3.
  if (cmdrc != 0) *commandStatus = cmdrc;
  if (xmlHttpExtractXmlData(reply.data, work.data, XML_HTTP_REPLY_AREA, "<CMDOUTPUT>", "</CMDOUTPUT>") != 0) {
    // An output that does not reach its end tag (cut, or a NUL inside) is no whole reply.
    if (strstr(reply.data, "<CMDOUTPUT>") != nullptr) {
      TRACE_ERROR("Command output without its end\n");
      return XML_HTTP_FAILED;
    }
    return cmdrc != 0 ? cmdrc : value;
  }
  // The output was cleared on entry, so an empty result needs no copying. Entities are decoded
  // only after extraction; done earlier, an encoded tag in the output could be taken for the real
  // end tag.
  if (work.data[0] != '\0') xmlHttpCleanupSpecialCharacters(work.data, output, outputSize);
  TRACE_DEBUG("Exec rc = %08x, cmdrc = %08x\n", value, cmdrc);
  return XML_HTTP_OK;
}

// Sends the file in chunks, one request each, and waits for the controller's status word before
// the next. Each chunk has a header with the name at offset 0, the data length at 32 and the
// position flag at 36, followed by the data.
uint32_t xmlHttpPutFile(XmlHttpConnection* connection, const char* localPath, const char* remoteName) {
  if (connection == nullptr || localPath == nullptr || remoteName == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_FAILED;
  }
  if (connection->sessionId[0] == '\0') return XML_HTTP_NO_SESSION;
  Area chunk(XML_HTTP_CHUNK_HEADER + XML_HTTP_CHUNK_DATA);
  Area reply(XML_HTTP_PUTFILE_REPLY);
  if (chunk.data == nullptr || reply.data == nullptr) return XML_HTTP_FAILED;
  FILE* file = fopen(localPath, "rb");
  if (file == nullptr) {
    TRACE_ERROR("Unable to open file for reading: %s\n", localPath);
    return XML_HTTP_FAILED;
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(chunk.data);
  uint32_t result = XML_HTTP_FAILED;  // an empty file sends nothing
  bool first = true;
  size_t n = fread(bytes + XML_HTTP_CHUNK_HEADER, 1, XML_HTTP_CHUNK_DATA, file);
  while (n > 0) {
    // One byte of look-ahead tells whether this chunk is the last.
    int next = fgetc(file);
    bool last = next == EOF;
    // A file that fits into one chunk is sent as ONLY; one of two and a half chunks goes as FIRST,
    // MIDDLE, LAST.
    uint8_t flag =
        first ? (last ? PUTFILE_CHUNK_ONLY : PUTFILE_CHUNK_FIRST) : (last ? PUTFILE_CHUNK_LAST : PUTFILE_CHUNK_MIDDLE);
    // Clears the previous header, so the bytes behind a short name and the unused header bytes are
    // zero.
    memset(bytes, 0, XML_HTTP_CHUNK_HEADER);
    snprintf(chunk.data, XML_HTTP_CHUNK_NAME, "%s", remoteName);
    wire::putLe32(bytes + 32, static_cast<uint32_t>(n));
    wire::put8(bytes + 36, flag);
    TRACE_DEBUG("putfile chunk: name %s, length %zu, flag %u\n", chunk.data, n, flag);
    uint32_t length = XML_HTTP_PUTFILE_REPLY;
    // Only the header and the n bytes read are sent, so the last chunk is not padded.
    uint32_t rc = xmlHttpSendMessage(connection, "POST", "/cgi-bin/putfile", connection->sessionId, chunk.data,
                                     static_cast<uint32_t>(XML_HTTP_CHUNK_HEADER + n), reply.data, &length);
    if (rc != XML_HTTP_OK) {
      result = rc;
      break;
    }
    // A reply too short for a status word is given a value that is neither 0 nor 1 and ends as
    // refused.
    uint32_t word = length >= 4 ? wire::getLe32(reinterpret_cast<uint8_t*>(reply.data)) : 0xFFFFFFFFu;
    TRACE_DEBUG("putfile reply status %u\n", word);
    if (word == 1) {
      result = XML_HTTP_PUTFILE_PRIVILEGE;
      break;
    }
    if (word != 0) {
      result = XML_HTTP_PUTFILE_REFUSED;
      break;
    }
    result = XML_HTTP_OK;
    if (last) break;
    first = false;
    memset(bytes + XML_HTTP_CHUNK_HEADER, 0, XML_HTTP_CHUNK_DATA);
    // The byte read ahead is already gone from the file, so it opens the next chunk and fread
    // fills in behind it. If the file is one byte longer than a chunk, the second round has n = 1
    // and is the last.
    bytes[XML_HTTP_CHUNK_HEADER] = static_cast<uint8_t>(next);
    n = 1 + fread(bytes + XML_HTTP_CHUNK_HEADER + 1, 1, XML_HTTP_CHUNK_DATA - 1, file);
  }
  // fgetc returns EOF for a read error as well as for the end of the file, so a broken read looks
  // like a last chunk above. The check overrides a success from the loop and must come before
  // fclose.
  if (ferror(file)) {
    TRACE_ERROR("Unable to read file: %s\n", localPath);
    result = XML_HTTP_FAILED;
  }
  fclose(file);
  return result;
}

// Lets a caller tell a timeout from other failures after an exchange. Without a socket the answer
// is false, so it has to be asked before disconnecting.
bool xmlHttpDeadlinePassed(const XmlHttpConnection* connection) {
  return connection != nullptr && connection->socket != nullptr && connection->socket->deadlinePassed;
}

uint32_t xmlHttpLogout(XmlHttpConnection* connection) {
  if (connection == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_FAILED;
  }
  // With no session there is nothing to end, so no request is sent.
  if (connection->sessionId[0] == '\0') return XML_HTTP_NO_SESSION;
  Area reply(XML_HTTP_REPLY_AREA);
  if (reply.data == nullptr) return XML_HTTP_NO_MEMORY;
  uint32_t value = 0;
  uint32_t rc = getWithRc(connection, "/cgi-bin/logout", connection->sessionId, reply.data, &value);
  if (rc != XML_HTTP_OK) return rc;
  if (value != 0) {
    TRACE_ERROR("Logout failed, rc = %08x\n", value);
    // The exchange worked, so the result is XML_HTTP_OK, but the session id is kept because the
    // controller did not confirm the end of the session.
    return XML_HTTP_OK;
  }
  // Once the id is cleared, a second logout or a file transfer returns XML_HTTP_NO_SESSION. The
  // socket stays in the record until xmlHttpDisconnect closes it.
  memset(connection->sessionId, 0, sizeof connection->sessionId);
  return XML_HTTP_OK;
}

const char* xmlSslCertErrStr(void) { return SSLCertErrorStr(); }
