// Services of the legacy shell: the message function and its log file, the
// texts for transport and firmware failures, the firmware text-command
// exchange, pass-through, file transfer, the password prompt and the shared
// routines of the handlers.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "legacy/shell/spadm.h"
#include "kivcommon/termtext.h"

namespace kivlegacy {

// Sends text to the user and the log, and commands to the firmware, with one return-code
// convention between them. Messages, formatted or plain, end in showAndLog, which tests the
// level's bits against g_verbo for the screen and g_log for the file; progress texts go round it.
// An exchange yields two results: the transport status, worded by spadm_tp_err_msg, and the
// firmware's own, worded by spadm_cmd_exit_msg, and both functions hand the status back so that
// callers can return it directly. The log handle lives from spadm_start_log to spadm_stop_log, and
// messages outside that span reach the screen only.
const char* const SPADM_CLEAR_LINE =
    "\r                                                                               \r";

namespace {
FILE* g_logHandle = nullptr;

// The local time in the fixed 25-character form ("Sun Dec 27 14:53:45 2026\n").
std::string timeText() {
  char buf[64];
  time_t now = time(nullptr);
  struct tm tmv;
  // strftime returns 0 and leaves the buffer undefined when the text does not fit, hence the fixed
  // fallback. Both texts end in a newline, which the log banners rely on to start their closing
  // row of stars.
  if (!localtime_r(&now, &tmv) || strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y\n", &tmv) == 0)
    return "unknown time\n";
  return buf;
}
}  // namespace

// ---------------------------------------------------------------- messages

namespace {
// Once set it stays set for the run; spadm_progress does not look at it.
bool g_messagesToStderr = false;

int showAndLog(int level, const char* text, bool fromFirmware) {
  if (!text) return 0;
  const uint32_t cls = static_cast<uint32_t>(level);
  // The two masks are tested separately, so one message may go to the screen, the log, both or
  // neither.
  if (cls & g_verbo) {
    FILE* to = g_messagesToStderr ? stderr : stdout;
    // Only the displayed copy of a firmware text is converted; the log below gets the text as it
    // came.
    std::fputs(fromFirmware ? KivadmControllerTextForStdout(text).c_str() : text, to);
    std::fflush(to);
  }
  if ((cls & g_log) && g_logHandle) {
    std::fputs(text, g_logHandle);
    std::fflush(g_logHandle);
  }
  return 0;
}

// A message of at most 1023 characters formatted from its arguments.
std::string formatted(const char* format, va_list ap) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, ap);
  return line;
}
}  // namespace

void spadmMessagesToStandardError() {
  // Output already buffered for stdout is pushed out first, so it is not overtaken by later
  // messages on stderr.
  std::fflush(stdout);
  g_messagesToStderr = true;
}

// The text is no format string: a '%' in it is printed as it stands.
int spadm_msg(int level, const char* text) { return showAndLog(level, text, false); }

int spadm_fw_msg(int level, const char* text) { return showAndLog(level, text, true); }

int spadm_msgf(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string line = formatted(format, ap);
  va_end(ap);
  return spadm_msg(level, line.c_str());
}

int spadm_progress(const char* text) {
  // Progress is neither logged nor sent to stderr, and is dropped when stdout is no terminal, so
  // piped output holds results only.
  if (!text || !(g_verbo & SPADM_MSG_OUT) || !KivadmStdoutIsTerminal()) return 0;
  std::fputs(text, stdout);
  std::fflush(stdout);
  return 0;
}

int spadm_progressf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string line = formatted(format, ap);
  va_end(ap);
  return spadm_progress(line.c_str());
}

int check_msg_level(const char* text, uint32_t* mask) {
  if (!text || !mask || !*text) return SPADM_ERROR;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, 16);
  // The whole text must be one hexadecimal number of at most three bits: "5" and "0x5" give 5, "8"
  // and "5x" are refused. strtoul takes a minus sign, so "-0" would pass as 0 without the last
  // test. On refusal *mask keeps its value.
  if (end == text || *end != '\0' || errno != 0 || v > 7 || text[0] == '-') return SPADM_ERROR;
  *mask = static_cast<uint32_t>(v);
  return 0;
}

// ---------------------------------------------------------------- the log

int spadm_start_log() {
  if (g_log == 0) return 0;
  // Append only, never through a symbolic link, never anything but a
  // regular file, readable by its owner alone: the shell may run as root.
  // Opened without blocking, so that a FIFO in its place cannot hold the run.
  int fd = open(g_logfile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  struct stat st;
  // The checks use the open descriptor, not the path, so they apply to the very file that will be
  // written. F_SETFL replaces the status flags: passing O_APPEND alone keeps appending and drops
  // O_NONBLOCK, which was wanted for the open only.
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_APPEND) != 0)) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0) {
    g_logHandle = fdopen(fd, "a");
    // A failed fdopen has not taken over the descriptor, so it must be closed here.
    if (!g_logHandle) close(fd);
  }
  if (!g_logHandle) {
    spadm_msgf(SPADM_MSG_ERR, "spadm: cannot open log file \"%s\"\n", g_logfile);
    return SPADM_ERROR;
  }
  std::fprintf(g_logHandle,
               "\n\n*******************************************************\n* kivadm log file opened at  "
               "%s*******************************************************\n",
               timeText().c_str());
  std::fflush(g_logHandle);
  return 0;
}

int spadm_stop_log() {
  if (g_log != 0 && g_logHandle) {
    std::fprintf(g_logHandle,
                 "\n*******************************************************\n* kivadm log file closed at  "
                 "%s*******************************************************\n",
                 timeText().c_str());
    std::fclose(g_logHandle);
  }
  // Later messages find a null handle and skip the log instead of writing to a closed stream.
  g_logHandle = nullptr;
  return 0;
}

// ---------------------------------------------------------------- firmware exchange

int send_rec_cmd(const char* command, char* reply, int* fwStatus) {
  // The return value is the transport status alone; the firmware's goes to *fwStatus. On this
  // early return neither reply nor *fwStatus is touched, so callers set both beforehand. reply
  // must hold SPADM_REPLY_SIZE bytes, since that size is passed on whatever the caller has.
  if (!pLibkiv || !pLibkiv->spcmpObjectName) return LIBKIV_UNKNOWN_FAILURE;
  return pLibkiv->spcmpObjectName(3, command, reply, SPADM_REPLY_SIZE, fwStatus);
}

int spadm_cmdcat(int argc, char* const argv[], char* out) {
  // out needs SPADM_CMDLINE_BUDGET + 1 bytes. Each word costs its length plus one for the blank
  // after it: "get" and "x" use 4 + 2 = 6 and give "get x " with the blank kept. A line that uses
  // the budget exactly still has room for the final NUL.
  out[0] = '\0';
  int budget = SPADM_CMDLINE_BUDGET;
  size_t used = 0;
  for (int i = 0; i < argc; ++i) {
    const size_t n = std::strlen(argv[i]);
    budget -= static_cast<int>(n) + 1;
    if (budget < 0) {
      // Refused by the firmware: never a cut command.
      std::strcpy(out, "!?");
      break;
    }
    std::memcpy(out + used, argv[i], n);
    used += n;
    out[used++] = ' ';
    out[used] = '\0';
  }
  return 0;
}

int spadm_cmd_exit_msg(int fwStatus, const char* reply) {
  if (fwStatus == 0) {
    spadm_fw_msg(SPADM_MSG_OUT, reply);
  } else {
    spadm_msgf(SPADM_MSG_ERR, "%s Firmware: ", g_hdr);
    spadm_fw_msg(SPADM_MSG_ERR, reply);
  }
  return fwStatus;
}

int spadm_sendcommand(int argc, char* argv[]) {
  char line[SPADM_CMDLINE_BUDGET + 1];
  spadm_cmdcat(argc, argv, line);
  char reply[SPADM_REPLY_SIZE];
  // A zeroed reply prints as an empty text if the library writes nothing into it.
  std::memset(reply, 0, sizeof reply);
  int fw = 0;
  int st = send_rec_cmd(line, reply, &fw);
  // With a transport failure the firmware's status means nothing, so it is not looked at. The
  // result is 0 only when both succeeded.
  if (st != 0) return spadm_tp_err_msg(st);
  return spadm_cmd_exit_msg(fw, reply);
}

int spadm_tp_err_dflt(int status) {
  spadm_msgf(SPADM_MSG_OUT, "%s Transport: ERROR: (RC=%d)\n", g_hdr, status);
  return status;
}

int spadm_tp_err_msg(int status) {
  char text[256];
  if (!pLibkiv || !pLibkiv->okivGetErrorMessage || pLibkiv->okivGetErrorMessage(status, text, sizeof text) != 0)
    return spadm_tp_err_dflt(status);
  // A formatted error line holds at most 255 characters.
  std::string line = std::string(g_hdr) + " ERROR - " + text + "\n";
  // The length counts header and newline: with a 6-character header, a text of 59 makes 6 + 9 + 59
  // + 1 = 75 and stays on one line, while one of 60 moves to a line of its own.
  if (line.size() > 75) line = std::string(g_hdr) + " ERROR \n" + text + "\n";
  if (line.size() > 255) line.resize(255);
  spadm_msg(SPADM_MSG_ERR, line.c_str());
  return status;
}

// ---------------------------------------------------------------- files

int spadm_getfile(const char* localPath, const char* kivFile) {
  // A missing library or entry point returns an error without a message; a failed transfer is
  // reported here, so callers need not report it again.
  if (!pLibkiv || !pLibkiv->okivGetFile) return SPADM_ERROR;
  int st = pLibkiv->okivGetFile(3, localPath, kivFile);
  return st != 0 ? spadm_tp_err_msg(st) : 0;
}

int spadm_putfile(const char* localPath, const char* kivFile) {
  if (!pLibkiv || !pLibkiv->okivPutFile) return SPADM_ERROR;
  int st = pLibkiv->okivPutFile(3, localPath, kivFile);
  return st != 0 ? spadm_tp_err_msg(st) : 0;
}

int spadm_open(const char* path, const char* mode) {
  if (!path || !mode) return -1;
  int flags = O_RDONLY;
  if (mode[0] == 'w') flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags = O_WRONLY | O_CREAT | O_APPEND;
  // A '+' swaps the access mode for read-write and keeps the create, truncate or append flags
  // chosen above: "a+" still appends.
  if (std::strchr(mode, '+')) flags = (flags & ~(O_WRONLY | O_RDONLY)) | O_RDWR;
  return open(path, flags | O_CLOEXEC, 0600);
}

int spadm_close(int fd) { return fd >= 0 ? close(fd) : -1; }

int spadm_write(int fd, const void* data, size_t length) {
  size_t done = 0;
  const char* p = static_cast<const char*>(data);
  // write may take only part of the data, so the rest is offered again. An error other than an
  // interruption ends the loop, and the count returned is then below length, which is how callers
  // detect it.
  while (done < length) {
    ssize_t n = write(fd, p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int>(done);
}

// ---------------------------------------------------------------- small routines

int spadm_delay(int seconds) {
  if (seconds < 0) return 16;
  struct timespec left = {seconds, 0};
  // nanosleep stores the unslept time back in left, so a signal does not restart the full wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  return 0;
}

int getPasswordFromUser(char out[256]) {
  struct termios saved;
  // Fails when standard input is no terminal, before anything is read.
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return -1;
  out[0] = '\0';
  // One word: a password typed with blanks ends at the first blank.
  int n = std::scanf("%255s", out);
  // The user's Enter was not echoed, so the line is ended here.
  std::fputs("\n", stdout);
  std::fflush(stdout);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return n == 1 ? 0 : -1;
}

int spadm_getuid(char* out) {
  std::sprintf(out, "%s_%s", SPADM_PROGRAM, "LINUX");
  return 0;
}

int GetKivPFType(uint32_t* type) {
  char text[80] = {0};
  int fw = 0;
  int st = pLibkiv ? pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), 1, 2, 0, text, sizeof text, &fw)
                   : LIBKIV_UNKNOWN_FAILURE;
  // The reply is hexadecimal text, "10" giving 16. *type is written only when transport and
  // firmware both succeeded.
  if (st == 0 && fw == 0) {
    *type = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
    return 0;
  }
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: objectIdGet failure for pfTypeStr RC = %d\n", g_hdr, fw);
  return SPADM_ERROR;
}

int spadmCompareVersions(const char* a, const char* b) {
  // Part by part, each as the number its leading digits give; a missing
  // part counts as 0, so "3.2" equals "3.2.0" and "3.10" is above "3.9".
  while (*a || *b) {
    unsigned long x = 0, y = 0;
    // Parts too long for a number saturate rather than wrap.
    constexpr unsigned long kMax = 1000000000000UL;
    for (; std::isdigit(static_cast<unsigned char>(*a)); ++a)
      x = x >= kMax ? kMax : x * 10 + static_cast<unsigned long>(*a - '0');
    for (; std::isdigit(static_cast<unsigned char>(*b)); ++b)
      y = y >= kMax ? kMax : y * 10 + static_cast<unsigned long>(*b - '0');
    // The first differing part decides: for "3.10" and "3.9" the 3s match, then 10 > 9 gives 1.
    // Whatever follows a part's digits is skipped up to the dot, so "1.2a" equals "1.2b".
    if (x != y) return x < y ? -1 : 1;
    while (*a && *a != '.') ++a;
    while (*b && *b != '.') ++b;
    if (*a == '.') ++a;
    if (*b == '.') ++b;
  }
  return 0;
}

void spadmFirmwareVersionOfReply(const char* reply, char* out, size_t outSize) {
  // Takes what stands between the first and second '=', or the whole reply when there is none, and
  // trims it: "REV= 1.20 \n" gives "1.20". outSize must be at least 1; a longer version is cut to
  // fit.
  const char* from = std::strchr(reply, '=');
  from = from ? from + 1 : reply;
  const char* to = std::strchr(from, '=');
  size_t n = to ? static_cast<size_t>(to - from) : std::strlen(from);
  while (n > 0 && std::isspace(static_cast<unsigned char>(*from))) {
    ++from;
    --n;
  }
  while (n > 0 && std::isspace(static_cast<unsigned char>(from[n - 1]))) --n;
  if (n >= outSize) n = outSize - 1;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

int verifyKivFwVer(const char* minimum) {
  char reply[SPADM_REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  int fw = 0;
  int st = send_rec_cmd("o3debug propget FIRMWARE_REVISION", reply, &fw);
  if (st != 0) return spadm_tp_err_msg(st);
  if (fw == 0 || reply[0] != '\0') {
    char version[128];
    spadmFirmwareVersionOfReply(reply, version, sizeof version);
    if (spadmCompareVersions(version, minimum) >= 0) return 0;
    spadm_msgf(SPADM_MSG_ERR, "ERROR: This command is only supported on KIV firmware version %s or later.\n", minimum);
    return SPADM_ERROR;
  }
  // Reached only with a failing firmware status and an empty reply, so a fixed text stands in and
  // the returned status is never 0.
  return spadm_cmd_exit_msg(fw, "ERROR: Could not return target firmware version.");
}

const char* strsearch(const char* text, const char* pattern) {
  // strstr would find an empty pattern at the start of any text; here it counts as not found.
  if (!text || !pattern || !*text || !*pattern) return nullptr;
  return std::strstr(text, pattern);
}

int spadm_util_find_num(char* text, uint32_t* out) {
  // Takes the last run of digits and cuts text where it starts: "slot12port7x" gives 7 and leaves
  // "slot12port". A leading 0 means octal, so "010" gives 8. The digits are copied to run first
  // because the cut overwrites the first of them.
  if (!text || !out) return 1;
  char* last = nullptr;
  for (char* p = text; *p;) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      last = p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    } else {
      ++p;
    }
  }
  if (!last) return 1;
  char run[64];
  size_t n = 0;
  while (std::isdigit(static_cast<unsigned char>(last[n])) && n < sizeof run - 1) {
    run[n] = last[n];
    ++n;
  }
  run[n] = '\0';
  *last = '\0';
  *out = static_cast<uint32_t>(std::strtoul(run, nullptr, run[0] == '0' ? 8 : 10));
  return 0;
}

int build_test_file() { return 0; }

int spadmParseIndex(const char* text) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // The end test refuses "12a" and "abc"; an overflowing number comes back as the largest or
  // smallest long and fails the range.
  return (*end == '\0' && v >= 1 && v <= 16) ? static_cast<int>(v) : -1;
}

}  // namespace kivlegacy
