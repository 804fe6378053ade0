// A medium's redirection from its start to its end against a media server on
// the loopback: MediaRedirect::Start connects (over TLS, verifying the
// server's certificate, made at start, against its name; or plain), the
// medium's thread sends the authentication packet, reads the server's
// acknowledgement and serves the requests that follow from an image of the
// fuzzer's own until the server closes the connection.
//
// Input: [medium: bit 0 floppy, bit 1 a plain connection][what the server
// sends once connected: the acknowledgement packet, then IUSB requests]
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "common/testing/tls_peer.h"
#include "src/redirect.h"
#include "src/state.h"

namespace {

constexpr int kWaitMs = 2000;
std::string g_cd, g_floppy;

// The media server: the input once the connection is up, then the close.
void server(const uint8_t* data, size_t size, bool tls) {
  const int fd = tlspeer::listener().acceptOne(kWaitMs);
  if (fd < 0) return;
  if (tls) {
    tlspeer::Server peer(fd);
    if (peer.accept()) peer.sendAndClose(data, size);
  } else {
    loopback::sendAll(fd, data, size);
  }
  ::shutdown(fd, SHUT_WR);
  loopback::drainUntilClosed(fd, kWaitMs);
  ::close(fd);
}

// A blank floppy of `blocks` blocks of 512 bytes whose boot block starts
// with `head` and ends with its signature.
void writeFloppy(const std::string& path, size_t blocks, const std::vector<uint8_t>& head) {
  std::vector<uint8_t> bytes(blocks * 512, 0);
  std::copy(head.begin(), head.end(), bytes.begin());
  bytes[510] = 0x55;
  bytes[511] = 0xAA;
  fuzzkit::writeFile(path, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::quietStdout();
  const std::string dir = fuzzkit::privateFolder();
  g_cd = dir + "/disc.iso";
  g_floppy = dir + "/disk.img";
  // A data disc of 40 sectors with its volume descriptor, and a 1.44 MB
  // floppy with its boot sector's geometry.
  std::vector<uint8_t> disc(40 * 2048, 0);
  const uint8_t descriptor[] = {1, 'C', 'D', '0', '0', '1', 1};
  std::copy(std::begin(descriptor), std::end(descriptor), disc.begin() + 16 * 2048);
  fuzzkit::writeFile(g_cd, disc);
  writeFloppy(g_floppy, 2880, {0xEB, 0x3C, 0x90, 'K',  'I', 'V',  'F',  'U',  'Z', 'Z', ' ', 0x00, 0x02, 1,
                               1,    0,    2,    0xE0, 0,   0x40, 0x0B, 0xF0, 9,   0,   18,  0,    2,    0});
  // The server's certificate is checked against the name it was made for.
  const std::string ca = dir + "/media-server.pem";
  const std::string& pem = tlspeer::identity().certificatePem;
  fuzzkit::writeFile(ca, std::vector<uint8_t>(pem.begin(), pem.end()));
  std::snprintf(g_run.caPath, sizeof g_run.caPath, "%s", ca.c_str());
  std::snprintf(g_run.verifiedHostName, sizeof g_run.verifiedHostName, "%s", "127.0.0.1");
  (void)tlspeer::listener();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 32768) return 0;  // all of it fits the connection's buffers
  const bool floppy = data[0] & 1;
  const bool tls = !(data[0] & 2);
  g_run.cdStopped.store(0);
  g_run.floppyStopped.store(0);
  g_run.ejectReceived.store(0);
  std::thread peer(server, data + 1, size - 1, tls);
  {
    CDRedirect cd(tls, g_cd.c_str(), "127.0.0.1", "0123456789abcdef", tlspeer::listener().port, 1);
    FDRedirect fd(tls, g_floppy.c_str(), "127.0.0.1", "0123456789abcdef", tlspeer::listener().port, 1);
    MediaRedirect& medium = floppy ? static_cast<MediaRedirect&>(fd) : cd;
    if (medium.StartRedirection() == 0) {
      // The thread ends when the server's stream does.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (medium.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      medium.StopRedirection();
    }
  }
  peer.join();
  return 0;
}
