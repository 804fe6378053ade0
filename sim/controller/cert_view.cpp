/*
 * Turns a PEM certificate into name=value text lines by way of OpenSSL. The bytes are parsed from
 * a memory BIO into an X509, whose fields are appended to one string; empty or unparsable input
 * gives an empty string.
 */
#include "cert_view.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace kivsim {

namespace {

std::string timeText(const ASN1_TIME* t) {
  BIO* b = BIO_new(BIO_s_mem());
  if (!b) return "";
  ASN1_TIME_print(b, t);
  char* data = nullptr;
  long n = BIO_get_mem_data(b, &data);
  // The bytes belong to the BIO, so they are copied before BIO_free.
  std::string out(data, size_t(n > 0 ? n : 0));
  BIO_free(b);
  return out;
}

}  // namespace

std::string certView(const Bytes& pem) {
  if (pem.empty()) return "";
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  if (!in) return "";
  X509* x = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  if (!x) return "";
  char name[512];
  std::string out = "subject=";
  out += X509_NAME_oneline(X509_get_subject_name(x), name, sizeof name);
  out += "\nissuer=";
  // The buffer can be reused because the subject text is already copied into out.
  out += X509_NAME_oneline(X509_get_issuer_name(x), name, sizeof name);
  BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get_serialNumber(x), nullptr);
  char* hex = serial ? BN_bn2hex(serial) : nullptr;
  out += "\nserial=" + std::string(hex ? hex : "");
  OPENSSL_free(hex);
  BN_free(serial);
  out += "\nnotBefore=" + timeText(X509_get0_notBefore(x));
  out += "\nnotAfter=" + timeText(X509_get0_notAfter(x)) + "\n";
  X509_free(x);
  return out;
}

}  // namespace kivsim
