// One object of a plain type in a zero-filled block of fresh anonymous pages,
// for the test doubles' large state blocks: only the pages the code under
// test touches cost anything (value-initialising megabytes writes them all,
// which made each fuzz input pay for the whole block).
#pragma once

#include <sys/mman.h>

#include <cstdlib>
#include <type_traits>

namespace kivtest {

template <typename T>
class ZeroedBlock {
  static_assert(std::is_trivial<T>::value, "a block of zero bytes is a value-initialised T only for a trivial T");

 public:
  ZeroedBlock() {
    void* p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::abort();
    object_ = static_cast<T*>(p);
  }
  ~ZeroedBlock() { munmap(object_, sizeof(T)); }
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;

  T& operator*() const { return *object_; }
  T* get() const { return object_; }

 private:
  T* object_;
};

}  // namespace kivtest
