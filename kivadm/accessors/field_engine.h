// The field engine of the settings group accessors.
//
// A settings group is one packed record of fixed size that the controller
// interface reads and writes whole through one pair of slots; a property is
// one field of it. Each property is described once by an AccField (its group,
// place in the record, field-mask bit, text conversion, limits, the statuses
// its family gives and the order of its checks), and its getter and setter are
// thin entries that hand the descriptor to AccGet / AccSet:
//
//   const AccGroup kWeb = accGroup("web server", 11, accSlot<&KivIpmi::getKivWebServerCfg>,
//                                  accSlot<&KivIpmi::setKivWebServerCfg>);
//   const AccField kHttpsPort = accNumber(kWeb, 9, 2, 0x20, ACC_CONV_U32, szWebserverHttpsPortNumber)
//                                   .range(1, 65535);
//   ACC_GETTER(WebserverGetHttpsPortNumber, kHttpsPort)
//   ACC_SETTER(WebserverSetHttpsPortNumber, kHttpsPort)
//
// Records are byte strings of the group's size: fields are read and written
// little-endian with the byte helpers, never through a struct. A setter sends
// a record that is zero but for its field, with the field's mask bit alone; a
// getter writes the caller's buffer only on success and never past its length.
// The engine never puts a value text or a record byte into a trace, so
// passwords and keys stay out of it.
#pragma once

#include "accessors/accessor_status.h"
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- groups

// A group slot in one shape: read slots ignore the mask, plain groups the index.
typedef KivIpmiStatus (*AccSlotCall)(uint8_t index, uint16_t mask, uint8_t* record);

// accSlot<&KivIpmi::member>: the slot of g_pKivIpmi (looked up at call time)
// with the record handed as the slot's record type. Without a bound table the
// call fails like a controller that is not ready.
template <auto Slot>
struct AccSlotAdapter;
template <typename Rec, KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, Rec*)>
struct AccSlotAdapter<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, reinterpret_cast<Rec*>(r));
  }
};
template <typename Rec, KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint16_t, Rec*)>
struct AccSlotAdapter<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t mask, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, mask, reinterpret_cast<Rec*>(r));
  }
};
template <typename Rec, KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint8_t, Rec*)>
struct AccSlotAdapter<Slot> {
  static KivIpmiStatus call(uint8_t index, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, index, reinterpret_cast<Rec*>(r));
  }
};
template <typename Rec, KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint8_t, uint16_t, Rec*)>
struct AccSlotAdapter<Slot> {
  static KivIpmiStatus call(uint8_t index, uint16_t mask, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, index, mask, reinterpret_cast<Rec*>(r));
  }
};
template <auto Slot>
constexpr AccSlotCall accSlot = &AccSlotAdapter<Slot>::call;

enum : uint8_t {
  ACC_GROUP_LOCAL_RECORD = 1,  // the record lives in the accessor (at most 8 bytes): no allocation, no 12
};

struct AccGroup {
  const char* name;
  uint16_t recordSize;
  AccSlotCall read;  // null (with write): a family without record, whose accessors only check arguments
  AccSlotCall write;
  uint8_t flags;     // ACC_GROUP_*
  uint8_t minIndex;  // indexed groups: the accepted instance indexes (2 outside); 0, 0: not indexed
  uint8_t maxIndex;

  constexpr AccGroup localRecord() const {
    AccGroup g = *this;
    g.flags |= ACC_GROUP_LOCAL_RECORD;
    return g;
  }
  constexpr AccGroup indexes(uint8_t lo, uint8_t hi) const {
    AccGroup g = *this;
    g.minIndex = lo;
    g.maxIndex = hi;
    return g;
  }
};

constexpr AccGroup accGroup(const char* name, uint16_t recordSize, AccSlotCall read, AccSlotCall write) {
  return AccGroup{name, recordSize, read, write, 0, 0, 0};
}
// A family whose settings have no record and no slot.
constexpr AccGroup accNoRecord(const char* name) { return AccGroup{name, 0, nullptr, nullptr, 0, 0, 0}; }

// ---------------------------------------------------------------- fields

enum AccKind : uint8_t {
  ACC_NUMBER,  // unsigned little-endian number of 1, 2 or 4 bytes, "%u"
  ACC_FLAG,    // "1" / "0"; the getter reports "1" only for a stored 1
  ACC_CHOICE,  // a value from a list of texts
  ACC_TEXT,    // length (1 or 2 bytes) and a text area of fixed capacity
  ACC_IPV4,    // 4 bytes, first group of the dotted text first
  ACC_FIXED,   // no record: getter and setter trace and give a fixed status
};

// Text-to-number conversions of the setters.
enum AccConvert : uint8_t {
  ACC_CONV_U32,      // StrToUINT32
  ACC_CONV_U16,      // StrToUINT16: the low 16 bits
  ACC_CONV_U8,       // StrToUINT8: the low 8 bits
  ACC_CONV_DECIMAL,  // decimal, optional sign, stops at the first other character: the low 32 bits
  ACC_CONV_I32,      // StrToINT32; the getter writes the stored word as signed ("%d")
  ACC_CONV_SCAN,     // one "%u" scan (blanks, optional sign, decimal digits); no number gives 14
};

// How a flag setter reads its text.
enum AccFlagRule : uint8_t {
  ACC_FLAG_BOOLEAN,    // exactly "0" or "1" (ValidateBooleanValue), else 2
  ACC_FLAG_ONE_IS_ON,  // "1" is on, any other text off (with the length limit of the field)
  ACC_FLAG_NUMERIC,    // a text that is not numeric (StrIsNumeric) 2; "1" on, "0" off, other numbers 2
};

enum : uint16_t {
  ACC_OPT_RANGE = 1,            // numbers: min..max, else 2
  ACC_OPT_OVERFLOW = 2,         // numbers: a number beyond 32 bits gives 14
  ACC_OPT_ALLOC_FIRST = 4,      // the record is allocated before the text is checked
  ACC_OPT_CHOICE_FALLBACK = 8,  // choices: an unknown text stores fallbackValue (else 2)
  ACC_OPT_CLAMP = 16,           // texts: a stored length above the area counts as the area (else 15)
  ACC_OPT_NOT_EMPTY = 32,       // setter: an empty text gives 2
};

struct AccChoice {
  const char* text;
  uint32_t value;
};

struct AccField {
  const AccGroup* group = nullptr;
  AccKind kind = ACC_FIXED;
  uint16_t offset = 0;      // of the field; of a text: of its length
  uint8_t width = 1;        // number and choice: 1, 2 or 4; flag: bytes set to the flag; text: length bytes
  uint16_t areaOffset = 0;  // texts: the text area
  uint16_t capacity = 0;    // texts: characters the area holds
  uint16_t mask = 0;        // the field-mask bit a setter writes with
  AccConvert convert = ACC_CONV_U32;
  AccFlagRule flagRule = ACC_FLAG_BOOLEAN;
  uint16_t options = 0;  // ACC_OPT_*
  uint32_t min = 0, max = 0;
  uint16_t maxText = 0;  // setter: a text of this many characters or more gives 2; 0: no check
  AccessorStatus tooLong = ACCESSOR_TEXT_TOO_LONG;  // texts: longer than the capacity
  const char* reference = nullptr;                  // getter: the default text; the buffer must hold it and its NUL
  uint16_t minLength = 0;                           // getter: the buffer check when there is no default text
  AccessorStatus noFit = ACCESSOR_BAD_ARGUMENT;     // getter: the value and its NUL do not fit
  const AccChoice* choices = nullptr;
  uint8_t choiceCount = 0;
  uint32_t fallbackValue = 0;                     // choices: see ACC_OPT_CHOICE_FALLBACK
  const char* fallbackText = nullptr;             // choices: the text of an unknown stored value; null: 15
  AccessorStatus fixed = ACCESSOR_NOT_SUPPORTED;  // ACC_FIXED

  // Modifiers, each returning a changed copy.
  constexpr AccField range(uint32_t lo, uint32_t hi) const {
    AccField f = *this;
    f.options |= ACC_OPT_RANGE;
    f.min = lo;
    f.max = hi;
    return f;
  }
  constexpr AccField overflow() const {
    AccField f = *this;
    f.options |= ACC_OPT_OVERFLOW;
    return f;
  }
  constexpr AccField clamp() const {
    AccField f = *this;
    f.options |= ACC_OPT_CLAMP;
    return f;
  }
  constexpr AccField notEmpty() const {
    AccField f = *this;
    f.options |= ACC_OPT_NOT_EMPTY;
    return f;
  }
  constexpr AccField allocFirst() const {
    AccField f = *this;
    f.options |= ACC_OPT_ALLOC_FIRST;
    return f;
  }
  constexpr AccField textLimit(uint16_t n) const {
    AccField f = *this;
    f.maxText = n;
    return f;
  }
  constexpr AccField bufferAtLeast(uint16_t n) const {
    AccField f = *this;
    f.reference = nullptr;
    f.minLength = n;
    return f;
  }
  constexpr AccField noFitStatus(AccessorStatus s) const {
    AccField f = *this;
    f.noFit = s;
    return f;
  }
  constexpr AccField rule(AccFlagRule r) const {
    AccField f = *this;
    f.flagRule = r;
    return f;
  }
  constexpr AccField spread(uint8_t bytes) const {
    AccField f = *this;
    f.width = bytes;
    return f;
  }
  constexpr AccField fallback(uint32_t value, const char* text) const {
    AccField f = *this;
    f.options |= ACC_OPT_CHOICE_FALLBACK;
    f.fallbackValue = value;
    f.fallbackText = text;
    return f;
  }
};

// A number of `width` bytes at `offset`; setter texts of 64 characters or
// more give 2; the getter's buffer must hold the default text `reference`.
constexpr AccField accNumber(const AccGroup& g, uint16_t offset, uint8_t width, uint16_t mask, AccConvert convert,
                             const char* reference) {
  AccField f;
  f.group = &g;
  f.kind = ACC_NUMBER;
  f.offset = offset;
  f.width = width;
  f.mask = mask;
  f.convert = convert;
  f.maxText = 64;
  f.reference = reference;
  return f;
}
// A flag byte: setter "0"/"1", getter buffer of 2.
constexpr AccField accFlag(const AccGroup& g, uint16_t offset, uint16_t mask) {
  AccField f;
  f.group = &g;
  f.kind = ACC_FLAG;
  f.offset = offset;
  f.width = 1;
  f.mask = mask;
  f.minLength = 2;
  return f;
}
// A value of `width` bytes named by the texts of `choices`; the setter takes
// exactly a listed text (no length limit), the getter needs 2 bytes.
constexpr AccField accChoice(const AccGroup& g, uint16_t offset, uint8_t width, uint16_t mask, const AccChoice* choices,
                             uint8_t count) {
  AccField f;
  f.group = &g;
  f.kind = ACC_CHOICE;
  f.offset = offset;
  f.width = width;
  f.mask = mask;
  f.choices = choices;
  f.choiceCount = count;
  f.minLength = 2;
  return f;
}
// A text: its length (lengthWidth bytes) at `offset`, the area of `capacity`
// characters right behind; a longer setter text gives `tooLong`; the getter
// needs a buffer of at least `minLength` bytes before it reads.
constexpr AccField accText(const AccGroup& g, uint16_t offset, uint8_t lengthWidth, uint16_t capacity, uint16_t mask,
                           AccessorStatus tooLong, uint16_t minLength) {
  AccField f;
  f.group = &g;
  f.kind = ACC_TEXT;
  f.offset = offset;
  f.width = lengthWidth;
  f.areaOffset = uint16_t(offset + lengthWidth);
  f.capacity = capacity;
  f.mask = mask;
  f.tooLong = tooLong;
  f.minLength = minLength;
  return f;
}
// An IPv4 address; the getter needs 16 bytes.
constexpr AccField accIpv4(const AccGroup& g, uint16_t offset, uint16_t mask) {
  AccField f;
  f.group = &g;
  f.kind = ACC_IPV4;
  f.offset = offset;
  f.width = 4;
  f.mask = mask;
  f.maxText = 64;
  f.minLength = 16;
  return f;
}
// An accessor without a field: it traces and returns `status`, whatever its arguments.
constexpr AccField accFixed(AccessorStatus status) {
  AccField f;
  f.kind = ACC_FIXED;
  f.fixed = status;
  return f;
}

// Where a trace line of a failed accessor points: the accessor's source file and line.
struct AccSite {
  const char* file;
  int line;
};
#define ACC_SITE (AccSite{KIV_FILE, __LINE__})

// Writes the field's value as text into buffer (length bytes) when it fits.
AccessorStatus AccGet(const AccField& f, uint8_t index, char* buffer, uint16_t length, AccSite site);
// Converts the text into a zeroed record and writes it with the field's mask.
AccessorStatus AccSet(const AccField& f, uint8_t index, const char* text, AccSite site);

// Building blocks for accessors outside the pattern.
// The assertion trace line at the site.
void AccTraceAssert(AccSite site);
// Copies n characters and a NUL into buffer when n + 1 <= length: 0; else noFit, nothing written.
AccessorStatus AccPutText(char* buffer, uint16_t length, const char* text, size_t n, AccessorStatus noFit);
// The text reads as a number beyond 32 bits in StrToUINT32's reading.
bool AccNumberOverflows(const char* text);
// The text reads as a number out of StrToINT32's range: a decimal one
// outside -2147483648..2147483647, a "0x" one beyond 32 bits.
bool AccSignedOverflows(const char* text);
// The text read as a decimal number (optional sign; reading stops at the first other character).
uint32_t AccDecimal(const char* text);
// One "%u" scan of the text: true with the number's low 32 bits, false when no number leads.
bool AccScanUnsigned(const char* text, uint32_t* value);

// The thin entries of the plain and indexed accessor shapes.
#define ACC_GETTER(name, field) \
  AccessorStatus name(char* buffer, uint16_t length) { return AccGet(field, 0, buffer, length, ACC_SITE); }
#define ACC_SETTER(name, field) \
  AccessorStatus name(const char* value) { return AccSet(field, 0, value, ACC_SITE); }
#define ACC_INDEXED_GETTER(name, field)                                \
  AccessorStatus name(uint32_t index, char* buffer, uint16_t length) { \
    return AccGet(field, uint8_t(index), buffer, length, ACC_SITE);    \
  }
#define ACC_INDEXED_SETTER(name, field) \
  AccessorStatus name(uint32_t index, const char* value) { return AccSet(field, uint8_t(index), value, ACC_SITE); }
