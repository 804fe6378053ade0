/*
 * Serves a local floppy or CD to the remote controller over a socket or TLS connection. Start
 * creates the reader, connects and launches one thread per medium; that thread authenticates,
 * waits for the acknowledgement, opens the medium and then answers SCSI requests until the
 * connection fails or a stop is asked for. One engine serves both media, with the differences held
 * in a MediumKind table. The stopped and image flags in g_run link it with the stop menu and the
 * eject watcher; a stop shuts the connection down first, and the descriptor is closed only once
 * the thread has been joined.
 */
#include "src/redirect.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "LIBCDROM/src/Common/imagereader.h"
#include "src/input.h"
#include "LIBCDROM/src/Linux/LinuxMediaReader.h"
#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "LIBFLOPPY/src/Linux/LinuxFloppyReader.h"
#include "src/state.h"

namespace {
// One request and one answer packet for each medium, so the CD and floppy threads do not share a
// buffer; a second redirection of the same kind would.
IUSB_SCSI_PACKET g_packets[4];
}  // namespace

IUSB_SCSI_PACKET* CDReqPkt = &g_packets[0];
IUSB_SCSI_PACKET* CDResPkt = &g_packets[1];
IUSB_SCSI_PACKET* FDReqPkt = &g_packets[2];
IUSB_SCSI_PACKET* FDResPkt = &g_packets[3];
CCDROMReader* gCDROMReader = nullptr;
CFloppyReader* gFloppyReader = nullptr;

// ---- channels ----

int SocketChannel::Send(const void* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::send(m_sock, static_cast<const char*>(data) + done, length - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // After a partial send the count so far is returned, so callers must compare it with the
    // length and not only with -1.
    if (n <= 0) return done ? int(done) : -1;
    done += size_t(n);
  }
  return int(done);
}

int SocketChannel::Receive(void* buffer, size_t length) {
  for (;;) {
    ssize_t n = ::recv(m_sock, buffer, length, 0);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : int(n);
  }
}

int TlsChannel::Send(const void* data, size_t length) { return m_ssl->Send(data, int(length), 0); }
int TlsChannel::Receive(void* buffer, size_t length) { return m_ssl->Receive(buffer, int(length), 0); }

// ---- packets ----

size_t BuildAuthPacket(const char* token, IUSB_SCSI_PACKET* p) {
  std::memset(p->raw, 0, iusb::kAuthPacketSize);
  p->SetSignature();
  p->SetPayloadLength(uint32_t(iusb::kAuthPacketSize - iusb::kHeaderSize));
  p->raw[iusb::kCdbOffset] = iusb::kAuthCommand;
  size_t n = strnlen(token, iusb::kTokenSize);
  std::memcpy(p->raw + iusb::kTokenOffset, token, n);
  return iusb::kAuthPacketSize;
}

int SendAuthPacket(IusbChannel& channel, const char* token, IUSB_SCSI_PACKET* packet) {
  size_t n = BuildAuthPacket(token, packet);
  return channel.Send(packet->raw, n) == int(n) ? 0 : -1;
}

namespace {
int ReceiveExactly(IusbChannel& channel, uint8_t* to, size_t n) {
  size_t done = 0;
  while (done < n) {
    int got = channel.Receive(to + done, n - done);
    // 0 is what a plain socket gives once the peer has closed; it is as much a failure here as -1,
    // since the packet is cut short.
    if (got <= 0) return 1;
    done += size_t(got);
  }
  return 0;
}
}  // namespace

// Reads the header first because it tells how much payload follows. Returns 0 for a whole packet
// and 1 when the stream can no longer be followed.
int RecvIusbPacket(IusbChannel& channel, IUSB_SCSI_PACKET* buffer) {
  if (ReceiveExactly(channel, buffer->raw, iusb::kHeaderSize) != 0) return 1;
  if (!buffer->HasSignature()) {
    std::printf("%s %s \n", "Wrong Signature received", "");
    return 1;
  }
  uint32_t payload = buffer->PayloadLength();
  if (payload == 0) return 0;
  if (payload > iusb::kMaxPayload) {
    // More than the buffer holds: the connection cannot be followed further.
    std::printf("%s %s \n", "Oversized packet received", "");
    return 1;
  }
  return ReceiveExactly(channel, buffer->raw + iusb::kHeaderSize, payload);
}

// Copies the request's header so that its other fields go back unchanged, then replaces direction
// and length. The checksum is set after them so that it matches the final header.
void BuildAnswerHeader(const IUSB_SCSI_PACKET& request, uint32_t dataLength, IUSB_SCSI_PACKET* answer) {
  std::memcpy(answer->raw, request.raw, iusb::kHeaderSize);
  answer->raw[iusb::kDirectionOffset] = 0x80;
  answer->SetPayloadLength(dataLength + uint32_t(iusb::kFixedSize - iusb::kHeaderSize));
  answer->SetHeaderChecksum();
}

bool IsEjectCommand(const IUSB_SCSI_PACKET& request) {
  // In START STOP UNIT, 0x02 is the eject bit with the start bit clear, so a load (0x03) or a
  // plain stop (0x00) does not match.
  static const uint8_t kEject[4] = {0x00, 0x00, 0x02, 0x00};
  return request.raw[iusb::kCdbOffset] == 0x1B && std::memcmp(request.raw + 43, kEject, 4) == 0;
}

size_t AckText(const IUSB_SCSI_PACKET& ack, char* out, size_t size) {
  size_t end = size_t(ack.PayloadLength()) + iusb::kHeaderSize;
  if (end > iusb::kPacketSize) end = iusb::kPacketSize;
  size_t n = 0;
  // Ends at the first zero byte, at the end of the packet or one short of size, which leaves room
  // for the closing zero: a size of 4 takes at most 3 characters.
  for (size_t i = iusb::kAckTextOffset; i < end && ack.raw[i] && n + 1 < size; ++i) out[n++] = char(ack.raw[i]);
  if (size) out[n] = 0;
  return n;
}

// ---- the two media ----

struct MediumKind {
  bool isCd;
  // Points at the medium's stopped flag in g_run; set by a stop, an eject or a failed start, and
  // read by the serving thread and the menu.
  std::atomic<int>* killer;
  std::atomic<int>* image;
  IUSB_SCSI_PACKET* (*request)();
  IUSB_SCSI_PACKET* (*answer)();
  const char* redirectDrive;
  const char* connectFailed;
  const char* stopText;
  const char* authSendFailed[2];
  const char* errorTitle;
  const char* inUse;
  const char* authFailed;
  const char* openFailed;
  const char* ejectText;
  const char* sendFailed[2];
  void (*createReader)(bool image);
  void (*destroyReader)();
  bool (*hasReader)();
  int (*open)(const char* path);
  int (*execute)(IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len);
  void (*close)();
};

namespace {

// The lambdas capture nothing, so they convert to plain function pointers, and they read the
// global packet and reader pointers at each call.
const MediumKind kCdKind = {
    true,
    &g_run.cdStopped,
    &g_run.cdImageActive,
    [] { return CDReqPkt; },
    [] { return CDResPkt; },
    "Redirecting CD/DVD Drive.. %s \n",
    "CDROM Redirection:Unable to connect to CDROM Server",
    "Stop CD/DVD Redirection received... ",
    {"Error while sending Authentication packet to the card. Aborting CDROM redirection", ""},
    "CDROM Redirection Error",
    "CDROM Redirection is already in use. If the client that is doing CDROM redirection has lost connectivity to "
    "the card, it may take upto 3 minutes for the card to discard the old connection and accept a new "
    "connection.CDROM redirection is on from client with IP  :  ",
    "CDROM Redirection",
    "Unable to open CDROM device",
    "CD Eject command issued. Closing the CDROM Image Redirection ",
    {"CDROM Redirecton", "Error sending data"},
    [](bool image) {
      if (image)
        gCDROMReader = new CCDROMImgFileReader();
      else
        gCDROMReader = new CLinuxMediaReader();
    },
    [] {
      delete gCDROMReader;
      gCDROMReader = nullptr;
    },
    [] { return gCDROMReader != nullptr; },
    [](const char* path) { return gCDROMReader->OpenDevice(path, 0); },
    [](IUSB_SCSI_PACKET* q, IUSB_SCSI_PACKET* a, uint32_t* n) { return gCDROMReader->ExecuteSCSICmd(q, a, n); },
    [] { gCDROMReader->CloseDevice(); },
};

const MediumKind kFloppyKind = {
    false,
    &g_run.floppyStopped,
    &g_run.floppyImageActive,
    [] { return FDReqPkt; },
    [] { return FDResPkt; },
    "Redirecting Floppy/USB drive.. %s \n",
    "Floppy Redirection:Unable to connect to Floppy Server",
    "Stop Floppy/USB Redirection received ",
    {"Error while sending Authentication packet to the card. Aborting USB Key redirection", "FDROM Redirection Error"},
    "Floppy Redirection Error",
    "Floppy Redirection is already in use. If the client that is doing Floppy redirection has lost connectivity to "
    "the card, it may take upto 3 minutes for the card to discard the old connection and accept a new "
    "connection.Floppy redirection is on from client with IP  :  ",
    "USB Key/Floppy Redirection",
    "Unable to open Floppy device",
    "Floppy Eject command issued. Closing the Floppy Image Redirection ",
    {"Floppy Redirecton", " Error in sending data"},
    [](bool image) {
      if (image)
        gFloppyReader = new CFloppyImgFileReader();
      else
        gFloppyReader = new CLinuxFloppyReader();
    },
    [] {
      delete gFloppyReader;
      gFloppyReader = nullptr;
    },
    [] { return gFloppyReader != nullptr; },
    [](const char* path) { return gFloppyReader->OpenDevice(path, 0); },
    [](IUSB_SCSI_PACKET* q, IUSB_SCSI_PACKET* a, uint32_t* n) { return gFloppyReader->ExecuteSCSICmd(q, a, n); },
    [] { gFloppyReader->CloseDevice(); },
};

void Print2(const char* a, const char* b) { std::printf("%s %s \n", a, b); }

// The packet buffer is reused, so the old signature is blanked lest it pass for that of a packet
// that did not arrive.
void ClearSignature(IUSB_SCSI_PACKET* p) { std::memset(p->raw, ' ', iusb::kSignatureSize); }

// Returns 0 when a request arrives after a stop was asked for, and 1 when the connection fails. A
// request is executed first, then the answer header is built from the data length the reader
// reports.
int ProcessRequests(const MediumKind& k, IusbChannel& channel) {
  IUSB_SCSI_PACKET* req = k.request();
  IUSB_SCSI_PACKET* res = k.answer();
  for (;;) {
    ClearSignature(req);
    if (RecvIusbPacket(channel, req) != 0) return 1;
    if (k.killer->load()) return 0;
    uint32_t len = 0;
    k.execute(req, res, &len);
    // Only an image medium is ended by an eject; with a drive the command is just executed and
    // answered.
    const bool ejected = IsEjectCommand(*req) && k.image->load();
    if (ejected) {
      std::printf("%s\n", k.ejectText);
      std::fflush(stdout);
    }
    BuildAnswerHeader(*req, len, res);
    size_t total = size_t(len) + iusb::kFixedSize;
    int sent = channel.Send(res->raw, total);
    if (ejected) {
      // Only now may the eject watcher stop the medium: stopping shuts the
      // connection down, and the controller waits for the eject's answer.
      g_run.ejectServed.store(1);
      g_run.ejectReceived.store(1);
      k.killer->store(1);
      WakePolls();
    }
    if (sent == -1) break;
    if (!k.isCd && sent != int(total)) std::printf("Send thunked!!\n");
  }
  // A stop shuts the connection down, so a send that fails after one is expected and not reported.
  if (!k.killer->load()) Print2(k.sendFailed[0], k.sendFailed[1]);
  return 1;
}

}  // namespace

struct RedirectEngine {
  static void Thread(MediaRedirect* r) {
    Serve(r);
    r->m_running.store(false);
    WakePolls();
  }

  static void Serve(MediaRedirect* r) {
    const MediumKind& k = *r->m_kind;
    SocketChannel plain(r->m_sock);
    TlsChannel tls(&r->m_ssl);
    IusbChannel& channel = r->m_tls ? static_cast<IusbChannel&>(tls) : plain;
    IUSB_SCSI_PACKET* req = k.request();
    if (SendAuthPacket(channel, r->m_tokenCopy, req) != 0) {
      Print2(k.authSendFailed[0], k.authSendFailed[1]);
      k.killer->store(1);
    } else {
      ClearSignature(req);
      // The acknowledgement must carry at least its result byte.
      if (RecvIusbPacket(channel, req) != 0 || req->raw[iusb::kCdbOffset] != iusb::kAckCommand ||
          req->PayloadLength() + iusb::kHeaderSize <= iusb::kAckResultOffset) {
        Print2(k.errorTitle, "Error receiving ACK Packet");
        k.killer->store(1);
      } else if (!Acknowledged(k, *req)) {
        k.killer->store(1);
      } else if (!k.isCd && r->m_pathCopy[0] == 0) {
        RedirectRAMImage(r->m_sock);
        return;
      } else {
        int opened = k.open(r->m_pathCopy);
        if (opened != 0) {
          Print2(k.errorTitle, opened == -10 ? "Image file path too long" : k.openFailed);
          k.killer->store(1);
        } else {
          ProcessRequests(k, channel);
          k.close();
        }
      }
    }
    // The thread destroys its own reader and clears the global pointer, so the destructor's
    // hasReader test then fails and nothing is deleted twice.
    k.destroyReader();
  }

  // Only result 1 lets the thread go on. Result 2 carries text that is added to the in-use
  // message; an unlisted value is refused without a message.
  static bool Acknowledged(const MediumKind& k, const IUSB_SCSI_PACKET& ack) {
    switch (ack.raw[iusb::kAckResultOffset]) {
      case 1:
        return true;
      case 2: {
        char holder[256];
        AckText(ack, holder, sizeof holder);
        std::string text = std::string(k.inUse) + " " + holder;
        Print2(text.c_str(), "");
        return false;
      }
      case 3:
        Print2("Authentication failed.", k.authFailed);
        return false;
      case 4:
        Print2("Virtual Media is already in use .", "Authentication failed");
        return false;
      case 6:
        Print2(" Authentication failed", "Authentication failed");
        return false;
      default:
        return false;
    }
  }
};

void CDRedir(MediaRedirect* r) { RedirectEngine::Thread(r); }
void FloppyRedir(MediaRedirect* r) { RedirectEngine::Thread(r); }
int CDProcessiUsbRequests(IusbChannel& channel) { return ProcessRequests(kCdKind, channel); }
int FloppyProcessiUsbRequests(IusbChannel& channel) { return ProcessRequests(kFloppyKind, channel); }
int RedirectRAMImage(int) { return 0; }

// ---- redirection objects ----

MediaRedirect::MediaRedirect(int tls, const char* path, const char* address, const char* token, int port, int image,
                             const MediumKind* kind)
    : m_path(path), m_tls(tls), m_address(address), m_port(port), m_token(token), m_image(image), m_kind(kind) {}

CDRedirect::CDRedirect(int tls, const char* path, const char* address, const char* token, int port, int image)
    : MediaRedirect(tls, path, address, token, port, image, &kCdKind) {}

FDRedirect::FDRedirect(int tls, const char* path, const char* address, const char* token, int port, int image)
    : MediaRedirect(tls, path, address, token, port, image, &kFloppyKind) {}

MediaRedirect::~MediaRedirect() { Join(); }

CDRedirect::~CDRedirect() {
  // The thread uses the reader, so it has to end before the reader is destroyed.
  Join();
  if (kCdKind.hasReader()) kCdKind.destroyReader();
}

FDRedirect::~FDRedirect() {
  Join();
  if (kFloppyKind.hasReader()) kFloppyKind.destroyReader();
}

void MediaRedirect::Join() {
  if (m_thread.joinable()) {
    // Wake a thread that waits on the connection, then wait for it.
    if (m_tls)
      m_ssl.Close();
    else if (m_sock >= 0)
      shutdown(m_sock, SHUT_RDWR);
    m_thread.join();
  }
  CloseConnection();
}

void MediaRedirect::CloseConnection() {
  // Closing while the thread may still use the descriptor could let the number be reused for
  // another file under it.
  if (m_thread.joinable()) return;
  if (m_sock >= 0) ShutDownClient(m_sock);
  m_sock = -1;
  m_ssl.Release();
}

int MediaRedirect::Start() {
  const MediumKind& k = *m_kind;
  k.image->store(0);
  // A reader left from an earlier start is closed and deleted, or the new one would overwrite the
  // only pointer to it.
  if (k.hasReader()) {
    k.close();
    k.destroyReader();
  }
  if (m_image) {
    std::printf("Redirecting Image... %s \n", m_path);
    k.createReader(true);
    k.image->store(1);
  } else {
    std::printf(k.redirectDrive, m_path);
    k.createReader(false);
  }
  std::fflush(stdout);
  bool connected;
  if (m_tls) {
    // The CA path and host name are passed on only when a verified host name was recorded;
    // otherwise both arguments are null.
    const bool verify = g_run.verifiedHostName[0] != 0;
    connected = SSL_InitializeClient(&m_ssl, m_address, m_port, verify ? g_run.caPath : nullptr,
                                     verify ? g_run.verifiedHostName : nullptr) == 1;
  } else {
    m_sock = InitializeClient(m_address, uint16_t(m_port), 0);
    connected = m_sock >= 0;
  }
  if (!connected) {
    k.killer->store(1);
    std::printf("%s\n", k.connectFailed);
    CloseConnection();
    m_handle.store(0);
    if (k.isCd) k.destroyReader();
    return 1;
  }
  // Non-zero marks a connection that StopRedirection still has to shut down; m_sock is not set for
  // TLS, so 1 is used there.
  m_handle.store(m_tls ? 1 : m_sock);
  CopyText(m_pathCopy, sizeof m_pathCopy, m_path);
  CopyText(m_tokenCopy, sizeof m_tokenCopy, m_token);
  try {
    // Set before the thread starts: a thread that ended at once would otherwise clear it first and
    // leave it true for good.
    m_running.store(true);
    m_thread = std::thread(k.isCd ? CDRedir : FloppyRedir, this);
  } catch (const std::system_error&) {
    m_running.store(false);
    std::printf("Error creating thread\n");
  }
  return 0;
}

int CDRedirect::StartRedirection() { return Start(); }
int FDRedirect::StartRedirection() { return Start(); }

int MediaRedirect::StopRedirection() {
  const MediumKind& k = *m_kind;
  std::printf("%s\n", k.stopText);
  std::fflush(stdout);
  // Set before the shutdown, so that the thread finds the stop when its connection breaks.
  k.killer->store(1);
  k.image->store(0);
  // exchange lets only the first of several calls shut the connection down, as the menu and the
  // eject watcher may both stop a medium.
  if (m_handle.exchange(0) != 0) {
    // Shut the connection down so that the thread waiting on it ends; the
    // descriptor is closed once the thread has been joined.
    if (m_tls)
      SSL_ShutDownClient(&m_ssl, 1);
    else
      shutdown(m_sock, SHUT_RDWR);
  }
  return 0;
}
