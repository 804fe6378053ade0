// Plain TCP client socket of the legacy access library.
#pragma once

#include <cstdint>

#include "legacy/os/oscommon.h"

namespace kivlegacy {

// The pause between the looks of a Read at a connection the peer closed.
constexpr int CSOCKET_CLOSED_LOOK_PAUSE_MS = 1000 / KIV_LEGACY_WAIT_DIVISOR;

class CSocket {
 public:
  CSocket() = default;
  virtual ~CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Connects to the first IPv4 address of host: 0, or -1 (resolution,
  // socket, time-out or refused).
  virtual int Connect(const char* host, uint32_t port, int waitMs);
  // Waits up to waitMs for data and returns what has arrived (at most
  // length): the count, -1 on error, -2 when nothing came in time or the
  // peer closed the connection without sending anything (looked at again
  // every CSOCKET_CLOSED_LOOK_PAUSE_MS until the wait has passed).
  virtual int Read(void* buffer, uint32_t length, int waitMs);
  // Writes every byte: length, -1 on error, -2 when the peer stops taking
  // data (12 write attempts, each waiting at most 1 s for room).
  virtual int Write(const void* buffer, uint32_t length);
  virtual int Close();
  virtual int IsConnected() { return fd_ != -1; }

  // Collects exactly length bytes before the wait (counted from the call)
  // passes, stopping early when the peer closes: the count (possibly short),
  // or -1 on an error before any byte.
  int ReadAll(void* buffer, uint32_t length, int waitMs);
  // Bytes the last Write put on the socket (also after a failure).
  uint32_t LastWriteSent() const { return lastSent_; }
  uint32_t Port() const { return port_; }

 protected:
  // One receive by an absolute monotonic deadline: count, 0 when the peer
  // closed, -2 time-out, -1 error.
  int ReadSome(void* buffer, uint32_t length, uint64_t deadline);

  int fd_ = -1;
  uint32_t port_ = 5869;
  uint32_t lastSent_ = 0;
};

// The time a connect with the given wait actually waits, in ms: whole
// seconds above 1000 ms (the rest is dropped), the milliseconds below.
int CSocketConnectWaitMs(int waitMs);
// Test only: each write attempt's wait for room in ms (0 restores 1000).
void CSocketSetWriteRoomWait(int ms);

}  // namespace kivlegacy
