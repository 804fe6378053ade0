/*
 * Passes trace messages to the global object if one is set, prints component messages to an
 * attached stream, and reads big-endian numbers through the wire helpers.
 */
#include "rovcli/src/ATrace.h"

#include <cstdarg>

#include "common/byteorder.h"

namespace rov {

std::atomic<ATrace*> g_trace{nullptr};

void ATrace::traceMessage(int level, const char* format, ...) const {
  if (disabled_ || level > level_ || !format) return;
  // An enabled trace would format here; this program never enables it.
}

void trace(int level, const char* format, ...) {
  ATrace* t = g_trace.load(std::memory_order_relaxed);
  if (!t || t->isDisabled()) return;
  // The variable arguments are not forwarded, so the format goes as plain text and its percent
  // signs are not expanded.
  t->traceMessage(level, "%s", format);
}

int AComponentLog::print(const char* format, ...) const {
  if (!output_ || !enabled_) return 0;
  va_list ap;
  va_start(ap, format);
  int n = vfprintf(output_, format, ap);
  va_end(ap);
  return n;
}

uint16_t readU16BE(const uint8_t* bytes, size_t position) { return wire::getBe16(bytes + position); }
uint32_t readU32BE(const uint8_t* bytes, size_t position) { return wire::getBe32(bytes + position); }

}  // namespace rov
