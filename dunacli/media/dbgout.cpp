/*
 * Builds each message once in a stack buffer and sends that text to standard error and the system
 * log, opening the log on the first message if needed.
 */
#include "media/dbgout.h"

#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<bool> g_dbgInitialised{false};

const char* const kPriorityNames[8] = {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUG"};
}  // namespace

void IDBG_LINUXAPP_DbgInit() {
  if (g_dbgInitialised.exchange(true)) return;
  openlog(nullptr, LOG_PID, LOG_LOCAL0);
  setlogmask(LOG_UPTO(LOG_DEBUG));
}

void IDBG_LINUXAPP_DbgOut(int level, const char* format, ...) {
  if (!g_dbgInitialised.load()) IDBG_LINUXAPP_DbgInit();
  char text[2048];
  // The double modulo keeps the index within 0 to 7 even for a negative level: 130 gives 2,
  // CRITICAL, and -1 gives 7, DEBUG.
  int n = std::snprintf(text, sizeof text, "[%d %s]", int(getpid()), kPriorityNames[((level % 8) + 8) % 8]);
  if (n < 0) return;
  if (size_t(n) < sizeof text) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text + n, sizeof text - size_t(n), format, ap);
    va_end(ap);
  }
  std::fprintf(stderr, "%s\n", text);
  syslog(level, "%s", text);
}

void IDBG_LINUXAPP_DbgEnd() { g_dbgInitialised.store(false); }
