// The SEL text library: one SEL entry into a date text, a description and a
// severity, naming the sensor through the registered SDR walk.
#pragma once

#include <cstddef>
#include <cstdint>

struct SELEntry;

// SelSeverity: 0 Unknown, 1 Informational, 2 Normal, 3 Warning, 4 Critical,
// 5 Non-Recoverable (g_StatusTable).
typedef uint8_t SelSeverity;

// Record converter (never given by this system).
typedef void* (*CSSConvertFn)(const void* record, void* copy);

// 0, or 2 when a buffer is too small. Either buffer may be null (with its
// length pointer): that part is skipped.
int CSLFSELEntryToStr(const SELEntry* entry, void* unused, char* date, uint16_t* dateLength, char* description,
                      uint16_t* descriptionLength, SelSeverity* severity, void* context);

const char* CSSGetSensorTypeStr(uint8_t sensorType, uint8_t eventType);
// One attribute of an SDR record (selectors 0-18; bytes past the record's own
// length read as 0).
uint8_t CSSSDRGetAttribute(const uint8_t* record, uint8_t selector, CSSConvertFn converter);
// The record's ID string, cleaned: 0, 1 (no record, no buffer, no ID string or
// one running past the record), 2 (does not fit).
int CSSGetProbeName(const uint8_t* record, void* unused, char* out, uint16_t outLength, CSSConvertFn converter);
const char* CSSGetPostCodeString(uint8_t code, SelSeverity* severity);
// Fills "%s" of the template with the argument: the places left, 0 when cut.
uint16_t CSSFormatString(char* out, uint16_t outLength, const char* templ, const char* argument);
int CSSRemoveBadStrings(char* text, uint16_t length);
int CSSApplyReplaceText(char* text, uint16_t length);

// Small helpers.
int CSSlongToAscii(long value, char* out, int base, int negative);
struct CSSDivResult {
  long quotient;
  long remainder;
};
CSSDivResult CSSLongDiv(long dividend, long divisor);
// Position of the first occurrence of `pattern` in `text`, or -1.
int FindSubString(const char* text, const char* pattern);
