// The test build's hooks over the library's fixed paths and program deadline.
#include "test_hooks.h"

#include "OSAL/vmwareOSAL/vmwareOSAL.h"

void NVMETestSetFixedPaths(const char* folder, uint32_t lockPauseMs) {
  osal::FixedPaths& p = osal::Paths();
  if (folder) {
    p.folder = folder;
    p.lockPauseMs = lockPauseMs;
  } else {
    p = osal::FixedPaths();
  }
}

void NVMETestSetProgramDeadline(uint32_t ms) {
  osal::Paths().programDeadlineMs = ms ? ms : osal::FixedPaths().programDeadlineMs;
}
