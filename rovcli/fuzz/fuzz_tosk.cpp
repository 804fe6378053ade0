// The TOSK receiver over arbitrary bytes: messages one after the other until
// the input runs out; every failure must be one of the receiver's throws.
#include <cstddef>
#include <cstdint>

#include "receive_all.h"
#include "rovcli/src/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rov::MemoryInputStream in(data, size);
  receiveAll(in);
  return 0;
}
