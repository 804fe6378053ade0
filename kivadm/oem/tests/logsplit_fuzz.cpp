// Fuzz target: the log split over arbitrary text; nothing may be written
// past the cache or read past the text.
#include "oem/kivlogcache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  static auto cache = std::make_unique<KivLogCache>();
  std::vector<char> text(data, data + size);
  text.push_back(0);
  kivLogSplit(text.data(), size, cache.get());
  if (cache->count > KIV_LOG_RECORDS) __builtin_trap();
  return 0;
}
