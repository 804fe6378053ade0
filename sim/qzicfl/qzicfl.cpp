// Stand-in of the instrumentation configuration library libqzicfl.so.8.
// The master password is kept only as a salted SHA-256 hash in
// $QZSIM_ROOT/var/instsvc/masteruser ("default" while the default password
// holds; no file: no master user). Thresholds resets are counted in
// $QZSIM_ROOT/var/instsvc/thresholds.reset and empty the named INI file.
// $QZSIM_ROOT/sim/qzicfl.conf may set status=N (every call answers N).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "common/platform/qzicfl.h"
#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum { kBadArgument = 2, kNoSuchFile = 7, kDenied = 13 };

std::string Root() {
  const char* r = getenv("QZSIM_ROOT");
  return (r && *r) ? r : "/opt/orvo/hostsvc";
}

std::string Hex(const unsigned char* b, size_t n) {
  std::string s;
  char t[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(t, sizeof t, "%02x", b[i]);
    s += t;
  }
  return s;
}

std::string Hash(const std::string& saltHex, const char* password) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  std::string data = saltHex + ":" + password;
  EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
  OPENSSL_cleanse(&data[0], data.size());
  return Hex(md, n);
}

}  // namespace

EXPORT int32_t ICFLClearFaultThresholds(const char* iniFile) {
  long forced = qzsim::Setting(Root(), "qzicfl.conf", "status", -1);
  if (forced >= 0) return static_cast<int32_t>(forced);
  if (iniFile == nullptr || *iniFile == '\0' || strchr(iniFile, '/')) return kBadArgument;
  std::string ini = Root() + "/instsvc/ini/" + iniFile;
  if (access(ini.c_str(), F_OK) == 0 && truncate(ini.c_str(), 0) != 0) return -1;
  std::string counter = Root() + "/var/instsvc/thresholds.reset";
  long n = 0;
  {
    std::ifstream in(counter);
    in >> n;
  }
  std::ofstream out(counter, std::ios::trunc);
  out << n + 1 << "\n";
  return out ? 0 : -1;
}

EXPORT int32_t ICFLSetMasterPswd(const char* newPassword, const char* oldPassword) {
  long forced = qzsim::Setting(Root(), "qzicfl.conf", "status", -1);
  if (forced >= 0) return static_cast<int32_t>(forced);
  if (newPassword == nullptr || *newPassword == '\0') return kBadArgument;
  std::string path = Root() + "/var/instsvc/masteruser";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return kNoSuchFile;
  flock(fd, LOCK_EX);
  char buf[256] = {0};
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  std::string state(buf, n > 0 ? static_cast<size_t>(n) : 0);
  while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) state.pop_back();
  int32_t st = 0;
  if (oldPassword != nullptr) {
    // The master user must exist and the old password must match.
    size_t colon = state.find(':');
    if (colon == std::string::npos || Hash(state.substr(0, colon), oldPassword) != state.substr(colon + 1))
      st = kDenied;
  } else if (!state.empty() && state != "default") {
    st = kDenied;  // a password is set: the old one must be given
  }
  if (st == 0) {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1) {
      st = -1;
    } else {
      std::string saltHex = Hex(salt, sizeof salt);
      std::string line = saltHex + ":" + Hash(saltHex, newPassword) + "\n";
      if (ftruncate(fd, 0) != 0 || pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
        st = -1;
    }
  }
  close(fd);
  return st;
}
