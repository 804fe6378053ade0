/*
 * Builds PEM text from OpenSSL objects and checks key and PKCS#12 bytes handed in by a caller. The
 * public functions create their objects, chain the OpenSSL calls so that the first failure skips
 * the rest, and free what they made before returning. The free functions accept null, so a
 * half-built set needs no separate path.
 */
#include "csr_make.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace kivsim {

namespace {

std::string bioText(BIO* b) {
  // The pointer refers to the BIO's own buffer, so the text is copied here, before the caller
  // frees the BIO.
  char* data = nullptr;
  long n = BIO_get_mem_data(b, &data);
  return std::string(data, size_t(n > 0 ? n : 0));
}

}  // namespace

std::string makeCsr(const std::string& commonName, std::string* keyPem) {
  std::string out;
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509_REQ* req = X509_REQ_new();
  BIO* reqBio = BIO_new(BIO_s_mem());
  BIO* keyBio = BIO_new(BIO_s_mem());
  X509_NAME* name = req ? X509_REQ_get_subject_name(req) : nullptr;
  // Name and public key go in before signing because the signature covers them; X509_REQ_sign
  // returns the signature's length, hence > 0 and not == 1.
  if (key && req && reqBio && keyBio && name &&
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                                 -1, -1, 0) == 1 &&
      X509_REQ_set_pubkey(req, key) == 1 && X509_REQ_sign(req, key, EVP_sha256()) > 0 &&
      PEM_write_bio_X509_REQ(reqBio, req) == 1 &&
      PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
    // Set only after both PEM writes succeeded, so a failure leaves *keyPem untouched.
    out = bioText(reqBio);
    if (keyPem) *keyPem = bioText(keyBio);
  }
  BIO_free(keyBio);
  BIO_free(reqBio);
  X509_REQ_free(req);
  EVP_PKEY_free(key);
  return out;
}

bool isPrivateKey(const Bytes& pem) {
  if (pem.empty()) return false;
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  if (!in) return false;
  EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  EVP_PKEY_free(key);
  return key != nullptr;
}

bool pkcs12Certificate(const Bytes& der, const std::string& pin, Bytes* certPem) {
  if (der.empty()) return false;
  BIO* in = BIO_new_mem_buf(der.data(), int(der.size()));
  PKCS12* p12 = in ? d2i_PKCS12_bio(in, nullptr) : nullptr;
  BIO_free(in);
  if (!p12) return false;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // A PKCS#12 file can parse well and hold no certificate, so cert is tested too.
  bool ok = PKCS12_parse(p12, pin.c_str(), &key, &cert, nullptr) == 1 && cert != nullptr;
  PKCS12_free(p12);
  if (ok) {
    BIO* out = BIO_new(BIO_s_mem());
    ok = out && PEM_write_bio_X509(out, cert) == 1;
    if (ok) {
      std::string t = bioText(out);
      certPem->assign(t.begin(), t.end());
    }
    BIO_free(out);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

}  // namespace kivsim
