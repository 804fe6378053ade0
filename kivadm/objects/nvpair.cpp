/*
 * Finds one name or one value in comma-joined name=value text by scanning from the start on each
 * call, so nothing is kept between calls and the list is never changed.
 */
#include "objects/nvpair.h"

#include <cstring>

uint32_t NvPairListGetName(const char* list, uint16_t index, uint8_t size, char* buffer) {
  if (list == nullptr) {
    return NVPAIR_NO_LIST;
  }
  // Clearing first leaves an empty text on the later returns that copy nothing, and supplies the
  // zero behind what memcpy writes.
  if (buffer != nullptr) {
    memset(buffer, 0, size);
  }
  const char* p = list;
  for (uint16_t skipped = 0; skipped < index; ++skipped) {
    p = strchr(p, ',');
    if (p == nullptr) {
      return NVPAIR_NO_ITEM;
    }
    ++p;
  }
  // For "a," index 1 ends here, while index 2 finds no further comma and gives NVPAIR_NO_ITEM.
  if (*p == '\0') {
    return NVPAIR_END;
  }
  if (*p == '=' || *p == ',') {
    return NVPAIR_OK;
  }
  if (buffer == nullptr || size < 2) {
    return NVPAIR_TOO_SMALL;
  }
  const size_t length = strcspn(p, "=,");
  const size_t fits = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  memcpy(buffer, p, fits);
  // A name that is too long is still delivered, cut: "abcdef" with size 4 leaves "abc".
  return length > fits ? NVPAIR_TOO_SMALL : NVPAIR_OK;
}

uint32_t NvPairListGetLongValue(const char* list, const char* name, uint32_t size, char* buffer) {
  if (buffer != nullptr) {
    memset(buffer, 0, size);
  }
  if (list == nullptr || name == nullptr || list[0] == '\0') {
    return NVPAIR_NOT_FOUND;
  }
  const size_t nameLength = strlen(name);
  const char* item = list;
  // Items are checked only as far as the match: in "a=1,b=2=3" a is found, but asking for b gives
  // NVPAIR_NO_LIST.
  for (;;) {
    const char* nameEnd = item + strcspn(item, "=,");
    if (*nameEnd != '=') {
      // An item without '=': an error unless it is the last one.
      if (*nameEnd == ',') {
        return NVPAIR_NO_LIST;
      }
      return NVPAIR_NOT_FOUND;
    }
    const char* value = nameEnd + 1;
    const size_t valueLength = strcspn(value, "=,");
    if (value[valueLength] == '=') {
      return NVPAIR_NO_LIST;  // a second '=' in one item
    }
    const size_t itemNameLength = static_cast<size_t>(nameEnd - item);
    if (itemNameLength != 0 && itemNameLength == nameLength && memcmp(item, name, nameLength) == 0) {
      // The zero needs room too, so "1234" takes size 5; a value that does not fit is not copied
      // even in part.
      if (buffer == nullptr || valueLength >= size) {
        return NVPAIR_TOO_SMALL;
      }
      memcpy(buffer, value, valueLength);
      return NVPAIR_OK;
    }
    if (value[valueLength] == '\0') {
      return NVPAIR_NOT_FOUND;
    }
    item = value + valueLength + 1;
  }
}

uint32_t NvPairListGetValue(const char* list, const char* name, uint16_t size, char* buffer) {
  return NvPairListGetLongValue(list, name, size, buffer);
}
