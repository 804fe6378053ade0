// The TOSK receiver over arbitrary bytes: messages one after the other until
// the input runs out; every failure must be one of the receiver's throws.
// The input's first eight bytes also give the disk id and status of the
// status message the client writes back, so its encoder runs on every input
// (the session target writes it only when its send thread wins the race
// with the session's stop).
#include <cstddef>
#include <cstdint>

#include "common/byteorder.h"
#include "receive_all.h"
#include "rovcli/src/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8) {
    rov::ClientStatusMessage status(int(wire::getBe32(data)), int32_t(wire::getBe32(data + 4)));
    (void)status.writeHeader();
    (void)status.writeBody();
  }
  rov::MemoryInputStream in(data, size);
  receiveAll(in);
  return 0;
}
