// Small shared steps of the accessors outside the field engine: a refusal
// with its trace line, and the output rule (the text and its NUL fit the
// caller's length, else 2 and nothing written).
#pragma once

#include "accessors/field_engine.h"

#include <cstring>

inline AccessorStatus AccFail(AccessorStatus status, AccSite site) {
  AccTraceAssert(site);
  return status;
}

inline AccessorStatus AccDeliver(char* buffer, uint16_t length, const char* text, AccSite site) {
  AccessorStatus rc = AccPutText(buffer, length, text, std::strlen(text), ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}
