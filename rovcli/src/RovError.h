// Failures of the client are thrown as plain texts (RovError) and caught by
// the application's operations, which print them and turn them into a status.
#pragma once

#include <string>

namespace rov {

class RovError {
 public:
  explicit RovError(std::string text) : text_(std::move(text)) {}
  const char* what() const { return text_.c_str(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The user asked to stop on certificate errors (-S) and the peer's certificate
// failed: the messages are already printed, the program ends with status 1.
class CertificateStop : public RovError {
 public:
  CertificateStop() : RovError("Rovcli not continuing execution.") {}
};

}  // namespace rov
