// The framed messages of the local controller service: one service
// connection per request.
#include "legacy/service/spcmpservice.h"

#include <cstring>
#include <memory>
#include <new>

#include "legacy/os/okivos.h"
#include "legacy/os/oscommon.h"

namespace kivlegacy {

namespace {

// Process-wide state of the service message transport.
uint8_t g_serialId = 0;
uint32_t g_serialTimeout = SPCMP_SERIAL_WAIT_MS;

constexpr int kSetoidBufferSize = 512;
constexpr int kSetoidAnswerSize = 1024;

// Only the first 9 bytes count, so the command matches with or without text after it. The length
// test keeps memcmp inside the payload.
bool isGetevents(uint8_t type, const uint8_t* payload, int length) {
  return type == SPCMP_TYPE_COMMAND && length >= 9 && std::memcmp(payload, "getevents", 9) == 0;
}

}  // namespace

int spcmpSerialInit() { return libkivOsInit(); }
int spcmpSerialUninit() { return libkivOsUninit(); }
uint32_t spcmpSerialTimeout() { return g_serialTimeout; }
#if KIV_LEGACY_WAIT_DIVISOR > 1
void spcmpSetSerialTimeout(uint32_t ms) { g_serialTimeout = ms > 0 ? ms : SPCMP_SERIAL_WAIT_MS; }
#endif
uint8_t spcmpSerialMessageId() { return g_serialId; }

// Runs one request from start to end: frame, connect, write, a single read, close, parse. A null
// answer means that the caller wants only fwStatus.
int spcmpSerialSendMessage(int /*family*/, uint8_t type, const uint8_t* payload, int payloadLength, char* answer,
                           int answerSize, int* fwStatus) {
  if (!payload || payloadLength <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  // Keeps the whole frame, overhead included, within 65535 bytes.
  if (payloadLength > 0xFFFF - SPCMP_FRAME_OVERHEAD) return LIBKIV_INVALID_PARAMETER;
  // The read is limited to what the caller can take plus the frame's overhead; a zero or negative
  // answerSize leaves room for the overhead alone.
  const int room = (answer ? (answerSize > 0 ? answerSize : 0) : SPCMP_STATUS_ONLY_ANSWER_SIZE) + SPCMP_FRAME_OVERHEAD;
  const int frameLength = payloadLength + SPCMP_FRAME_OVERHEAD;
  auto frame = spcmpAllocBytes(frameLength);
  auto reply = spcmpAllocBytes(room);
  if (!frame || !reply) return LIBKIV_NO_MEMORY;

  // Taken after the allocations, so running out of memory uses up no id, while a failed connect
  // does. The byte wraps from 255 to 0.
  const uint8_t id = g_serialId++;
  const bool getevents = isGetevents(type, payload, payloadLength);
  // The wait is process-wide, so this value also holds for the requests that follow.
  if (getevents) g_serialTimeout = SPCMP_GETEVENTS_WAIT_MS;
  spcmpBuildFrame(type, id, getevents, payload, payloadLength, frame.get(), frameLength);

  KivClientConnection conn;
  if (conn.Connect(KIV_SERVICE_CONNECT_WAIT_MS) != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, "Unable to connect to OKIV\n");
    return LIBKIV_CONNECT_FAILED;
  }
  int w = conn.Write(frame.get(), static_cast<uint32_t>(frameLength));
  // Noted before the result is judged, because a write that fails midway may also have put bytes
  // on the socket.
  if (conn.LastWriteSent() > 0) libkivNoteRequestWritten();
  if (w != frameLength) {
    conn.Close();
    return w == -10 ? LIBKIV_KIV_RESETTING : LIBKIV_WRITE_FAILED;
  }
  std::memset(reply.get(), 0, static_cast<size_t>(room));
  int got = conn.Read(reply.get(), static_cast<uint32_t>(room), static_cast<int>(g_serialTimeout));
  conn.Close();
  // -2 and -10 have to be picked out before the test for less than 1, which would report both as a
  // read failure.
  if (got == -2) return LIBKIV_TIMEOUT;
  if (got == -10) return LIBKIV_KIV_RESETTING;
  if (got < 1) return LIBKIV_READ_FAILED;
  // A close or status message leaves fewer bytes than a frame: the parser
  // refuses them like any other short reply.
  return spcmpParseReply(SpcmpReplyKind::Service, reply.get(), got, room, type, id, answer, answerSize, fwStatus);
}

int spcmpSerialObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus) {
  if (!out || outSize <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  uint8_t payload[4];
  spcmpBuildReadPayload(group, object, index, payload);
  return spcmpSerialSendMessage(family, SPCMP_TYPE_OBJECT, payload, 4, out, outSize, fwStatus);
}

// A set goes out as a text command, unlike the 4-byte payload of a get. The answer text lands in a
// scratch buffer and is dropped; the caller sees only the return value and fwStatus.
int spcmpSerialObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus) {
  if (!value || !fwStatus || index < 0 || index > 16) return LIBKIV_INVALID_PARAMETER;
  char command[kSetoidBufferSize];
  if (spcmpBuildSetoidCommand(group, object, index, value, command, sizeof command) != 0)
    return LIBKIV_INVALID_PARAMETER;
  std::unique_ptr<char[]> answer(new (std::nothrow) char[kSetoidAnswerSize]);
  if (!answer) return LIBKIV_NO_MEMORY;
  return spcmpSerialSendMessage(family, SPCMP_TYPE_COMMAND, reinterpret_cast<const uint8_t*>(command),
                                static_cast<int>(std::strlen(command)) + 1, answer.get(), kSetoidAnswerSize, fwStatus);
}

int spcmpSerialObjectName(int family, const char* command, char* out, int outSize, int* fwStatus) {
  if (!command || !out || outSize <= 0 || !fwStatus) return LIBKIV_INVALID_PARAMETER;
  // The added 1 sends the command's terminating zero as part of the payload.
  return spcmpSerialSendMessage(family, SPCMP_TYPE_COMMAND, reinterpret_cast<const uint8_t*>(command),
                                static_cast<int>(std::strlen(command)) + 1, out, outSize, fwStatus);
}

}  // namespace kivlegacy
