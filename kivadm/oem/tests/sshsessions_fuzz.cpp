// Fuzz target: the session list parse and the public key unpack over
// arbitrary bytes; nothing may be read past the input or written past the
// list and the record.
#include "oem/kivsshsessions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > KIV_SESSION_LIST_SIZE) return 0;
  std::vector<uint8_t> in(data, data + size);  // exactly the bytes received
  std::vector<uint8_t> list(KIV_SESSION_LIST_SIZE, 0);
  if (kivSessionParse(in.data(), in.size(), list.data()) > KIV_SESSION_ENTRIES) __builtin_trap();
  std::vector<uint8_t> record(KIV_PKSSH_RECORD_SIZE, 0);
  kivPkSshUnpack(in.data(), in.size(), record.data());
  return 0;
}
