// Signal set-up of kivadm. The signals below do not end the program; with the
// trace on, the handler writes one preformatted trace line with write(2),
// which is safe inside a signal handler (no allocation, no stdio).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/times.h>
#include <unistd.h>

#include "cli/dispatch.h"
#include "kivcommon/tracelog.h"

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE};

// "DEBUG: <file> [<line>]: KivadmControlHandler(" prepared at set-up.
char g_tracePrefix[128];
size_t g_tracePrefixLength = 0;

// Appends the decimal digits of value, at least minDigits of them.
size_t appendDecimal(char* to, unsigned long value, size_t minDigits) {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < minDigits) digits[n++] = '0';
  for (size_t i = 0; i < n; ++i) to[i] = digits[n - 1 - i];
  return n;
}

}  // namespace

void KivadmControlHandler(int signalNumber) {
  if (!TraceLogIsEnabled(TRACE_LEVEL_DEBUG)) {
    return;
  }
  const int savedErrno = errno;
  char line[200];
  struct tms unused;
  size_t n = appendDecimal(line, static_cast<uint32_t>(static_cast<unsigned long>(times(&unused)) * 10u), 8);
  line[n++] = ' ';
  memcpy(line + n, g_tracePrefix, g_tracePrefixLength);
  n += g_tracePrefixLength;
  n += appendDecimal(line + n, static_cast<unsigned long>(signalNumber), 1);
  static const char kTail[] = ") called\n";
  memcpy(line + n, kTail, sizeof kTail - 1);
  n += sizeof kTail - 1;
  ssize_t ignored = write(STDOUT_FILENO, line, n);
  (void)ignored;
  errno = savedErrno;
}

void KivadmOsInit(void) {
  int length =
      snprintf(g_tracePrefix, sizeof g_tracePrefix, "DEBUG: %s [%d]: KivadmControlHandler(", KIV_FILE, __LINE__);
  g_tracePrefixLength = length > 0 ? static_cast<size_t>(length) : 0;

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = KivadmControlHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals) {
    sigaction(signalNumber, &action, nullptr);
  }
}

void KivadmOsUninit(void) {}
