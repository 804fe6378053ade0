// The temporary credentials request: one HTTPS GET of "/data/templogin" with
// the user's name and password, answered by a small XML body carrying the
// outcome, a temporary user name and password, and the virtual-media port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rov {

// Reader state of the reply body (192 bytes cleared as a whole).
struct XmlElement {
  int32_t position;
  char name[20];
  char attributeName[20];
  char attributeValue[20];
  char content[128];
};

std::string urlEncode(const std::string& text);
// Copies one line (up to CR or LF) into `line`, cut to fit; the bytes consumed
// including the line end, or 0 when that count equals the source length.
int readHttpLine(const char* source, int sourceLength, char* line, int lineSize);
// Reads the next element of `body` into `e` and advances its position.
void readXmlElement(const char* body, XmlElement& e);

struct CredentialsInput {
  std::string host;
  int port = 443;
  std::string user;
  std::string password;
  bool stopOnCertError = false;
};

struct CredentialsResult {
  std::string tempUserName;
  std::string tempPassword;
  int vmPort = 443;
  ~CredentialsResult();
  void wipe();
};

// Largest Content-length taken from a reply.
constexpr long kMaxCredentialsBody = 64 * 1024;

// Header scan of the first read: the HTTP status code (0 when no status line),
// the body length (0 when there is none or it is not a bounded decimal), and
// where the body starts in `reply` (the length when the header end is not there).
struct ReplyHeaders {
  bool statusOk = true;  // false once a status line carried a code other than 200
  int status = 0;
  long bodyLength = 0;
  size_t bodyStart = 0;
};
ReplyHeaders scanReplyHeaders(const char* reply, size_t length);
// Where the body starts: after the first empty line, or `length` when the
// header has not ended within it.
size_t replyHeaderEnd(const char* reply, size_t length);

// Reads the reply body (`length` bytes) as the step's reading rules say; the
// outcome: 0 success, -1, -2, or a status passed on.
int readCredentialsBody(const char* body, size_t length, CredentialsResult& result);

// The whole step. Returns the outcome (0 on success; otherwise the value to
// hand to the session's listeners). Throws "Cannot resolve address", "Unable
// to connect", "SSL Connection error" or CertificateStop (with -S).
int requestCredentials(const CredentialsInput& input, CredentialsResult& result);

}  // namespace rov
