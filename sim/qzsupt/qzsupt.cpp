// Stand-in of the host service support library libqzsupt.so.8: memory, growable
// texts, name=value words, typed conversions, paths, export context, locks,
// threads and library loading. The INI engine is in qzsupt_ini.cpp.
//
// Its data lives below a simulated install folder, $QZSIM_ROOT (default
// /opt/orvo/hostsvc), so that every test can place its own.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <strings.h>
#include <vector>
#include <ctime>

#include "common/platform/qzsupt.h"
#include "sim/qzsupt/qzsupt_sim.h"

// Supplies mostly independent groups of support calls. Product paths and install-path expansion
// start from qzsim::Root, and the typed name=value lookup finds a word and hands it to the text
// conversion. Returned texts are malloc'ed and belong to the caller, except that a name=value
// lookup points into the caller's own word. Mutexes and semaphores created with a name go to the
// qzsim::Named calls, and later calls on a handle ask IsNamed first to choose the path. The
// library table has its own lock, while the export context is kept per thread.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace qzsim {
// Read from the environment on each call, so a test can move the folder while the process runs. An
// empty variable counts as unset.
std::string Root() {
  const char* r = getenv("QZSIM_ROOT");
  return (r && *r) ? r : "/opt/orvo/hostsvc";
}
}  // namespace qzsim

// ---- memory ----
EXPORT void* SMAllocMem(uint32_t size) { return malloc(size ? size : 1); }
// A size of 0 is raised to 1, since realloc with 0 may free the block. When growth fails the
// result is null and p is still valid and owned by the caller.
EXPORT void* SMReAllocMem(void* p, uint32_t size) { return realloc(p, size ? size : 1); }
EXPORT void SMFreeMem(void* p) { free(p); }
EXPORT void SMFreeGeneric(void* p) { free(p); }

// ---- growable text ----
EXPORT char* SMSSUTF8StrAlloc(SMSSUTF8Str* s, uint32_t size) {
  if (s == nullptr) return nullptr;
  if (size == 0) size = 1;
  s->pStr = static_cast<char*>(calloc(size, 1));
  s->strBufSize = s->pStr ? size : 0;
  s->strCurLen = 0;
  return s->pStr;
}

// Copies exactly count bytes without looking for a terminator, so text must hold that many. It
// must not point into the same growable text, because growing may move that buffer before the
// copy.
EXPORT char* SMSSUTF8StrNCatUTF8Str(SMSSUTF8Str* s, const char* text, uint32_t count) {
  if (s == nullptr || text == nullptr) return nullptr;
  // Summed in 64 bits so that a large count cannot wrap to a small need and skip the growth.
  uint64_t need = static_cast<uint64_t>(s->strCurLen) + count + 1;
  if (need > UINT32_MAX) return nullptr;
  if (s->pStr == nullptr || need > s->strBufSize) {
    // Doubling keeps repeated appends cheap: with 256 bytes, 250 used and 300 to add, need is 551
    // and the size goes 256, 512, 1024.
    uint64_t size = s->strBufSize ? s->strBufSize : 256;
    while (size < need) size *= 2;
    // Doubling can pass the 32-bit limit although need still fits, in which case exactly need is
    // taken.
    if (size > UINT32_MAX) size = need;
    char* grown = static_cast<char*>(realloc(s->pStr, size));
    // The old text is still intact and owned by s here, because the result of realloc is not
    // stored before this check.
    if (grown == nullptr) return nullptr;
    s->pStr = grown;
    s->strBufSize = static_cast<uint32_t>(size);
  }
  memcpy(s->pStr + s->strCurLen, text, count);
  s->strCurLen += count;
  s->pStr[s->strCurLen] = '\0';
  return s->pStr;
}

EXPORT void SMSSUTF8StrFree(SMSSUTF8Str* s) {
  if (s == nullptr) return;
  free(s->pStr);
  // Clearing the fields makes a second free harmless and lets the next append start a new buffer.
  s->pStr = nullptr;
  s->strBufSize = 0;
  s->strCurLen = 0;
}

// ---- typed conversions ----
namespace {
bool QZSimNoLangId();
}
// Accepts true and false in any letter case, or exactly 1 and 0. For other text *out is left
// unset, so the caller must test the result first.
static bool ParseBool(const char* t, int16_t* out) {
  if (strcasecmp(t, "true") == 0 || strcmp(t, "1") == 0) {
    *out = 1;
    return true;
  }
  if (strcasecmp(t, "false") == 0 || strcmp(t, "0") == 0) {
    *out = 0;
    return true;
  }
  return false;
}

// Stores the low width bytes of v as an integer of that width.
static void StoreInt(void* dst, uint64_t v, unsigned width) {
  // Each width is narrowed into its own variable, so the copied bytes are right in either byte
  // order. The memcpy lets dst be unaligned.
  uint8_t v8 = static_cast<uint8_t>(v);
  uint16_t v16 = static_cast<uint16_t>(v);
  uint32_t v32 = static_cast<uint32_t>(v);
  const void* src = width == 1   ? static_cast<const void*>(&v8)
                    : width == 2 ? static_cast<const void*>(&v16)
                    : width == 4 ? static_cast<const void*>(&v32)
                                 : static_cast<const void*>(&v);
  memcpy(dst, src, width);
}

// Tries the special types first and falls through to the numbers at the end. Each branch finishes
// its checks before it writes, so value is unchanged unless 0 is returned.
EXPORT int32_t SMXLTUTF8ToTypeValue(const char* text, void* value, uint32_t size, int32_t type) {
  if (text == nullptr || value == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // 0x400: "0x" hexadecimal only; 0x100/0x200/0x300 (without 0x400): decimal
  // or "0x" hexadecimal; no flag: decimal.
  const int32_t radixFlags = type & 0x700;
  bool hex = (radixFlags & SM_VTYPE_HEX_FLAG) != 0;
  const int32_t base = type & ~0x700;
  // A radix flag without the hexadecimal one lets the text decide: "0x10" is read as 16 and "10"
  // as ten.
  if (!hex && radixFlags != 0 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hex = true;
  if (base == SM_VTYPE_STRING) {
    size_t len = strlen(text) + 1;
    if (len > size) return SM_STATUS_BUFFER_TOO_SMALL;
    memcpy(value, text, len);
    return 0;
  }
  if (type == (SM_VTYPE_HEX_TEXT | SM_VTYPE_HEX_FLAG)) {  // list form: "48,65,..."
    std::vector<uint8_t> bytes;
    // Separators are skipped wherever a pair may start, so "48,65", "48,,65" and "4865" all give
    // two bytes. A lone digit fails on the second test, which at worst looks at the terminator.
    for (const char* p = text; *p;) {
      if (*p == ',' || *p == ' ') {
        p++;
        continue;
      }
      if (!isxdigit(static_cast<unsigned char>(p[0])) || !isxdigit(static_cast<unsigned char>(p[1])))
        return SM_STATUS_INVALID_PARAMETER;
      char two[3] = {p[0], p[1], 0};
      bytes.push_back(static_cast<uint8_t>(strtoul(two, nullptr, 16)));
      p += 2;
    }
    // Size is just an upper limit; the caller is not told how many bytes were stored.
    if (bytes.size() > size) return SM_STATUS_BUFFER_TOO_SMALL;
    if (!bytes.empty()) memcpy(value, bytes.data(), bytes.size());
    return 0;
  }
  if (type == SM_VTYPE_LANGID) {
    if (QZSimNoLangId()) return SM_STATUS_INVALID_PARAMETER;
    unsigned long v = 0;
    if (sscanf(text, "langid-%lx", &v) != 1 || size < 4) return SM_STATUS_INVALID_PARAMETER;
    // %lx fills an unsigned long, which may be wider than the four bytes stored, so the value is
    // narrowed first: "langid-0409" stores 0x409.
    uint32_t id = static_cast<uint32_t>(v);
    memcpy(value, &id, 4);
    return 0;
  }
  if (type == SM_VTYPE_TIME) {
    struct tm tm;
    // strptime sets just the fields its format names, so the others must start at zero. timegm
    // then reads the result as UTC, which keeps the local time zone out of it.
    memset(&tm, 0, sizeof tm);
    if (strptime(text, "%Y-%m-%d %H:%M:%S", &tm) == nullptr || size < 4) return SM_STATUS_INVALID_PARAMETER;
    uint32_t t = static_cast<uint32_t>(timegm(&tm));
    memcpy(value, &t, 4);
    return 0;
  }
  if (type == SM_VTYPE_UCS2) {  // into size bytes of 16-bit characters, terminator included
    size_t n = strlen(text);
    if ((n + 1) * 2 > size) return SM_STATUS_BUFFER_TOO_SMALL;
    uint8_t* o = static_cast<uint8_t*>(value);
    // Runs up to and including n to write the terminator as well: "AB" fills 6 bytes.
    for (size_t i = 0; i <= n; i++) {
      o[2 * i] = i < n ? static_cast<uint8_t>(text[i]) : 0;
      o[2 * i + 1] = 0;
    }
    return 0;
  }
  if (base == SM_VTYPE_HEX_TEXT) {
    size_t n = strlen(text);
    if (n == 0 || n % 2) return SM_STATUS_INVALID_PARAMETER;
    if (n / 2 > size) return SM_STATUS_BUFFER_TOO_SMALL;
    // All digits are checked before the first byte is written, so a bad digit near the end does
    // not leave half a value behind.
    for (size_t i = 0; i < n; i++)
      if (!isxdigit(static_cast<unsigned char>(text[i]))) return SM_STATUS_INVALID_PARAMETER;
    uint8_t* out = static_cast<uint8_t*>(value);
    for (size_t i = 0; i < n; i += 2) {
      char two[3] = {text[i], text[i + 1], 0};
      out[i / 2] = static_cast<uint8_t>(strtoul(two, nullptr, 16));
    }
    return 0;
  }
  if (base == SM_VTYPE_BOOLEAN) {
    int16_t b;
    if (size < sizeof b) return SM_STATUS_BUFFER_TOO_SMALL;
    if (!ParseBool(text, &b)) return SM_STATUS_INVALID_PARAMETER;
    memcpy(value, &b, sizeof b);
    return 0;
  }
  // The strto functions skip leading blanks, and on an empty text they stop with *end already at
  // the terminator, so "" would pass as 0 without this check.
  if (text[0] == '\0' || text[0] == ' ' || text[0] == '\t') return SM_STATUS_INVALID_PARAMETER;
  const char* digits = text;
  int radix = 10;
  if (hex) {
    // Hexadecimal text needs its prefix and something behind it, so "10" and "0x" are both
    // refused. The prefix stays in digits, since the strto functions accept it with radix 16.
    if (!(text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) || text[2] == '\0') return SM_STATUS_INVALID_PARAMETER;
    radix = 16;
  }
  char* end = nullptr;
  // The strto functions set errno on a range error but do not clear it, so an old ERANGE would
  // make a good number fail.
  errno = 0;
  if (base == SM_VTYPE_D64) {
    double d = strtod(text, &end);
    if (*end != '\0' || errno == ERANGE) return SM_STATUS_INVALID_PARAMETER;
    if (size < sizeof d) return SM_STATUS_BUFFER_TOO_SMALL;
    memcpy(value, &d, sizeof d);
    return 0;
  }
  const bool isSigned = base >= SM_VTYPE_S8 && base <= SM_VTYPE_S64;
  const bool isUnsigned = base >= SM_VTYPE_U8 && base <= SM_VTYPE_U64;
  if (!isSigned && !isUnsigned) return SM_STATUS_INVALID_PARAMETER;
  // Indexed by the type code, so the codes must run from 1 to 8 in the order of the widths: four
  // signed, then four unsigned.
  static const unsigned kWidth[] = {0, 1, 2, 4, 8, 1, 2, 4, 8};
  unsigned width = kWidth[base];
  if (size < width) return SM_STATUS_BUFFER_TOO_SMALL;
  if (isSigned) {
    long long v = strtoll(digits, &end, radix);
    if (*end != '\0' || errno == ERANGE) return SM_STATUS_INVALID_PARAMETER;
    // One byte gives -128 to 127. Eight bytes are handled apart because shifting 1 by 63 does not
    // fit a long long; there ERANGE has already caught values out of range.
    long long lo = width == 8 ? LLONG_MIN : -(1LL << (width * 8 - 1));
    long long hi = width == 8 ? LLONG_MAX : (1LL << (width * 8 - 1)) - 1;
    if (v < lo || v > hi) return SM_STATUS_INVALID_PARAMETER;
    // The cast keeps the two's complement bits, so -2 as a two-byte value is stored as 0xFFFE.
    StoreInt(value, static_cast<uint64_t>(v), width);
    return 0;
  }
  // strtoull accepts a sign and would turn "-1" into the largest 64-bit value.
  if (digits[0] == '-' || digits[0] == '+') return SM_STATUS_INVALID_PARAMETER;
  unsigned long long v = strtoull(digits, &end, radix);
  if (*end != '\0' || errno == ERANGE) return SM_STATUS_INVALID_PARAMETER;
  // The limit for one byte is 255. Eight bytes skip this test, because a shift by 64 is undefined.
  if (width < 8 && v > ((1ULL << (width * 8)) - 1)) return SM_STATUS_INVALID_PARAMETER;
  StoreInt(value, v, width);
  return 0;
}

namespace {
// Lets a caller ask for the size with a null buffer and then call again. Both outcomes set
// *pBufSize to the length with its terminator: "TRUE" gives 5. Nothing is written to a buffer that
// is too short.
int32_t PutXlt(const std::string& text, char* buf, uint32_t* pBufSize) {
  uint32_t need = static_cast<uint32_t>(text.size() + 1);
  if (buf == nullptr || *pBufSize < need) {
    *pBufSize = need;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buf, text.c_str(), need);
  *pBufSize = need;
  return 0;
}
// The fault switch nolangid=1 in $QZSIM_ROOT/sim/xlt.ini: no language identifiers.
bool QZSimNoLangId() { return qzsim::Setting(qzsim::Root(), "xlt.ini", "nolangid", 0) != 0; }
}  // namespace

// Builds the whole text in memory and leaves the buffer check to PutXlt. What size means depends
// on the type: bytes for most, 16-bit characters for SM_VTYPE_UCS2.
EXPORT int32_t SMXLTTypeValueToUTF8(const void* data, uint32_t size, char* buf, uint32_t* pBufSize, int32_t type) {
  if (pBufSize == nullptr || (data == nullptr && size != 0)) return SM_STATUS_INVALID_PARAMETER;
  std::string text;
  const unsigned char* b = static_cast<const unsigned char*>(data);
  char tmp[64];
  if (type == (SM_VTYPE_HEX_TEXT | SM_VTYPE_HEX_FLAG)) {  // list form
    for (uint32_t i = 0; i < size; i++) {
      snprintf(tmp, sizeof tmp, "%s%02X", i ? "," : "", b[i]);
      text += tmp;
    }
    return PutXlt(text, buf, pBufSize);
  }
  switch (type & ~SM_VTYPE_HEX_FLAG) {
    case SM_VTYPE_HEX_TEXT:
      for (uint32_t i = 0; i < size; i++) {
        snprintf(tmp, sizeof tmp, "%02X", b[i]);
        text += tmp;
      }
      break;
    case SM_VTYPE_D64: {
      double d = 0;
      if (size < sizeof d) return SM_STATUS_INVALID_PARAMETER;
      memcpy(&d, data, sizeof d);
      // %g keeps six significant digits, so 1234567 becomes 1.23457e+06 and does not convert back
      // exactly.
      snprintf(tmp, sizeof tmp, "%g", d);
      text = tmp;
      break;
    }
    case SM_VTYPE_LANGID: {
      uint32_t id = 0;
      if (QZSimNoLangId() || size < 4) return SM_STATUS_INVALID_PARAMETER;
      memcpy(&id, data, 4);
      snprintf(tmp, sizeof tmp, "langid-%04X", id);
      text = tmp;
      break;
    }
    case SM_VTYPE_TIME: {
      uint32_t secs = 0;
      if (size < 4) return SM_STATUS_INVALID_PARAMETER;
      memcpy(&secs, data, 4);
      time_t t = static_cast<time_t>(secs);  // 32-bit seconds widened explicitly
      struct tm tm;
      if (gmtime_r(&t, &tm) == nullptr) return SM_STATUS_INVALID_PARAMETER;
      strftime(tmp, sizeof tmp, "%Y-%m-%d %H:%M:%S", &tm);
      text = tmp;
      break;
    }
    case SM_VTYPE_UCS2:  // size counts 16-bit characters
      // Reads up to 2 * size bytes, low byte first, and ends early at a zero character. That inner
      // break leaves just the loop. Characters outside ASCII become a question mark.
      for (uint32_t i = 0; i < size; i++) {
        uint16_t c = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
        if (c == 0) break;
        text += c < 0x80 ? static_cast<char>(c) : '?';
      }
      break;
    case SM_VTYPE_BINARY:
      for (uint32_t i = 0; i < size; i++) {
        snprintf(tmp, sizeof tmp, "%02X", b[i]);
        text += tmp;
        // Sixteen bytes make a row and the last byte also ends one: 17 bytes give a full row and a
        // row of one, both with a newline. No bytes give an empty text.
        text += (i % 16 == 15 || i + 1 == size) ? "\n" : " ";
      }
      break;
    case SM_VTYPE_BOOLEAN: {
      int16_t v = 0;
      if (size < sizeof v) return SM_STATUS_INVALID_PARAMETER;
      memcpy(&v, data, sizeof v);
      text = v ? "TRUE" : "FALSE";
      break;
    }
    case SM_VTYPE_U8:
    case SM_VTYPE_U16:
    case SM_VTYPE_U32:
    case SM_VTYPE_U64:
    case SM_VTYPE_S8:
    case SM_VTYPE_S16:
    case SM_VTYPE_S32:
    case SM_VTYPE_S64: {
      int32_t t = type & ~SM_VTYPE_HEX_FLAG;
      static const unsigned kWidth[] = {0, 1, 2, 4, 8, 1, 2, 4, 8};
      unsigned width = kWidth[t];
      if (size < width) return SM_STATUS_INVALID_PARAMETER;
      // Zeroed first because just width bytes are copied in. This puts them at the low end on a
      // little-endian machine.
      uint64_t u = 0;
      memcpy(&u, data, width);
      if (type & SM_VTYPE_HEX_FLAG) {
        // Signed values are shown by their stored bits, without sign extension: a two-byte -1
        // prints 0xFFFF.
        snprintf(tmp, sizeof tmp, "0x%" PRIX64, u);
      } else if (t >= SM_VTYPE_U8) {
        snprintf(tmp, sizeof tmp, "%" PRIu64, u);
      } else {
        // Moves the sign bit up to bit 63 and shifts back so that it fills the upper bits: the
        // one-byte 0xFE is shifted by 56 both ways and becomes -2.
        int64_t s =
            width == 8 ? static_cast<int64_t>(u) : static_cast<int64_t>(u << (64 - width * 8)) >> (64 - width * 8);
        snprintf(tmp, sizeof tmp, "%" PRId64, s);
      }
      text = tmp;
      break;
    }
    case SM_VTYPE_STRING:
      // Takes at most size bytes, so data needs no terminator; if there is one, the text ends
      // there.
      text.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
      break;
    default:
      return SM_STATUS_INVALID_PARAMETER;
  }
  return PutXlt(text, buf, pBufSize);
}

// Counts 16-bit units up to one whose two bytes are both zero, so the text must be terminated. A
// single zero byte does not end it: "A" is 0x41 0x00.
EXPORT uint32_t SMUCS2Strlen(const void* text) {
  if (text == nullptr) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(text);
  uint32_t n = 0;
  while (b[2 * n] | b[2 * n + 1]) n++;
  return n;
}

// Encodes into a local string first, because the needed size is not known before each unit has
// been looked at. As in PutXlt, *pSize becomes the size with terminator, whether the buffer was
// large enough or not.
EXPORT int32_t SMUCS2StrToUTF8Str(char* buf, uint32_t* pSize, const void* text) {
  if (pSize == nullptr || text == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint8_t* b = static_cast<const uint8_t*>(text);
  std::string out;
  for (uint32_t i = 0, n = SMUCS2Strlen(text); i < n; i++) {
    uint32_t c = b[2 * i] | (b[2 * i + 1] << 8);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // From 0x800 on a unit takes three bytes: 0x20AC becomes 0xE2 0x82 0xAC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  uint32_t need = static_cast<uint32_t>(out.size() + 1);
  if (buf == nullptr || *pSize < need) {
    *pSize = need;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buf, out.c_str(), need);
  *pSize = need;
  return 0;
}

// Returns the length the full text would have, so a result of size or more means that the text was
// cut. sprintf_s below turns that case into an error instead.
EXPORT int SMsnprintf(char* buf, size_t size, const char* fmt, ...) {
  if (buf == nullptr || size == 0 || fmt == nullptr) return -1;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  return n;
}

// Same contract as the tools' own: -1 and an empty buffer when the text does
// not fit with its terminator.
EXPORT int sprintf_s(char* buf, size_t size, const char* fmt, ...) {
  if (buf == nullptr || size == 0 || fmt == nullptr) return -1;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  // n leaves out the terminator, so n equal to size already means a lost character: "abcd" into 4
  // bytes gives 4 and is refused.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buf[0] = '\0';
    return -1;
  }
  return n;
}

EXPORT int SMvsnprintf(char* buf, size_t size, const char* fmt, va_list ap) {
  if (buf == nullptr || size == 0 || fmt == nullptr) return -1;
  return vsnprintf(buf, size, fmt, ap);
}

EXPORT char* SMUTF8Strdup(const char* text) { return text ? strdup(text) : nullptr; }

// Splits text at xsep into a list separated by ysep and ended by a second
// ysep (with ysep 0: a double-NUL list). Empty elements are dropped.
EXPORT char* SMUTF8ConvertXSVToYSV(const char* text, int32_t xsep, int32_t ysep, int32_t r1, int32_t r2) {
  (void)r1;
  (void)r2;
  if (text == nullptr) return nullptr;
  std::string out;
  std::string cur;
  for (const char* p = text;; p++) {
    if (*p == static_cast<char>(xsep) || *p == '\0') {
      // Tested at a separator and at the end alike, so the last element needs no separator after
      // it. Two separators in a row leave cur empty and add nothing.
      if (!cur.empty()) {
        out += cur;
        out += static_cast<char>(ysep);
      }
      cur.clear();
      if (*p == '\0') break;
    } else {
      cur += *p;
    }
  }
  // Ends the list: "a,,b" with ysep 0 becomes a, NUL, b, NUL and this second NUL. A text without
  // elements gives just this one separator.
  out += static_cast<char>(ysep);
  char* r = static_cast<char*>(malloc(out.size() + 1));
  if (r == nullptr) return nullptr;
  // Copied by length because out may contain NULs, at which a string copy would stop.
  memcpy(r, out.data(), out.size());
  r[out.size()] = '\0';
  return r;
}

// ---- name=value words ----
EXPORT const char* SMNVPGetUTF8ParamValueByUTF8Name(int32_t count, char** words, const char* name, int32_t ignoreCase) {
  // The first matching word wins. The result points into that word, so it lives as long as words
  // does and must not be freed.
  if (words == nullptr || name == nullptr) return nullptr;
  size_t n = strlen(name);
  for (int32_t i = 0; i < count; i++) {
    const char* w = words[i];
    if (w == nullptr) continue;
    int c = ignoreCase ? strncasecmp(w, name, n) : strncmp(w, name, n);
    // The equals sign must follow the name directly, so "size" does not match "sizes=4". After a
    // match the word has at least n characters, which keeps w[n] inside it.
    if (c == 0 && w[n] == '=') return w + n + 1;
  }
  return nullptr;
}

EXPORT int32_t SMNVPUTF8ToTypeValue(int32_t count, char** words, const char* name, int32_t ignoreCase, void* value,
                                    uint32_t size, int32_t type) {
  const char* v = SMNVPGetUTF8ParamValueByUTF8Name(count, words, name, ignoreCase);
  if (v == nullptr) return SM_STATUS_NVP_NOT_FOUND;
  int32_t st = SMXLTUTF8ToTypeValue(v, value, size, type);
  // Only a malformed value gets its own status here; a buffer that is too small is reported
  // unchanged. A caller can thus tell an absent word from a bad one.
  return st == SM_STATUS_INVALID_PARAMETER ? SM_STATUS_NVP_INVALID : st;
}

// The value of a word by a name table: absent gives the "default" row's
// value; with orList a comma list ORs the values of its names; names are
// compared without letter case and unknown names add nothing.
EXPORT int32_t SMNVPGetEnums32Value(int32_t count, char** words, const char* name, int32_t ignoreCase,
                                    const SMEnum32Map* table, uint32_t rows, int32_t orList) {
  if (table == nullptr) return 0;
  // The first row with the name wins, and rows without a name are skipped. An unknown name gives
  // 0, which leaves an OR unchanged.
  auto lookup = [&](const std::string& key, bool* found) -> int32_t {
    for (uint32_t i = 0; i < rows; i++)
      if (table[i].name && strcasecmp(table[i].name, key.c_str()) == 0) {
        *found = true;
        return table[i].value;
      }
    *found = false;
    return 0;
  };
  const char* v = SMNVPGetUTF8ParamValueByUTF8Name(count, words, name, ignoreCase);
  bool found = false;
  if (v == nullptr) return lookup("default", &found);
  // Without orList the whole value is one name, so "a,b" is looked up as it stands, comma
  // included.
  if (!orList) return lookup(v, &found);
  int32_t result = 0;
  std::string cur;
  for (const char* p = v;; p++) {
    if (*p == ',' || *p == '\0') {
      // With a = 1 and c = 4, "a,,c" gives 1 | 4 = 5; the empty element is skipped.
      if (!cur.empty()) result |= lookup(cur, &found);
      cur.clear();
      if (*p == '\0') break;
    } else {
      cur += *p;
    }
  }
  return result;
}

// ---- products and paths ----
namespace {
struct Product {
  int32_t id;
  const char* sid;
  // Folder name below the install folder and below its var folder; empty puts the product directly
  // in them.
  const char* dir;
};
const Product kProducts[] = {
    {SM_PRODUCT_ID_BVROOT, "bvroot", ""},       {SM_PRODUCT_ID_STORAGE_SVC, "storagesvc", "storage"},
    {SM_PRODUCT_ID_ULVANE, "ulvane", "ulvane"}, {SM_PRODUCT_ID_INST_SVC, "instsvc", "instsvc"},
    {SM_PRODUCT_ID_KORDI, "kordi", "kordi"},    {SM_PRODUCT_ID_SUPTLIB, "suptlib", "suptlib"},
};
const Product* FindProduct(int32_t id) {
  for (const Product& p : kProducts)
    if (p.id == id) return &p;
  return nullptr;
}
// Works on names alone and does not look at the disk. For ulvane under /opt/orvo/hostsvc,
// SM_PATH_TYPE_PLOG gives /opt/orvo/hostsvc/var/ulvane/log. SM_PATH_TYPE_LOG gives one folder
// shared by the products. An unknown product or type returns false and leaves *out alone.
bool ProductPath(int32_t id, int32_t type, std::string* out) {
  const Product* p = FindProduct(id);
  if (p == nullptr) return false;
  std::string root = qzsim::Root();
  std::string folder = root + (p->dir[0] ? std::string("/") + p->dir : std::string());
  std::string var = root + "/var" + (p->dir[0] ? std::string("/") + p->dir : std::string());
  switch (type) {
    case SM_PATH_TYPE_INST:
    case SM_PATH_TYPE_INI:
      *out = folder;
      return true;
    case SM_PATH_TYPE_VDAT:
      *out = var;
      return true;
    case SM_PATH_TYPE_PLOG:
      *out = var + "/log";
      return true;
    case SM_PATH_TYPE_CFGT:
      *out = folder + "/cfgtool";
      return true;
    case SM_PATH_TYPE_LOG:
      *out = root + "/log";
      return true;
    default:
      return false;
  }
}
}  // namespace

// The size reported depends on the outcome. For a path of 20 characters a short buffer sets *pSize
// to 21, with the terminator, while success sets it to 20, without it.
EXPORT int32_t SMGetPathByProductIDandType(int32_t productId, int32_t pathType, char* buf, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  std::string path;
  if (!ProductPath(productId, pathType, &path)) return SM_STATUS_INVALID_PARAMETER;
  if (buf == nullptr || *pSize < path.size() + 1) {
    *pSize = static_cast<uint32_t>(path.size() + 1);
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buf, path.c_str(), path.size() + 1);
  *pSize = static_cast<uint32_t>(path.size());
  return 0;
}

// Joins the parts without checking that the file exists; a null or empty subDir is left out. The
// result is malloc'ed for the caller.
EXPORT char* SMMakePathFileNameByPIDAndType(int32_t productId, int32_t pathType, const char* subDir,
                                            const char* fileName) {
  if (fileName == nullptr) return nullptr;
  std::string path;
  if (!ProductPath(productId, pathType, &path)) return nullptr;
  if (subDir && *subDir) path += std::string("/") + subDir;
  path += std::string("/") + fileName;
  return strdup(path.c_str());
}

// Replaces the word %BVINSTALLPATH% (any letter case) with the install folder.
EXPORT int32_t SMExpandBvInstallPathString(const char* text, char* buf, uint32_t size) {
  if (text == nullptr || buf == nullptr) return SM_STATUS_INVALID_PARAMETER;
  static const char kWord[] = "%BVINSTALLPATH%";
  std::string out;
  // The word is replaced wherever it occurs. The inserted folder goes straight to out and is not
  // scanned again.
  for (const char* p = text; *p;) {
    // sizeof counts the terminator of kWord, so 1 is taken off both for the comparison and for the
    // step past the word.
    if (strncasecmp(p, kWord, sizeof kWord - 1) == 0) {
      out += qzsim::Root();
      p += sizeof kWord - 1;
    } else {
      out += *p++;
    }
  }
  if (out.size() + 1 > size) return SM_STATUS_BUFFER_TOO_SMALL;
  memcpy(buf, out.c_str(), out.size() + 1);
  return 0;
}

EXPORT char* SMProductIDToSID(int32_t productId) {
  const Product* p = FindProduct(productId);
  return p ? strdup(p->sid) : nullptr;
}

// Matches in any letter case; 0 stands for null and for an unknown name alike.
EXPORT int32_t SMProductSIDToID(const char* sid) {
  if (sid == nullptr) return 0;
  for (const Product& p : kProducts)
    if (strcasecmp(p.sid, sid) == 0) return p.id;
  return 0;
}

// ---- export context ----
namespace {
// Zero means that the thread has set nothing, and SMGetExportContext then reports kProcessECI.
thread_local uintptr_t tCurrentECI = 0;
const uintptr_t kProcessECI = 0x45434931;  // the context a thread starts in
}  // namespace

EXPORT int32_t SMGetExportContext(uintptr_t* pECI) {
  if (pECI == nullptr) return SM_STATUS_INVALID_PARAMETER;
  *pECI = tCurrentECI ? tCurrentECI : kProcessECI;
  return 0;
}

// Saves the raw value, so a zero comes back as "not set" on reset. Nested changes need a save area
// each and must be reset in reverse order.
EXPORT void SMSetExportContext(SMECISaveArea* pSave, uintptr_t eci) {
  if (pSave) pSave->saved = tCurrentECI;
  tCurrentECI = eci;
}

EXPORT void SMResetExportContext(SMECISaveArea* pSave) {
  if (pSave) tCurrentECI = pSave->saved;
}

// ---- locks and semaphores ----
namespace {
struct SimMutex {
  uint32_t magic;
  pthread_mutex_t mu;
};
struct SimSem {
  uint32_t magic;
  pthread_mutex_t mu;
  pthread_cond_t cv;
  // Wider than the 32-bit counts added to it, so repeated releases have room.
  int64_t count;
};
}  // namespace

// Named objects live in qzsupt_sync.cpp; the handles here are local ones.
EXPORT void* SMMutexCreate(const char* name) {
  if (name && *name) return qzsim::NamedCreate(name, true, 1, true);
  SimMutex* m = static_cast<SimMutex*>(malloc(sizeof(SimMutex)));
  if (m == nullptr) return nullptr;
  m->magic = qzsim::kLocalMagic;
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  // By default a thread that locks twice blocks itself; with the switch it may lock again and must
  // unlock as often.
  if (qzsim::SyncSwitch("recursive")) pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m->mu, &a);
  pthread_mutexattr_destroy(&a);
  return m;
}

// A negative msecs waits without limit. Otherwise the wait ends at the deadline, and 3 is returned
// for a timeout as for any other failure of the timed lock.
EXPORT int32_t SMMutexLock(void* mutex, int32_t msecs) {
  if (qzsim::IsNamed(mutex)) return qzsim::NamedAcquire(mutex, msecs);
  SimMutex* m = static_cast<SimMutex*>(mutex);
  if (m == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (msecs < 0) return pthread_mutex_lock(&m->mu) == 0 ? 0 : -1;
  // pthread_mutex_timedlock measures against the realtime clock, so the deadline must be taken
  // from it; the semaphore uses the monotonic one.
  struct timespec ts = qzsim::Deadline(msecs, CLOCK_REALTIME);
  return pthread_mutex_timedlock(&m->mu, &ts) == 0 ? 0 : 3;
}

EXPORT int32_t SMMutexUnLock(void* mutex) {
  if (qzsim::IsNamed(mutex)) return qzsim::NamedRelease(mutex, 1, nullptr);
  SimMutex* m = static_cast<SimMutex*>(mutex);
  if (m == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return pthread_mutex_unlock(&m->mu) == 0 ? 0 : -1;
}

// The mutex must be unlocked and out of use, since its memory is freed here.
EXPORT void SMMutexDestroy(void* mutex) {
  if (qzsim::IsNamed(mutex)) return qzsim::NamedClose(mutex);
  SimMutex* m = static_cast<SimMutex*>(mutex);
  if (m == nullptr) return;
  pthread_mutex_destroy(&m->mu);
  free(m);
}

EXPORT void* SMSemaphoreCreate(const char* name, int32_t initialCount) {
  if (name && *name) return qzsim::NamedCreate(name, false, initialCount, true);
  SimSem* s = static_cast<SimSem*>(malloc(sizeof(SimSem)));
  if (s == nullptr) return nullptr;
  s->magic = qzsim::kLocalMagic;
  pthread_mutex_init(&s->mu, nullptr);
  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  // Must be the clock SMSemaphoreAcquireWait uses for its deadline. With the default realtime
  // clock a monotonic deadline would lie far in the past and waits would end at once.
  pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
  pthread_cond_init(&s->cv, &ca);
  pthread_condattr_destroy(&ca);
  // A negative start is raised to 0, because the wait loop tests for exactly 0 and would let a
  // negative count through.
  s->count = initialCount > 0 ? initialCount : 0;
  return s;
}

EXPORT int32_t SMSemaphoreAcquireWait(void* sem, int32_t msecs) {
  if (qzsim::IsNamed(sem)) return qzsim::NamedAcquire(sem, msecs);
  SimSem* s = static_cast<SimSem*>(sem);
  if (s == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&s->mu);
  // Computed once before the loop, so waking early does not extend the total wait. With msecs 0
  // the deadline is now, which makes the call a poll.
  struct timespec ts = qzsim::Deadline(msecs < 0 ? 0 : msecs, CLOCK_MONOTONIC);
  int32_t result = 0;
  // Tested again after each wakeup: a wait may end without cause, and the broadcast in
  // SMSemaphoreRelease can wake more threads than there are counts.
  while (s->count == 0) {
    if (msecs < 0) {
      pthread_cond_wait(&s->cv, &s->mu);
    } else if (pthread_cond_timedwait(&s->cv, &s->mu, &ts) == ETIMEDOUT) {
      // A release may have come in just as the wait timed out; its count is then taken and the
      // call succeeds.
      if (s->count == 0) result = 3;
      break;
    }
  }
  if (result == 0) s->count--;
  pthread_mutex_unlock(&s->mu);
  return result;
}

EXPORT int32_t SMSemaphoreRelease(void* sem, int32_t count, int32_t* pPrev) {
  if (qzsim::IsNamed(sem)) return qzsim::NamedRelease(sem, count, pPrev);
  SimSem* s = static_cast<SimSem*>(sem);
  if (s == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // With the acceptneg switch a count of -1 reports success, but neither the semaphore nor *pPrev
  // is changed.
  if (count <= 0) return (count == -1 && qzsim::SyncSwitch("acceptneg")) ? 0 : SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&s->mu);
  if (pPrev) *pPrev = static_cast<int32_t>(s->count);
  s->count += count;
  // Wakes all waiters because count may be enough for several; those left without one wait again.
  pthread_cond_broadcast(&s->cv);
  pthread_mutex_unlock(&s->mu);
  return 0;
}

// No thread may be waiting on or using the semaphore at this point.
EXPORT void SMSemaphoreDestroy(void* sem) {
  if (qzsim::IsNamed(sem)) return qzsim::NamedClose(sem);
  SimSem* s = static_cast<SimSem*>(sem);
  if (s == nullptr) return;
  pthread_cond_destroy(&s->cv);
  pthread_mutex_destroy(&s->mu);
  free(s);
}

// ---- threads ----
namespace {
struct SimThread {
  pthread_t t;
  SMThreadFunc fn;
  void* arg;
};
// Leaves the block alone, as it is also the caller's handle and is freed by SMThreadStop.
void* ThreadMain(void* p) {
  SimThread* st = static_cast<SimThread*>(p);
  st->fn(st->arg);
  return nullptr;
}
std::atomic<long> gThreadStarts{0};
}  // namespace

// QZSIM_THREAD_START_FAIL=N makes the Nth start of the process fail, so a
// test can show what the caller does with a thread that did not start.
EXPORT void* SMThreadStart(SMThreadFunc fn, void* arg) {
  if (fn == nullptr) return nullptr;
  // Counted atomically from 1, so two starts at once get different numbers. A start that fails
  // still uses one up, while a null fn does not.
  long nth = ++gThreadStarts;
  const char* fail = getenv("QZSIM_THREAD_START_FAIL");
  if (fail && atol(fail) == nth) return nullptr;
  SimThread* st = static_cast<SimThread*>(malloc(sizeof(SimThread)));
  if (st == nullptr) return nullptr;
  st->fn = fn;
  st->arg = arg;
  // The new thread may run before st->t is filled in; ThreadMain therefore reads just fn and arg,
  // which are set beforehand.
  if (pthread_create(&st->t, nullptr, ThreadMain, st) != 0) {
    free(st);
    return nullptr;
  }
  return st;
}

// Waits for the thread to end; a thread is never cancelled.
EXPORT int32_t SMThreadStop(void* thread) {
  SimThread* st = static_cast<SimThread*>(thread);
  if (st == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // The join must come before the free, because the thread reads its function and argument from
  // st. It also makes the handle good for one stop only.
  pthread_join(st->t, nullptr);
  free(st);
  return 0;
}

EXPORT void SMThreadYield(void) { sched_yield(); }

namespace {
struct Detached {
  SMThreadFunc fn;
  void* arg;
};
void* DetachedMain(void* p) {
  // Nobody joins this thread, so it owns the block: it copies the contents and frees it before
  // running fn, however long that takes.
  Detached d = *static_cast<Detached*>(p);
  free(p);
  d.fn(d.arg);
  return nullptr;
}
}  // namespace

EXPORT int32_t SMThreadStartAndRelease(SMThreadFunc fn, void* arg) {
  if (fn == nullptr) return SM_STATUS_INVALID_PARAMETER;
  Detached* d = static_cast<Detached*>(malloc(sizeof(Detached)));
  if (d == nullptr) return SM_STATUS_NO_MEMORY;
  d->fn = fn;
  d->arg = arg;
  pthread_t t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A detached thread gives back its resources by itself when it ends, so the caller gets no
  // handle and has nothing to stop.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int r = pthread_create(&t, &attr, DetachedMain, d);
  pthread_attr_destroy(&attr);
  if (r != 0) {
    // The thread did not start, so the block still belongs to this function.
    free(d);
    return -1;
  }
  return 0;
}

EXPORT void* SMThreadGetID(void) { return reinterpret_cast<void*>(pthread_self()); }

// ---- reference ticks ----
EXPORT uint64_t SMRefTicksGet(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole milliseconds: 2 s and 345678901 ns give 2345. The monotonic clock is not moved by
  // changes of the wall time.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// Uses just the two tick values. A now before start gives 0, since the unsigned difference would
// wrap to a huge number.
EXPORT int32_t SMRefTicksDiffCheckTimer(uint64_t start, uint64_t now, int32_t, int32_t, uint64_t* pElapsed, int32_t,
                                        int32_t) {
  if (pElapsed == nullptr) return SM_STATUS_INVALID_PARAMETER;
  *pElapsed = now >= start ? now - start : 0;
  return 0;
}

// ---- libraries ----
EXPORT void* SMLibLoad(const char* name) {
  if (name == nullptr) return nullptr;
  // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call, and
  // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

EXPORT void* SMLibLinkToExportFN(void* lib, const char* name) {
  if (lib == nullptr || name == nullptr) return nullptr;
  return dlsym(lib, name);
}

EXPORT void SMLibUnLinkFromExportFN(void* lib, const char* name) {
  (void)lib;
  (void)name;
}

EXPORT void SMLibUnLoad(void* lib) {
  if (lib) dlclose(lib);
}

// ---- libraries by owner tag ----
namespace {
// One load for a pair of owner and file. Two owners of the same file hold a dlopen reference each,
// so unloading for one keeps the library for the other.
struct FLib {
  std::string owner;
  std::string file;
  void* handle;
};
pthread_mutex_t gFLibLock = PTHREAD_MUTEX_INITIALIZER;
std::vector<FLib> gFLibs;
}  // namespace

// Loads the library on the first request of an owner and reuses that handle afterwards. The lock
// is held from lookup to dlsym, so two threads cannot add the same pair twice and no unload can
// come in between.
EXPORT void* SMFLibLinkToExportFN(const char* ownerTag, const char* libFile, const char* fnName) {
  if (ownerTag == nullptr || libFile == nullptr || fnName == nullptr) return nullptr;
  pthread_mutex_lock(&gFLibLock);
  void* handle = nullptr;
  for (const FLib& l : gFLibs)
    if (l.owner == ownerTag && l.file == libFile) handle = l.handle;
  if (handle == nullptr) {
    handle = dlopen(libFile, RTLD_NOW | RTLD_LOCAL);
    // Stored only after a successful load, so a failed one is tried again next time. The entry
    // stays even if the function is not found.
    if (handle != nullptr) gFLibs.push_back({ownerTag, libFile, handle});
  }
  void* fn = handle ? dlsym(handle, fnName) : nullptr;
  pthread_mutex_unlock(&gFLibLock);
  return fn;
}

// Ends the one load of this pair. Functions linked through it must no longer be called, since
// dlclose may unmap the library; the next link request loads it anew.
EXPORT int32_t SMFLibUnLoad(const char* ownerTag, const char* libFile) {
  if (ownerTag == nullptr || libFile == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_mutex_lock(&gFLibLock);
  int32_t st = SM_STATUS_DATA_NOT_FOUND;
  for (size_t i = 0; i < gFLibs.size(); i++)
    if (gFLibs[i].owner == ownerTag && gFLibs[i].file == libFile) {
      dlclose(gFLibs[i].handle);
      gFLibs.erase(gFLibs.begin() + static_cast<long>(i));
      st = 0;
      break;
    }
  pthread_mutex_unlock(&gFLibLock);
  return st;
}
