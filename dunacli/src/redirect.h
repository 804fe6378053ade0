// Media redirection: one connection and one thread per medium, the IUSB
// authentication exchange and the request loop that answers the
// controller's SCSI requests through the medium's reader.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "LIBCDROM/src/Common/cdromreader.h"
#include "LIBFLOPPY/src/Common/floppyreader.h"
#include "media/iusbpacket.h"
#include "src/sockets.h"

// The per-medium packet buffers, allocated once for the process.
extern IUSB_SCSI_PACKET* CDReqPkt;
extern IUSB_SCSI_PACKET* CDResPkt;
extern IUSB_SCSI_PACKET* FDReqPkt;
extern IUSB_SCSI_PACKET* FDResPkt;

// The current reader of each medium.
extern CCDROMReader* gCDROMReader;
extern CFloppyReader* gFloppyReader;

// Bytes in and out of one media connection (plain TCP or TLS).
class IusbChannel {
 public:
  virtual ~IusbChannel() = default;
  // The count written, or -1.
  virtual int Send(const void* data, size_t length) = 0;
  // The count read, 0 when the peer closed, -1 on failure.
  virtual int Receive(void* buffer, size_t length) = 0;
};

class SocketChannel : public IusbChannel {
 public:
  explicit SocketChannel(int sock) : m_sock(sock) {}
  int Send(const void* data, size_t length) override;
  int Receive(void* buffer, size_t length) override;

 private:
  int m_sock;
};

class TlsChannel : public IusbChannel {
 public:
  explicit TlsChannel(CSslSocket* ssl) : m_ssl(ssl) {}
  int Send(const void* data, size_t length) override;
  int Receive(void* buffer, size_t length) override;

 private:
  CSslSocket* m_ssl;
};

namespace iusb {
constexpr uint8_t kAuthCommand = 0xF2;
constexpr uint8_t kAckCommand = 0xF1;
constexpr size_t kAuthPacketSize = 161;
constexpr size_t kTokenOffset = 63;
constexpr size_t kTokenSize = 16;
constexpr size_t kAckResultOffset = 62;
constexpr size_t kAckTextOffset = 63;
}  // namespace iusb

// Builds the 161-byte authentication packet into packet; its size.
size_t BuildAuthPacket(const char* token, IUSB_SCSI_PACKET* packet);
// Sends the authentication packet from packet's buffer; 0 or -1.
int SendAuthPacket(IusbChannel& channel, const char* token, IUSB_SCSI_PACKET* packet);
// Receives one packet into buffer; 0, or 1 on failure (closed connection,
// wrong signature, a payload longer than the buffer holds).
int RecvIusbPacket(IusbChannel& channel, IUSB_SCSI_PACKET* buffer);
// The answer header from the request's: echoed bytes, direction 0x80, the
// payload length for dataLength bytes of data and the checksum.
void BuildAnswerHeader(const IUSB_SCSI_PACKET& request, uint32_t dataLength, IUSB_SCSI_PACKET* answer);
// An eject: START STOP UNIT with load/eject set and start clear.
bool IsEjectCommand(const IUSB_SCSI_PACKET& request);
// The text of an acknowledgement from byte 63 on, bounded by what the
// packet carried.
size_t AckText(const IUSB_SCSI_PACKET& ack, char* out, size_t size);

struct MediumKind;

class MediaRedirect {
 public:
  MediaRedirect(int tls, const char* path, const char* address, const char* token, int port, int image,
                const MediumKind* kind);
  virtual ~MediaRedirect();
  MediaRedirect(const MediaRedirect&) = delete;
  MediaRedirect& operator=(const MediaRedirect&) = delete;

  virtual int StartRedirection() = 0;
  virtual int StopRedirection();

  // Ends the medium's thread (waking it when it waits on the connection)
  // and waits for it; the connection is closed after that.
  void Join();
  // The medium's thread has been started and has not ended yet.
  bool Running() const { return m_running.load(); }

 protected:
  int Start();
  void CloseConnection();
  friend struct RedirectEngine;

  const char* m_path;
  int m_tls;
  std::atomic<int> m_handle{0};
  const char* m_address;
  int m_port;
  CSslSocket m_ssl;
  const char* m_token;
  int m_image;
  // Thread inputs.
  int m_sock = -1;
  char m_pathCopy[1024] = {};
  char m_tokenCopy[17] = {};
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  const MediumKind* m_kind = nullptr;
};

class CDRedirect : public MediaRedirect {
 public:
  CDRedirect(int tls, const char* path, const char* address, const char* token, int port, int image);
  ~CDRedirect() override;
  int StartRedirection() override;
};

class FDRedirect : public MediaRedirect {
 public:
  FDRedirect(int tls, const char* path, const char* address, const char* token, int port, int image);
  ~FDRedirect() override;
  int StartRedirection() override;
};

// Thread bodies and request loops of the two media.
void CDRedir(MediaRedirect* redirect);
void FloppyRedir(MediaRedirect* redirect);
int CDProcessiUsbRequests(IusbChannel& channel);
int FloppyProcessiUsbRequests(IusbChannel& channel);
int RedirectRAMImage(int sock);
