/*
 * Writes trace text and hex dumps to standard output under process-wide masks. TraceLogMessage and
 * TraceHexDump both ask TraceLogIsEnabled first and send their text through writeText, which
 * checks the target bit. The level mask starts at zero, so nothing appears until TraceLogSetLevel
 * is called. Dump rows carry no time prefix, since they do not pass through TraceLogMessage.
 */
#include "kivcommon/tracelog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/times.h>

namespace {

// Process-wide settings. Plain words: kivadm is one thread, and the signal
// handler only reads them.
volatile uint32_t g_levelMask = 0;
// Not matched against single messages: TraceLogIsEnabled only tests it for zero, which turns the
// whole trace off.
volatile uint32_t g_componentMask = 0xFFFFFFFFu;
volatile uint32_t g_targetBits = TRACE_TARGET_STDOUT;
const bool g_timePrefix = true;

void writeText(const char* text, size_t length) {
  if (g_targetBits & TRACE_TARGET_STDOUT) {
    fwrite(text, 1, length, stdout);
  }
}

}  // namespace

uint32_t GetTickCount(void) {
  // The factor 10 gives milliseconds at 100 clock ticks a second, so the value moves in steps of
  // 10 and wraps at 32 bits.
  struct tms unused;
  return static_cast<uint32_t>(static_cast<unsigned long>(times(&unused)) * 10u);
}

void TraceLogSetLevel(uint32_t mask) { g_levelMask = mask; }
void TraceLogSetComponent(uint32_t mask) { g_componentMask = mask; }
void TraceLogSetTarget(uint32_t bits) { g_targetBits = bits; }

int TraceLogIsEnabled(uint32_t level) {
  if (g_levelMask == 0 || g_componentMask == 0 || g_targetBits == 0) {
    return 0;
  }
  // Levels are bits: with mask 24, levels 8 and 16 pass and level 2 does not.
  return (level & g_levelMask) != 0 ? 1 : 0;
}

void TraceLogMessage(uint32_t level, const char* format, ...) {
  if (!TraceLogIsEnabled(level) || format == nullptr) {
    return;
  }
  char* buffer = static_cast<char*>(calloc(TRACE_BUFFER_SIZE, 1));
  if (buffer == nullptr) {
    return;
  }
  size_t used = 0;
  if (g_timePrefix) {
    int n = snprintf(buffer, TRACE_BUFFER_SIZE, "%08u ", GetTickCount());
    used = n > 0 ? static_cast<size_t>(n) : 0;
  }
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer + used, TRACE_BUFFER_SIZE - used, format, args);
  va_end(args);
  // A message that does not fit is dropped whole, never cut.
  if (n >= 0 && used + static_cast<size_t>(n) < TRACE_BUFFER_SIZE) {
    writeText(buffer, used + static_cast<size_t>(n));
  }
  free(buffer);
}

void TraceHexDump(uint32_t level, const char* title, const void* data, uint32_t length) {
  if (!TraceLogIsEnabled(level) || data == nullptr || length == 0) {
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The dump shows the low 32 bits of addresses so that its rows keep their layout.
  const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  char line[160];

  if (title != nullptr) {
    writeText(title, strlen(title));
  }
  int n = snprintf(line, sizeof line, "             Starting Address: 0x%08X   Length: %d(0x%02X)\n", base,
                   static_cast<int>(length), length);
  writeText(line, static_cast<size_t>(n));

  for (uint32_t offset = 0; offset < length; offset += 16) {
    char row[80];
    snprintf(row, sizeof row, "%08X  __ __ __ __ __ __ __ __-__ __ __ __ __ __ __ __|        -        |",
             base + offset);
    static const char hex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < 16 && offset + i < length; ++i) {
      uint8_t b = bytes[offset + i];
      // Eight address digits and two blanks put the first pair at column 10, and each pair with
      // its separator takes three columns. Byte 8 therefore lands in columns 34 and 35.
      row[10 + 3 * i] = hex[b >> 4];
      row[11 + 3 * i] = hex[b & 0x0F];
      // The text part starts at column 58, after the bar at 57. The dash at column 66 shifts the
      // second half by one, so byte 7 goes to 65 and byte 8 to 67. A short last row keeps its
      // underscores and blanks.
      row[(i < 8 ? 58 : 59) + i] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    n = snprintf(line, sizeof line, "   %s\n", row);
    writeText(line, static_cast<size_t>(n));
  }
  writeText("\n", 1);
}
