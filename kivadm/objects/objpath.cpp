/*
 * Splits an object path text into host, namespace, class name and key/value pairs, all copied into
 * one caller's buffer. The buffer holds the ObjectPath header, then the prefix and class texts,
 * then the key table, then the key texts, each placed by moving one bump pointer forward. The
 * magic is written last, and the lookup demands it, so a path can be searched only after its parse
 * has succeeded.
 */
#include "objects/objpath.h"

#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"

namespace {

const char kDefaultNamespace[] = "root/cimv2";

// Bump copier over the text area of the caller's buffer.
struct TextArea {
  char* next;
  char* end;

  // A zero-terminated copy of length characters, or null when it does not fit.
  char* copy(const char* from, size_t length) {
    // The terminating zero is part of the room asked for; a refused copy leaves next where it was.
    if (static_cast<size_t>(end - next) < length + 1) {
      return nullptr;
    }
    char* at = next;
    memcpy(at, from, length);
    at[length] = '\0';
    next += length + 1;
    return at;
  }
};

}  // namespace

CIM_STATUS ObjectPathInit(void* buffer, uint16_t size, const char* text) {
  if (buffer == nullptr || text == nullptr || size == 0 ||
      reinterpret_cast<uintptr_t>(buffer) % alignof(ObjectPath) != 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Zeroing keeps magic at 0 until the last step, so a buffer whose parse stopped on the way is
  // refused by the lookup.
  memset(buffer, 0, size);
  // Past this test the byte "empty" lies inside the buffer, so the default pointers below have a
  // target even when no text fits.
  if (size <= OBJECT_PATH_HEADER_SIZE) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  ObjectPath* path = static_cast<ObjectPath*>(buffer);
  path->host = &path->empty;
  path->nameSpace = &path->empty;
  path->className = &path->empty;
  TextArea area{&path->empty + 1, static_cast<char*>(buffer) + size};

  const char* lastColon = strrchr(text, ':');
  const char* classStart = lastColon != nullptr ? lastColon + 1 : text;
  const char* dot = strchr(classStart, '.');
  if (dot == nullptr) {
    return CIM_STATUS_INVALID_PARAMETER;  // a path without keys is not parsed here
  }

  const char* root = strstr(text, "root");
  if (lastColon != nullptr && root != nullptr && root < classStart) {
    if (root != text) {
      // The character before "root" is dropped as separator: in "//srv/root/cimv2:Cls.K=1" root is
      // at offset 6, so 5 characters, "//srv", become the host. Since root is not at the start
      // here, the length cannot go below zero.
      char* host = area.copy(text, static_cast<size_t>(root - text) - 1);
      if (host == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
      path->host = host;
    }
    char* ns = area.copy(root, static_cast<size_t>(lastColon - root));
    if (ns == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
    path->nameSpace = ns;
  } else {
    char* ns = area.copy(kDefaultNamespace, sizeof kDefaultNamespace - 1);
    if (ns == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
    path->nameSpace = ns;
  }

  char* className = area.copy(classStart, static_cast<size_t>(dot - classStart));
  if (className == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
  path->className = className;

  const char* keys = dot + 1;
  // Counting '=' gives an upper bound, because a value may hold '=' itself: "A=1=2,B=3" counts 3
  // but fills two entries, A with "1=2" and B with "3". The spare entry keeps pointing at the
  // empty text and stays part of keyCount.
  size_t keyCount = 0;
  for (const char* p = keys; *p != '\0'; ++p) {
    if (*p == '=') ++keyCount;
  }
  if (keyCount > UINT16_MAX) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  // The key table sits behind the class text, aligned for its pointers.
  uintptr_t tableAt = reinterpret_cast<uintptr_t>(area.next);
  // Rounds up to the next multiple: with an alignment of 8, an address ending in 29 becomes 32.
  tableAt = (tableAt + alignof(ObjectPathKey) - 1) / alignof(ObjectPathKey) * alignof(ObjectPathKey);
  const uintptr_t areaEnd = reinterpret_cast<uintptr_t>(area.end);
  // The start is compared first so that the subtraction cannot wrap; dividing the room avoids a
  // product that could overflow.
  if (tableAt > areaEnd || (areaEnd - tableAt) / sizeof(ObjectPathKey) < keyCount) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  ObjectPathKey* table = reinterpret_cast<ObjectPathKey*>(tableAt);
  for (size_t i = 0; i < keyCount; ++i) {
    table[i].name = &path->empty;
    table[i].value = &path->empty;
  }
  area.next = reinterpret_cast<char*>(table + keyCount);
  path->keys = table;
  path->keyCount = static_cast<uint16_t>(keyCount);

  const char* p = keys;
  for (size_t i = 0; i < keyCount && *p != '\0'; ++i) {
    const char* nameEnd = strchr(p, '=');  // present: one '=' per key counted
    if (nameEnd == nullptr) break;
    if (memchr(p, ' ', static_cast<size_t>(nameEnd - p)) != nullptr) {
      return CIM_STATUS_INVALID_PARAMETER;
    }
    char* name = area.copy(p, static_cast<size_t>(nameEnd - p));
    if (name == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
    const char* valueStart = nameEnd + 1;
    const char* valueEnd = strchr(valueStart, ',');
    if (valueEnd == nullptr) valueEnd = valueStart + strlen(valueStart);
    char* value = area.copy(valueStart, static_cast<size_t>(valueEnd - valueStart));
    if (value == nullptr) return CIM_STATUS_BUFFER_TOO_SMALL;
    table[i].name = name;
    table[i].value = value;
    // Steps over the comma, or stays on the final zero, which ends the loop.
    p = *valueEnd == ',' ? valueEnd + 1 : valueEnd;
  }

  path->magic = OBJECT_PATH_MAGIC;
  return CIM_STATUS_SUCCESS;
}

const char* ObjectPathGetPropertyValue(const ObjectPath* path, const char* name) {
  if (path == nullptr || name == nullptr || path->magic != OBJECT_PATH_MAGIC) {
    TRACE_ERROR("Invalid parameter\n");
    return nullptr;
  }
  for (uint16_t i = 0; i < path->keyCount; ++i) {
    if (StrEqual(path->keys[i].name, name)) {
      return path->keys[i].value;
    }
  }
  return nullptr;
}
