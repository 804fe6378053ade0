// The TUNR session setup reply over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/ProtocolTUNR.h"
#include "rovcli/src/RovError.h"

// Reads one setup reply from the input: a RovError counts as a normal refusal, while a session id
// over 255 bytes or another exception crashes the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rov::MemoryInputStream in(data, size);
  try {
    rov::TunrReply r = rov::readSessionSetup(in);
    if (r.sessionId.size() > 255) __builtin_trap();
  } catch (const rov::RovError&) {
  }
  return 0;
}
