// A fuzz target that overflows a signed addition on one input: the fuzz
// set-up test runs it to show that undefined behaviour fails a fuzz run.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
volatile int g_base = INT_MAX;
volatile int g_sum = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "OVERFLOW", 8) == 0) g_sum = g_base + static_cast<int>(size);
  return 0;
}
