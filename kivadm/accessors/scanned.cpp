/*
 * Scans a setter's text for a leading number before handing it to AccSet; null and overlong texts
 * reach AccSet unscanned.
 */
#include "accessors/scanned.h"

#include "accessors/output.h"

#include <cstdio>
#include <cstring>

AccessorStatus AccSetScanned(const AccField& f, uint8_t index, const char* text, AccSite site) {
  unsigned value = 0;
  if (text && (!f.maxText || std::strlen(text) < f.maxText) && std::sscanf(text, "%u", &value) != 1)
    return AccFail(ACCESSOR_FORMAT_FAILED, site);
  return AccSet(f, index, text, site);
}
