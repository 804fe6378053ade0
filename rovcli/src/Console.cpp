/*
 * Writes printf-style text to either standard stream, with err() flushing standard output first so
 * earlier lines come out before the error.
 */
#include "rovcli/src/Console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace rov {

void out(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stdout, format, ap);
  va_end(ap);
  fflush(stdout);
}

void err(const char* format, ...) {
  fflush(stdout);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fflush(stderr);
}

void sysErr(const char* prefix) {
  // Saved first, because later library calls may change errno.
  int e = errno;
  char buf[256];
  const char* text = strerror_r(e, buf, sizeof buf);
  err("%s: %s\n", prefix, text);
}

}  // namespace rov
