// SPCMP framed messages: the frames both message transports send (the one
// over the local controller service is in service/spcmpservice.h), the
// transport over TCP with a CHAP-MD5 login per connection, and the transport
// probe that tells the message-protocol controllers from the XML generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"

namespace kivlegacy {

class CSocket;

enum : uint8_t { SPCMP_TYPE_OBJECT = 3, SPCMP_TYPE_COMMAND = 5, SPCMP_TYPE_TFTP = 7 };
constexpr int SPCMP_FRAME_OVERHEAD = 5;  // type, length (2), id, checksum
constexpr int SPCMP_REPLY_OVERHEAD = 9;  // type, length (2), id, status, 3 unread, checksum
constexpr uint16_t SPCMP_TCP_PORT = 5869;
constexpr uint16_t SPCMP_TCP_PORT_NOLOGIN = 5860;
constexpr int CHAP_BUFFER_SIZE = 1024;
// The reply wait of a request over the local service (getevents waits longer).
constexpr int SPCMP_SERIAL_WAIT_MS = 5000 / KIV_LEGACY_WAIT_DIVISOR;
constexpr int SPCMP_GETEVENTS_WAIT_MS = 60000;
constexpr int SPCMP_CONNECT_WAIT_MS = 1000;
// Receive room for a reply whose data the caller does not want.
constexpr int SPCMP_STATUS_ONLY_ANSWER_SIZE = 1024;

// ---- frames ----
// n bytes of a frame or reply, null when memory is short.
std::unique_ptr<uint8_t[]> spcmpAllocBytes(int n);
// Builds the request frame into out (payload length + 5 bytes): 0, or 514.
// getevents sets bit 3 of byte 0 (a local "getevents" text command).
int spcmpBuildFrame(uint8_t type, uint8_t id, bool getevents, const uint8_t* payload, int payloadLength, uint8_t* out,
                    int outSize);

// Which transport a reply came over: the local reply must carry at least
// one data byte; a TCP reply is taken up to its own length field.
enum class SpcmpReplyKind { Service, Tcp };

// Validates a reply of `received` bytes to a request of `type` and `id`,
// copies its data into answer (terminated, when answer is not null) and
// sets *fwStatus to the controller's status byte. `capacity` is the most a
// reply may have had (TCP: a length field above it means the data did not
// fit). Returns 0 or 523, 524, 525, 526.
int spcmpParseReply(SpcmpReplyKind kind, const uint8_t* reply, int received, int capacity, uint8_t type, uint8_t id,
                    char* answer, int answerSize, int* fwStatus);

// Object payloads.
int spcmpBuildReadPayload(int group, int object, int index, uint8_t out[4]);
// TCP object write: group, index, object, value, 0, 0. Returns its length.
int spcmpBuildWritePayload(int group, int object, int index, const char* value, uint8_t* out, int outSize);
// The setoid command of a local object write: 0, or 514 when it does not
// fit in size bytes (with its terminator).
int spcmpBuildSetoidCommand(int group, int object, int index, const char* value, char* out, int outSize);

// ---- the TCP transport, with CHAP ----
int spcmpTcpInit();
int spcmpTcpUninit();
int spcmpTcpSetSessionInfo(const OKIV_TRANSPORT_INFO* info);
const OKIV_TRANSPORT_INFO& spcmpTcpSessionInfo();
int spcmpTcpSendMessage(int family, uint8_t type, const uint8_t* payload, int payloadLength, char* answer,
                        int answerSize, int* fwStatus);
int spcmpTcpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
int spcmpTcpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus);
int spcmpTcpObjectName(int family, const char* command, char* out, int outSize, int* fwStatus);
uint8_t spcmpTcpMessageId();
// The port the TCP transport connects to for a login kind.
uint16_t spcmpTcpPortForLoginKind(uint32_t loginKind);

// CHAP login on a connected socket: 0, or 514, 521, 522, 527, 528, 529.
int spcmpTcpAuthenticate(CSocket* sock, const char* userName, const char* password);
// The CHAP response value: MD5 over the identifier, MD5(password) and the
// challenge. 0, or -1 when the digest could not be computed.
int chapResponseValue(uint8_t identifier, const char* password, const uint8_t* challenge, int challengeSize,
                      uint8_t out[16]);

// ---- the probe ----
// kind: 3 for a message-protocol controller, 4 for the XML generation.
int spcmpTcpGetSupportedTransport(const char* host, uint32_t* kind);

}  // namespace kivlegacy
