// TEMPORARY: trace and output until the common services land.
#include "common/kivadmprint.h"
#include "common/tracelog.h"
#include <cstdarg>
#include <cstdio>
// Starts at 0, so nothing is traced until TraceLogSetLevel sets a mask.
static uint32_t g_level;
void TraceLogSetLevel(uint32_t mask) { g_level = mask; }
void TraceLogSetComponent(uint32_t) {}
void TraceLogSetTarget(uint32_t) {}
void TraceLogMessage(uint32_t level, const char* format, ...) {
  // One common bit is enough: a mask of 24 (8 + 16) lets error and debug messages through and
  // holds back info, which is 2.
  if (!(level & g_level)) return;
  va_list ap;
  va_start(ap, format);
  vprintf(format, ap);
  va_end(ap);
}
void TraceHexDump(uint32_t level, const char* title, const void* data, uint32_t length) {
  if (!(level & g_level) || !length) return;
  printf("%s", title);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // A line ends after 16 bytes and after the last byte, so 20 bytes print as lines of 16 and 4.
  for (uint32_t i = 0; i < length; ++i) printf("%02X%s", p[i], (i % 16 == 15 || i + 1 == length) ? "\n" : " ");
}
int KivadmPrint(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vprintf(format, ap);
  va_end(ap);
  printf("\n");
  // The count is vprintf's own, without the added newline.
  return n;
}
int KivadmError(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  fprintf(stderr, "ERROR: ");
  int n = vfprintf(stderr, format, ap);
  va_end(ap);
  fprintf(stderr, "\n");
  return n;
}
