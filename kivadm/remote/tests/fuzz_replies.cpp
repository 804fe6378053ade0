// Fuzz target of what the remote mode reads from a controller's web service:
// the reply headers and bodies of the log displays, certificate download,
// CSR generation, firmware update, key server test and configuration save, read through the
// remote transport over a TLS double that hands out the input as the
// decrypted stream. The TCP connection is real (a listener of this file on
// the loopback that accepts and closes); files go to a private folder.
//
// Input: [command][the controller's replies: HTTP headers and bodies, one
// after the other]. With bit 7 of the command byte set the session begins
// with the login exchange (its refreshes and state polls) instead of a
// session id set beforehand, and the command runs when the login succeeds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/testing/test_double.h"
#include "remote/remotecommands.h"
#include "remote/transport/linux/sslsocket.h"
#include "remote/transport/xmlhttp.h"
#include "kivcommon/tests/tls_double.h"
#include "common/testing/fuzzkit.h"

// The remote mode's waits answer at once.
void OSSleepDouble(uint32_t) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t) {}

namespace {

uint16_t g_port = 0;
std::string g_image, g_out;

using Handler = uint32_t (*)(XmlHttpConnection**, int, char**);
struct Command {
  Handler handler;
  std::vector<std::string> args;  // "@image" and "@out" name the private files
};

const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {RemoteKivadmGetsel, {"getsel"}},
      {RemoteKivadmGetsel, {"getsel", "-i"}},
      {RemoteKivadmGetsel, {"getsel", "-s", "2", "-c", "3"}},
      {RemoteKivadmGettracelog, {"gettracelog"}},
      {RemoteKivadmGettracelog, {"gettracelog", "-i"}},
      {RemoteKivadmGetkivlog, {"getkivlog"}},
      {RemoteKivadmGetkivlog, {"getkivlog", "-A"}},
      {RemoteKivadmSslcertdownload, {"sslcertdownload", "-f", "@out", "-t", "1"}},
      {RemoteKivadmSslcsrgen, {"sslcsrgen", "-s"}},
      {RemoteKivadmSslcsrgen, {"sslcsrgen", "-g", "-f", "@out"}},
      {RemoteKivadmSslcsrgen, {"sslcsrgen", "-f", "@out", "-t", "1"}},
      {RemoteKivadmFwupdate, {"fwupdate", "-s"}},
      {RemoteKivadmFwupdate, {"fwupdate", "-u", "-p", "-d", "@image"}},
      {RemoteKivadmFwupdate, {"fwupdate", "-g", "-u", "-a", "192.168.0.10", "-d", "images"}},
      {RemoteKivadmTestKmsConnectivity, {"testkmsconnectivity"}},
      {RemoteKivadmTestKmsConnectivity, {"testkmsconnectivity", "-p", "2"}},
      {RemoteKivadmGetconfig, {"getconfig", "-f", "@out"}},
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_image = fuzzkit::privateFolder() + "/firmimg.d9";
  g_out = fuzzkit::privateFolder() + "/received.pem";
  std::ofstream(g_image, std::ios::binary) << std::string(3000, 'i');
  g_port = tlsdouble::startListener();
  if (g_port == 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<Command>& all = commands();
  const Command& c = all[(data[0] & 0x7f) % all.size()];
  const bool login = data[0] & 0x80;
  tlsdouble::feed(data + 1, size - 1);
  XmlHttpConnection* connection = xmlHttpInit();
  if (connection == nullptr) return 0;
  pSsl = &tlsdouble::table();  // the start bound the real library: the double stands in for it
  if (xmlHttpConnect(connection, "127.0.0.1", g_port, 1000) == XML_HTTP_OK &&
      (!login || xmlHttpLogin(connection, "root", "secret") == XML_HTTP_OK)) {
    if (!login) std::snprintf(connection->sessionId, sizeof connection->sessionId, "%s", "0123456789abcdef");
    std::vector<std::string> words;
    for (const std::string& a : c.args) words.push_back(a == "@image" ? g_image : a == "@out" ? g_out : a);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    (void)c.handler(&connection, int(words.size()), argv.data());
  }
  if (connection != nullptr) {
    xmlHttpDisconnect(connection);
    xmlHttpUninit(connection);
  }
  return 0;
}
