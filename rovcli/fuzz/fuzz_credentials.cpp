// The credentials reply: header scan of the first read, then the body reader.
#include <cstddef>
#include <cstdint>

#include "rovcli/src/Credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  rov::ReplyHeaders h = rov::scanReplyHeaders(text, size);
  if (h.bodyStart > size || h.bodyLength < 0 || h.bodyLength > rov::kMaxCredentialsBody) __builtin_trap();
  size_t start = h.bodyStart < size ? h.bodyStart : 0;
  rov::CredentialsResult r;
  rov::readCredentialsBody(text + start, size - start, r);
  return 0;
}
