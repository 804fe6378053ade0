// Helpers shared by the hvraid test programs: the request list a host hands
// to a list call, and the binding of the library's exported names in the
// programs that load it by name.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/byteorder.h"

namespace hvtest {

// A request header (type, start, count) followed by room for count entries.
inline std::vector<uint8_t> list(uint8_t type, uint16_t start, uint16_t count, uint32_t entry) {
  std::vector<uint8_t> b(16 + size_t(count) * entry, 0);
  b[1] = type;
  wire::putLe16(&b[2], start);
  wire::putLe16(&b[4], count);
  return b;
}

// The library a host program loaded.
inline void*& loadedLibrary() {
  static void* lib = nullptr;
  return lib;
}

// An exported name of the loaded library; a missing one ends the program with 3.
template <typename T>
T bind(const char* name) {
  void* p = ::dlsym(loadedLibrary(), name);
  if (!p) {
    std::fprintf(stderr, "missing %s\n", name);
    std::exit(3);
  }
  return reinterpret_cast<T>(p);
}

}  // namespace hvtest

#define BIND(name) auto name##_ = hvtest::bind<decltype(&name)>(#name)
