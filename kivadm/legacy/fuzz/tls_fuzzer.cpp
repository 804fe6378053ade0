// Fuzzes the legacy XML transport's reading over real TLS: the socket loads
// the system's TLS library, trusts the certificate the harness made at start
// and connects to a loopback controller (an OpenSSL server on a thread of the
// harness), which answers each request with the next reply of the input and
// closes the connection behind it; the client connects again for its next
// request. When the replies run out a request gets only the close.
//
// Input: [operation: login, text command or logout][replies: u16 length, then
// the bytes the controller sends, HTTP headers and body, in one TLS record]
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "common/testing/test_double.h"
#include "common/testing/tls_peer.h"
#include "legacy/xml/sslsocket.h"
#include "legacy/xml/xmltcp.h"

using namespace kivlegacy;

// The login's waits between its state polls answer at once.
void OSCommonSleepDouble(int) KIV_DOUBLE("_ZN9kivlegacy13OSCommonSleepEi");
void OSCommonSleepDouble(int) {}

namespace {

constexpr int kWaitMs = 2000;
std::string g_caFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::quietStdout();
  g_caFile = fuzzkit::privateFolder() + "/controller.pem";
  const std::string& pem = tlspeer::identity().certificatePem;
  fuzzkit::writeFile(g_caFile, std::vector<uint8_t>(pem.begin(), pem.end()));
  (void)tlspeer::listener();
  if (!LoadSSLLibrary()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  // The controller closes each connection behind its reply.
  std::thread peer(tlspeer::serveReplies, tlspeer::splitReplies(data + 1, size - 1), pair[1], false, 100);
  CSSLSocket& socket = xmlTcpSocket();
  socket.Close();
  if (socket.SetRootCAFile(g_caFile.c_str()) != 1) std::abort();
  if (socket.Connect("127.0.0.1", tlspeer::listener().port, kWaitMs) == 0) {
    char sid[XML_SID_SIZE + 1] = "";
    switch (data[0] % 3) {
      case 0:
        (void)xmlTcpLogin(0, "root", "secret", sid, sizeof sid);
        break;
      case 1: {
        static const char body[] = "<?xml version=\"1.0\"?><CMD>getsysinfo</CMD>";
        uint8_t reply[8192];
        int replySize = sizeof reply;
        (void)xmlTcpSendMessage(0, "POST", "/cgi/bin", "0123456789abcdef", reinterpret_cast<const uint8_t*>(body),
                                int(sizeof body), reply, &replySize);
        break;
      }
      default:
        (void)xmlTcpLogout(0, "0123456789abcdef");
        break;
    }
  }
  socket.Close();
  ::close(pair[0]);
  peer.join();
  return 0;
}
