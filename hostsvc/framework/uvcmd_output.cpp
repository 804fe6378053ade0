// The run's writers, the name/value line, the byte dump and the error list.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <mutex>

#include "hostsvc/framework/uvcmd.h"
#include "hostsvc/framework/uvcmd_internal.h"

// Formats the run's text and writes it to the output or error side. The Out and Err writers funnel
// into UVCmdOutErrf, which picks the stream, flushes it and records a failed write in state shared
// by all threads under one mutex, until UVCmdOutputErrorTake fetches and clears it. Words meant
// for display first pass a filter that stars out password values. Parameter errors take a slower
// path: they gather in the control's errList as NUL-terminated strings and are printed together
// later.
uintptr_t* UVCmdModGetOrigECI(void) { return &gCD.savedECI; }

namespace {
// The run's first failed write: its errno and where it went (worker threads
// write through the same run).
std::mutex gOutputErrorMu;
int gOutputError = 0;
std::string gOutputErrorWhere;
}  // namespace

void UVCmdNoteOutputError(const UVCmdControl* pCtl, bool errSide, int err) {
  std::lock_guard<std::mutex> lock(gOutputErrorMu);
  if (gOutputError != 0) return;
  // Zero stands for "no failure" in gOutputError, so a failure without an errno is stored as EIO;
  // otherwise it would be lost.
  gOutputError = err != 0 ? err : EIO;
  const char* path = errSide ? pCtl->errPath : pCtl->outPath;
  gOutputErrorWhere = path[0] != '\0' ? path : (errSide ? "standard error" : "standard output");
}

void UVCmdOutputErrorReset() {
  std::lock_guard<std::mutex> lock(gOutputErrorMu);
  gOutputError = 0;
  gOutputErrorWhere.clear();
}

// Reads and clears under one lock, so a failure is handed out once and one noted meanwhile by
// another thread is kept for the next call. Returns 0 and an empty where if nothing failed.
int UVCmdOutputErrorTake(std::string* where) {
  std::lock_guard<std::mutex> lock(gOutputErrorMu);
  int err = gOutputError;
  if (where != nullptr) *where = gOutputErrorWhere;
  gOutputError = 0;
  gOutputErrorWhere.clear();
  return err;
}

namespace {
// Each entry must end in "=": IsSecretName cuts that last character off to match the bare name.
const char* const kSecretNames[] = {"newpw=", "oldpw=", "password="};

// The word is a password's name, with its "=" (withSign) or without.
bool IsSecretName(const char* word, bool withSign) {
  if (word == nullptr) return false;
  for (const char* name : kSecretNames) {
    size_t n = strlen(name) - (withSign ? 0 : 1);
    // A match over n characters proves that word is at least n long, so word[n] can be read.
    // Without the sign, "NEWPW" matches over 5 characters and "newpwd" does not.
    if (strncasecmp(word, name, n) == 0 && word[n] == '\0') return true;
  }
  return false;
}
}  // namespace

// Keeps the name as typed and replaces the rest with a fixed eight stars, so the value's length
// does not show either: "NewPw=abc" becomes "NewPw=********".
std::string UVCmdShownWord(const char* word) {
  if (word == nullptr) return std::string();
  for (const char* name : kSecretNames) {
    size_t n = strlen(name);
    if (strncasecmp(word, name, n) == 0) return std::string(word, n) + "********";
  }
  return word;
}

std::string UVCmdShownWordAt(int32_t argc, char** argv, int32_t i) {
  if (argv == nullptr || i < 0 || i >= argc || argv[i] == nullptr) return std::string();
  const char* w = argv[i];
  const char* before = i >= 1 ? argv[i - 1] : nullptr;
  const char* twoBefore = i >= 2 ? argv[i - 2] : nullptr;
  // A value can be split from its name in three ways: "password=" "x", "password" "=x", and
  // "password" "=" "x".
  bool value = IsSecretName(before, true) || (IsSecretName(before, false) && w[0] == '=') ||
               (IsSecretName(twoBefore, false) && before != nullptr && strcmp(before, "=") == 0);
  if (!value) return UVCmdShownWord(w);
  // A lone "=" is shown as it is, since the value is then the next word, which the twoBefore test
  // hides.
  if (w[0] == '=') return w[1] == '\0' ? "=" : "=********";
  return "********";
}

int32_t UVCmdOutErrf(UVCmdControl* pCtl, int32_t selector, uint32_t level, uint32_t mask, const char* fmt, va_list ap) {
  (void)level;
  SMECISaveArea save;
  // Both returns below must be paired with SMResetExportContext on the same save area.
  SMSetExportContext(&save, *UVCmdModGetOrigECI());
  if (pCtl == nullptr || fmt == nullptr) {
    SMResetExportContext(&save);
    return UVCMD_STATUS_NO_OUTPUT;
  }
  const bool errSide = selector == 1;
  FILE* stream = errSide ? pCtl->pErrStream : pCtl->pOutStream;
  FILE* opened = nullptr;
  // A stream set in the control wins over a path. A path is opened for this one write and closed
  // again; if that fails, the text goes to the standard stream.
  if (stream == nullptr) {
    const char* path = errSide ? pCtl->errPath : pCtl->outPath;
    if (path[0] != '\0') opened = UVCmdOpenOutputFile(path, true);
    stream = opened ? opened : (errSide ? stderr : stdout);
  }
  // Keeps an errno left by earlier code from being recorded as the cause of a failure here.
  errno = 0;
  bool failed = false;
  if ((mask & pCtl->flags & UVCMD_FLAG_TS_MASK) != 0) {
    time_t now = time(nullptr);
    char stamp[32];
    if (ctime_r(&now, stamp) == nullptr) stamp[0] = '\0';
    // ctime_r gives 24 characters and a line end; the cut drops the line end so the stamp stays on
    // the text's line.
    stamp[24] = '\0';
    failed = fprintf(stream, "[%s] ", stamp) < 0;
  }
  int n = vfprintf(stream, fmt, ap);
  // Flushing now makes a full disk show up in this call. The stamp's result is tested last so that
  // the flush is still tried after it failed.
  failed = n < 0 || fflush(stream) != 0 || ferror(stream) || failed;
  if (opened && fclose(opened) != 0) failed = true;
  if (failed) {
    // Lost output fails the run (see UVCmdRunCommandLine).
    UVCmdNoteOutputError(pCtl, errSide, errno);
    // The error mark on a stream sticks, so without this each later write to it would count as
    // failed. A file opened here is already closed and must not be touched.
    if (!opened) clearerr(stream);
    n = UVCMD_STATUS_NO_OUTPUT;
  }
  SMResetExportContext(&save);
  return n;
}

// A macro because va_start must run in the variadic function itself. It expects parameters named
// pCtl and fmt, and it returns, so nothing after it runs.
#define UVCMD_WRITE(selector, level, mask)                          \
  do {                                                              \
    va_list ap;                                                     \
    va_start(ap, fmt);                                              \
    int32_t n = UVCmdOutErrf(pCtl, selector, level, mask, fmt, ap); \
    va_end(ap);                                                     \
    return n;                                                       \
  } while (0)

int32_t UVCmdOutf(UVCmdControl* pCtl, const char* fmt, ...) { UVCMD_WRITE(0, UVCMD_LEVEL_LOW, UVCMD_LEVEL_LOW); }

int32_t UVCmdErrf(UVCmdControl* pCtl, const char* fmt, ...) { UVCMD_WRITE(1, UVCMD_LEVEL_LOW, UVCMD_LEVEL_LOW); }

// The filtered writers write only when the mask holds every verbosity bit of
// the level.
static bool Passes(uint32_t level, uint32_t mask) {
  uint32_t verbosity = level & UVCMD_LEVEL_VERBOSITY_MASK;
  // A level without verbosity bits passes with any mask, as 0 equals 0.
  return (verbosity & mask) == verbosity;
}

int32_t UVCmdOutfv(UVCmdControl* pCtl, uint32_t level, uint32_t mask, const char* fmt, ...) {
  if (!Passes(level, mask)) return UVCMD_STATUS_NO_OUTPUT;
  UVCMD_WRITE(0, level, mask);
}

int32_t UVCmdErrfv(UVCmdControl* pCtl, uint32_t level, uint32_t mask, const char* fmt, ...) {
  if (!Passes(level, mask)) return UVCMD_STATUS_NO_OUTPUT;
  UVCMD_WRITE(1, level, mask);
}

int32_t UVCmdOutNVLinef(UVCmdControl* pCtl, const char* name, uint32_t column, const char* fmt, ...) {
  char line[64];
  int len = snprintf(line, sizeof line, "%.62s", name ? name : "");
  if (len < 0) len = 0;
  if (len > 62) len = 62;
  // Leaves room for the NUL in the 64 bytes. "Size" with column 10 gets six blanks; a name already
  // past the column is followed directly by the value.
  if (column > 63) column = 63;
  while (static_cast<uint32_t>(len) < column) line[len++] = ' ';
  line[len] = '\0';
  UVCmdOutf(pCtl, "%s", line);
  UVCMD_WRITE(0, UVCMD_LEVEL_LOW, UVCMD_LEVEL_LOW);
}

int32_t UVCmdDumpBufOutf(UVCmdControl* pCtl, const void* data, uint32_t size) {
  uint32_t need = 0;
  int32_t st = SMXLTTypeValueToUTF8(data, size, nullptr, &need, SM_VTYPE_BINARY);
  // The first call has no buffer and serves to learn the size, so "too small" is the expected
  // answer; any other status ends the dump with nothing printed.
  if (st != SM_STATUS_BUFFER_TOO_SMALL) return st;
  char* text = static_cast<char*>(SMAllocMem(need));
  if (text == nullptr) return 0;
  uint32_t have = need;
  st = SMXLTTypeValueToUTF8(data, size, text, &have, SM_VTYPE_BINARY);
  if (st == 0) UVCmdOutf(pCtl, "%s", text);
  SMFreeMem(text);
  return st;
}

void UVCmdControlAddErrorMssgf(UVCmdControl* pCtl, const char* fmt, ...) {
  if (pCtl == nullptr || fmt == nullptr) return;
  if (strlen(fmt) > 127) return;
  char msg[256];
  va_list ap;
  va_start(ap, fmt);
  int len = vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  if (len <= 0) return;
  if (len > 255) {
    // Kept shortened: a dropped message would let the run go on as if the
    // word that caused it had not been there.
    UVCmdErrf(pCtl,
              "UVCmdControlAddErrorMssgf: ERROR: buffer overflow with size (%d)\n"
              "Message format is (%s)\n",
              len, fmt);
    len = 255;
  }
  // The count includes the NUL, which is what separates the messages when UVCmdPrintParamErrMssg
  // walks the list.
  SMSSUTF8StrNCatUTF8Str(&pCtl->errList, msg, static_cast<uint32_t>(len) + 1);
}

void UVCmdPrintParamErrMssg(UVCmdControl* pCtl) {
  if (pCtl == nullptr || pCtl->errList.strCurLen == 0 || pCtl->errList.pStr == nullptr) return;
  const char* p = pCtl->errList.pStr;
  const char* end = p + pCtl->errList.strCurLen;
  while (p < end && *p != '\0') {
    UVCmdOutf(pCtl, "Error! %s\n", p);
    // Steps over the text and its NUL: for "ab" then "c", p moves by 3, then by 2, and reaches
    // end.
    p += strlen(p) + 1;
  }
}
