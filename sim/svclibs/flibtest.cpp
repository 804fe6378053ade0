// A library for the file-library test: FLibTestOK returns, FLibTestCrash
// writes through a null pointer (a plug-in that crashes).
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FLibTestOK(void) {}

EXPORT void FLibTestCrash(void) {
  volatile int* volatile p = nullptr;
  *p = 1;
}
