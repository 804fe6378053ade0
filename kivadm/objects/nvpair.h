// Readers of NvPairList texts: name=value items joined by ',' with no escaping;
// the first '=' of an item separates name from value, and a value may be
// empty. The same readers walk plain comma lists without '=' (ValueMap
// qualifier texts), where every item is a name. They never trace.
#ifndef KIVADM_OBJECTS_NVPAIR_H
#define KIVADM_OBJECTS_NVPAIR_H

#include <cstdint>

enum : uint32_t {
  NVPAIR_OK = 0,
  NVPAIR_NO_LIST = 1,        // GetName: null list; GetValue: malformed item
  NVPAIR_NO_ITEM = 2,        // GetName: fewer items than the index
  NVPAIR_TOO_SMALL = 3,      // the text does not fit the buffer
  NVPAIR_NOT_FOUND = 4,      // GetValue: no item of that name, or an empty list
  NVPAIR_END = 0x0FFFFFFFu,  // GetName: the item at the index is empty and last
};

// Copies the name of the item at the 0-based index into the buffer (cleared
// over size bytes first; at most size - 1 characters fit).
uint32_t NvPairListGetName(const char* list, uint16_t index, uint8_t size, char* buffer);
// Copies the value of the first item whose name equals name (whole names,
// case-sensitive; an empty name matches nothing).
uint32_t NvPairListGetValue(const char* list, const char* name, uint16_t size, char* buffer);
uint32_t NvPairListGetLongValue(const char* list, const char* name, uint32_t size, char* buffer);

#endif
