// Certificate, key and CSR command texts of the simulated middleware.
//
// Files staged over the file channel are the middleware's stored files of
// type 0 (certificate), 2 (private key) and 6 (CSR). The store is token 16h:
// 1 server certificate, 2 directory-service CA certificate, 3 CSR, 4 CSR
// status (2 generated), 7 server private key.
#include "mw_certs.h"

#include "cert_view.h"
#include "csr_make.h"
#include "middleware.h"

#include <map>

namespace kivsim {

namespace {

const char kEnd[] = "\r\n";
constexpr unsigned kFileCert = 0, kFileKey = 2, kFileCsr = 6;

std::string error(const std::string& what) { return "ERROR: " + what + kEnd; }

// The words after the subcommand as option -> value ("" for a flag); false
// for a word that is not an option or a repeated option.
bool options(const std::vector<std::string>& words, const std::map<std::string, bool>& takesValue,
             std::map<std::string, std::string>& out) {
  for (size_t i = 2; i < words.size(); ++i) {
    auto known = takesValue.find(words[i]);
    if (known == takesValue.end() || out.count(words[i])) return false;
    if (known->second) {
      if (i + 1 >= words.size()) return false;
      // The next word is taken as the value whatever it looks like: "-f -t 1" gives -f the value
      // "-t", and the "1" left over is then refused as unknown.
      out[words[i]] = words[i + 1];
      ++i;
    } else {
      out[words[i]] = "";
    }
  }
  return true;
}

// Reads an option as a decimal number of one to three digits; a missing, empty, longer or
// non-digit value gives `otherwise`. The length limit keeps stoi in range (999 at most), and
// callers pass -1, which no accepted text can produce, so it marks a bad value.
int number(const std::map<std::string, std::string>& o, const char* name, int otherwise) {
  auto it = o.find(name);
  if (it == o.end() || it->second.empty() || it->second.size() > 3 ||
      it->second.find_first_not_of("0123456789") != std::string::npos)
    return otherwise;
  return std::stoi(it->second);
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytes(const std::string& t) { return Bytes(t.begin(), t.end()); }

// The common name CSRs are made for: the one set through the middleware's
// configuration text, else the CSR settings token's.
std::string commonName(State& s) {
  std::string mw = text(s.getBytes("mw.cfg.cfgKivSecurityData.1.cfgKivSecCsrCommonName"));
  // The test is has(), not whether the text is empty, so a configured name that is empty is
  // returned as it is and csrgen then refuses to make a CSR.
  if (s.has("mw.cfg.cfgKivSecurityData.1.cfgKivSecCsrCommonName")) return mw;
  return csrSettingsCommonName(s);
}

std::string certView(State& s, const std::map<std::string, std::string>& o) {
  int type = number(o, "-t", -1);
  if (type != 1 && type != 2) return error("Invalid certificate type");
  // The qualified name picks the one-argument certView of namespace kivsim; unqualified, the
  // lookup would stop at this function.
  std::string view = kivsim::certView(s.getBytes(certSlotKey(uint8_t(type))));
  if (view.empty()) return error("No valid certificate exists");
  return view;
}

// Stores the staged certificate. Types 1 and 2 name the slot directly and may bring a staged
// private key with -k; types 3 and 4 go to the same slots 1 and 2 but need -e, where 1 takes the
// file as sent and 2 unpacks PKCS#12 with the PIN from -p. The checks come before the first write,
// so a refused upload leaves the store as it was.
std::string certUpload(State& s, const std::map<std::string, std::string>& o) {
  if (!o.count("-f") || o.at("-f") != "sslcertfile") return error("Invalid syntax");
  int type = number(o, "-t", -1);
  Bytes cert;
  if (!middlewareFile(s, kFileCert, cert)) return error("No certificate file was sent");
  if (type == 1 || type == 2) {
    if (o.count("-e") || o.count("-p")) return error("Invalid syntax");
    if (kivsim::certView(cert).empty()) return error("Invalid certificate file");
    if (o.count("-k")) {
      Bytes key;
      if (o.at("-k") != "pvtkeyfile" || !middlewareFile(s, kFileKey, key) || !isPrivateKey(key))
        return error("Invalid private key file");
      s.setBytes(certSlotKey(7), key);
    }
    s.setBytes(certSlotKey(uint8_t(type)), cert);
    return std::string("Certificate uploaded") + kEnd;
  }
  if (type == 3 || type == 4) {
    int kind = number(o, "-e", -1);
    Bytes pem = cert;
    if (kind == 2) {
      if (!o.count("-p") || !pkcs12Certificate(cert, o.at("-p"), &pem)) return error("Invalid PIN or PKCS12 file");
    } else if (kind != 1 || o.count("-p")) {
      // Reached for a kind other than 1 and 2, and for kind 1 with a PIN.
      return error("Invalid syntax");
    }
    if (kivsim::certView(pem).empty()) return error("Invalid certificate file");
    s.setBytes(certSlotKey(type == 3 ? 1 : 2), pem);
    return std::string("Certificate uploaded") + kEnd;
  }
  return error("Invalid certificate type");
}

std::string keyUpload(State& s, const std::map<std::string, std::string>& o) {
  if (!o.count("-f") || o.at("-f") != "sslcertfile") return error("Invalid syntax");
  if (number(o, "-t", -1) != 1) return error("Invalid key type");
  Bytes key;
  if (!middlewareFile(s, kFileKey, key) || !isPrivateKey(key)) return error("Invalid private key file");
  s.setBytes(certSlotKey(7), key);
  return std::string("Key uploaded") + kEnd;
}

std::string certDownload(State& s, const std::map<std::string, std::string>& o) {
  if (!o.count("-f") || o.at("-f") != "sslcertfile") return error("Invalid syntax");
  int type = number(o, "-t", -1);
  if (type != 1 && type != 2) return error("Invalid certificate type");
  Bytes cert = s.getBytes(certSlotKey(uint8_t(type)));
  if (cert.empty()) return error("No valid certificate exists");
  // Leaves the certificate as stored file 0 for the file channel to fetch. Uploads read the same
  // file, so this replaces a certificate staged there.
  middlewareSetFile(s, kFileCert, cert);
  return std::string("Certificate successfully downloaded from the KIV") + kEnd;
}

std::string csrgen(State& s, const std::map<std::string, std::string>& o) {
  if (o.count("-t") && number(o, "-t", -1) < 0) return error("Invalid syntax");
  if (o.count("-s")) {
    if (o.count("-g") || o.count("-f")) return error("Invalid syntax");
    Bytes st = s.getBytes(certSlotKey(4));
    // An empty slot counts as no CSR; a status that is none of the three tested here, 13 for
    // example, is reported as an error.
    if (st.empty() || st[0] == kCsrNone) return std::string("A CSR has not yet been generated") + kEnd;
    if (st[0] == kCsrInProgress) return std::string("CSR generate operation currently in progress") + kEnd;
    if (st[0] != kCsrGenerated) return std::string("An error occurred during the CSR generate operation") + kEnd;
    return std::string("CSR was generated successfully") + kEnd;
  }
  if (o.count("-g")) {
    std::string cn = commonName(s);
    if (cn.empty()) return error("The Common Name of the CSR is not configured");
    std::string key;
    // Runs to its end within this command, so the status goes straight to generated. Slots and key
    // are written only after success, and a failed run leaves the previous CSR in place.
    std::string csr = makeCsr(cn, &key);
    if (csr.empty()) return error("CSR generation failed");
    s.setBytes(certSlotKey(3), bytes(csr));
    s.setBytes(certSlotKey(4), {kCsrGenerated});
    // Kept outside slot 7, so making a CSR does not touch the stored server key.
    s.setBytes("mw.csr.key", bytes(key));
    return std::string("CSR was generated successfully") + kEnd;
  }
  if (o.count("-f")) {
    if (o.at("-f") != "csrfile") return error("Invalid syntax");
    Bytes csr = s.getBytes(certSlotKey(3));
    if (csr.empty()) return error("No CSR is available");
    middlewareSetFile(s, kFileCsr, csr);
    // The reply is a bare line end; the CSR itself is left as stored file 6.
    return std::string(kEnd);
  }
  return error("Invalid syntax");
}

}  // namespace

// Returns true once the subcommand is known, even when the reply is an error text; on false, reply
// is left as it was. Each branch gives options() a table of the words it accepts, true for those
// that take a value, and the handler runs only if that parse succeeds, with o already filled.
bool middlewareCertCommand(State& s, const std::vector<std::string>& words, std::string& reply) {
  if (words.size() < 2 || words[0] != "kivadm") return false;
  const std::string& sub = words[1];
  std::map<std::string, std::string> o;
  if (sub == "sslcertview") {
    reply = options(words, {{"-t", true}, {"-A", false}}, o) ? certView(s, o) : error("Invalid syntax");
  } else if (sub == "sslcertupload") {
    reply = options(words, {{"-f", true}, {"-k", true}, {"-t", true}, {"-e", true}, {"-p", true}}, o)
                ? certUpload(s, o)
                : error("Invalid syntax");
  } else if (sub == "sslkeyupload") {
    reply = options(words, {{"-f", true}, {"-t", true}}, o) ? keyUpload(s, o) : error("Invalid syntax");
  } else if (sub == "sslcertdownload") {
    reply = options(words, {{"-f", true}, {"-t", true}}, o) ? certDownload(s, o) : error("Invalid syntax");
  } else if (sub == "sslcsrgen") {
    reply = options(words, {{"-g", false}, {"-s", false}, {"-f", true}, {"-t", true}}, o) ? csrgen(s, o)
                                                                                          : error("Invalid syntax");
  } else {
    return false;
  }
  return true;
}

}  // namespace kivsim
