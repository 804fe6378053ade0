// Control of the fuzzing stand-in of the host IPMI library: the bytes its
// entry points answer with, in call order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Every later call takes its answer from these bytes (copied), in order:
//   a typed read:  [selector][length][length bytes]: selector below F0h is a
//                  block of the bytes (at least 256, zeros after them), E0h-EFh
//                  no block, F0h-FFh a failure status and no block
//   a write or a call answering a status: [selector] (below F0h success)
//   a count:       [count]
//   the raw command: [selector][length][length bytes] as the response buffer
// When the bytes run out, reads fail with status 10C1h, counts answer 0.
void kivfuzz_kordi_feed(const uint8_t* data, size_t size);
// Blocks handed out and not given back yet.
long kivfuzz_kordi_blocks_out(void);
}
