// Fuzz target of the remote mode's transport over real TLS: the start loads
// the system's TLS library, whose default trust store (SSL_CERT_FILE) holds
// only the certificate the harness made at start for 127.0.0.1; the
// connection goes to a loopback web service (an OpenSSL server on a thread of
// the harness) that answers each request with the next reply of the input on
// the same connection, and closes it after the last.
//
// Input: [operation: bit 0 a text command with a session id set beforehand,
// else the login exchange (refreshes, state polls)][replies: u16 length, then
// the bytes the web service sends, HTTP headers and body]
#include <stdlib.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "common/testing/test_double.h"
#include "common/testing/tls_peer.h"
#include "remote/transport/xmlhttp.h"

// The login's waits between its state polls answer at once.
void OSSleepDouble(uint32_t) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::quietStdout();
  const std::string store = fuzzkit::privateFolder() + "/web-service.pem";
  const std::string& pem = tlspeer::identity().certificatePem;
  fuzzkit::writeFile(store, std::vector<uint8_t>(pem.begin(), pem.end()));
  setenv("SSL_CERT_FILE", store.c_str(), 1);
  setenv("SSL_CERT_DIR", (fuzzkit::privateFolder() + "/no-authorities").c_str(), 1);
  (void)tlspeer::listener();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  std::thread peer(tlspeer::serveReplies, tlspeer::splitReplies(data + 1, size - 1), pair[1], true, 100);
  XmlHttpConnection* connection = xmlHttpInit();
  if (connection == nullptr) std::abort();  // the system's library did not load
  if (xmlHttpConnect(connection, "127.0.0.1", tlspeer::listener().port, 1000) == XML_HTTP_OK) {
    if (data[0] & 1) {
      std::snprintf(connection->sessionId, sizeof connection->sessionId, "%s", "0123456789abcdef");
      static char output[8192];
      uint32_t status = 0;
      (void)xmlHttpSendCommand(connection, "getsysinfo", output, sizeof output, &status);
    } else {
      (void)xmlHttpLogin(connection, "root", "secret");
    }
  }
  xmlHttpUninit(connection);
  ::close(pair[0]);
  peer.join();
  return 0;
}
