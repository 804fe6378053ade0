// The middleware's certificate, key and CSR command texts, run on the same
// certificate store the controller's token slots serve.
#pragma once

#include "state.h"

#include <string>
#include <vector>

namespace kivsim {

// Runs the words of one command text ("kivadm", the subcommand, its words)
// when they name sslcertview, sslcertupload, sslkeyupload, sslcertdownload
// or sslcsrgen; false otherwise.
bool middlewareCertCommand(State& s, const std::vector<std::string>& words, std::string& reply);

// The state key of a certificate store slot (token 16h index, as the token
// area keeps it).
std::string certSlotKey(uint8_t index);

}  // namespace kivsim
