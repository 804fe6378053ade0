// Test support: temporary folders, certificates made with the openssl tool,
// and the simulated virtual-media service (sim/rovcli_peer) as a child process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "common/testing/temp_dir.h"

namespace rovtest {

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

class TempDir {
 public:
  TempDir() {
    kivtest::TempTemplate tmpl("rovcli-test-XXXXXX");
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::string cmd = "rm -rf " + shellQuote(path_);
    int r = std::system(cmd.c_str());
    (void)r;
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A test CA, a server certificate it signs for 127.0.0.1, one for another
// address, and a self-signed certificate nobody trusts: P-256 keys, made in
// memory with the OpenSSL library (a tool run per file would cost some
// tenths of a second in each test's process) and written as PEM files.
// Made once per process.
struct Certs {
  std::string ca, goodCert, goodKey, wrongIpCert, wrongIpKey, selfCert, selfKey;
};

namespace detail {

struct Issued {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!e || X509_add_ext(cert, e, -1) != 1) throw std::runtime_error("certificate extension");
  X509_EXTENSION_free(e);
}

// A certificate for `cn` valid for two days; signed by `issuer`, or by its
// own key when there is none. `extensions` are pairs of a NID and its value.
inline Issued issue(const char* cn, long serial, const Issued* issuer,
                    const std::vector<std::pair<int, const char*>>& extensions) {
  Issued made;
  made.key = EVP_EC_gen("P-256");
  made.cert = X509_new();
  if (!made.key || !made.cert) throw std::runtime_error("certificate key");
  X509_set_version(made.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(made.cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(made.cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(made.cert), 2 * 86400L);
  X509_set_pubkey(made.cert, made.key);
  X509_NAME* name = X509_get_subject_name(made.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509* signer = issuer ? issuer->cert : made.cert;
  X509_set_issuer_name(made.cert, X509_get_subject_name(signer));
  for (const auto& e : extensions) addExtension(made.cert, signer, e.first, e.second);
  if (X509_sign(made.cert, issuer ? issuer->key : made.key, EVP_sha256()) <= 0)
    throw std::runtime_error("certificate signature");
  return made;
}

// Writes the certificate and its key as PEM files; frees both.
inline void writePem(Issued& made, const std::string& certPath, const std::string& keyPath) {
  FILE* c = std::fopen(certPath.c_str(), "w");
  FILE* k = std::fopen(keyPath.c_str(), "w");
  bool ok = c && k && PEM_write_X509(c, made.cert) == 1 &&
            PEM_write_PrivateKey(k, made.key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(made.cert);
  EVP_PKEY_free(made.key);
  if (!ok) throw std::runtime_error("writing " + certPath);
}

}  // namespace detail

inline const Certs& certs() {
  static TempDir dir;
  static Certs c;
  static bool made = false;
  if (made) return c;
  const std::string d = dir.path() + "/";
  using detail::issue;
  detail::Issued ca = issue("rovcli-test-ca", 1, nullptr,
                            {{NID_basic_constraints, "critical,CA:TRUE"},
                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}});
  const std::vector<std::pair<int, const char*>> leaf = {{NID_basic_constraints, "CA:FALSE"},
                                                         {NID_authority_key_identifier, "keyid"}};
  auto withName = [&](const char* san) {
    auto e = leaf;
    e.push_back({NID_subject_alt_name, san});
    return e;
  };
  detail::Issued good = issue("good", 2, &ca, withName("IP:127.0.0.1,DNS:localhost"));
  detail::Issued wrongIp = issue("wrongip", 3, &ca, withName("IP:127.0.0.9,DNS:elsewhere.invalid"));
  detail::Issued self = issue("127.0.0.1", 1, nullptr,
                              {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_subject_alt_name, "IP:127.0.0.1"}});
  detail::writePem(good, d + "good.pem", d + "good.key");
  detail::writePem(wrongIp, d + "wrongip.pem", d + "wrongip.key");
  detail::writePem(self, d + "self.pem", d + "self.key");
  detail::writePem(ca, d + "ca.pem", d + "ca.key");
  c = Certs{d + "ca.pem",      d + "good.pem", d + "good.key", d + "wrongip.pem",
            d + "wrongip.key", d + "self.pem", d + "self.key"};
  made = true;
  return c;
}

// Trust the test CA through OpenSSL's own variable.
inline void trustTestCa() { setenv("SSL_CERT_FILE", certs().ca.c_str(), 1); }

class Peer {
 public:
  // `scenario` is the JSON text; "cert" and "key" default to the good pair,
  // and the peer sends its small writes at once ("nodelay").
  explicit Peer(const std::string& scenario, const TempDir& dir) : Peer(scenario, dir, StartOnly{}) { awaitReady(); }
  // Started only: its first line (its ready and its ports) is read when the
  // ports are first asked for, so that several peers start side by side.
  struct StartOnly {};
  Peer(const std::string& scenario, const TempDir& dir, StartOnly) : dir_(dir) {
    std::string text = scenario;
    // Defaults first: a "cert" or "key" the scenario gives later wins.
    size_t brace = text.find('{');
    text.insert(brace + 1,
                "\"cert\": \"" + certs().goodCert + "\", \"key\": \"" + certs().goodKey + "\", \"nodelay\": true, ");
    scenarioPath_ = dir.file("scenario-" + std::to_string(serial()) + ".json");
    journalPath_ = dir.file("journal-" + std::to_string(serial()) + ".txt");
    writeFile(scenarioPath_, text);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::string script = std::string(KIV_SOURCE_DIR) + "/sim/rovcli_peer/rovpeer.py";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execl(KIV_PYTHON, "python3", script.c_str(), scenarioPath_.c_str(), journalPath_.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
    }
    if (out_ >= 0) close(out_);
  }
  int httpsPort() const {
    awaitReady();
    return httpsPort_;
  }
  int vmPort() const {
    awaitReady();
    return vmPort_;
  }
  std::string journal() const { return readFile(journalPath_); }
  std::vector<std::string> lines(const std::string& event) const {
    std::vector<std::string> r;
    std::istringstream in(journal());
    std::string l;
    while (std::getline(in, l)) {
      std::istringstream w(l);
      std::string t, e;
      w >> t >> e;
      if (e == event) r.push_back(l);
    }
    return r;
  }
  // Waits until the journal holds `text` (true) or the time is up (false).
  bool waitFor(const std::string& text, double seconds = 10) const {
    return waitFor([&] { return journal().find(text) != std::string::npos; }, seconds);
  }
  // Waits until `done` holds (true) or the time is up (false).
  bool waitFor(const std::function<bool()>& done, double seconds = 10) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }
  // The first journal line of `event`, waited for up to `seconds`; "" when
  // none came. The peer journals some events only after the bytes that the
  // client already acts on went out (its reply, an accepted connection).
  std::string firstLine(const std::string& event, double seconds = 10) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    for (;;) {
      std::vector<std::string> l = lines(event);
      if (!l.empty()) return l[0];
      if (std::chrono::steady_clock::now() >= deadline) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits for the peer to end by itself (true) within the time.
  bool waitExit(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      int st;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  // Reads the peer's first line, "READY https=PORT vm=PORT", once.
  void awaitReady() const {
    if (ready_) return;
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0 || poll(&p, 1, left) <= 0) throw std::runtime_error("peer did not start");
      char buf[256];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error("peer ended before it was ready");
      line.append(buf, size_t(n));
    }
    if (std::sscanf(line.c_str(), "READY https=%d vm=%d", &httpsPort_, &vmPort_) != 2)
      throw std::runtime_error("peer said: " + line);
    ready_ = true;
  }
  static int serial() {
    static int n = 0;
    return ++n;
  }
  const TempDir& dir_;
  std::string scenarioPath_, journalPath_;
  pid_t pid_ = -1;
  int out_ = -1;
  mutable bool ready_ = false;
  mutable int httpsPort_ = 0, vmPort_ = 0;
};

// A field "key=value" of a journal line.
inline std::string field(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline double timeOf(const std::string& line) { return std::atof(line.c_str()); }

// The SHA-256 of a text in hexadecimal (the peer journals passwords so).
inline std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr) != 1) return "";
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < n; ++i) {
    s += d[digest[i] >> 4];
    s += d[digest[i] & 15];
  }
  return s;
}

inline std::string hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

inline std::vector<uint8_t> unhex(const std::string& s) {
  std::vector<uint8_t> v;
  for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
  return v;
}

}  // namespace rovtest
