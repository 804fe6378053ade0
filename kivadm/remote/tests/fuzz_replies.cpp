// Fuzz target of what the remote mode reads from a controller's web service:
// the reply headers and bodies of the log displays, certificate download,
// CSR generation, firmware update and key server test, read through the
// remote transport over a TLS double that hands out the input as the
// decrypted stream. The TCP connection is real (a listener of this file on
// the loopback that accepts and closes); files go to a private folder.
//
// Input: [command][the controller's replies: HTTP headers and bodies, one
// after the other]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "remote/remotecommands.h"
#include "remote/transport/linux/sslsocket.h"
#include "remote/transport/xmlhttp.h"

// The remote mode's waits answer at once.
void OSSleep(uint32_t) {}

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;
int g_lastRead = 1;
uint16_t g_port = 0;
std::string g_dir, g_image, g_out;

// ---- the TLS double: every object a dummy, the stream the input ----
char g_dummy[64];
template <typename T>
T* dummy() {
  return reinterpret_cast<T*>(g_dummy);
}

int sslRead(SSL*, void* buffer, int length) {
  size_t n = std::min<size_t>(size_t(length < 0 ? 0 : length), g_size - g_at);
  if (n) std::memcpy(buffer, g_data + g_at, n);
  g_at += n;
  g_lastRead = int(n);
  return int(n);
}
int sslWrite(SSL*, const void*, int length) { return length; }
int sslPending(const SSL*) { return int(g_size - g_at); }
int getError(const SSL*, int rc) { return rc > 0 ? SSL_ERROR_NONE : SSL_ERROR_ZERO_RETURN; }

kivtls::SslInterface makeInterface() {
  kivtls::SslInterface t{};
  t.libraryInit = [](uint64_t, const OPENSSL_INIT_SETTINGS*) { return 1; };
  t.loadErrorStrings = t.libraryInit;
  t.ctxNew = [](const SSL_METHOD*) { return dummy<SSL_CTX>(); };
  t.ctxUseCertificateChainFile = [](SSL_CTX*, const char*) { return 1; };
  t.ctxSetDefaultPasswdCb = [](SSL_CTX*, pem_password_cb*) {};
  t.ctxUsePrivateKeyFile = [](SSL_CTX*, const char*, int) { return 1; };
  t.ctxLoadVerifyLocations = [](SSL_CTX*, const char*, const char*) { return 1; };
  t.ctxFree = [](SSL_CTX*) {};
  t.sslNew = [](SSL_CTX*) { return dummy<SSL>(); };
  t.sslConnect = [](SSL*) { return 1; };
  t.sslRead = sslRead;
  t.sslWrite = sslWrite;
  t.sslFree = [](SSL*) {};
  t.anyMethod = []() { return static_cast<const SSL_METHOD*>(dummy<const SSL_METHOD>()); };
  t.clientMethod = t.anyMethod;
  t.setBio = [](SSL*, BIO*, BIO*) {};
  t.sslShutdown = [](SSL*) { return 1; };
  t.getError = getError;
  t.errGetError = []() -> unsigned long { return 0; };
  t.bioNewSocket = [](int, int) { return dummy<BIO>(); };
  t.ctxSetVerify = [](SSL_CTX*, int, SSL_verify_cb) {};
  t.ctxSetVerifyDepth = [](SSL_CTX*, int) {};
  t.storeCtxGetError = [](const X509_STORE_CTX*) { return 0; };
  t.verifyCertErrorString = [](long) { return "ok"; };
  t.getDefaultCertFile = []() { return "/nonexistent"; };
  t.ctxSetDefaultVerifyPaths = [](SSL_CTX*) { return 1; };
  t.get0Param = [](SSL*) { return dummy<X509_VERIFY_PARAM>(); };
  t.verifyParamSet1Host = [](X509_VERIFY_PARAM*, const char*, size_t) { return 1; };
  t.verifyParamSet1IpAsc = [](X509_VERIFY_PARAM*, const char*) { return 1; };
  t.sslPending = sslPending;
  return t;
}

kivtls::SslInterface g_fake = makeInterface();

// The loopback listener: accepts and closes, so every connect succeeds and a
// wait on the socket ends at once.
void listener(int fd) {
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c >= 0) close(c);
  }
}

void removeDir() {
  std::error_code ec;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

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
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/kivadm-remote-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  g_image = g_dir + "/firmimg.d9";
  g_out = g_dir + "/received.pem";
  std::ofstream(g_image, std::ios::binary) << std::string(3000, 'i');
  std::atexit(removeDir);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    abort();
  g_port = ntohs(a.sin_port);
  std::thread(listener, fd).detach();
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<Command>& all = commands();
  const Command& c = all[data[0] % all.size()];
  g_data = data + 1;
  g_size = size - 1;
  g_at = 0;
  XmlHttpConnection* connection = xmlHttpInit();
  if (connection == nullptr) return 0;
  pSsl = &g_fake;  // the start bound the real library: the double stands in for it
  if (xmlHttpConnect(connection, "127.0.0.1", g_port, 1000) == XML_HTTP_OK) {
    std::snprintf(connection->sessionId, sizeof connection->sessionId, "%s", "0123456789abcdef");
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
