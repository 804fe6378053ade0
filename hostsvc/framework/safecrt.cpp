// The bounds-checked string, file and time functions.
#include "hostsvc/framework/safecrt.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Checks its arguments first, then hands the work to the C library or a short loop and reports the
// outcome as a number. Sizes count elements with the terminator, so joining "ab" and "cd" needs a
// size of 5. The copy and join functions measure before they write, which leaves the destination
// unchanged when they refuse. Number conversion runs from _ultoa_s or _ltoa_s through ToText to
// Digits, and ctime_s ends in asctime_s. The one variable kept between calls is the atomic counter
// of tmpnam_s.
int strcat_s(char* dst, size_t size, const char* src) {
  if (dst == nullptr || src == nullptr) return SAFECRT_EINVAL;
  if (size == 0) return SAFECRT_ERANGE;
  size_t dl = strlen(dst), sl = strlen(src);
  if (size < dl + sl + 1) return SAFECRT_ERANGE;
  memcpy(dst + dl, src, sl + 1);
  return 0;
}

int wcscat_s(wchar_t* dst, size_t size, const wchar_t* src) {
  if (dst == nullptr || src == nullptr) return SAFECRT_EINVAL;
  if (size == 0) return SAFECRT_ERANGE;
  size_t dl = wcslen(dst), sl = wcslen(src);
  if (size < dl + sl + 1) return SAFECRT_ERANGE;
  // wmemcpy counts wide characters, not bytes, so it takes the same element count as the check
  // above it; the 1 brings the terminator along.
  wmemcpy(dst + dl, src, sl + 1);
  return 0;
}

int strcpy_s(char* dst, size_t size, const char* src) {
  if (dst == nullptr || src == nullptr) return SAFECRT_EINVAL;
  size_t sl = strlen(src);
  // An empty src still needs one element for its terminator, so size 1 is the smallest that can
  // succeed.
  if (size == 0 || size < sl + 1) return SAFECRT_ERANGE;
  memcpy(dst, src, sl + 1);
  return 0;
}

int wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src) {
  if (dst == nullptr || src == nullptr) return SAFECRT_EINVAL;
  size_t sl = wcslen(src);
  if (size == 0 || size < sl + 1) return SAFECRT_ERANGE;
  wmemcpy(dst, src, sl + 1);
  return 0;
}

int strncat_s(char* dst, size_t size, const char* src, size_t count) {
  if (dst == nullptr || src == nullptr) return SAFECRT_EINVAL;
  size_t dl = strlen(dst);
  // The check uses count itself, not the length of src: with "abc" in dst and size 10, a count of
  // 7 is refused (3 + 7 + 1 = 11) even for a one-letter src. Testing count against size first
  // keeps a huge count from wrapping the sum.
  if (size == 0 || count > size || size < dl + count + 1) return SAFECRT_ERANGE;
  strncat(dst, src, count);
  return 0;
}

// strncpy rules (no terminator when the source is longer, padding with NULs up
// to count), refused when count would pass the destination.
int strncpy_s(char* dst, size_t size, const char* src, size_t count) {
  if (dst == nullptr || src == nullptr || size == 0) return SAFECRT_EINVAL;
  if (count > size) return SAFECRT_ERANGE;
  strncpy(dst, src, count);
  return 0;
}

// Follows strncpy_s: a source of count or more characters leaves no terminator, and a shorter one
// is padded with NULs up to count. With count equal to size the whole buffer may be filled by
// text.
int wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count) {
  if (dst == nullptr || src == nullptr || size == 0) return SAFECRT_EINVAL;
  if (count > size) return SAFECRT_ERANGE;
  wcsncpy(dst, src, count);
  return 0;
}

int wcsncat_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count) {
  if (dst == nullptr || src == nullptr || size == 0) return SAFECRT_EINVAL;
  size_t dl = wcslen(dst);
  // Unlike strncat_s, the room is judged by what will really be added, so a count far above size
  // is accepted when src is short. wcsnlen reads at most count elements, so src needs no
  // terminator within them.
  size_t n = wcsnlen(src, count);
  if (dl + n + 1 > size) return SAFECRT_ERANGE;
  wcsncat(dst, src, count);
  return 0;
}

// Writes exactly count elements without looking for a terminator, so one that lies within the
// first count elements is overwritten; _wcsset_s is the variant that stops at it.
int _wcsnset_s(wchar_t* dst, size_t size, wchar_t c, size_t count) {
  if (dst == nullptr || size == 0) return SAFECRT_EINVAL;
  if (count > size) return SAFECRT_ERANGE;
  for (size_t i = 0; i < count; i++) dst[i] = c;
  return 0;
}

int _wcsset_s(wchar_t* dst, size_t size, wchar_t c) {
  if (dst == nullptr || size == 0) return SAFECRT_EINVAL;
  // The size bound ends the loop when the buffer holds no terminator; otherwise the terminator
  // stays in place and the text keeps its length.
  for (size_t i = 0; i < size && dst[i] != L'\0'; i++) dst[i] = c;
  return 0;
}

// The caller keeps the position in context, so several texts can be split in turn. Pass text on
// the first call and null afterwards; the delimiters found in text are overwritten with NULs.
char* strtok_s(char* text, const char* delims, char** context) { return strtok_r(text, delims, context); }

wchar_t* wcstok_s(wchar_t* text, const wchar_t* delims, wchar_t** context) { return wcstok(text, delims, context); }

// All or nothing: the text is stored whole and its length returned, or the buffer is emptied and
// -1 returned.
int sprintf_s(char* buf, size_t size, const char* fmt, ...) {
  if (buf == nullptr || size == 0 || fmt == nullptr) return -1;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  // n leaves out the terminator, so n equal to size is already too long: "hello" gives 5 and needs
  // a size of 6.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buf[0] = '\0';
    return -1;
  }
  return n;
}

int _snprintf_s(char* buf, size_t size, size_t count, const char* fmt, ...) {
  if (buf == nullptr || size == 0 || fmt == nullptr) return -1;
  va_list ap;
  va_start(ap, fmt);
  // The smaller of count and size is the limit, terminator included, so count 5 in a larger buffer
  // stores at most 4 characters. The return value is the length of the full text, so a result at
  // or above the limit tells the caller that the text was cut.
  int n = vsnprintf(buf, count < size ? count : size, fmt, ap);
  va_end(ap);
  return n;
}

// Writes the digits of v to out without a terminator and returns how many there are. Radix 2 goes
// from the highest set bit down; the others divide, which yields the last digit first. 64 binary
// digits are the longest result, which tmp holds.
static int Digits(unsigned long v, int radix, bool fromTopBit, char* out) {
  char tmp[72];
  int n = 0;
  if (fromTopBit) {
    int top = -1;
    for (int b = 63; b >= 0; b--)
      if (v & (1UL << b)) {
        top = b;
        break;
      }
    if (top < 0) tmp[n++] = '0';  // 0 shows as "0" in every radix
    // For v = 5 the highest set bit is 2, so bits 2, 1 and 0 give "101". For v = 0 top is -1 and
    // this loop does not run.
    for (int b = top; b >= 0; b--) tmp[n++] = (v & (1UL << b)) ? '1' : '0';
    memcpy(out, tmp, static_cast<size_t>(n));
    return n;
  }
  static const char kHex[] = "0123456789abcdef";
  // The body runs before the test, so 0 still gives one digit. 255 in radix 16 puts 'f' in tmp
  // twice; the loop below turns the order round.
  do {
    tmp[n++] = kHex[v % static_cast<unsigned>(radix)];
    v /= static_cast<unsigned>(radix);
  } while (v != 0);
  for (int i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
  return n;
}

// Builds the number in a local buffer and copies it only when it fits with its terminator, so a
// refused call leaves dst untouched. The longest text, a sign and 64 digits, stays within the 80
// bytes.
static int ToText(unsigned long v, bool negative, int radix, char* dst, size_t size) {
  char text[80];
  int n = 0;
  if (negative) text[n++] = '-';
  n += Digits(v, radix, radix == 2, text + n);
  if (static_cast<size_t>(n) + 1 > size) return SAFECRT_ERANGE;
  memcpy(dst, text, static_cast<size_t>(n));
  dst[n] = '\0';
  return 0;
}

int _ultoa_s(unsigned long value, char* dst, size_t size, int radix) {
  if (dst == nullptr || size == 0) return SAFECRT_EINVAL;
  // A radix other than 2, 8 or 16 is not refused but treated as decimal.
  if (radix != 2 && radix != 8 && radix != 16) radix = 10;
  return ToText(value, false, radix, dst, size);
}

int _ltoa_s(long value, char* dst, size_t size, int radix) {
  if (dst == nullptr || size == 0) return SAFECRT_EINVAL;
  // These radixes show the low 32 bits as an unsigned pattern without a sign: -1 in radix 16
  // becomes "ffffffff".
  if (radix == 2 || radix == 8 || radix == 16) return ToText(static_cast<uint32_t>(value), false, radix, dst, size);
  bool neg = value < 0;
  // Subtracting as unsigned gives the magnitude even of the lowest long, whose plain negation
  // would overflow.
  unsigned long mag = neg ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  return ToText(mag, neg, 10, dst, size);
}

int getenv_s(size_t* pRequired, char* buf, size_t size, const char* name) {
  if (pRequired == nullptr || name == nullptr) return SAFECRT_EINVAL;
  // A null buffer goes only with size 0, which asks for the needed size, and a real buffer only
  // with a nonzero size; a mix is refused.
  if ((buf == nullptr) != (size == 0)) return SAFECRT_EINVAL;
  const char* v = getenv(name);
  // A variable that is not set counts as success: the required size is 0 and the buffer, if there
  // is one, becomes an empty string. A set but empty variable differs by giving 1.
  if (v == nullptr) {
    *pRequired = 0;
    if (buf != nullptr) buf[0] = '\0';
    return 0;
  }
  size_t need = strlen(v) + 1;
  *pRequired = need;
  if (size == 0) return 0;
  // pRequired is already filled here, so the caller can allocate that size and call again.
  if (size < need) return SAFECRT_ERANGE;
  memcpy(buf, v, need);
  return 0;
}

// On success the caller owns the copy and releases it with free. Both outputs are cleared before
// the lookup, so after a failure past the argument check they read null and 0. Here, unlike in
// getenv_s, a variable that is not set is an error.
int _dupenv_s(char** pBuf, size_t* pSize, const char* name) {
  if (pBuf == nullptr || pSize == nullptr || name == nullptr) return SAFECRT_EINVAL;
  *pBuf = nullptr;
  *pSize = 0;
  const char* v = getenv(name);
  if (v == nullptr) return SAFECRT_EINVAL;
  size_t need = strlen(v) + 1;
  char* copy = static_cast<char*>(malloc(need));
  if (copy == nullptr) return SAFECRT_ENOMEM;
  size_t req = 0;
  // The value is looked up again, and getenv_s checks it against the allocated size, so a value
  // that has grown in between gives an error and not an overrun.
  int st = getenv_s(&req, copy, need, name);
  if (st != 0) {
    free(copy);
    return st;
  }
  *pBuf = copy;
  *pSize = req;
  return 0;
}

int fopen_s(FILE** pFile, const char* path, const char* mode) {
  if (pFile == nullptr || path == nullptr || mode == nullptr) return SAFECRT_EINVAL;
  *pFile = fopen(path, mode);
  return *pFile ? 0 : errno;
}

// The mode 0644 matters only when flags ask for a file to be created, and the process's umask
// still applies to it. On failure the descriptor is left at -1.
int _sopen_s(int* pFd, const char* path, int flags) {
  if (pFd == nullptr || path == nullptr) return SAFECRT_EINVAL;
  *pFd = open(path, flags, 0644);
  return *pFd >= 0 ? 0 : errno;
}

// Only makes a name; it creates no file. Process id, time and counter are mixed and cut to 48
// bits, which print as 12 hex digits after the 6-character prefix, so buf needs 19 bytes.
int tmpnam_s(char* buf, size_t size) {
  if (buf == nullptr || size == 0) return SAFECRT_EINVAL;
  static std::atomic<unsigned> counter{0};
  unsigned long v = (static_cast<unsigned long>(getpid()) << 24) ^ (static_cast<unsigned long>(time(nullptr)) << 8) ^
                    counter.fetch_add(1);
  char name[32];
  int n = snprintf(name, sizeof name, "/tmp/q%012lx", v & 0xFFFFFFFFFFFFUL);
  if (n < 0 || static_cast<size_t>(n) + 1 > size) return SAFECRT_ERANGE;
  memcpy(buf, name, static_cast<size_t>(n) + 1);
  return 0;
}

// The arguments come in the opposite order to localtime_r, with the result first.
int localtime_s(struct tm* out, const time_t* t) {
  if (out == nullptr || t == nullptr) return SAFECRT_EINVAL;
  return localtime_r(t, out) ? 0 : -1;
}

int asctime_s(char* buf, size_t size, const struct tm* tm) {
  if (buf == nullptr || size == 0) return SAFECRT_EINVAL;
  buf[0] = '\0';
  // The fixed layout "Www Mmm dd hh:mm:ss yyyy" has 24 characters; the newline and the terminator
  // make it 26. buf was emptied before this check, so later refusals leave an empty string.
  if (size < 26 || tm == nullptr) return SAFECRT_EINVAL;
  // asctime_r uses weekday and month to pick names, so they must lie in their tables. A leap
  // second (60) and years before 1900 are refused as well.
  if (tm->tm_sec < 0 || tm->tm_sec > 59 || tm->tm_min < 0 || tm->tm_min > 59 || tm->tm_hour < 0 || tm->tm_hour > 23 ||
      tm->tm_mday < 1 || tm->tm_mday > 31 || tm->tm_mon < 0 || tm->tm_mon > 11 || tm->tm_year < 0 || tm->tm_wday < 0 ||
      tm->tm_wday > 6 || tm->tm_yday < 0 || tm->tm_yday > 365)
    return SAFECRT_EINVAL;
  // asctime_r needs 26 bytes for years up to 9999; longer years do not fit.
  if (tm->tm_year > 9999 - 1900) return SAFECRT_EINVAL;
  char tmp[64];
  if (asctime_r(tm, tmp) == nullptr) return -1;
  memcpy(buf, tmp, 26);
  buf[25] = '\0';
  return 0;
}

int ctime_s(char* buf, size_t size, const time_t* t) {
  if (buf == nullptr || size == 0) return SAFECRT_EINVAL;
  buf[0] = '\0';
  // Times before 1970 are refused. The size is tested here although asctime_s tests it again, so
  // that no conversion starts for a buffer that is too small.
  if (size < 26 || t == nullptr || *t < 0) return SAFECRT_EINVAL;
  struct tm tm;
  if (localtime_r(t, &tm) == nullptr) return -1;
  return asctime_s(buf, size, &tm);
}

int _get_timezone(long* seconds) {
  if (seconds == nullptr) return SAFECRT_EINVAL;
  // tzset sets the C library's timezone variable from the TZ setting; reading it earlier could
  // give a stale value. It holds the seconds west of UTC, so zones east of it give negative
  // numbers, and daylight saving is not included.
  tzset();
  *seconds = timezone;
  return 0;
}
