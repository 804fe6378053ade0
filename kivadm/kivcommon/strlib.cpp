/*
 * Judges whether texts are well-formed numbers, names or addresses, and converts them. Number
 * reading goes through readNumber, whose sign and capped magnitude readUnsigned32 and readSigned32
 * narrow to 32 bits. StrValidateType picks the test for a type code. The StrToUINT and StrToINT32
 * converters run the matching test first but only trace its failure and convert all the same, so a
 * caller that wants bad input refused must run the test itself. Most character tests rest on
 * StrIsInCharacterDomain, which refuses null and empty texts.
 */
#include "kivcommon/strlib.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kivcommon/tracelog.h"

namespace {

const char kDigits[] = "0123456789";
const char kHexDigits[] = "0123456789abcdefABCDEF";
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// These comparisons do not depend on the locale and take a plain char that may be negative, so
// bytes above 0x7F are neither letters nor digits.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isAsciiLetter(c) || isAsciiDigit(c); }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any base in use, so every other character, the terminating NUL included, ends the
  // digit loop in readNumber.
  return 99;
}

// One reading of a number text in the manner of the C library's strtoul with
// the given base (0: automatic). The magnitude saturates well above 32 bits,
// so that every 32-bit result below is decided on the true value.
struct Reading {
  bool negative = false;
  uint64_t magnitude = 0;
};

// Lies above 2^32-1, so a capped reading still counts as too large, and low enough that one more
// multiply and add cannot overflow 64 bits. Eleven nines stop at this cap, and readUnsigned32 then
// returns 4294967295.
constexpr uint64_t kMagnitudeCap = 0x1FFFFFFFFull;

Reading readNumber(const char* p, int base) {
  Reading r;
  while (isSpace(*p)) ++p;
  if (*p == '-' || *p == '+') {
    r.negative = (*p == '-');
    ++p;
  }
  // The prefix counts only when a hexadecimal digit follows. Otherwise the '0' is read as a digit
  // and the 'x' ends the number, so "0x" reads as 0.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = (p[0] == '0') ? 8 : 10;
  }
  for (; digitValue(*p) < base; ++p) {
    r.magnitude = r.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(*p));
    if (r.magnitude > kMagnitudeCap) r.magnitude = kMagnitudeCap;
  }
  return r;
}

// Unsigned 32-bit result: a reading above 2^32-1 saturates there; otherwise a
// leading '-' negates the value modulo 2^32.
uint32_t readUnsigned32(const char* text, int base) {
  Reading r = readNumber(text, base);
  if (r.magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  uint32_t value = static_cast<uint32_t>(r.magnitude);
  return r.negative ? static_cast<uint32_t>(0u - value) : value;
}

// Signed 32-bit result, saturating at the signed 32-bit limits.
int32_t readSigned32(const char* text, int base) {
  Reading r = readNumber(text, base);
  if (r.negative) {
    if (r.magnitude > 0x80000000ull) return INT32_MIN;
    // Negated in 64 bits because a magnitude of 2^31 is allowed here and has no positive 32-bit
    // counterpart.
    return static_cast<int32_t>(-static_cast<int64_t>(r.magnitude));
  }
  if (r.magnitude > 0x7FFFFFFFull) return INT32_MAX;
  return static_cast<int32_t>(r.magnitude);
}

// A value text of a signed type: a hexadecimal text is read unsigned and taken
// as signed, any other text is read as a signed number.
int32_t readSignedValue(const char* text, int otherBase) {
  if (StrIsHexValue(text)) {
    // "0xFFFFFFFF" becomes -1 here, where readSigned32 would saturate it at 2147483647.
    return static_cast<int32_t>(readUnsigned32(text, 16));
  }
  return readSigned32(text, otherBase);
}

// Splits one part of an IPv6 text at ':' into hexadecimal fields. A ':' at the
// very end of the part only separates and is ignored.
bool readIpv6Fields(std::string part, std::vector<uint32_t>& fields) {
  if (!part.empty() && part.back() == ':') part.pop_back();
  // No fields is a valid result: the part before the "::" in "::1" is empty.
  if (part.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t colon = part.find(':', start);
    std::string field = part.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Two ':' in a row give an empty field and are refused, as is a ninth field.
    if (field.empty() || fields.size() == 8) return false;
    uint32_t value = readUnsigned32(field.c_str(), 16);
    if (value > 0xFFFF) return false;  // more than four hexadecimal digits' worth
    fields.push_back(value);
    if (colon == std::string::npos) return true;
    start = colon + 1;
  }
}

}  // namespace

uint32_t StrLength(const char* text) { return text != nullptr ? static_cast<uint32_t>(strlen(text)) : 0; }

// Null answers 0 just as a filled text does, so 0 does not prove that there is text to read.
int StrIsEmpty(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  return text[0] == '\0' ? 1 : 0;
}

int StrEqual(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  return strcmp(a, b) == 0 ? 1 : 0;
}

int StrEqualNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  for (;; ++a, ++b) {
    // Only 'A' to 'Z' are folded; all other bytes must match exactly.
    char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return 0;
    if (ca == '\0') return 1;
  }
}

int StrFind(const char* text, const char* part) {
  if (text == nullptr || part == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  return strstr(text, part) != nullptr ? 1 : 0;
}

int StrToUpper(char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
  return 1;
}

int StrIsBoolean(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  return (strcmp(text, "1") == 0 || strcmp(text, "0") == 0) ? 1 : 0;
}

int StrIsInCharacterDomain(const char* text, const char* set) {
  if (text == nullptr || set == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  // An empty text is refused, although it holds no character outside the set; the tests built on
  // this one rely on that.
  if (text[0] == '\0' || set[0] == '\0') return 0;
  if (text[0] == '0' && text[1] == 'x') {
    text += 2;  // a "0x" prefix is not tested; "0x" alone passes
  }
  for (; *text; ++text) {
    if (strchr(set, *text) == nullptr) return 0;
  }
  return 1;
}

// The answer is 1 when none of the set's characters occurs in the text: "abc" gives 1 for the set
// "xyz" and 0 for the set "c". An empty text gives 0, and a leading "0x" is not looked at.
int StrCharactersExist(const char* text, const char* set) {
  if (text == nullptr || set == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (text[0] == '\0') return 0;
  if (text[0] == '0' && text[1] == 'x') text += 2;
  for (; *text; ++text) {
    if (set[0] != '\0' && strchr(set, *text) != nullptr) return 0;
  }
  return 1;
}

int StrIsAlphanumeric(const char* text) {
  return StrIsInCharacterDomain(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

int StrIsAlphanumericUnderScore(const char* text) {
  return StrIsInCharacterDomain(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

int StrIsAlphabetic(const char* text) { return StrIsInCharacterDomain(text, kLetters); }

int StrIsDomainName(const char* text) {
  // This comes first because it refuses null and empty texts, so text[0] below is a real
  // character.
  if (!StrIsInCharacterDomain(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.")) return 0;
  return isAsciiAlnum(text[0]) ? 1 : 0;
}

int StrIsNumeric(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  // A lone "-" leaves an empty text, which the domain test refuses.
  if (text[0] == '-') ++text;
  return StrIsInCharacterDomain(text, kDigits);
}

int StrIsHexValue(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  // The third character is tested here because the domain test would let "0x" alone pass. The 'x'
  // must be lower case.
  if (text[0] != '0' || text[1] != 'x' || text[2] == '\0') return 0;
  return StrIsInCharacterDomain(text, kHexDigits);
}

int StrValidateType(const char* text, uint32_t type) {
  switch (type) {
    case PROPERTY_TYPE_STRING:
      return 1;
    case PROPERTY_TYPE_UINT8:
    case PROPERTY_TYPE_INT8:
    case PROPERTY_TYPE_UINT16:
    case PROPERTY_TYPE_INT16:
    case PROPERTY_TYPE_UINT32:
    case PROPERTY_TYPE_INT32: {
      if (text == nullptr || text[0] == '\0') return 0;
      // Ten characters hold the largest unsigned values, "4294967295" and "0xFFFFFFFF".
      if (strlen(text) > 10) {
        TRACE_DEBUG("Value is too long for datatype\n");
        return 0;
      }
      if (!StrIsNumeric(text) && !StrIsHexValue(text)) return 0;
      switch (type) {
        case PROPERTY_TYPE_UINT8:
          // A negative text fails here without a sign test: "-1" reads as 4294967295, far above
          // 255.
          return readUnsigned32(text, 0) <= 0xFFu ? 1 : 0;
        case PROPERTY_TYPE_UINT16:
          return readUnsigned32(text, 0) <= 0xFFFFu ? 1 : 0;
        case PROPERTY_TYPE_INT8: {
          // The hexadecimal form is taken at 32 bits, not at 8: "0xFF" is 255 and is refused,
          // while "0xFFFFFFFF" is -1 and passes.
          int32_t v = readSignedValue(text, 0);
          return (v >= -128 && v <= 127) ? 1 : 0;
        }
        case PROPERTY_TYPE_INT16: {
          int32_t v = readSignedValue(text, 0);
          return (v >= -32768 && v <= 32767) ? 1 : 0;
        }
        default:
          return 1;  // 32-bit types: numeric, no range test
      }
    }
    case PROPERTY_TYPE_BOOLEAN:
      if (text != nullptr && (strcmp(text, "1") == 0 || strcmp(text, "0") == 0)) {
        TRACE_DEBUG(" A VALID BOOLEAN VALUE\n");
        return 1;
      }
      TRACE_DEBUG(" AN  INVALID BOOLEAN VALUE\n");
      return 0;
    case PROPERTY_TYPE_IPV4:
      return StrIsIpAddress(text);
    default:
      return 0;
  }
}

int StrIsUINT8(const char* text) { return StrValidateType(text, PROPERTY_TYPE_UINT8); }
int StrIsUINT16(const char* text) { return StrValidateType(text, PROPERTY_TYPE_UINT16); }
int StrIsUINT32(const char* text) { return StrValidateType(text, PROPERTY_TYPE_UINT32); }
int StrIsINT32(const char* text) { return StrValidateType(text, PROPERTY_TYPE_INT32); }

int StrIsIpAddress(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  size_t length = strlen(text);
  if (length < 7 || length > 15) return 0;
  if (!StrIsInCharacterDomain(text, "0123456789.")) return 0;
  int dots = 0;
  size_t partStart = 0;
  // The loop includes the terminating NUL, so the last part is closed and tested like those before
  // a dot.
  for (size_t i = 0; i <= length; ++i) {
    if (text[i] != '.' && text[i] != '\0') {
      if (i - partStart >= 3) return 0;  // a part of more than 3 characters
      continue;
    }
    std::string part(text + partStart, i - partStart);
    if (readUnsigned32(part.c_str(), 10) > 255) return 0;
    if (text[i] == '.' && ++dots > 3) return 0;
    partStart = i + 1;
  }
  return 1;
}

int StrToIpAddress(const char* text, uint8_t* out, uint32_t size) {
  if (text == nullptr || out == nullptr || size != 4) {
    TRACE_ASSERT();
    return 0;
  }
  uint32_t parts = 0;
  const char* p = text;
  for (;;) {
    const char* dot = strchr(p, '.');
    size_t partLength = dot != nullptr ? static_cast<size_t>(dot - p) : strlen(p);
    // An empty part, or one longer than the three digits of a byte, is refused.
    if (partLength == 0 || partLength > 3 || parts == 4) return 0;
    std::string part(p, partLength);
    // The bytes are stored as they are read, so a refused text can leave out partly changed:
    // "1.2.3" writes 1, 2 and 3 before 0 is returned. Callers must use out only after a 1.
    out[parts++] = static_cast<uint8_t>(readUnsigned32(part.c_str(), 10) & 0xFF);
    if (dot == nullptr) break;
    p = dot + 1;
  }
  return parts == 4 ? 1 : 0;
}

int StrExtractAddrFields(const char* text, char* out) {
  if (text == nullptr || out == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (!StrIsInCharacterDomain(text, "0123456789abcdefABCDEF:")) return 0;
  std::string whole(text);
  std::string head;
  std::string tail;
  // The text is split at "::" and the two sides are read separately. For "fe::1" the head gives
  // the field fe and the tail gives 1; they land in fields 0 and 7, with zeros between them.
  size_t gap = whole.find("::");
  bool compressed = gap != std::string::npos;
  if (compressed) {
    head = whole.substr(0, gap);
    tail = whole.substr(gap + 2);
    // A text ending in "::", one with a second "::", or one with three ':' in a row is refused.
    if (tail.empty() || tail.find("::") != std::string::npos || tail[0] == ':') return 0;
    if (!head.empty() && head[0] == ':') head.erase(0, 1);
  } else {
    head = whole;
    if (head[0] == ':') return 0;
  }
  std::vector<uint32_t> headFields;
  std::vector<uint32_t> tailFields;
  if (!readIpv6Fields(head, headFields)) return 0;
  uint32_t fields[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (compressed) {
    if (!readIpv6Fields(tail, tailFields)) return 0;
    // At most seven written fields, so the "::" stands for at least one zero field.
    if (headFields.size() + tailFields.size() > 7) return 0;
    for (size_t i = 0; i < headFields.size(); ++i) fields[i] = headFields[i];
    // The tail is aligned to the end: two tail fields go to 6 and 7. The array starts as zeros, so
    // the gap needs no filling.
    for (size_t i = 0; i < tailFields.size(); ++i) fields[8 - tailFields.size() + i] = tailFields[i];
  } else {
    if (headFields.size() != 8) return 0;
    for (size_t i = 0; i < 8; ++i) fields[i] = headFields[i];
  }
  snprintf(out, STR_IPV6_EXPANDED_SIZE, "%04x:%04x:%04x:%04x:%04x:%04x:%04x:%04x", fields[0], fields[1], fields[2],
           fields[3], fields[4], fields[5], fields[6], fields[7]);
  return 1;
}

int StrIsValidIPv6Address(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  size_t length = strlen(text);
  if (length == 0 || length > 40 || strcmp(text, "::") == 0) return 0;
  char expanded[STR_IPV6_EXPANDED_SIZE];
  // Testing the expanded form makes the spelling irrelevant: "::1" and "0:0:0:0:0:0:0:1" give the
  // same eight fields, and both are refused as loopback below.
  if (!StrExtractAddrFields(text, expanded)) return 0;
  unsigned int f[8];
  if (sscanf(expanded, "%x:%x:%x:%x:%x:%x:%x:%x", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) != 8) {
    return 0;
  }
  bool loopback = f[7] == 1;
  for (int i = 0; i < 8; ++i) {
    if (f[i] > 0xFFFF) return 0;
    if (i < 7 && f[i] != 0) loopback = false;
  }
  if (loopback) return 0;
  if (f[0] >= 0xFF00) return 0;                    // multicast
  if (f[0] >= 0xFE80 && f[0] <= 0xFEFF) return 0;  // link-local and site-local
  return 1;
}

int StrIsValidDomainName(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (text[0] == '\0' || !isAsciiAlnum(text[0])) return 0;
  bool letter = false;
  bool dot = false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    // This range holds the blank, the digits and the ASCII marks up to '@'; of these, only digits,
    // '.' and '-' may appear.
    if (c >= 0x20 && c <= 0x40 && !isAsciiDigit(c) && c != '.' && c != '-') return 0;
    if (c == '.') {
      // Reading p[1] stays inside the text, because at the last character it is the terminating
      // NUL.
      if (p[1] == '.') return 0;
      dot = true;
    }
    if (isAsciiLetter(c)) letter = true;
  }
  return (letter && dot) ? 1 : 0;
}

int StrIsValidEmailAddress(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  size_t length = strlen(text);
  if (length == 0 || length > 128) return 0;
  const char* local = text;
  while (*local == '@') ++local;
  const char* at = strchr(local, '@');
  if (at == nullptr || at == local) return 0;
  const char* domain = at + 1;
  // The domain part ends at the first line feed, so a line end left on the text does not count as
  // a character of it.
  const char* domainEnd = strchr(domain, '\n');
  if (domainEnd == nullptr) domainEnd = domain + strlen(domain);
  if (domainEnd == domain) return 0;  // nothing behind the '@'

  // Both ranges must hold at least one character, since begin[0] and end[-1] are read; the checks
  // above return before an empty one gets here. A second '@' falls into the domain range and is
  // refused as a character that is not allowed.
  auto partOk = [](const char* begin, const char* end) {
    if (!isAsciiAlnum(begin[0]) || !isAsciiAlnum(end[-1])) return false;
    for (const char* p = begin; p < end; ++p) {
      if (!isAsciiAlnum(*p) && *p != '.' && *p != '_' && *p != '-') return false;
    }
    return true;
  };
  return (partOk(local, at) && partOk(domain, domainEnd)) ? 1 : 0;
}

int32_t StrToBoolean(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  // A failed test is traced and the text is still read as a decimal number, so the result is not
  // limited to 0 and 1: "2" returns 2.
  if (!StrIsBoolean(text)) TRACE_ASSERT();
  return readSigned32(text, 10);
}

namespace {

uint32_t toUnsigned(const char* text) { return readUnsigned32(text, StrIsHexValue(text) ? 16 : 10); }

}  // namespace

uint8_t StrToUINT8(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (!StrIsUINT8(text)) TRACE_ASSERT();
  // Only the low 8 bits are kept: "300" is traced as invalid and then returns 44.
  return static_cast<uint8_t>(toUnsigned(text) & 0xFFu);
}

uint16_t StrToUINT16(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (!StrIsUINT16(text)) TRACE_ASSERT();
  // Cut to the low 16 bits in the same way: "70000" returns 4464.
  return static_cast<uint16_t>(toUnsigned(text) & 0xFFFFu);
}

uint32_t StrToUINT32(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (!StrIsUINT32(text)) TRACE_ASSERT();
  return toUnsigned(text);
}

int32_t StrToINT32(const char* text) {
  if (text == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  if (!StrIsINT32(text)) TRACE_ASSERT();
  // The type test has no range check for 32 bits, so "3000000000" passes it untraced and saturates
  // here at 2147483647.
  return readSignedValue(text, 10);
}

int StrToDisplayTime(const char* text, char* out, uint32_t size) {
  if (text == nullptr || out == nullptr) {
    TRACE_ERROR("StrToDisplayTime: Invalid parameters\n");
    return 0;
  }
  // The shown form has 19 characters, plus the NUL.
  bool tooSmall = size < 20;
  if (tooSmall) {
    TRACE_ERROR("destination buffer too small\n");
  }
  // Cleared before the text is checked, so a refused text leaves an empty string in out rather
  // than old contents.
  memset(out, 0, size);
  // The length is what is checked; the 14 characters are copied as they stand, digits or not.
  if (strlen(text) != 14) {
    TRACE_ERROR("time string is in unexpected format. Should be YYYYMMDDHHMMSS. [%s]\n", text);
    return 0;
  }
  // Without this return, size - 1 below would wrap around for a size of 0.
  if (size == 0) return 0;
  // MM/DD/YYYY HH:MM:SS, cut to the room there is (as a formatted print
  // would); put together by hand: a listing converts one per record.
  const char shown[] = {text[4], text[5], '/',     text[6], text[7],  '/',      text[0], text[1],  text[2], text[3],
                        ' ',     text[8], text[9], ':',     text[10], text[11], ':',     text[12], text[13]};
  // One byte is kept for the NUL: a size of 20 copies all 19 characters, and a size of 10 copies
  // 9, such as "12/31/202".
  const size_t length = sizeof shown < size ? sizeof shown : size - 1;
  memcpy(out, shown, length);
  out[length] = '\0';
  // A buffer too small for the whole text holds its cut beginning; that is
  // not a converted time.
  return tooSmall ? 0 : 1;
}
