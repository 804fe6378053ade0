/*
 * Exchanges SPCMP messages with the controller over TCP. An object or command call builds a
 * payload, spcmpTcpSendMessage frames it, and tcpSendOnce opens a new connection, logs in by
 * challenge and response, writes the frame and hands the reply to spcmpParseReply. The session
 * record should be set before the first message, or the default one is used. That record, the
 * message id and the login buffer are process-wide and have no lock here, so calls must run one at
 * a time. A separate probe tells from the login challenge which transport a host supports.
 */
#include "legacy/message/spcmp.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/byteorder.h"
#include "legacy/digest/md5.h"
#include "legacy/os/csocket.h"
#include "legacy/os/okivos.h"
#include "legacy/os/oscommon.h"

namespace kivlegacy {

namespace {

// Process-wide state of the TCP message transport.
uint8_t g_tcpId = 0;
OKIV_TRANSPORT_INFO g_tcpInfo = libkivDefaultSessionInfo();
// Shared by the login and the probe, each of which clears it before reading into it.
uint8_t chapBuffer[CHAP_BUFFER_SIZE];

constexpr int kTcpReplyWaitMs = 5000;
constexpr int kChapWaitMs = 10000;
constexpr int kProbeWaitMs = 5000;
// The first bytes sent on a connection, by the login and the probe alike; both then look for an
// answer that starts with 1.
const uint8_t kChapOption[5] = {3, 5, 0xC2, 0x23, 5};
const char kXmlGenerationMark[] = "OKIV4_01";

}  // namespace

// ------------------------------------------------------------------ frames

std::unique_ptr<uint8_t[]> spcmpAllocBytes(int n) {
  // Gives null instead of throwing, which callers turn into LIBKIV_NO_MEMORY. n must not be
  // negative, since the cast would make it a huge size.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(n)]);
}

// The type fills the upper four bits of the first byte and getevents sets 0x08, so type 2 with
// events gives 0x28. The length field is little-endian and counts the whole frame, not just the
// payload, which is why the total may not pass 0xFFFF.
int spcmpBuildFrame(uint8_t type, uint8_t id, bool getevents, const uint8_t* payload, int payloadLength, uint8_t* out,
                    int outSize) {
  if (!payload || payloadLength <= 0 || !out) return LIBKIV_INVALID_PARAMETER;
  const int total = payloadLength + SPCMP_FRAME_OVERHEAD;
  if (total > 0xFFFF || outSize < total) return LIBKIV_INVALID_PARAMETER;
  wire::Writer w(out, static_cast<size_t>(outSize));
  w.u8(static_cast<uint8_t>((type << 4) | (getevents ? 0x08 : 0)))
      .le16(static_cast<uint16_t>(total))
      .u8(id)
      .bytes(payload, static_cast<size_t>(payloadLength));
  // Must come last: the checksum is computed over the bytes already written to out.
  w.u8(OSCommonGetChecksum(out, total - 1));
  return w.ok() ? 0 : LIBKIV_INVALID_PARAMETER;
}

// A return of 0 means only that the reply was well formed; the controller's own verdict goes to
// fwStatus. That is written only on success, so after an error the caller's value is unchanged.
int spcmpParseReply(SpcmpReplyKind kind, const uint8_t* reply, int received, int capacity, uint8_t type, uint8_t id,
                    char* answer, int answerSize, int* fwStatus) {
  if (!reply || received < 4) return LIBKIV_INVALID_RESPONSE;
  wire::Reader r(reply, static_cast<size_t>(received));
  const uint8_t typeByte = r.u8();
  const uint16_t lengthField = r.le16();
  const uint8_t replyId = r.u8();
  if (replyId != id) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "Invalid message ID, got %d, expected %d\n", replyId, id);
    return LIBKIV_INVALID_MESSAGE_ID;
  }
  // A reply carries the request's type plus one, within four bits: type 4 expects 5, and type 15
  // expects 0.
  if ((typeByte >> 4) != ((type + 1) & 0x0F)) return LIBKIV_INVALID_MESSAGE_TYPE;

  int total = received;
  if (kind == SpcmpReplyKind::Service) {
    // For this kind the received count is the length; the length field is not consulted.
    if (received < SPCMP_REPLY_OVERHEAD + 1) return LIBKIV_INVALID_RESPONSE;
  } else {
    if (received < 5 || lengthField < 5) return LIBKIV_INVALID_RESPONSE;
    if (lengthField > received) {
      // Either the reply did not fit the room the caller gave it, or the
      // controller closed before sending all it announced.
      if (received < capacity) return LIBKIV_INVALID_RESPONSE;
      // Without an answer buffer only the status byte matters, and it has already arrived, so a
      // reply longer than the room is accepted.
      if (answer) return LIBKIV_BUFFER_TOO_SMALL;
    } else {
      // Bytes beyond the announced length are left out of the answer.
      total = lengthField;
    }
  }
  const uint8_t status = reply[4];
  if (answer) {
    // A reply with no data gives an empty text, not an error.
    const int n = total > SPCMP_REPLY_OVERHEAD ? total - SPCMP_REPLY_OVERHEAD : 0;
    // The data and its terminator must fit: text is never handed out cut.
    if (answerSize <= 0 || n >= answerSize) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "User buffer too small [%d]\n", answerSize);
      return LIBKIV_BUFFER_TOO_SMALL;
    }
    // The data starts at byte 8, after the status at byte 4 and the three bytes that follow it.
    if (n > 0) std::memcpy(answer, reply + 8, static_cast<size_t>(n));
    answer[n] = '\0';
  }
  if (fwStatus) *fwStatus = status;
  return 0;
}

// Bit 0x80 in the group byte marks a read; the write payload clears it. The index goes before the
// object, unlike in the parameter list: group 16, object 6, index 0 becomes 90 00 06 00 in hex.
int spcmpBuildReadPayload(int group, int object, int index, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>(group | 0x80);
  out[1] = static_cast<uint8_t>(index);
  out[2] = static_cast<uint8_t>(object);
  out[3] = 0;
  return 4;
}

int spcmpBuildWritePayload(int group, int object, int index, const char* value, uint8_t* out, int outSize) {
  const size_t len = std::strlen(value);
  // The five extra bytes are group, index and object before the value and two zeros after it, so
  // "abc" takes 8.
  if (len + 5 > static_cast<size_t>(outSize)) return -1;
  wire::Writer w(out, static_cast<size_t>(outSize));
  w.u8(static_cast<uint8_t>(group & 0x7F))
      .u8(static_cast<uint8_t>(index))
      .u8(static_cast<uint8_t>(object))
      .bytes(value, len)
      .u8(0)
      .u8(0);
  return w.ok() ? static_cast<int>(w.pos()) : -1;
}

// Index 0 leaves out the -i option. The value is placed between quotes unchanged, so quotes and
// backslashes in it must already be escaped, as okivEscapeValue does.
int spcmpBuildSetoidCommand(int group, int object, int index, const char* value, char* out, int outSize) {
  int n = index != 0
              ? std::snprintf(out, static_cast<size_t>(outSize), "setoid -G %d -O %d -i %d \"%s\"", group, object,
                              index, value)
              : std::snprintf(out, static_cast<size_t>(outSize), "setoid -G %d -O %d \"%s\"", group, object, value);
  // A command that would be cut is refused, since its closing quote would be lost.
  if (n < 0 || n >= outSize) return LIBKIV_INVALID_PARAMETER;
  return 0;
}

// ------------------------------------------------------------------ the TCP transport

int spcmpTcpInit() { return libkivOsInit(); }
int spcmpTcpUninit() { return libkivOsUninit(); }
uint8_t spcmpTcpMessageId() { return g_tcpId; }

int spcmpTcpSetSessionInfo(const OKIV_TRANSPORT_INFO* info) { return libkivCopySessionInfo(&g_tcpInfo, info); }
const OKIV_TRANSPORT_INFO& spcmpTcpSessionInfo() { return g_tcpInfo; }

// The login kind selects only the port; tcpSendOnce runs the authentication on either one.
uint16_t spcmpTcpPortForLoginKind(uint32_t loginKind) {
  return (loginKind == 3 || loginKind == 4) ? SPCMP_TCP_PORT : SPCMP_TCP_PORT_NOLOGIN;
}

// Hashes the identifier, the MD5 digest of the password and the challenge, in that order. The
// secret is the digest, not the password itself, and the controller has to compute the same
// sequence for the values to match.
int chapResponseValue(uint8_t identifier, const char* password, const uint8_t* challenge, int challengeSize,
                      uint8_t out[16]) {
  uint8_t secret[MD5_DIGEST_SIZE];
  if (MD5Digest(password, std::strlen(password), secret) != 0) return -1;
  MD5Context ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, &identifier, 1);
  MD5Update(&ctx, secret, sizeof secret);
  MD5Update(&ctx, challenge, static_cast<size_t>(challengeSize));
  int st = MD5Final(out, &ctx);
  std::memset(secret, 0, sizeof secret);
  return st;
}

// Runs the whole login on a connected socket: option, challenge, response, result. The request may
// be written only after this returns 0.
int spcmpTcpAuthenticate(CSocket* sock, const char* userName, const char* password) {
  if (!sock || !userName || !password) return LIBKIV_INVALID_PARAMETER;
  if (sock->Write(kChapOption, sizeof kChapOption) != static_cast<int>(sizeof kChapOption)) return LIBKIV_WRITE_FAILED;

  uint8_t header[4];
  if (sock->ReadAll(header, 4, kChapWaitMs) != 4) return LIBKIV_READ_FAILED;
  const uint8_t identifier = header[1];
  // The login's length is big-endian, unlike the message frames, and includes the 4-byte header,
  // so 4 or less means that no body follows.
  const int length = wire::getBe16(header + 2);
  if (header[0] != 1 || length <= 4) return LIBKIV_CHAP_INVALID;
  const int bodyLength = length - 4;
  // Checked before the read, because the body goes into the fixed chapBuffer.
  if (bodyLength > CHAP_BUFFER_SIZE) return LIBKIV_CHAP_BUFFER;
  std::memset(chapBuffer, 0, sizeof chapBuffer);
  if (sock->ReadAll(chapBuffer, static_cast<uint32_t>(bodyLength), kChapWaitMs) != bodyLength)
    return LIBKIV_READ_FAILED;
  // The first body byte is the size of the challenge value. In a 17-byte body a size of 16 just
  // fits, and 17 is refused.
  const int valueSize = chapBuffer[0];
  // The value must lie inside the body that came.
  if (valueSize >= 64 || valueSize + 1 > bodyLength) return LIBKIV_CHAP_INVALID;
  uint8_t challenge[64];
  std::memcpy(challenge, chapBuffer + 1, static_cast<size_t>(valueSize));

  const size_t userLength = std::strlen(userName);
  // The 21 bytes are the 4-byte header, one size byte and the 16-byte digest; a 5-character user
  // name makes a response of 26.
  if (userLength + 21 > static_cast<size_t>(CHAP_BUFFER_SIZE)) return LIBKIV_CHAP_BUFFER;
  uint8_t value[16];
  if (chapResponseValue(identifier, password, challenge, valueSize, value) != 0) return LIBKIV_AUTH_FAILED;
  // The buffer can be reused for the response because the challenge was copied out above.
  wire::Writer w(chapBuffer, sizeof chapBuffer);
  w.u8(2)
      .u8(identifier)
      .be16(static_cast<uint16_t>(userLength + 21))
      .u8(16)
      .bytes(value, 16)
      .bytes(userName, userLength);
  const int responseLength = static_cast<int>(w.pos());
  int wr = sock->Write(chapBuffer, static_cast<uint32_t>(responseLength));
  // Cleared before the write is checked, so the response does not stay behind on either path.
  std::memset(chapBuffer, 0, sizeof chapBuffer);
  if (wr != responseLength) return LIBKIV_WRITE_FAILED;

  uint8_t result[4];
  if (sock->ReadAll(result, 4, kChapWaitMs) != 4) return LIBKIV_READ_FAILED;
  // 3 means accepted, and anything else is a refused login. The identifier must also be the one
  // from the challenge.
  if (result[0] != 3) return LIBKIV_AUTH_FAILED;
  if (result[1] != identifier) return LIBKIV_CHAP_INVALID;
  return 0;
}

namespace {

// Reads on until `want` bytes are in `buffer` (which holds `got`) or the
// deadline passes: the bytes now held.
int readOnTo(CSocket& sock, uint8_t* buffer, int got, int want, uint64_t deadline) {
  if (want <= got) return got;
  uint64_t now = OSCommonMonotonicMs();
  // A passed deadline gives a wait of 0; the plain unsigned subtraction would wrap to a huge
  // value.
  int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
  int more = sock.ReadAll(buffer + got, static_cast<uint32_t>(want - got), left);
  return more > 0 ? got + more : got;
}

// Reads one reply frame up to its length field (at most `room` bytes)
// within one wait for the whole reply: bytes received, or 0.
int readTcpReply(CSocket& sock, uint8_t* reply, int room, int waitMs) {
  // Taken before the first read, so the header and the rest share one wait.
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(waitMs);
  int got = sock.ReadAll(reply, 4, waitMs);
  // A header cut short is returned as it is; spcmpParseReply refuses anything under 4 bytes.
  if (got < 4) return got < 0 ? 0 : got;
  int want = wire::getLe16(reply + 1);
  // Reading stops at the room available. A reply that announces more then arrives with received
  // equal to capacity, which is how spcmpParseReply tells a small buffer from a connection closed
  // early.
  return readOnTo(sock, reply, got, want > room ? room : want, deadline);
}

int tcpSendOnce(uint8_t type, const uint8_t* frame, int frameLength, uint8_t id, char* answer, int answerSize,
                int* fwStatus) {
  // Room for the caller's answer plus the frame around it; without an answer, a small fixed size
  // that serves for the status.
  const int room = (answer ? (answerSize > 0 ? answerSize : 0) : SPCMP_STATUS_ONLY_ANSWER_SIZE) + SPCMP_FRAME_OVERHEAD;
  auto reply = spcmpAllocBytes(room);
  if (!reply) return LIBKIV_NO_MEMORY;
  CSocket sock;
  const uint16_t port = spcmpTcpPortForLoginKind(g_tcpInfo.loginKind);
  if (sock.Connect(g_tcpInfo.hostName, port, SPCMP_CONNECT_WAIT_MS) != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "Unable to connect to OKIV\n");
    return LIBKIV_CONNECT_FAILED;
  }
  // Every login failure, timeouts included, is reported as LIBKIV_AUTH_FAILED.
  if (spcmpTcpAuthenticate(&sock, g_tcpInfo.userName, g_tcpInfo.password) != 0) return LIBKIV_AUTH_FAILED;
  int w = sock.Write(frame, static_cast<uint32_t>(frameLength));
  // Noted before the result is checked, since even a partial write may have reached the controller
  // and must not be repeated. Login bytes do not count, as no part of the request has gone out by
  // then.
  if (sock.LastWriteSent() > 0) libkivNoteRequestWritten();
  if (w != frameLength) return LIBKIV_WRITE_FAILED;
  std::memset(reply.get(), 0, static_cast<size_t>(room));
  int got = readTcpReply(sock, reply.get(), room, kTcpReplyWaitMs);
  if (got <= 0) return LIBKIV_READ_FAILED;
  return spcmpParseReply(SpcmpReplyKind::Tcp, reply.get(), got, room, type, id, answer, answerSize, fwStatus);
}

}  // namespace

int spcmpTcpSendMessage(int /*family*/, uint8_t type, const uint8_t* payload, int payloadLength, char* answer,
                        int answerSize, int* fwStatus) {
  if (!payload || payloadLength <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  if (payloadLength > 0xFFFF - SPCMP_FRAME_OVERHEAD) return LIBKIV_INVALID_PARAMETER;
  const int frameLength = payloadLength + SPCMP_FRAME_OVERHEAD;
  auto frame = spcmpAllocBytes(frameLength);
  if (!frame) return LIBKIV_NO_MEMORY;
  const uint8_t id = g_tcpId;
  // The result needs no check: the payload and its length were tested above, and the buffer has
  // exactly the frame's size.
  spcmpBuildFrame(type, id, false, payload, payloadLength, frame.get(), frameLength);
  int st = tcpSendOnce(type, frame.get(), frameLength, id, answer, answerSize, fwStatus);
  // Advances after failures too, so the next message carries a different id; 255 is followed by 0.
  ++g_tcpId;
  return st;
}

int spcmpTcpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus) {
  if (!out || outSize <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  uint8_t payload[4];
  spcmpBuildReadPayload(group, object, index, payload);
  return spcmpTcpSendMessage(family, SPCMP_TYPE_OBJECT, payload, 4, out, outSize, fwStatus);
}

int spcmpTcpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus) {
  if (!value || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  // The 5 matches the overhead in spcmpBuildWritePayload. The limit is tested as size_t, before
  // the casts to int.
  const size_t length = std::strlen(value) + 5;
  if (length > static_cast<size_t>(0xFFFF - SPCMP_FRAME_OVERHEAD)) return LIBKIV_INVALID_PARAMETER;
  auto payload = spcmpAllocBytes(static_cast<int>(length));
  if (!payload) return LIBKIV_NO_MEMORY;
  int n = spcmpBuildWritePayload(group, object, index, value, payload.get(), static_cast<int>(length));
  // A write passes no answer buffer, so the reply is read only for its status.
  return spcmpTcpSendMessage(family, SPCMP_TYPE_OBJECT, payload.get(), n, nullptr, 0, fwStatus);
}

int spcmpTcpObjectName(int family, const char* command, char* out, int outSize, int* fwStatus) {
  if (!command || !out || outSize <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  return spcmpTcpSendMessage(family, SPCMP_TYPE_COMMAND, reinterpret_cast<const uint8_t*>(command),
                             static_cast<int>(std::strlen(command)) + 1, out, outSize, fwStatus);
}

// ------------------------------------------------------------------ probe

int spcmpTcpGetSupportedTransport(const char* host, uint32_t* kind) {
  const size_t hostLength = host ? std::strlen(host) : 0;
  // 21 characters and the terminator fill name exactly; 7 is the shortest dotted address, four
  // digits and three dots.
  if (!host || !kind || hostLength < 7 || hostLength > 21) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "Invalid Parameters Specified!\n");
    return LIBKIV_INVALID_PARAMETER;
  }
  *kind = 3;
  // The kind is already 3 at this point, so a caller finds that value even when the probe fails
  // later.
  char name[22];
  std::memcpy(name, host, hostLength + 1);
  // A port after the host is dropped; the probe always connects to SPCMP_TCP_PORT.
  if (char* colon = std::strchr(name, ':')) *colon = '\0';

  CSocket sock;
  if (sock.Connect(name, SPCMP_TCP_PORT, SPCMP_CONNECT_WAIT_MS) != 0) return LIBKIV_CONNECT_FAILED;
  std::memset(chapBuffer, 0, sizeof chapBuffer);
  if (sock.Write(kChapOption, sizeof kChapOption) != static_cast<int>(sizeof kChapOption)) return LIBKIV_WRITE_FAILED;
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(kProbeWaitMs);
  int got = sock.Read(chapBuffer, sizeof chapBuffer, kProbeWaitMs);
  if (got > 0 && chapBuffer[0] == 1) {
    // A challenge may come in pieces, as the login knows: its 4-byte header,
    // then the rest up to its length, all within the probe's wait.
    got = readOnTo(sock, chapBuffer, got, 4, deadline);
    if (got >= 4) {
      const int length = wire::getBe16(chapBuffer + 2);
      // The announced length is capped at the buffer's size, so an oversized challenge is read
      // only in part.
      got = readOnTo(sock, chapBuffer, got, length < CHAP_BUFFER_SIZE ? length : CHAP_BUFFER_SIZE, deadline);
    }
  }
  if (got <= 4) return LIBKIV_READ_FAILED;
  const int markLength = static_cast<int>(sizeof kXmlGenerationMark) - 1;
  // The mark must be the last 8 bytes received: with 30 bytes, those from 22 to 29 are compared.
  // This is why the challenge has to be read to its end first, as a piece of it would hide the
  // mark and leave the kind at 3.
  if (got >= markLength && std::memcmp(chapBuffer + got - markLength, kXmlGenerationMark, markLength) == 0) *kind = 4;
  return 0;
}

}  // namespace kivlegacy
