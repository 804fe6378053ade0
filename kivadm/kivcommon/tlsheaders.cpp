/*
 * Splits a reply into headers and body: HeaderEnd finds where the blank line ends, and
 * KeepAfterHeaders leaves what follows in KeptBytes.
 */
#include "kivcommon/tlsheaders.h"

#include <cstring>

namespace kivtls {

uint32_t KeptBytes::take(char* out, uint32_t length) {
  uint32_t k = end - start;
  if (k > length) k = length;
  std::memcpy(out, area + start, k);
  start += k;
  return k;
}

uint32_t KeptBytes::handOut(char* out, uint32_t length) {
  const uint32_t k = take(out, length);
  if (empty()) clear();
  return k;
}

uint32_t HeaderEnd(const char* out, uint32_t from, uint32_t count) {
  const void* found = memmem(out + from, count - from, "\r\n\r\n", 4);
  if (!found) return 0;
  return static_cast<uint32_t>(static_cast<const char*>(found) - out) + 4;
}

void KeepAfterHeaders(KeptBytes& kept, bool fromKept, char* out, uint32_t end, uint32_t count) {
  const uint32_t excess = count - end;
  if (fromKept) {
    // take() only moved start forward, so the excess still lies in area and stepping back uncovers
    // it.
    kept.start -= excess;
  } else {
    std::memcpy(kept.area, out + end, excess);
    kept.start = 0;
    kept.end = excess;
  }
  // The extra byte is the terminator at out[count].
  std::memset(out + end, 0, excess + 1);
  if (kept.empty()) kept.clear();
}

}  // namespace kivtls
