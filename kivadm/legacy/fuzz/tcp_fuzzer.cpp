// Fuzzes the legacy library's SPCMP-over-TCP transport against a controller
// of the input: the CHAP login of every request, the reply frame that
// follows it (a text command, an object read and write), and the remote
// probe that tells the generations apart. The controller listens on the
// transport's own port of a loopback address of this run (127.x.y.z, not
// 127.0.0.1, so that nothing else on the machine is in the way).
//
// Input: [operation][replies: u16 length, then the reply], one reply per
// connection in the order the requests connect. A reply is [status][data]:
// the controller sends a valid challenge and its success, then the frame
// carrying the status and the data with the request's id and type. With
// bit 7 of the operation set the rest goes out as it stands on the first
// connection (challenge and all). Operation % 3: 0 a text command, 1 an
// object read and an object write, 2 the probe (the first reply's bytes as
// they stand). With bit 6 set instead a file transfer of the transport
// through the library's table (a download, or with bit 5 an upload): the
// first three replies answer the object reads of the FTP user, password
// kind and password (the fourth, the controller's address, names this
// run's address, so that the FTP server is found beside it); the next ones
// are the FTP server's replies as they stand, one a step (its greeting, then
// one for each command and after the data; an empty one ends the control
// connection), and the last one is the file's bytes of a download. The FTP server opens the data connection to the
// client's PORT when the client sends RETR or STOR, and ends the control
// connection when its replies are used up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/byteorder.h"
#include "common/testing/fuzzkit.h"
#include "legacy/libkiv.h"
#include "legacy/message/ftp.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/transports.h"
#include "common/testing/loopback.h"
#include "instant_waits.h"

using namespace kivlegacy;

namespace {

std::mutex g_mu;
// The connections the peers serve now, each with its copies of the prepared
// bytes: an input ends only once they are through, so that what the heap
// holds at its end is what the code under test left (else the fuzzer takes
// the peers' copies for a leak and scans the heap after the input).
int g_serving = 0;
std::condition_variable g_idle;
std::deque<std::string> g_connections;  // what the controller sends on each next connection
std::vector<std::string> g_ftpReplies;  // the FTP server's replies, one a step
std::string g_ftpData;                  // the file's bytes of a download
char g_host[22];
std::string g_download, g_upload;
bool g_ftp = false;  // the FTP server listens (port 21 needs the right to bind it)

void served() {
  std::lock_guard<std::mutex> lock(g_mu);
  --g_serving;
  g_idle.notify_all();
}

// The end of an input's exchanges: nothing more prepared for the peers, and
// the connections they serve through (the client has closed its own ends).
void endExchanges() {
  std::unique_lock<std::mutex> lock(g_mu);
  g_connections.clear();
  std::vector<std::string>().swap(g_ftpReplies);
  std::string().swap(g_ftpData);
  g_idle.wait_for(lock, std::chrono::seconds(2), [] { return g_serving == 0; });
}

// The controller: on each connection it sends the next prepared bytes, ends
// its side and reads until the client closes.
void controller(int fd) {
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    {
      std::string bytes;
      {
        std::lock_guard<std::mutex> lock(g_mu);
        ++g_serving;
        if (!g_connections.empty()) {
          bytes = g_connections.front();
          g_connections.pop_front();
        }
      }
      loopback::answerAndDrain(c, bytes);
    }
    served();
  }
}

// Listens on the transport's port of a loopback address of this run.
bool listen127() {
  srand(static_cast<unsigned>(getpid()));
  for (int attempt = 0; attempt < 64; ++attempt) {
    // The FTP server's address is the controller's in-band address plus one.
    std::snprintf(g_host, sizeof g_host, "127.%d.%d.%d", 1 + rand() % 254, rand() % 256, 2 + rand() % 252);
    int fd = loopback::listenTcp(g_host, SPCMP_TCP_PORT);
    if (fd >= 0) {
      std::thread(controller, fd).detach();
      return true;
    }
  }
  return false;
}

bool readLine(int fd, std::string* line) {
  line->clear();
  for (char c; line->size() < 512;) {
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    if (c != '\r') line->push_back(c);
  }
  return false;
}

// The data connection to the client's "PORT h1,h2,h3,h4,p1,p2", from this
// run's address: a download's bytes go out, an upload's are read to their end.
void dataConnection(const std::string& port, bool download, const std::string& bytes) {
  unsigned h[4], p[2];
  if (std::sscanf(port.c_str(), "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6) return;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, g_host, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(p[0] << 8 | (p[1] & 0xff)));
  to.sin_addr.s_addr = htonl(h[0] << 24 | (h[1] & 0xff) << 16 | (h[2] & 0xff) << 8 | (h[3] & 0xff));
  // The client may not take the connection (it refused the step before):
  // the server waits for its end only so long.
  timeval wait{0, 50 * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    if (download) {
      loopback::sendAll(fd, bytes);
    } else {
      char sink[4096];
      while (read(fd, sink, sizeof sink) > 0) {
      }
    }
  }
  close(fd);
}

// The FTP server's side of one control connection: its replies in order,
// one for the greeting and one for each command (after a RETR or STOR, one
// more once the data went).
void serveFtp(int c) {
  // A client that waits for more of a reply the script cut short would
  // wait as long as the server for its next command: the server gives up
  // first, and the client finds the connection's end.
  timeval wait{0, 50 * 1000};
  setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Two replies in a row (the one to RETR or STOR, then the one after the
  // data) go out at once: without this the second waits for the client's
  // delayed acknowledgement of the first.
  int one = 1;
  setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::vector<std::string> script;
  std::string data;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    ++g_serving;
    script = g_ftpReplies;
    data = g_ftpData;
  }
  size_t next = 0;
  // An empty reply ends the connection, as the end of the replies does.
  // After one whose last line has no end the client sends nothing (it
  // waits for the line's rest): the connection ends without waiting.
  bool lineOpen = false;
  auto reply = [&] {
    if (next >= script.size() || script[next].empty() || !loopback::sendAll(c, script[next])) return false;
    lineOpen = script[next++].back() != '\n';
    return true;
  };
  std::string line, port;
  for (bool open = reply(); open && !lineOpen && readLine(c, &line);) {
    const std::string verb = line.substr(0, 4);
    if (verb == "PORT") port = line.size() > 5 ? line.substr(5) : "";
    open = reply();
    if (open && (verb == "RETR" || verb == "STOR")) {
      dataConnection(port, verb == "RETR", data);
      open = reply();
    }
  }
  close(c);
}

// The FTP server, one control connection after the other.
void ftpServer(int fd) {
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    serveFtp(c);
    served();
  }
}

bool listenFtp() {
  int fd = loopback::listenTcp(g_host, FTP_PORT);
  if (fd < 0) return false;
  std::thread(ftpServer, fd).detach();
  return true;
}

std::vector<std::string> replies(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  for (size_t at = 0; at + 2 <= size;) {
    size_t n = std::min<size_t>(wire::getLe16(data + at), size - at - 2);
    out.emplace_back(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
  }
  return out;
}

// A CHAP challenge (identifier 0x2a, a 16-byte value, the name "kiv") and
// its success, then the reply frame of a request of `type` and `id`.
std::string exchange(const std::string& reply, uint8_t type, uint8_t id) {
  static const uint8_t kChallenge[] = {1,    0x2a, 0,    24,   16,   0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76,
                                       0x87, 0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f, 'k',  'i',  'v'};
  static const uint8_t kSuccess[] = {3, 0x2a, 0, 4};
  std::string s(reinterpret_cast<const char*>(kChallenge), sizeof kChallenge);
  s.append(reinterpret_cast<const char*>(kSuccess), sizeof kSuccess);
  const uint8_t status = reply.empty() ? 0 : uint8_t(reply[0]);
  const std::string data = reply.empty() ? std::string() : reply.substr(1);
  std::string frame(data.size() + SPCMP_REPLY_OVERHEAD, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(&frame[0]);
  f[0] = uint8_t(((type + 1) & 0x0f) << 4);
  wire::putLe16(f + 1, uint16_t(frame.size()));
  f[3] = id;
  f[4] = status;
  std::memcpy(f + 8, data.data(), data.size());
  f[frame.size() - 1] = OSCommonGetChecksum(f, int(frame.size() - 1));
  return s + frame;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  signal(SIGPIPE, SIG_IGN);
  if (!listen127()) std::abort();
  OKIV_TRANSPORT_INFO info{};
  info.qelType = 3;
  info.transportType = 3;
  info.loginKind = 3;
  std::snprintf(info.hostName, sizeof info.hostName, "%s", g_host);
  std::snprintf(info.userName, sizeof info.userName, "root");
  std::snprintf(info.password, sizeof info.password, "pw");
  info.port = -1;
  if (spcmpTcpSetSessionInfo(&info) != 0) std::abort();
  // The library on this transport, for its file rows.
  if (libkivSetTransport(LIBKIV_TRANSPORT_SPCMP_TCP) != 0 || libkivInit() != 0) std::abort();
  g_ftp = listenFtp();
  g_download = fuzzkit::privateFolder() + "/download.bin";
  g_upload = fuzzkit::privateFolder() + "/upload.bin";
  fuzzkit::writeFile(g_upload, std::vector<uint8_t>(3000, 'u'));
  return 0;
}

namespace {

// A transfer: the object reads of the FTP settings, then the FTP dialogue.
void transfer(const std::vector<std::string>& list, bool download) {
  if (!g_ftp) return;
  auto reply = [&](size_t i) { return i < list.size() ? list[i] : std::string(); };
  const uint8_t id = spcmpTcpMessageId();
  std::string inband = g_host;
  const size_t dot = inband.rfind('.');
  inband = inband.substr(0, dot + 1) + std::to_string(std::atoi(inband.c_str() + dot + 1) - 1);
  std::deque<std::string> connections;
  for (int i = 0; i < 3; ++i) connections.push_back(exchange(reply(size_t(i)), SPCMP_TYPE_OBJECT, uint8_t(id + i)));
  connections.push_back(
      exchange(std::string(1, '\0') + inband + std::string(1, '\0'), SPCMP_TYPE_OBJECT, uint8_t(id + 3)));
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_connections = connections;
    g_ftpReplies.assign(list.size() > 4 ? list.begin() + 3 : list.end(), list.size() > 4 ? list.end() - 1 : list.end());
    g_ftpData = list.size() > 4 ? list.back() : std::string();
  }
  if (download)
    (void)okivGetFile(3, g_download.c_str(), "kivlog.txt");
  else
    (void)okivPutFile(3, g_upload.c_str(), "sslcert.pem");
  endExchanges();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const uint8_t op = data[0];
  const std::vector<std::string> list = replies(data + 1, size - 1);
  if (op & 0x40) {
    transfer(list, !(op & 0x20));
    return 0;
  }
  auto reply = [&](size_t i) { return i < list.size() ? list[i] : std::string(); };
  const uint8_t id = spcmpTcpMessageId();
  std::deque<std::string> connections;
  char out[1024];
  int fw = 0;
  if (op & 0x80) {
    connections.emplace_back(reinterpret_cast<const char*>(data + 1), size - 1);
  } else if (op % 3 == 0) {
    connections.push_back(exchange(reply(0), SPCMP_TYPE_COMMAND, id));
  } else if (op % 3 == 1) {
    connections.push_back(exchange(reply(0), SPCMP_TYPE_OBJECT, id));
    connections.push_back(exchange(reply(1), SPCMP_TYPE_OBJECT, uint8_t(id + 1)));
  } else {
    connections.push_back(reply(0));
  }
  // A probe answered with nothing would wait out its time.
  if (op % 3 == 2 && connections.front().empty()) return 0;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_connections = connections;
  }
  switch (op % 3) {
    case 0:
      (void)spcmpTcpObjectName(3, "getsysinfo -d", out, sizeof out, &fw);
      break;
    case 1:
      (void)spcmpTcpObjectIdGet(3, 1, 2, 0, out, sizeof out, &fw);
      (void)spcmpTcpObjectIdSet(3, 8, 3, 2, "alice", &fw);
      break;
    default: {
      uint32_t kind = 0;
      (void)spcmpTcpGetSupportedTransport(g_host, &kind);
      break;
    }
  }
  endExchanges();
  return 0;
}
