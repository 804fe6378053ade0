// The client side of the controller web service protocol: HTTP/1.1 requests
// under /cgi-bin/ over one TLS connection, small XML bodies or binary file
// chunks, and replies from which single tags are cut out.
#ifndef KIVADM_REMOTE_TRANSPORT_XMLHTTP_H
#define KIVADM_REMOTE_TRANSPORT_XMLHTTP_H

#include <cstdint>

#include "remote/transport/linux/sslsocket.h"

enum : uint32_t {
  XML_HTTP_HOST_SIZE = 256,
  XML_HTTP_SID_SIZE = 64,
  XML_HTTP_ENDPOINT_FIELD = 64,
  XML_HTTP_ENDPOINT_AREA = 256,
  XML_HTTP_REPLY_AREA = 65536,
  XML_HTTP_HEADER_AREA = 4096,
  XML_HTTP_COMMAND_AREA = 2048,
  XML_HTTP_ENCODE_ROOM = 7,  // room the encoder keeps before each character
  XML_HTTP_CHUNK_DATA = 49152,
  XML_HTTP_CHUNK_HEADER = 40,
  XML_HTTP_CHUNK_NAME = 32,
  XML_HTTP_PUTFILE_REPLY = 1024,
  // Bounds of the waits on the controller.
  XML_HTTP_MAX_STATE_POLLS = 24,
  XML_HTTP_MAX_REFRESHES = 3,
  XML_HTTP_MAX_REDIRECTIONS = 3,
};

// Waits of the login state polling; a test build shortens them (the polls
// further than the other waits: nothing else hangs on their length).
#ifndef KIV_REMOTE_WAIT_DIVISOR
#define KIV_REMOTE_WAIT_DIVISOR 1
#endif
#ifndef KIV_REMOTE_POLL_DIVISOR
#define KIV_REMOTE_POLL_DIVISOR KIV_REMOTE_WAIT_DIVISOR
#endif
enum : uint32_t {
  XML_HTTP_FIRST_POLL_WAIT_MS = 10000 / KIV_REMOTE_POLL_DIVISOR,
  XML_HTTP_NEXT_POLL_WAIT_MS = 5000 / KIV_REMOTE_POLL_DIVISOR,
  // One exchange, from the request sent to the last reply byte: ample for
  // a reply of at most 64 KiB, however slowly a peer sends it.
  XML_HTTP_EXCHANGE_DEADLINE_MS = 60000 / KIV_REMOTE_WAIT_DIVISOR,
};

struct XmlHttpConnection {
  char host[XML_HTTP_HOST_SIZE];
  uint16_t port;
  SslSocket* socket;
  char sessionId[XML_HTTP_SID_SIZE];
};

// XmlHttpStatus: results of the exchanges (0 done). The login may also
// return the controller's RC value itself.
enum XmlHttpStatus : uint32_t {
  XML_HTTP_OK = 0,
  XML_HTTP_FAILED = 1,
  XML_HTTP_MISSING_ARGUMENT = 2,
  XML_HTTP_NO_CONNECTION = 3,
  XML_HTTP_NOT_CONNECTED = 5,
  XML_HTTP_NO_MEMORY = 6,
  XML_HTTP_MISSING_TAG = 7,
  XML_HTTP_LOGIN_REFUSED = 8,
  XML_HTTP_PUTFILE_PRIVILEGE = 9,
  XML_HTTP_LOGIN_VALIDATION = 10,
  XML_HTTP_NO_SESSION = 11,
  XML_HTTP_FORBIDDEN = 13,
  XML_HTTP_PUTFILE_REFUSED = 14,
  XML_HTTP_LOGIN_BAD_USER = 15,
  XML_HTTP_LOGIN_BAD_PASSWORD = 16,
  // The answer to a command was a login document, not the command's reply.
  XML_HTTP_LOGIN_REPLY = 17,
};

// Login RC values and the state of a validation in progress.
enum : uint32_t {
  XML_HTTP_RC_LOGIN_REFUSED = 0x14000Cu,
  XML_HTTP_STATE_VALIDATING = 0x140008u,
};

// PutFileChunk flags.
enum : uint8_t {
  PUTFILE_CHUNK_ONLY = 0,
  PUTFILE_CHUNK_FIRST = 1,
  PUTFILE_CHUNK_MIDDLE = 2,
  PUTFILE_CHUNK_LAST = 3,
};

XmlHttpConnection* xmlHttpInit(void);
void xmlHttpUninit(XmlHttpConnection* connection);
uint32_t xmlHttpConnect(XmlHttpConnection* connection, const char* host, uint16_t port, uint16_t timeoutMs);
uint32_t xmlHttpDisconnect(XmlHttpConnection* connection);
// Whether the last exchange on the connection ended at its deadline without
// its whole reply: the peer still owes bytes, and a further exchange on the
// connection would only wait out its own deadline.
bool xmlHttpDeadlinePassed(const XmlHttpConnection* connection);

// One request and its reply. *replyLength is the reply buffer size on entry
// and the reply body length on return. Request bodies are not traced here:
// every caller traces its own body with its secrets masked.
uint32_t xmlHttpSendMessage(XmlHttpConnection* connection, const char* method, const char* path, const char* sessionId,
                            const void* body, uint32_t bodyLength, char* reply, uint32_t* replyLength);

uint32_t xmlHttpDiscover(XmlHttpConnection* connection, char* endpoint);
uint32_t xmlHttpLogin(XmlHttpConnection* connection, const char* user, const char* password);
// Why a command's exchange (xmlHttpSendCommand) failed, as a phrase for the
// message of the caller.
const char* xmlHttpCommandFailureText(uint32_t result);
uint32_t xmlHttpSendCommand(XmlHttpConnection* connection, const char* command, char* output, uint32_t outputSize,
                            uint32_t* commandStatus);
uint32_t xmlHttpPutFile(XmlHttpConnection* connection, const char* localPath, const char* remoteName);
uint32_t xmlHttpLogout(XmlHttpConnection* connection);

// 0 with the text between the first start tag and the first end tag after it
// copied into out, 1 when a tag is missing or the text does not fit.
int xmlHttpExtractXmlData(const char* reply, char* out, uint32_t outSize, const char* startTag, const char* endTag);

// Reads the hexadecimal value of a tag (an optional "0x", then hexadecimal
// digits that fit 32 bits): 0 read, 1 tag missing, 2 present but not a
// hexadecimal number. The tag's text goes to text when it is given.
int xmlHttpReadHexTag(const char* reply, const char* tag, uint32_t* value, char* text, uint32_t textSize);

// Entity encoding: 0 when the whole text was encoded into out, 1 when it does
// not fit (out then holds nothing usable and must not be sent).
int xmlHttpConvertSpecialCharacters(const char* text, char* out, uint32_t outSize);
// Entity decoding, cut to outSize - 1 characters.
void xmlHttpCleanupSpecialCharacters(const char* text, char* out, uint32_t outSize);

// Reads and parses reply headers: the header length (header text plus one),
// or 0 when nothing usable was read. *statusCode is the HTTP status; for a
// 200 reply *contentLength is the announced body length (digits only).
uint32_t xmlReadHttpHeaders(SslSocket* socket, char* buffer, uint32_t size, uint32_t* contentLength,
                            uint32_t* statusCode);
// The parsing part of xmlReadHttpHeaders over a header text already read.
uint32_t xmlParseHttpHeaders(const char* headers, uint32_t* contentLength, uint32_t* statusCode);

// The command text as a trace may show it: values of config texts and the
// word after "-p" replaced by "********".
void xmlHttpMaskCommand(const char* command, char* out, uint32_t outSize);

const char* xmlSslCertErrStr(void);

#endif
