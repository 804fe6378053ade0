// Fuzzes the legacy file transfers against the controller's replies: over
// the local controller service (TFTP-style packets in type-7 frames; the
// service is a listener of this file in a private folder) and over the XML
// transport (packets posted over HTTPS; a TLS double hands out the replies,
// one reply for each request, over real loopback connections).
// Downloads and uploads use files of a private folder. With bit 6 of the
// operation set, a session of the XML transport instead: the login (and its
// polls of a pending login), a text command, an object read and write, and
// the logout, against the replies of the input. Waits take no time.
//
// Input: [operation][reply packets: u16 length, then the packet], each put
// in its frame with the id the transfer uses (the service), in an HTTP
// reply with its checksum byte (the XML transport's transfers) or as an
// HTTP reply's body (the session). With bit 7 of the operation set the rest
// goes out as it stands, frames and all (to the XML transport: as the reply
// of its first request).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/byteorder.h"
#include "kivcommon/tests/tls_double.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"
#include "legacy/transports.h"
#include "legacy/xml/sslsocket.h"
#include "legacy/xml/xmltcp.h"
#include "common/testing/fuzzkit.h"
#include "common/testing/loopback.h"
#include "instant_waits.h"

using namespace kivlegacy;

namespace {

std::string g_dir, g_upload, g_download;
std::mutex g_mu;
std::string g_serviceBytes;  // what the service sends on the next connection
uint16_t g_port = 0;

// The controller service: on each connection it sends the prepared bytes,
// ends its side and reads until the client closes.
void service(int fd) {
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    std::string bytes;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      bytes = g_serviceBytes;
    }
    loopback::answerAndDrain(c, bytes);
  }
}

// The XML transport's peer on the loopback: it holds each connection open
// until the next arrives, so that the socket's idle check before a request
// finds nothing (the TLS double hands out the replies; a peer that closed
// at once would make that check take a byte of them, or not, as the close
// happened to arrive).
uint16_t holdingListener() {
  uint16_t port = 0;
  int fd = loopback::listenTcp("127.0.0.1", 0, &port);
  if (fd < 0) return 0;
  std::thread([fd] {
    for (int held = -1;;) {
      int c = accept(fd, nullptr, nullptr);
      if (c < 0) continue;
      if (held >= 0) close(held);
      held = c;
    }
  }).detach();
  return port;
}

std::vector<std::string> packets(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  for (size_t at = 0; at + 2 <= size;) {
    size_t n = std::min<size_t>(wire::getLe16(data + at) % (TFTP_MAX_PACKET + 1), size - at - 2);
    out.emplace_back(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
  }
  return out;
}

// Service messages carrying type-7 frames of the given id.
std::string serviceFrames(const std::vector<std::string>& list, uint8_t id) {
  std::string s;
  for (const std::string& p : list) {
    std::string frame(p.size() + SPCMP_FRAME_OVERHEAD, '\0');
    uint8_t* f = reinterpret_cast<uint8_t*>(&frame[0]);
    f[0] = uint8_t(SPCMP_TYPE_TFTP << 4);
    wire::putLe16(f + 1, uint16_t(frame.size()));
    f[3] = id;
    std::memcpy(f + 4, p.data(), p.size());
    f[frame.size() - 1] = OSCommonGetChecksum(f, int(frame.size() - 1));
    uint8_t h[KIV_SERVICE_HEADER_SIZE];
    KivServiceHeaderEncode({KIV_SERVICE_SIGNATURE, KIV_SERVICE_MSG_DATA, uint32_t(frame.size())}, h);
    s.append(reinterpret_cast<const char*>(h), sizeof h);
    s += frame;
  }
  return s;
}

// HTTP replies whose bodies are the packets (and their checksum bytes).
std::vector<std::string> httpReplies(const std::vector<std::string>& list, bool checksums) {
  std::vector<std::string> out;
  for (const std::string& p : list) {
    std::string body = p;
    if (checksums) body += char(OSCommonGetChecksum(p.data(), int(p.size())));
    out.push_back("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  return out;
}

// The XML transport's peer behind the TLS double: each request (one write)
// is answered by the next reply, which the reads then hand out; a request
// past the last reply finds the connection's end.
struct Peer {
  std::vector<std::string> replies;
  size_t next = 0;
  std::string current;
  size_t at = 0;
};
Peer g_peer;

kivtls::SslInterface peerTable() {
  kivtls::SslInterface t = tlsdouble::table();
  t.sslWrite = [](SSL*, const void*, int length) {
    g_peer.current = g_peer.next < g_peer.replies.size() ? g_peer.replies[g_peer.next++] : std::string();
    g_peer.at = 0;
    return length;
  };
  t.sslRead = [](SSL*, void* buffer, int length) {
    const size_t n = std::min(size_t(length < 0 ? 0 : length), g_peer.current.size() - g_peer.at);
    if (n) std::memcpy(buffer, g_peer.current.data() + g_peer.at, n);
    g_peer.at += n;
    return int(n);
  };
  t.sslPending = [](const SSL*) { return int(g_peer.current.size() - g_peer.at); };
  return t;
}

// A session over the connected socket: login, then what a command reads.
void xmlSession() {
  char sid[XML_SID_SIZE + 1] = "";
  char out[1024];
  int fw = 0;
  if (xmlTcpLogin(3, "root", "pw", sid, sizeof sid) != 0) return;
  (void)xmlTcpObjectName(3, "getsysinfo -d", out, sizeof out, &fw);
  (void)xmlTcpObjectIdGet(3, 1, 2, 0, out, sizeof out, &fw);
  (void)xmlTcpObjectIdGet(3, 8, 3, 2, out, sizeof out, &fw);
  (void)xmlTcpObjectIdSet(3, 8, 3, 2, "alice", &fw);
  (void)xmlTcpLogout(3, sid);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzzkit::privateFolder();
  g_upload = g_dir + "/upload.bin";
  g_download = g_dir + "/download.bin";
  std::ofstream(g_upload, std::ios::binary) << std::string(5000, 'u');  // three blocks
  OSCommonPipeSetSocketFolder(g_dir.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s/.%s", g_dir.c_str(), KIV_SERVICE_NAME);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) abort();
  std::thread(service, fd).detach();
  signal(SIGPIPE, SIG_IGN);
  g_port = holdingListener();
  if (g_port == 0) abort();
  static kivtls::SslInterface table = peerTable();
  pSSL = &table;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t op = data[0];
  const bool raw = op & 0x80;
  const std::vector<std::string> list = packets(data + 1, size - 1);
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (op % 4) {
    case 0:
    case 1: {
      const bool get = op % 4 == 0;
      const uint8_t id = get ? okivSpcmpGetFileId() : okivSpcmpPutFileId();
      {
        std::lock_guard<std::mutex> lock(g_mu);
        g_serviceBytes = raw ? rest : serviceFrames(list, id);
      }
      if (get)
        (void)okivSpcmpGetFile(0, g_download.c_str(), "kivlog.txt");
      else
        (void)okivSpcmpPutFile(0, g_upload.c_str(), "sslcert.pem");
      break;
    }
    default: {
      const bool session = op & 0x40;
      g_peer = Peer();
      g_peer.replies = raw ? std::vector<std::string>{rest} : httpReplies(list, !session);
      CSSLSocket& socket = xmlTcpSocket();
      socket.Close();
      if (socket.Connect("127.0.0.1", g_port, 1000) == 0) {
        if (session)
          xmlSession();
        else if (op % 4 == 2)
          (void)xmlTcpGetFile(0, g_download.c_str(), "kivlog.txt");
        else
          (void)xmlTcpPutFile(0, g_upload.c_str(), "sslcert.pem");
      }
      socket.Close();
      g_peer = Peer();
      break;
    }
  }
  return 0;
}
