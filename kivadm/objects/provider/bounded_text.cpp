/*
 * Builds text in a fixed buffer piece by piece: opening finds the end of the present text, and
 * each append measures its piece before writing it.
 */
#include "objects/provider/bounded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

MeBoundedText MeBoundedTextOpen(char* buffer, uint32_t size) {
  MeBoundedText out{buffer, size, 0, false};
  if (buffer == nullptr || size == 0) {
    out.size = 0;
    return out;
  }
  const void* end = memchr(buffer, '\0', size);
  if (end == nullptr) {
    buffer[0] = '\0';
  } else {
    out.used = static_cast<uint32_t>(static_cast<const char*>(end) - buffer);
  }
  return out;
}

bool MeBoundedAppend(MeBoundedText* out, const char* format, ...) {
  if (out->overflow || out->size == 0) {
    out->overflow = true;
    return false;
  }
  va_list args;
  va_start(args, format);
  // The rule used < size keeps this above 0. With size 10 and used 6 the room is 4: three
  // characters fit, four do not, as the terminator needs a byte.
  const uint32_t room = out->size - out->used;  // includes the terminator
  char* at = out->text + out->used;
  // Formats into a copy first, so a piece that does not fit leaves the text as it was.
  va_list again;
  // The measuring pass uses up its argument list, so the real write needs the other one.
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (length < 0 || static_cast<uint32_t>(length) >= room) {
    va_end(args);
    out->overflow = true;
    return false;
  }
  vsnprintf(at, room, format, args);
  va_end(args);
  out->used += static_cast<uint32_t>(length);
  return true;
}
