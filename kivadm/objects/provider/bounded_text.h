// Text appended to a caller's buffer within its size: a piece that would not
// fit whole is not written at all, the text stays terminated, and the overflow
// is remembered so the operation can answer 504 instead of passing a cut text
// off as complete.
#ifndef KIVADM_OBJECTS_PROVIDER_BOUNDED_TEXT_H
#define KIVADM_OBJECTS_PROVIDER_BOUNDED_TEXT_H

#include <cstdint>

struct MeBoundedText {
  char* text;
  uint32_t size;
  uint32_t used;
  bool overflow;
};

// Appends after the text already in the buffer (an unterminated buffer starts
// empty). size 0 or a null buffer overflows at the first piece.
MeBoundedText MeBoundedTextOpen(char* buffer, uint32_t size);
// Appends the formatted piece whole, or nothing (then overflow is set and every
// later piece is refused too). Returns whether it was written.
bool MeBoundedAppend(MeBoundedText* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
