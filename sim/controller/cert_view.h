// The controller's text view of a stored certificate.
#pragma once

#include "state.h"

#include <string>

namespace kivsim {

// "subject=...", "issuer=...", "serial=...", "notBefore=...", "notAfter=..."
// lines of a PEM certificate; empty when the bytes are no certificate.
std::string certView(const Bytes& pem);

}  // namespace kivsim
