// Fuzz target of the object layer's parsers of outside text: the object path
// parser, the name/value list readers and the Instance builders, each over a
// heap buffer of exactly the size it is given, so that any write outside the
// caller's buffer is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/nvpair.h"
#include "objects/objpath.h"

namespace {

// The range is half-open: a pointer just past the last byte counts as outside, so even an empty
// string needs its terminator within the buffer.
bool inside(const void* p, const void* buffer, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  const uint8_t* start = static_cast<const uint8_t*>(buffer);
  return at >= start && at < start + size;
}

// Aborting is what makes the fuzzer record the input as a failure, and unlike assert it stays
// active when NDEBUG is defined.
void check(bool ok) {
  if (!ok) abort();
}

void fuzzPath(const std::string& text, size_t size) {
  void* buffer = malloc(size);
  if (buffer == nullptr) return;
  if (ObjectPathInit(buffer, static_cast<uint16_t>(size), text.c_str()) == 0) {
    const ObjectPath* path = static_cast<const ObjectPath*>(buffer);
    check(inside(path->className, buffer, size) && inside(path->nameSpace, buffer, size) &&
          inside(path->host, buffer, size));
    for (uint16_t i = 0; i < path->keyCount; ++i) {
      check(inside(path->keys[i].name, buffer, size) && inside(path->keys[i].value, buffer, size));
      // Each parsed key must be found again by its own name. The check asks for a value inside the
      // buffer, not that it belongs to entry i.
      const char* value = ObjectPathGetPropertyValue(path, path->keys[i].name);
      check(value != nullptr && inside(value, buffer, size));
    }
  }
  free(buffer);
}

void fuzzPairs(const std::string& list, const std::string& name, size_t size) {
  // malloc(0) may return null, which would skip the case, so one byte is allocated while the
  // readers are still told the size is 0.
  char* buffer = static_cast<char*>(malloc(size == 0 ? 1 : size));
  if (buffer == nullptr) return;
  for (uint16_t index = 0; index < 64; ++index) {
    const uint32_t result = NvPairListGetName(list.c_str(), index, static_cast<uint8_t>(size), buffer);
    // A name that is too small to fit does not end the walk, since a later one may fit. Any other
    // failure does, and 64 bounds the loop.
    if (result != NVPAIR_OK && result != NVPAIR_TOO_SMALL) break;
    if (result == NVPAIR_OK && size > 0) {
      // The name is copied out first because the value is read into the same buffer.
      std::string item(buffer, strnlen(buffer, size));
      NvPairListGetValue(list.c_str(), item.c_str(), static_cast<uint16_t>(size), buffer);
    }
  }
  NvPairListGetValue(list.c_str(), name.c_str(), static_cast<uint16_t>(size), buffer);
  NvPairListGetLongValue(list.c_str(), name.c_str(), static_cast<uint32_t>(size), buffer);
  free(buffer);
}

void fuzzInstance(const std::vector<std::string>& words, size_t size) {
  void* buffer = malloc(size == 0 ? 1 : size);
  if (buffer == nullptr) return;
  Instance* instance = ObjMgrInitInstance(buffer, static_cast<uint32_t>(size));
  if (instance != nullptr) {
    if (!words.empty()) InstanceSetObjectPath(instance, words[0].c_str());
    std::vector<size_t> added;
    // Word 0 is the path and the pairs start at word 1. A name left without a value is ignored:
    // with path, a, b, c only a=b is added.
    for (size_t i = 1; i + 1 < words.size(); i += 2) {
      if (InstanceAddProperty(instance, words[i].c_str(), words[i + 1].c_str()) != 0) break;
      added.push_back(i);
    }
    // A refused property must not be counted, so the count equals the number of successful adds.
    check(instance->propertyCount == added.size());
    for (uint32_t i = 0; i < instance->propertyCount; ++i) {
      const InstancePair* pair = instance->table[i];
      check(inside(pair, buffer, size) && inside(pair->name, buffer, size) && inside(pair->value, buffer, size));
      // The table must keep the order of adding and the exact text of each name and value.
      check(words[added[i]] == pair->name && words[added[i] + 1] == pair->value);
    }
  }
  free(buffer);

  // Two Instances built in a list of the same size.
  void* listBuffer = malloc(size == 0 ? 1 : size);
  if (listBuffer == nullptr) return;
  InstanceList* list = InstanceListInit(listBuffer, static_cast<uint32_t>(size));
  for (int round = 0; list != nullptr && round < 2; ++round) {
    // The member is built in place in the list's free space, so its room is what lies between
    // freePtr and end, read afresh each round.
    const uint32_t room = static_cast<uint32_t>(list->end - list->freePtr);
    Instance* member = ObjMgrInitInstance(list->freePtr, room);
    if (member == nullptr) break;
    for (size_t i = 1; i + 1 < words.size(); i += 2) {
      if (InstanceAddProperty(member, words[i].c_str(), words[i + 1].c_str()) != 0) break;
    }
    if (InstanceListAddInstance(list, member) != 0) break;
    // All members are checked after each add, so the first one's pointers are examined again once
    // the second is in.
    for (uint32_t i = 0; i < list->count; ++i) {
      const Instance* listed = list->table[i];
      check(inside(listed, listBuffer, size));
      for (uint32_t p = 0; p < listed->propertyCount; ++p) {
        check(inside(listed->table[p]->name, listBuffer, size) && inside(listed->table[p]->value, listBuffer, size));
      }
    }
  }
  free(listBuffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Ten bits give sizes 0 to 1023: bytes 0x10 and 0x02 make 0x210, which is 528.
  const size_t bufferSize = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1] & 0x03) << 8));
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, strnlen(text.c_str(), text.size()));  // up to the first zero byte
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  fuzzPath(words[0], bufferSize == 0 ? 1 : bufferSize);
  // NvPairListGetName takes its size as a uint8_t, so only the low byte is used: 528 becomes 16.
  fuzzPairs(words[0], words.size() > 1 ? words[1] : std::string(), bufferSize & 0xFF);
  fuzzInstance(words, bufferSize);
  return 0;
}
