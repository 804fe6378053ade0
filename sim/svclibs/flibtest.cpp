// A library for the file-library test: FLibTestOK returns, FLibTestCrash
// writes to an address that is never mapped (a plug-in that crashes; the
// address is no null pointer, so that a build checking for those still
// meets the fault itself).
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FLibTestOK(void) {}

EXPORT void FLibTestCrash(void) {
  volatile int* volatile p = reinterpret_cast<int*>(uintptr_t(16));
  *p = 1;
}
