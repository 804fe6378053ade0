// Random lines (up to the 1024-byte record) to the log line parser, both log
// kinds: every field stays terminated inside its area.
#include "accessors/logs.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1023) size = 1023;
  std::string line(reinterpret_cast<const char*>(data), size);
  for (bool controller : {false, true}) {
    LogLineRecord r;
    std::memset(&r, 0, sizeof r);
    LogParseLine(line.c_str(), controller, &r);
    if (strnlen(r.date, sizeof r.date) == sizeof r.date) std::abort();
    if (strnlen(r.source, sizeof r.source) == sizeof r.source) std::abort();
    if (strnlen(r.message, sizeof r.message) == sizeof r.message) std::abort();
    if (r.severity[0]) std::abort();
  }
  return 0;
}
