// Certificate signing requests made by the simulated controller, and the
// checks of uploaded certificates, keys and PKCS#12 files.
#pragma once

#include "state.h"

#include <string>

namespace kivsim {

// The CSR status byte (token 16h index 4).
enum : uint8_t { kCsrGenerated = 0, kCsrInProgress = 12, kCsrFailed = 13, kCsrNone = 14 };

// A PEM certificate signing request for the common name, signed with a new
// RSA key whose PEM goes into *keyPem; empty when OpenSSL fails.
std::string makeCsr(const std::string& commonName, std::string* keyPem);

// True when the bytes hold a PEM private key.
bool isPrivateKey(const Bytes& pem);

// The certificate of a PKCS#12 file as PEM: false when the file or the PIN
// is wrong.
bool pkcs12Certificate(const Bytes& der, const std::string& pin, Bytes* certPem);

// The common name of the CSR settings token (09h).
std::string csrSettingsCommonName(State& s);

}  // namespace kivsim
