/*
 * Wraps a few POSIX calls behind plain C functions. The tick functions share one rule for
 * differences, and the sleep and key functions deal with interruption and terminal modes
 * themselves.
 */
#include "kivcommon/os_calls.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <termios.h>
#include <unistd.h>

#include "kivcommon/tracelog.h"

int OSIsAdmin(void) { return geteuid() == 0 ? 1 : 0; }

int OSFileExists(const char* path) {
  if (path == nullptr) {
    return 0;
  }
  FILE* f = fopen(path, "r");
  if (f == nullptr) {
    return 0;
  }
  fclose(f);
  return 1;
}

uint32_t OSGetTickCount(void) { return GetTickCount(); }

uint32_t OSTickDiff(uint32_t earlier, uint32_t now) {
  if (now >= earlier) {
    return now - earlier;
  }
  return now - earlier - 1u;  // the clock wrapped
}

uint32_t OSGetTimeDiff(uint32_t earlier) { return OSTickDiff(earlier, OSGetTickCount()); }

void OSSleep(uint32_t milliseconds) {
  struct timespec request;
  // Split because tv_nsec must stay below one second: 1500 becomes 1 s and 500000000 ns.
  request.tv_sec = static_cast<time_t>(milliseconds / 1000u);
  request.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
  struct timespec remaining = {0, 0};
  for (int attempt = 0; attempt <= 10; ++attempt) {
    if (nanosleep(&request, &remaining) == 0) {
      return;
    }
    if (errno != EINTR) {
      return;
    }
    request = remaining;  // interrupted: sleep the rest, at most 10 more times
  }
}

int getch(void) {
  struct termios saved;
  // When standard input is no terminal, the mode changes are skipped and the character is simply
  // read.
  bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTerminal) {
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  int c = getchar();
  if (haveTerminal) {
    // The saved mode is put back even when getchar returned EOF; otherwise the shell would be left
    // without echo.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  return c;
}
