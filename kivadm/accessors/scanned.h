// Number setters that read their text with "%u": a text that does not begin
// with an unsigned decimal number is refused with 14 (after the field's
// length check), otherwise the field engine stores it.
#pragma once

#include "accessors/field_engine.h"

AccessorStatus AccSetScanned(const AccField& f, uint8_t index, const char* text, AccSite site);

// A text field whose area does not follow its length (the length sits in a
// header of the record, the area elsewhere).
constexpr AccField accTextAt(AccField f, uint16_t areaOffset) {
  f.areaOffset = areaOffset;
  return f;
}
