// Object paths: "[namespace:]Class[.Key=value[,Key=value...]]", parsed into a
// caller's buffer without allocating. Everything up to and including the last
// ':' is the namespace prefix (key values therefore hold no ':'); the class
// part ends at the first '.'; keys are name=value pairs separated by ','.
#ifndef KIVADM_OBJECTS_OBJPATH_H
#define KIVADM_OBJECTS_OBJPATH_H

#include <cstddef>
#include <cstdint>

#include "objects/omapi.h"

enum : uint32_t { OBJECT_PATH_MAGIC = 0xa2175d71u };

struct ObjectPathKey {
  char* name;
  char* value;
};

// A parsed path; every pointer points into the same buffer. Unset texts point
// at the empty text (the byte "empty"); the copied texts follow it.
struct ObjectPath {
  uint32_t magic;
  char* host;       // the part of the prefix before "root", or empty
  char* nameSpace;  // from "root" up to the last ':', or "root/cimv2"
  char* className;
  uint16_t keyCount;
  ObjectPathKey* keys;
  char empty;
};

enum : uint32_t {
  // A buffer of this size or less takes no parsed path.
  OBJECT_PATH_HEADER_SIZE = offsetof(ObjectPath, empty),
};

// Parses text into the buffer (aligned for a pointer): 0; 4 for a null or
// empty argument, an unaligned buffer, a path without '.', a key name with a
// space; 504 when the buffer is too small.
CIM_STATUS ObjectPathInit(void* buffer, uint16_t size, const char* text);
// The value of the first key of that exact name, or null.
const char* ObjectPathGetPropertyValue(const ObjectPath* path, const char* name);

#endif
