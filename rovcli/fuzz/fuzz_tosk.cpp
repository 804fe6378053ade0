// The TOSK receiver over arbitrary bytes: messages one after the other until
// the input runs out; every failure must be one of the receiver's throws.
#include <cstddef>
#include <cstdint>

#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rov::MemoryInputStream in(data, size);
  rov::PacketReceiver receiver;
  for (int i = 0; i < 64; ++i) {
    try {
      auto p = receiver.receive(in);
      if (p) {
        (void)p->getName();
        (void)p->getDiskId();
      }
    } catch (const rov::RovError&) {
      break;
    } catch (int) {
      break;
    }
  }
  return 0;
}
