// The reply header reader of the two TLS sockets (remote and legacy): whole
// records go into the caller's buffer until it holds the blank line ending
// the headers, and the bytes that came after it are kept for the body.
#pragma once

#include <cstdint>

namespace kivtls {

// Bytes taken from the TLS layer after the reply headers and not yet handed
// out: at most one TLS record (16 KiB of plain text). All zero is empty, so
// a socket record cleared whole starts with nothing kept.
constexpr uint32_t KEPT_BYTES_AREA = 16384;

struct KeptBytes {
  uint32_t start;
  uint32_t end;
  char area[KEPT_BYTES_AREA];

  bool empty() const { return start == end; }
  void clear() { start = end = 0; }
  // Copies at most length kept bytes to out: the count copied.
  uint32_t take(char* out, uint32_t length);
  // take, then starts the area over when nothing is left (a body read).
  uint32_t handOut(char* out, uint32_t length);
};

enum class HeaderRead {
  Complete,  // the buffer holds the headers and their blank line
  NoBytes,   // nothing more came (the reader returned 0)
  Overflow,  // the headers do not fit in the buffer
};

// What the header split found in out after count bytes: the end of the
// blank line (offset past it), or 0 while it has not come. `from` is where
// the search starts (the last three bytes of the earlier part may begin it).
uint32_t HeaderEnd(const char* out, uint32_t from, uint32_t count);
// Puts the bytes of out past end (count - end of them) back as the kept
// bytes, or, when they came from the kept bytes, leaves them there.
void KeepAfterHeaders(KeptBytes& kept, bool fromKept, char* out, uint32_t end, uint32_t count);

// Fills out (size bytes, terminated) with the reply headers: first the kept
// bytes, then what readMore(to, length, already) returns, each call at most
// one record (KEPT_BYTES_AREA); `already` is the count in out so far.
// readMore returns the bytes it put at `to`, 0 when no more come. On
// NoBytes *count holds the bytes read.
template <typename ReadMore>
HeaderRead ReadHttpHeaders(KeptBytes& kept, char* out, uint32_t size, uint32_t* countOut, ReadMore readMore) {
  uint32_t count = 0;
  while (count < size - 1) {
    const uint32_t room = size - 1 - count;
    const bool fromKept = !kept.empty();
    const uint32_t chunk = room < KEPT_BYTES_AREA ? room : KEPT_BYTES_AREA;
    const uint32_t k = fromKept ? kept.take(out + count, room) : readMore(out + count, chunk, count);
    if (k == 0) {
      out[count] = '\0';
      *countOut = count;
      return HeaderRead::NoBytes;
    }
    const uint32_t from = count >= 3 ? count - 3 : 0;
    count += k;
    out[count] = '\0';
    const uint32_t end = HeaderEnd(out, from, count);
    if (end == 0) continue;
    KeepAfterHeaders(kept, fromKept, out, end, count);
    *countOut = count;
    return HeaderRead::Complete;
  }
  out[size - 1] = '\0';
  *countOut = count;
  return HeaderRead::Overflow;
}

}  // namespace kivtls
