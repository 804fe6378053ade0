/*
 * Converts between a caller's text and one field of a packed settings record, driven by a constant
 * descriptor. A get checks index and buffer, lets the group's read slot fill a zeroed record and
 * formats the field from it. A set checks the text, stores the converted value in a zeroed record
 * and passes that to the write slot with the field's mask. A step runs only while the status is
 * still 0, so the first failure decides the result and is traced once at the caller's site. The
 * record belongs to a local Record object and is gone when the call returns.
 */
#include "accessors/field_engine.h"

#include "accessors/util.h"
#include "common/byteorder.h"
#include "kivcommon/strlib.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The record of one call: allocated for the call, or held in place for the
// groups that keep it in the accessor.
class Record {
 public:
  explicit Record(const AccGroup& g) : group_(g) {}
  ~Record() {
    // bytes_ is still null if get() never ran, which free accepts; local_ is part of the object
    // and must not be freed.
    if (bytes_ != local_) std::free(bytes_);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // Zeroed record of the group's size: 0, or 12.
  AccessorStatus get() {
    // AccSet calls get() twice for allocate-first fields; the second call keeps the record already
    // held.
    if (bytes_) return ACCESSOR_SUCCESS;
    // The size is tested as well as the flag, so a flagged group above 8 bytes is still allocated
    // rather than overrunning local_.
    if ((group_.flags & ACC_GROUP_LOCAL_RECORD) && group_.recordSize <= sizeof local_) {
      std::memset(local_, 0, sizeof local_);
      bytes_ = local_;
    } else {
      // A size of 0 asks for one byte, because calloc may return null for zero bytes and that
      // would read as status 12.
      bytes_ = static_cast<uint8_t*>(std::calloc(1, group_.recordSize ? group_.recordSize : 1));
      if (!bytes_) return ACCESSOR_NO_MEMORY;
    }
    return ACCESSOR_SUCCESS;
  }
  uint8_t* bytes() { return bytes_; }

 private:
  const AccGroup& group_;
  uint8_t* bytes_ = nullptr;
  uint8_t local_[8];
};

uint32_t getNumber(const uint8_t* p, uint8_t width) {
  switch (width) {
    case 1:
      return p[0];
    case 2:
      return wire::getLe16(p);
    default:
      return wire::getLe32(p);
  }
}

void putNumber(uint8_t* p, uint8_t width, uint32_t v) {
  switch (width) {
    case 1:
      p[0] = uint8_t(v);
      break;
    case 2:
      wire::putLe16(p, uint16_t(v));
      break;
    default:
      wire::putLe32(p, v);
      break;
  }
}

uint32_t convert(AccConvert c, const char* text) {
  switch (c) {
    case ACC_CONV_U8:
      return StrToUINT8(text);
    case ACC_CONV_U16:
      return StrToUINT16(text);
    case ACC_CONV_DECIMAL:
      return AccDecimal(text);
    case ACC_CONV_I32:
      return uint32_t(StrToINT32(text));
    default:
      return StrToUINT32(text);
  }
}

// A maxIndex of 0 marks a group that is not indexed, so every index passes; with 1..4, both 0 and
// 5 are refused.
bool indexRefused(const AccField& f, uint8_t index) {
  const AccGroup& g = *f.group;
  return g.maxIndex != 0 && (index < g.minIndex || index > g.maxIndex);
}

// The setter's checks of the text, before any conversion: 0 or 2, with the
// flag value for flags.
AccessorStatus checkText(const AccField& f, const char* text, uint8_t* flag) {
  if (!text) return ACCESSOR_BAD_ARGUMENT;
  size_t n = std::strlen(text);
  // The limit is exclusive: with maxText 64 the longest accepted text has 63 characters.
  if (f.maxText && n >= f.maxText) return ACCESSOR_BAD_ARGUMENT;
  if ((f.options & ACC_OPT_NOT_EMPTY) && n == 0) return ACCESSOR_BAD_ARGUMENT;
  switch (f.kind) {
    case ACC_FLAG:
      switch (f.flagRule) {
        case ACC_FLAG_BOOLEAN:
          if (!ValidateBooleanValue(text)) return ACCESSOR_BAD_ARGUMENT;
          *flag = text[0] == '1';
          break;
        case ACC_FLAG_ONE_IS_ON:
          *flag = std::strcmp(text, "1") == 0;
          break;
        case ACC_FLAG_NUMERIC:
          if (!StrIsNumeric(text)) return ACCESSOR_BAD_ARGUMENT;
          // Compares the whole text, so "01" gives 2 although its value is 1.
          if (std::strcmp(text, "1") != 0 && std::strcmp(text, "0") != 0) return ACCESSOR_BAD_ARGUMENT;
          *flag = text[0] == '1';
          break;
      }
      break;
    case ACC_TEXT:
      if (n > f.capacity) return f.tooLong;
      break;
    default:
      break;
  }
  return ACCESSOR_SUCCESS;
}

// Fills the field into the zeroed record: 0, 2, 14 or the IPv4 scan's status.
AccessorStatus store(const AccField& f, const char* text, uint8_t flag, uint8_t* rec) {
  switch (f.kind) {
    case ACC_NUMBER: {
      // Tested on the text, because the converted value has only 32 bits and no longer shows the
      // excess.
      if ((f.options & ACC_OPT_OVERFLOW) &&
          (f.convert == ACC_CONV_I32 ? AccSignedOverflows(text) : AccNumberOverflows(text)))
        return ACCESSOR_FORMAT_FAILED;
      uint32_t v = 0;
      if (f.convert == ACC_CONV_SCAN) {
        if (!AccScanUnsigned(text, &v)) return ACCESSOR_FORMAT_FAILED;
      } else {
        v = convert(f.convert, text);
      }
      // The range applies to the converted value, not to the text: with ACC_CONV_U8 and 0..2,
      // "258" has already become 2 and passes.
      if ((f.options & ACC_OPT_RANGE) && (v < f.min || v > f.max)) return ACCESSOR_BAD_ARGUMENT;
      putNumber(rec + f.offset, f.width, v);
      return ACCESSOR_SUCCESS;
    }
    case ACC_FLAG:
      std::memset(rec + f.offset, flag, f.width);
      return ACCESSOR_SUCCESS;
    case ACC_CHOICE:
      for (uint8_t i = 0; i < f.choiceCount; ++i) {
        if (std::strcmp(text, f.choices[i].text) == 0) {
          putNumber(rec + f.offset, f.width, f.choices[i].value);
          return ACCESSOR_SUCCESS;
        }
      }
      if (!(f.options & ACC_OPT_CHOICE_FALLBACK)) return ACCESSOR_BAD_ARGUMENT;
      putNumber(rec + f.offset, f.width, f.fallbackValue);
      return ACCESSOR_SUCCESS;
    case ACC_TEXT: {
      size_t n = std::strlen(text);
      putNumber(rec + f.offset, f.width, uint32_t(n));
      // Copies no NUL, since the stored length marks the end. checkText has already held n to the
      // capacity, so the copy stays inside the area.
      std::memcpy(rec + f.areaOffset, text, n);
      return ACCESSOR_SUCCESS;
    }
    case ACC_IPV4:
      return SscanfIPaddress(text, rec + f.offset);
    default:
      return ACCESSOR_NOT_SUPPORTED;
  }
}

// Puts the field of the record read into the buffer: 0, noFit, 14 or 15.
AccessorStatus format(const AccField& f, const uint8_t* rec, char* buffer, uint16_t length) {
  // Holds the longest texts built here: "-2147483648" needs 12 bytes with its NUL, a full dotted
  // address 16.
  char text[24];
  switch (f.kind) {
    case ACC_NUMBER: {
      uint32_t v = getNumber(rec + f.offset, f.width);
      int n = f.convert == ACC_CONV_I32 ? std::snprintf(text, sizeof text, "%d", int32_t(v))
                                        : std::snprintf(text, sizeof text, "%u", v);
      if (n < 0) return ACCESSOR_FORMAT_FAILED;
      return AccPutText(buffer, length, text, size_t(n), f.noFit);
    }
    case ACC_FLAG:
      // Looks at the first byte only, even where store() set several; a stored 2 reports "0".
      return AccPutText(buffer, length, rec[f.offset] == 1 ? "1" : "0", 1, f.noFit);
    case ACC_CHOICE: {
      uint32_t v = getNumber(rec + f.offset, f.width);
      const char* t = f.fallbackText;
      // The loop runs to the end, so if two choices share a value the later text is reported,
      // while store() takes the first matching text.
      for (uint8_t i = 0; i < f.choiceCount; ++i)
        if (f.choices[i].value == v) t = f.choices[i].text;
      if (!t) return ACCESSOR_UNKNOWN_VALUE;
      return AccPutText(buffer, length, t, std::strlen(t), f.noFit);
    }
    case ACC_TEXT: {
      // A stored length beyond the area is a malformed answer: never read past the record.
      uint32_t n = getNumber(rec + f.offset, f.width);
      // Capping must come before the check below: with capacity 64 and a stored length of 200, a
      // clamping field yields 64 characters, any other field status 15.
      if (n > f.capacity && (f.options & ACC_OPT_CLAMP)) n = f.capacity;
      if (n > f.capacity) return ACCESSOR_UNKNOWN_VALUE;
      return AccPutText(buffer, length, reinterpret_cast<const char*>(rec + f.areaOffset), n, f.noFit);
    }
    case ACC_IPV4: {
      AccessorStatus rc = SprintfIPaddress(text, rec + f.offset);
      if (rc) return rc;
      return AccPutText(buffer, length, text, std::strlen(text), f.noFit);
    }
    default:
      return ACCESSOR_NOT_SUPPORTED;
  }
}

}  // namespace

void AccTraceAssert(AccSite site) {
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: ** ASSERT FAILED\n", site.file, site.line);
}

AccessorStatus AccPutText(char* buffer, uint16_t length, const char* text, size_t n, AccessorStatus noFit) {
  // The NUL is counted: one character needs a length of 2, and a length of 0 refuses even an empty
  // text.
  if (n + 1 > length) return noFit;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return ACCESSOR_SUCCESS;
}

bool AccNumberOverflows(const char* text) {
  if (!text) return false;
  // The reading of StrToUINT32: hexadecimal after a leading "0x", else decimal.
  unsigned base = StrIsHexValue(text) ? 16 : 10;
  const char* p = text;
  if (base == 16) {
    p += 2;
  } else {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The sign is skipped and only the magnitude judged, so "-4294967296" counts as overflowing
    // too.
    if (*p == '-' || *p == '+') ++p;
  }
  uint64_t v = 0;
  for (;; ++p) {
    unsigned d;
    if (*p >= '0' && *p <= '9')
      d = unsigned(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      d = unsigned(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      d = unsigned(*p - 'A' + 10);
    else
      break;
    v = v * base + d;
    // Returning here keeps v within 32 bits before each step, so v * base + d cannot wrap the
    // 64-bit sum. 4294967295 passes; 4294967296 is caught at its tenth digit.
    if (v > 0xFFFFFFFFull) return true;
  }
  return false;
}

bool AccSignedOverflows(const char* text) {
  if (!text) return false;
  if (StrIsHexValue(text)) return AccNumberOverflows(text);
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
  const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + unsigned(*p - '0');
    if (v > limit) return true;
  }
  return false;
}

bool AccScanUnsigned(const char* text, uint32_t* value) {
  if (!text) return false;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '-' || *p == '+') ++p;
  // strtoul also returns 0 when no digit leads, so that case is sorted out first and *value stays
  // untouched. Trailing characters are accepted: "12ab" gives 12.
  if (*p < '0' || *p > '9') return false;
  // As the scan reads it: an unsigned long (saturating), negated after a '-'.
  *value = uint32_t(std::strtoul(text, nullptr, 10));
  return true;
}

// A negative number wraps: "-1" gives 4294967295. "4294967297" gives 1, and "0x10" gives 0 because
// reading stops at the x.
uint32_t AccDecimal(const char* text) {
  if (!text) return 0;
  long long v = std::strtoll(text, nullptr, 10);  // saturates; the caller keeps the low bits
  return uint32_t(static_cast<unsigned long long>(v));
}

AccessorStatus AccGet(const AccField& f, uint8_t index, char* buffer, uint16_t length, AccSite site) {
  AccessorStatus rc = ACCESSOR_SUCCESS;
  // Must be tested first: accFixed leaves group null, and the later branches dereference it. A
  // group without a read slot passes the argument checks and returns 0 with the buffer untouched.
  if (f.kind == ACC_FIXED) {
    rc = f.fixed;
  } else if (indexRefused(f, index) || !buffer ||
             length < (f.reference ? std::strlen(f.reference) + 1 : size_t(f.minLength))) {
    rc = ACCESSOR_BAD_ARGUMENT;
  } else if (f.group->read) {
    Record rec(*f.group);
    rc = rec.get();
    // Any non-zero slot status is folded into the one interface status; the controller's own code
    // is not passed on.
    if (!rc && f.group->read(index, 0, rec.bytes()) != 0) rc = ACCESSOR_INTERFACE_FAILED;
    if (!rc) rc = format(f, rec.bytes(), buffer, length);
  }
  if (rc) AccTraceAssert(site);
  return rc;
}

AccessorStatus AccSet(const AccField& f, uint8_t index, const char* text, AccSite site) {
  AccessorStatus rc = ACCESSOR_SUCCESS;
  if (f.kind == ACC_FIXED) {
    rc = f.fixed;
  } else if (indexRefused(f, index)) {
    rc = ACCESSOR_BAD_ARGUMENT;
  } else {
    Record rec(*f.group);
    uint8_t flag = 0;
    // Decides which error wins: with this option a failed allocation gives 12 even if the text is
    // bad as well, otherwise the text's error comes first.
    if (f.group->write && (f.options & ACC_OPT_ALLOC_FIRST)) rc = rec.get();
    if (!rc) rc = checkText(f, text, &flag);
    // Without a write slot the text has passed checkText only; conversion, range and choice list
    // are not consulted.
    if (!rc && f.group->write) {
      rc = rec.get();
      if (!rc) rc = store(f, text, flag, rec.bytes());
      // The other bytes of the record are zero, not current settings, so the mask must name this
      // field alone.
      if (!rc && f.group->write(index, f.mask, rec.bytes()) != 0) rc = ACCESSOR_INTERFACE_FAILED;
    }
  }
  if (rc) AccTraceAssert(site);
  return rc;
}
