// The SEL text library: date text, template choice, sensor record search over
// the registered SDR walk, sensor and entity names, maker-specific location
// decoding, template filling and POST code texts. Every read of a sensor
// record stays within the record's own length (header byte 4 + 5).
#include "ipmi/texts/ipmi_selstring.h"

#include "ipmi/texts/ipmi_cslf.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/texts/ipmi_selcatalog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each size counts the terminating zero, so a sensor name passed on to a template has at most 127
// characters.
const size_t kTemplateSize = 256, kNameSize = 64, kSensorNameSize = 128;

// Byte 4 counts what follows the 5-byte header: a value of 20 means a record of 25 bytes.
size_t recordLength(const uint8_t* r) { return size_t(r[4]) + 5; }
// An index past the record's end reads as 0, so a short record behaves as if its last fields were
// zero and callers need no length check of their own.
uint8_t byteOf(const uint8_t* r, size_t i) { return i < recordLength(r) ? r[i] : 0; }

std::string dec(unsigned long v) {
  char b[32];
  CSSlongToAscii(long(v), b, 10, 0);
  return b;
}

bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------- small helpers

int CSSlongToAscii(long value, char* out, int base, int negative) {
  char digits[72];
  int n = 0, w = 0;
  // The caller decides the sign through the flag: -5 with the flag set gives "-5", without it the
  // value prints as a large unsigned number. Negating in unsigned arithmetic also covers the
  // smallest long, whose signed negation would overflow.
  unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  if (base < 2 || base > 36) base = 10;
  // The loop runs at least once so that 0 prints as "0". Digits come out lowest first and are
  // reversed when copied to the output.
  do {
    int d = int(v % unsigned(base));
    digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
    v /= unsigned(base);
  } while (v);
  if (negative) out[w++] = '-';
  while (n) out[w++] = digits[--n];
  out[w] = 0;
  return w;
}

CSSDivResult CSSLongDiv(long dividend, long divisor) {
  // A zero divisor gives quotient 0 and the dividend as remainder, which keeps quotient * divisor
  // + remainder equal to the dividend.
  if (divisor == 0) return {0, dividend};
  return {dividend / divisor, dividend % divisor};
}

// Returns the offset of the first match, or -1 for a null argument or no match. An empty pattern
// matches at 0.
int FindSubString(const char* text, const char* pattern) {
  if (!text || !pattern) return -1;
  const char* at = std::strstr(text, pattern);
  return at ? int(at - text) : -1;
}

// ---------------------------------------------------------------- names

const char* CSSGetSensorTypeStr(uint8_t s, uint8_t e) {
  // The range test keeps the index inside the 45 names. Event type 0Bh (redundancy) is tested
  // before the table because fans and power supplies have separate names for it.
  if (s >= 0x01 && s <= 0x2C) {
    if (e == 0x0B && s == 0x04) return g_FanReduntant;
    if (e == 0x0B && s == 0x08) return g_PSReduntant;
    if (e == 0x70) return "Removable Flash Media";
    return g_SensorTypesTable[s];
  }
  switch (s) {
    case 0xC0:
      return "Performance status";
    case 0xC1:
      return e >= 0x70 ? "OEM" : "Link Tuning";
    case 0xC2:
      return "Non Fatal IO Group";
    case 0xC3:
      return "Fatal IO Group";
    case 0xC4:
      return "Upgrade";
    case 0xC5:
      return "Key Management";
    case 0xC6:
      return "Chassis Group";
    case 0xC7:
      return "Memory Riser";
    default:
      // Outside the known types, an event type from 70h up is named as OEM; the others share the
      // unknown name in entry 0.
      return e >= 0x70 ? "OEM" : g_SensorTypesTable[0];
  }
}

// Reads one field of a sensor record by selector. A null record, a failed conversion, an unknown
// selector, a field the record type lacks and a field past the record's end all give 0, so callers
// can't tell these from a stored 0. The one exception is selector 10, which gives 1 for records
// other than compact ones.
uint8_t CSSSDRGetAttribute(const uint8_t* record, uint8_t selector, CSSConvertFn converter) {
  if (!record) return 0;
  uint8_t copy[256];
  const uint8_t* r = record;
  if (converter) {
    std::memset(copy, 0, sizeof copy);
    // From here on the pointer returned by the converter is used, so the type and all the offsets
    // refer to the converted record.
    r = static_cast<const uint8_t*>(converter(record, copy));
    if (!r) return 0;
  }
  uint8_t type = byteOf(r, 3);
  bool sensor = type == 0x01 || type == 0x02;
  switch (selector) {
    case 0:
      return type;
    case 1:
      return byteOf(r, 25);
    case 2:
      return byteOf(r, 27);
    case 3:
      return byteOf(r, 26);
    case 4:
      return byteOf(r, 24);
    case 5:
      return byteOf(r, 29);
    case 6:
      // The entity ID sits at a different offset in each record type, and selector 7 reads the
      // entity instance from the byte after it.
      return sensor ? byteOf(r, 8) : type == 0x08 ? byteOf(r, 5) : type == 0x11 ? byteOf(r, 12) : 0;
    case 7:
      return sensor ? byteOf(r, 9) : type == 0x08 ? byteOf(r, 6) : type == 0x11 ? byteOf(r, 13) : 0;
    case 8:
      return sensor ? byteOf(r, 13) : 0;
    case 9:
      return sensor ? byteOf(r, 12) : 0;
    case 10:
      // Only compact records can stand for several sensors; the low four bits hold how many.
      // Others count as one sensor.
      return type == 0x02 ? byteOf(r, 23) & 0x0F : 1;
    case 11:
      return sensor ? byteOf(r, 5) : 0;
    case 12:
      return sensor ? byteOf(r, 18) : 0;
    case 13:
      return sensor ? byteOf(r, 19) : 0;
    case 14:
      // This is the byte just before the ID string's length byte, which CSSGetProbeName reads at
      // 47 or 31.
      return type == 0x01 ? byteOf(r, 46) : type == 0x02 ? byteOf(r, 30) : 0;
    case 15:
      return sensor ? byteOf(r, 7) : 0;
    case 16:
      return sensor ? byteOf(r, 20) : 0;
    case 17:
      return sensor ? byteOf(r, 21) : 0;
    case 18:
      return sensor ? byteOf(r, 22) : 0;
    default:
      return 0;
  }
}

// Takes out the first occurrence of each listed text, in table order, so a later entry sees what
// earlier removals left. The length is the buffer size and is only checked against the 256 limit,
// as the text can't grow.
int CSSRemoveBadStrings(char* text, uint16_t length) {
  if (length >= 256) return 2;
  if (!text[0]) return 0;
  for (size_t i = 0; i < badStringsSize; ++i) {
    char* at = std::strstr(text, badStrings[i]);
    // The two ranges overlap, which memmove allows; the extra byte moves the terminator along.
    if (at) std::memmove(at, at + std::strlen(badStrings[i]), std::strlen(at + std::strlen(badStrings[i])) + 1);
  }
  return 0;
}

int CSSApplyReplaceText(char* text, uint16_t length) {
  if (length >= 256) return 2;
  int rc = 0;
  for (size_t i = 0; i < replaceTextSize; ++i) {
    // looked for in place first: most texts hold none of them
    const char* found = std::strstr(text, replaceText[i][0]);
    if (!found) continue;
    std::string s = text;
    const size_t at = size_t(found - text);
    s.replace(at, std::strlen(replaceText[i][0]), replaceText[i][1]);
    // A result that doesn't fit with its terminator is dropped and the text stays as it was. The
    // later pairs are still tried, so a return of 2 can come with a partly replaced text.
    if (s.size() + 1 > length) {
      rc = 2;
      continue;
    }
    std::memcpy(text, s.c_str(), s.size() + 1);
  }
  return rc;
}

// ID string by record type; a length running past the record has none.
int CSSGetProbeName(const uint8_t* record, void*, char* out, uint16_t outLength, CSSConvertFn converter) {
  if (!record || !out || outLength == 0) return 1;
  // Cleared before the record is looked at, so a caller that ignores the result, as
  // pickEventTemplate does, finds an empty name when the record has none.
  out[0] = 0;
  uint8_t copy[256];
  const uint8_t* r = record;
  if (converter) {
    std::memset(copy, 0, sizeof copy);
    r = static_cast<const uint8_t*>(converter(record, copy));
    if (!r) return 1;
  }
  size_t length = 0, from = 0;
  switch (r[3]) {
    case 0x01:
      // The low five bits hold the length, so these names have at most 31 characters, starting
      // right after the length byte.
      length = byteOf(r, 47) & 0x1F;
      from = 48;
      break;
    case 0x02:
      length = byteOf(r, 31) & 0x1F;
      from = 32;
      break;
    case 0x11:
    case 0x12:
      length = byteOf(r, 15) & 0x1F;
      from = 16;
      break;
    case 0xC0:
      // The text runs from byte 10 to the record's end, at most byte 4 - 3
      // characters: the record's own length bounds it.
      if (r[4] < 3) return 1;
      length = size_t(r[4]) - 3;
      from = 10;
      // With byte 4 at 20 the record has 25 bytes: the first length of 17 would end at 27, so it
      // is cut to 15. With byte 4 at 5 nothing is left and the name is empty; with 3 or 4 the
      // check below returns 1.
      if (from + length > recordLength(r)) length = recordLength(r) > from ? recordLength(r) - from : 0;
      break;
    default:
      return 1;
  }
  if (from + length > recordLength(r)) return 1;
  // The terminator needs a place too: a 64-byte buffer takes 63 characters.
  if (length >= outLength) return 2;
  std::memcpy(out, r + from, length);
  out[length] = 0;
  // The clean-up gets the buffer size, not the text length, and refuses 256 or more, so callers
  // must pass a smaller buffer.
  int rc = CSSRemoveBadStrings(out, outLength);
  if (rc == 0) rc = CSSApplyReplaceText(out, outLength);
  return rc;
}

const char* CSSGetPostCodeString(uint8_t code, SelSeverity* severity) {
  // The first entry with the code wins. For an unlisted code the severity is left untouched, so
  // the caller must set it beforehand; the text then depends on bit 7 of the code.
  for (size_t i = 0; i < g_PostMessagesSize; ++i)
    if (g_PostMessages[i].code == code) {
      if (severity) *severity = g_PostMessages[i].severity;
      return g_PostMessages[i].text;
    }
  return (code & 0x80) ? g_defaultPostError : g_PostMessages[0].text;
}

// Fills the "%s" of a template and returns the room left, or 0 if the text was cut. A complete
// text returns at least 1, since one place is kept for the terminator. With length 10, "A %s" and
// "bc" the output is "A bc" and the result 5, because the "%" is charged as well.
uint16_t CSSFormatString(char* out, uint16_t length, const char* t, const char* arg) {
  if (!out) return length;
  uint16_t left = length;
  size_t w = 0;
  out[0] = 0;
  auto take = [&]() {
    if (left <= 1) return false;
    --left;
    return true;
  };
  bool cut = false;
  for (size_t i = 0; t && t[i] && !cut; ++i) {
    if (t[i] != '%') {
      if (!take()) {
        cut = true;
        break;
      }
      out[w++] = t[i];
      continue;
    }
    if (!t[i + 1]) break;  // a lone "%" at the end
    // This place is charged for the "%" but used for the character after it: the escaped one, or
    // the one that follows the argument.
    if (!take()) {
      cut = true;
      break;
    }
    if (t[i + 1] != 's') {
      out[w++] = t[++i];
      continue;
    }
    ++i;  // at 's'
    // Dropping the next character avoids a double space: "Sensor %s is bad" becomes "Sensor is
    // bad". A null argument is treated differently and keeps that character.
    if (arg && !arg[0]) {
      if (t[i + 1]) ++i;  // the character after an empty argument goes too
      continue;
    }
    for (size_t a = 0; arg && arg[a]; ++a) {
      if (!take()) {
        cut = true;
        break;
      }
      out[w++] = arg[a];
    }
    // Written without a charge because the "%" already paid for it. It is copied literally, so a
    // second "%s" directly after the first would not be filled.
    if (!cut && t[i + 1]) out[w++] = t[++i];
  }
  out[w] = 0;
  return cut ? 0 : left;
}

// ---------------------------------------------------------------- date

namespace {

void dateText(uint32_t t, char* out, size_t size) {
  unsigned sec = t % 60, min = (t / 60) % 60, hour = (t / 3600) % 24;
  unsigned long days = t / 86400;
  // Four years from 1970 on have 1461 days, which holds until 2100 and so covers the caller's
  // limit of 7FFFFFFFh. For t = 1000000000 there are 11574 days: 7 groups lead to 1998 with 1347
  // days over, the loop stops in 2001 with 251, and the result is 20010909014640.000000.
  unsigned long year = 1970 + 4 * (days / 1461), r = days % 1461;
  for (;;) {
    unsigned long len = year % 4 == 0 ? 366 : 365;
    if (r < len) break;
    r -= len;
    ++year;
  }
  static const unsigned months[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned long day = r + 1;
  unsigned month = 1;
  for (unsigned m = 0; m < 12; ++m) {
    unsigned len = months[m] + (m == 1 && year % 4 == 0 ? 1 : 0);
    if (day <= len) break;
    day -= len;
    ++month;
  }
  // "%lu%02u%02lu%02u%02u%02u.000000", written by hand (one per listed
  // entry) and cut to the room there is.
  char text[40];
  size_t n = 0;
  char digits[20];
  size_t d = 0;
  do {
    digits[d++] = char('0' + year % 10);
    year /= 10;
  } while (year != 0);
  while (d != 0) text[n++] = digits[--d];
  // every one of these is below 100
  for (unsigned long two : {(unsigned long)month, day, (unsigned long)hour, (unsigned long)min, (unsigned long)sec}) {
    text[n++] = char('0' + two / 10);
    text[n++] = char('0' + two % 10);
  }
  // Eight bytes include the terminator, while the length grows by the seven visible characters.
  std::memcpy(text + n, ".000000", 8);
  n += 7;
  if (size == 0) return;
  const size_t length = n < size ? n : size - 1;
  std::memcpy(out, text, length);
  out[length] = 0;
}

// ---------------------------------------------------------------- template choice

struct Template {
  char text[kTemplateSize];
  uint16_t flags;
};

// Chooses the catalogue row for an event and copies its text and name flags. Sensor type, event
// type and offset are first re-keyed for special cases, then looked up. The severity is written
// only when a row is found and its text fits, so otherwise the caller's value stands.
int pickEventTemplate(const SELEntry* entry, const uint8_t* record, Template& out, SelSeverity& severity) {
  const uint8_t* b = entry->bytes;
  uint8_t s = b[10], e = b[12] & 0x7F, o = b[13] & 0x0F, d1 = b[13], d2 = b[14], d3 = b[15];
  bool deassert = (b[12] & 0x80) != 0;
  out.text[0] = 0;
  out.flags = 0;
  // Memory redundancy events are split by kind. The data bits count only at offset 0 with bit 7 of
  // the first data byte set; a word in the sensor name works as well. The order matters: 80h
  // followed by 06h has two bits set and is taken as F1h.
  if (s == 0x0C && e == 0x0B) {
    char id[kNameSize] = "";
    if (record) CSSGetProbeName(record, nullptr, id, sizeof id, nullptr);
    std::string name = id;
    bool d = o == 0 && (d1 & 0x80);
    if ((d && (d2 & 0x04)) || contains(name, "Spared"))
      e = 0xF1;
    else if ((d && (d2 & 0x02)) || contains(name, "RAID"))
      e = 0xF3;
    else if ((d && (d2 & 0x01)) || contains(name, "Mirrored"))
      e = 0xF2;
  } else if (s == 0x08 && e == 0x6F) {
    if ((d1 >> 4) == 0x8 && o == 1) {
      // The second data byte becomes the offset, unmasked, so it can exceed 15; the row's count is
      // what keeps it in range.
      e = 0xF1;
      o = d2;
    } else if (o == 6) {
      e = 0xF6;
      o = 0;
    }
  } else if (s == 0x05 && o == 0 && (d1 >> 6) == 2) {
    e = 0xF1;
  } else if (s == 0x20 && e == 0x6F && (d1 >> 4) == 0xA) {
    e = 0xF1;
    o = d3;
  }
  uint8_t mask = 0;
  if (record) {
    if (e == 0x01) {
      mask = CSSSDRGetAttribute(record, 12, nullptr);
      // For threshold events a temperature sensor on entity 03h, the processor, uses the
      // processor's rows. This needs the record and must happen before the search.
      if (s == 0x01 && CSSSDRGetAttribute(record, 6, nullptr) == 0x03) s = 0x07;
    } else if (s == 0x08 && e == 0x6F && CSSSDRGetAttribute(record, 6, nullptr) == 0x03) {
      e = 0xF2;
    }
  }
  // A specific row goes before a general one, and the first match wins. As the offset test is part
  // of the match, a row with too few entries is passed over and the entry picked below exists.
  const SelTemplateRow* row = nullptr;
  for (size_t i = 0; i < g_SpecificTableSize && !row; ++i)
    if (g_SpecificTable[i].sensorType == s && g_SpecificTable[i].eventType == e && o < g_SpecificTable[i].count)
      row = &g_SpecificTable[i];
  for (size_t i = 0; i < g_GeneralTableSize && !row; ++i)
    if (g_GeneralTable[i].eventType == e && o < g_GeneralTable[i].count) row = &g_GeneralTable[i];
  if (!row) {
    // The flags stay 0 here, so no name is built, and the finished text holds no "%s" to fill.
    std::snprintf(out.text, sizeof out.text, "%s: unknown event", CSSGetSensorTypeStr(s, e));
    return 0;
  }
  out.flags = row->flags;
  uint8_t index = o;
  // When a threshold event at offset 9 or 2 clears, its own entry is used only if the sensor's
  // mask has bit 3 or bit 0 set. Otherwise, and without a record, entry 0 supplies text and
  // severity.
  if (deassert && e == 0x01) {
    if (o == 9)
      index = (mask & 0x08) ? 9 : 0;
    else if (o == 2)
      index = (mask & 0x01) ? 2 : 0;
  }
  const SelTemplateEntry& te = row->entries[index];
  const char* text = deassert ? te.deassertText : te.assertText;
  if (std::strlen(text) + 1 >= sizeof out.text) return 2;
  std::memcpy(out.text, text, std::strlen(text) + 1);
  severity = deassert ? te.deassertSeverity : te.assertSeverity;
  return 0;
}

// ---------------------------------------------------------------- locations

std::string pciLocationText(uint8_t d1, uint8_t d2, uint8_t d3) {
  // Other forms of the first data byte carry no location. With A4h, 1Ah, 05h the text is "bus 5
  // device 3 function 2"; with 83h as third byte it is "slot 3".
  if (!((d1 >> 4) == 0xA || ((d1 & 0x80) && (d1 & 0x0F) == 4))) return "";
  if (d3 & 0x80) return "slot " + dec(d3 & 0x7F);
  return "bus " + dec(d3 & 0x7F) + " device " + dec(d2 >> 3) + " function " + dec(d2 & 0x07);
}

std::string memoryLocationText(uint8_t d1, uint8_t d2, uint8_t d3) {
  std::string text;
  unsigned g = d2 >> 4, offset = 0;
  // Here the second data byte is valid: its high half selects the board and its low half a group
  // of eight modules, with Fh for no group. A0h, 12h, 05h gives "Memory Board B DIMM17,DIMM19".
  if ((d1 >> 6) == 2) {
    if (g <= 7) text = std::string("Memory Board ") + char('A' + g);
    if ((d2 & 0x0F) != 0x0F) offset = (d2 & 0x0F) * 8u;
  }
  if (((d1 >> 4) & 3) != 2) return text;
  if (g <= 7 || g == 15) {
    if (d3 && !text.empty()) text += " ";
    bool first = true;
    for (unsigned i = 0; i < 8; ++i)
      if (d3 & (1u << i)) {
        if (!first) text += ",";
        first = false;
        text += "DIMM" + dec(offset + i + 1);
      }
  } else {
    // High halves 8 to 14 number the modules by letter, n to a letter. For 91h with bit 0 set, n
    // is 6 and k is 8, which gives "DIMM_B3".
    unsigned n = g == 9 ? 6 : g == 10 ? 8 : g == 11 ? 9 : 4;
    bool first = true;
    for (unsigned i = 0; i < 8; ++i)
      if (d3 & (1u << i)) {
        if (!first) text += ",";
        first = false;
        unsigned k = offset + i;
        text += std::string("DIMM_") + char('A' + k / n) + dec(k % n + 1);
      }
  }
  return text;
}

std::string party(uint8_t v, bool first) {
  // The top three bits name the party and the low five its number, 1Fh meaning no number. 03h as
  // the first party gives "between system BIOS in slot 3".
  unsigned who = v >> 5, k = v & 0x1F;
  bool none = k == 0x1F;
  switch (who) {
    case 0:
      return std::string(first ? "between system BIOS " : "system BIOS ") + (none ? "" : "in slot " + dec(k));
    case 1:
      return std::string(first ? "between BMC " : "BMC") + (none ? "" : dec(k));
    case 2:
      return std::string(first ? "between Nokiv " : "Nokiv ") + (none ? "" : "in slot " + dec(k));
    case 3:
      return std::string(first ? "between Zuq " : "Zuq") + (none ? "" : dec(k));
    case 4:
      return std::string(first ? "between NIC " : "NIC ") + (none ? "" : dec(k));
    default:
      // A marker rather than an empty text: makerName compares against it and then drops the whole
      // location.
      return "\x01";  // parties 5-7: no name
  }
}

std::string makerName(const SELEntry* entry, const std::string& sensorName, unsigned instance) {
  const uint8_t* b = entry->bytes;
  uint8_t s = b[10], e = b[12] & 0x7F, d1 = b[13], d2 = b[14], d3 = b[15], o = d1 & 0x0F;
  switch (s) {
    case 0x07: {
      // The zero test is also what lets the search for the lowest set bit end. A second byte of
      // 04h gives processor 3.
      if (!(d1 & 0x80) || d2 == 0) return "";
      unsigned n = 1;
      while (!(d2 & (1u << (n - 1)))) ++n;
      if (e == 0x07) {
        // The number goes in after "CPU", so "CPU Status" becomes "CPU 3 Status".
        size_t at = sensorName.find("CPU");
        return "CPU " + dec(n) + (at == std::string::npos ? sensorName : sensorName.substr(at + 3));
      }
      return e == 0x6F ? dec(n) : "";
    }
    case 0x10:
      return o == 0 ? memoryLocationText(d1, d2, d3) : "";
    case 0x0C:
      return memoryLocationText(d1, d2, d3);
    case 0x13:
    case 0xC3:
      return pciLocationText(d1, d2, d3);
    case 0xC2:
      return o != 2 ? pciLocationText(d1, d2, d3) : "";
    case 0x2B:
      if (o == 3 && (d1 >> 4) == 0xA) {
        std::string a = party(d2, true);
        if (a == "\x01") return "";
        std::string c = party(d3, false);
        if (c == "\x01") return "";
        return a + " and " + c;
      }
      if (o == 6 && ((d1 >> 4) & 3) == 2) return (d3 & 0x80) ? "device slot " + dec(d3 & 0x7F) : "";
      if ((d1 >> 4) == 0xA && (d2 & 0x0F) == 2) {
        std::string t = "between BMC Firmware ";
        if ((d3 & 0x0F) == 0)
          t += "and other hardware mismatch";
        else if ((d3 & 0x0F) == 1)
          t += "and CPU mismatch";
        return t;
      }
      return "";
    case 0xC1:
      if ((d1 >> 4) != 0xA) return "";
      if (o == 1) return "bus " + dec(d3 & 0x7F) + " device " + dec(d2 >> 3) + " function " + dec(d2 & 0x07);
      if (o == 2) {
        if (!(d3 & 0x80)) return "embedded";
        std::string t = std::string("mezzanine card ") + ((d3 & 0x01) ? "B" : "C");
        unsigned div = (d2 >> 6) == 1 ? 2 : (d2 >> 6) == 2 ? 4 : 1;
        // Numbers are grouped by two or four according to the top bits of the second byte. With
        // 40h and 85h the divisor is 2 and the number 5, so the text is "mezzanine card B3".
        if (div > 1) t += dec(1 + ((d3 & 0x7F) - 1u) / div);
        return t;
      }
      return "";
    case 0x08:
      if (o == 6 && instance) {
        // The rating is a 12-bit number spread over two bytes: 2Eh and E3h give 46 * 16 + 14 =
        // 750.
        std::string watts = (d1 == 0xA6 && (d3 & 0x0F) == 3) ? dec(d2 * 16u + (d3 >> 4)) : "";
        return "Power Supply " + dec(instance) + " is rated for " + watts + " watts.";
      }
      return "";
    case 0xC6:
      return (d2 * 256u + d3) ? dec(d2 * 256u + d3) : "";
    default:
      return "";
  }
}

// Builds the name for the template from the parts its flags ask for. The maker-specific text
// replaces everything else if there is one; an empty one falls back to the other flags. With flags
// 0Fh, entity "Fan", instance 2, sensor "Tach" and offset 1 the name is "Fan 2 Tach 1".
std::string buildSensorName(const SELEntry* entry, const std::string& sensorName, uint8_t offset,
                            const std::string& entityName, unsigned instance, uint16_t flags) {
  std::string name;
  if (flags & 0x10) {
    name = makerName(entry, sensorName, instance);
    if (!name.empty()) return name.substr(0, kSensorNameSize - 1);
  }
  if (flags & 0x01) name = entityName;
  if ((flags & 0x04) && instance) name += ((flags & 0x01) && !name.empty() ? " " : "") + dec(instance);
  if ((flags & 0x02) && !sensorName.empty()) {
    if ((flags & 0x05) && !name.empty())
      name += " " + sensorName;
    else
      name = sensorName;
  }
  // FFh means that the sensor shares its record with no other, so there is no offset to show.
  if ((flags & 0x08) && offset != 0xFF) {
    if ((flags & 0x07) && !name.empty())
      name += " " + dec(offset);
    else
      name = dec(offset);
  }
  return name.substr(0, kSensorNameSize - 1);
}

// The first full or compact record of the sensor; its share count's base.
const uint8_t* findSensorRecord(const SELEntry* entry, void* context, uint8_t& base, uint8_t& share) {
  CSLFFirstRecordFn first = CSLFGetFirstRecordFn();
  CSLFNextRecordFn next = CSLFGetNextRecordFn();
  if (!first || !next) return nullptr;
  uint8_t owner = entry->bytes[7], number = entry->bytes[11];
  for (void* r = first(context); r; r = next(r, context)) {
    const uint8_t* rec = static_cast<const uint8_t*>(r);
    uint8_t type = CSSSDRGetAttribute(rec, 0, nullptr);
    if ((type != 0x01 && type != 0x02) || CSSSDRGetAttribute(rec, 11, nullptr) != owner) continue;
    // Both outputs are also overwritten by records that turn out not to match, so they are valid
    // only when a record is returned.
    base = CSSSDRGetAttribute(rec, 15, nullptr);
    share = type == 0x02 ? CSSSDRGetAttribute(rec, 10, nullptr) : 1;
    // A base of 30h with a share count of 4 covers sensors 30h to 33h. The sum is formed in
    // unsigned so that it can't wrap at 256.
    if (number >= base && unsigned(number) < unsigned(base) + share) return rec;
  }
  return nullptr;
}

// The FRU device locator of the entity, else the entity table's name.
int entityName(uint8_t id, uint8_t instance, void* context, char* out) {
  out[0] = 0;
  CSLFFirstRecordFn first = CSLFGetFirstRecordFn();
  CSLFNextRecordFn next = CSLFGetNextRecordFn();
  for (void* r = first ? first(context) : nullptr; r && next; r = next(r, context)) {
    const uint8_t* rec = static_cast<const uint8_t*>(r);
    // Both entity ID and instance must match. The result of the name read is passed on, so a
    // locator whose name can't be read makes the description fail instead of using the table.
    if (CSSSDRGetAttribute(rec, 0, nullptr) == 0x11 && CSSSDRGetAttribute(rec, 6, nullptr) == id &&
        CSSSDRGetAttribute(rec, 7, nullptr) == instance)
      return CSSGetProbeName(rec, nullptr, out, kNameSize, nullptr);
  }
  // An ID beyond the table takes the name of entry 0.
  const char* name = g_EntityTable[id < g_EntityTableSize ? id : 0];
  std::snprintf(out, kNameSize, "%s", name);
  return 0;
}

// Writes the description of one entry and returns 0, or a non-zero code if a text doesn't fit or a
// name can't be read. Fixed texts and POST codes need no sensor record and are settled first. The
// template is chosen before the name, as its flags decide which parts the name gets.
int describe(const SELEntry* entry, char* out, uint16_t length, SelSeverity& severity, void* context) {
  const uint8_t* b = entry->bytes;
  const char* fixed = nullptr;
  if (b[2] != 0x02)
    fixed = "This is an OEM record.";
  else if ((b[12] & 0x7F) == 0x7E)
    fixed = "An OEM diagnostic event has occurred.";
  if (fixed) {
    if (std::strlen(fixed) + 1 >= length) return 2;
    std::memcpy(out, fixed, std::strlen(fixed) + 1);
    return 0;
  }
  if (b[10] == 0x0F && (b[13] & 0x0F) == 0x0F) {
    // Starts from the caller's severity because an unlisted POST code doesn't set one. A
    // deassertion is reported with severity 2 whatever the code.
    SelSeverity sev = severity;
    const char* text = CSSGetPostCodeString(b[14], &sev);
    if (std::strlen(text) + 1 >= length) return 2;
    std::memcpy(out, text, std::strlen(text) + 1);
    severity = (b[12] & 0x80) ? 2 : sev;
    return 0;
  }
  uint8_t base = 0, share = 1;
  const uint8_t* rec = findSensorRecord(entry, context, base, share);
  Template t;
  std::string name;
  int rc = pickEventTemplate(entry, rec, t, severity);
  if (rc) return rc;
  if (rec) {
    char sensor[kNameSize];
    rc = CSSGetProbeName(rec, nullptr, sensor, sizeof sensor, nullptr);
    if (rc) return rc;
    uint8_t offset = share > 1 ? uint8_t(b[11] - base) : 0xFF;
    uint8_t id = CSSSDRGetAttribute(rec, 6, nullptr), instance = CSSSDRGetAttribute(rec, 7, nullptr);
    // For these three entities the instance is left out of the name, while the entity search below
    // still uses the real one.
    uint8_t shown = (id == 0x07 || id == 0x08 || id == 0x10) ? 0 : instance;
    std::string sensorName = sensor;  // the entity search walks again: keep the text
    char entity[kNameSize];
    rc = entityName(id, instance, context, entity);
    if (rc) return rc;
    name = buildSensorName(entry, sensorName, offset, entity, shown, t.flags);
  } else {
    name = buildSensorName(entry, "", 0xFF, "", 0, t.flags);  // no record: no name, no offset either
  }
  // A result of 0 means the text was cut; the output then holds the shortened text, but the caller
  // gets 2.
  return CSSFormatString(out, length, t.text, name.c_str()) == 0 ? 2 : 0;
}

}  // namespace

int CSLFSELEntryToStr(const SELEntry* entry, void*, char* date, uint16_t* dateLength, char* description,
                      uint16_t* descriptionLength, SelSeverity* severity, void* context) {
  SelSeverity sev = 2;
  // A null entry counts as success with severity 2, and both text buffers stay untouched.
  if (!entry) {
    if (severity) *severity = sev;
    return 0;
  }
  const uint8_t* b = entry->bytes;
  if (date && dateLength) {
    if (*dateLength < 32) return 2;
    // The timestamp is stored lowest byte first. The top byte is widened to unsigned before the
    // shift, since a value from 80h up would overflow a signed int. Values up to 20000000h are no
    // calendar time and read "System Boot".
    uint32_t t = uint32_t(b[3] | (b[4] << 8) | (b[5] << 16) | (uint32_t(b[6]) << 24));
    // Record types from E0h up carry no timestamp in these bytes, so this test must come before
    // the value is looked at.
    if (b[2] >= 0xE0)
      std::snprintf(date, *dateLength, "Not Applicable");
    else if (t >= 0x20000001u && t <= 0x7FFFFFFFu)
      dateText(t, date, *dateLength);
    else
      std::snprintf(date, *dateLength, "System Boot");
  }
  if (description && descriptionLength) {
    int rc = describe(entry, description, *descriptionLength, sev, context);
    if (rc) return rc;
  }
  // Reached only if everything worked: after an error the caller's severity is unchanged, though
  // the date may already be written.
  if (severity) *severity = sev;
  return 0;
}
