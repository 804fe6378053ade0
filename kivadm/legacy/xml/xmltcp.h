// The XML-over-HTTPS transport's parts below the slot operations of
// transports.h: requests and replies, the reply tags, the text escapes, the
// login and logout, and its state.
#pragma once

#include <cstdint>

namespace kivlegacy {

class CSSLSocket;

enum : int {
  LIBKIV_INSUFFICIENT_PRIVILEGE = 531,
  LIBKIV_LOGIN_FAILED = 549,
  LIBKIV_LOGOUT_FAILED = 551,
  LIBKIV_SSL_LOAD_FAILED = 556,
  LIBKIV_INIT_FAILED = 557,
  LIBKIV_INVALID_SID = 558,
  LIBKIV_SEND_FAILED = 562,
  LIBKIV_PROXY_ERROR = 564,
};

constexpr int XML_REPLY_SIZE = 8192;
constexpr int XML_ENVELOPE_SIZE = 1024;
constexpr int XML_MAX_COMMAND = 512;  // commands of this length or longer are refused
constexpr int XML_LOGIN_MAX_POLLS = 24;
constexpr int XML_SID_SIZE = 64;
constexpr uint32_t XML_STATE_PENDING = 0x140008;

// One exchange, from the request written to the last reply byte: ample for
// a reply of XML_REPLY_SIZE bytes, however slowly a peer sends it.
constexpr int XML_EXCHANGE_DEADLINE_MS = 60000;
// Test only: the exchange deadline in ms (0 restores XML_EXCHANGE_DEADLINE_MS).
void xmlTcpSetExchangeDeadline(int ms);

// One request and its reply body (up to 3 attempts; a text command or the
// login post is never sent again once written).
int xmlTcpSendMessage(int family, const char* method, const char* uri, const char* sid, const uint8_t* body,
                      int bodyLength, uint8_t* reply, int* replySize);
// Reads the reply headers: header length + 1, or 0 when they did not come
// or are malformed (status line, Content-Length of a 200 reply).
int xmlReadHttpHeaders(CSSLSocket* sock, char* out, uint32_t size, uint32_t* contentLength, int waitMs,
                       int* httpStatus);
// The same judgement over header text already read: 1 when usable.
int xmlParseHttpHeaders(const char* text, uint32_t* contentLength, int* httpStatus);

// The text between the first open tag and the first close tag after it:
// 0, or 512 when a tag is missing or the content does not fit.
int xmlTcpExtractXmlData(const char* text, char* out, int outSize, const char* openTag, const char* closeTag);
// A hexadecimal word such as "0x140008" or "0": false when empty, not
// hexadecimal or above 32 bits.
bool xmlParseHexWord(const char* text, uint32_t* value);
// Escapes '"', '&', '\'', '<' and '>' as entities: 0, or 514 when the
// result does not fit (nothing is cut).
int xmlTcpConvertSpecialCharacters(const char* text, char* out, int outSize);
// Decodes the five entities; any other '&' stays. Cut to outSize - 1.
int xmlTcpCleanupSpecialCharacters(const char* text, char* out, int outSize);
// Doubles every '%': 0, or 1 when the result does not fit.
int xmlTcpConvertEncodedCharacters(const char* text, char* out, int outSize);
// The text command envelope around an escaped command: 0, or 514 when it
// would not fit in XML_ENVELOPE_SIZE bytes with its terminator.
int xmlTcpBuildEnvelope(const char* command, char* out, int outSize);

int xmlTcpLogin(int family, const char* user, const char* password, char* sidOut, int outSize);
int xmlTcpLogout(int family, const char* sid);

// State.
bool xmlTcpSidValid();
bool xmlTcpLoggedOn();
const char* xmlTcpLocalSid();
CSSLSocket& xmlTcpSocket();

}  // namespace kivlegacy
