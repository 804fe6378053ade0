/*
 * The test build's hooks (libnvmedevlib_testbuild.so and the fuzzer; never in
 * the delivered library).
 */
#ifndef NVMEDEVLIB_TEST_HOOKS_H
#define NVMEDEVLIB_TEST_HOOKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Places the fallback folder (normally "/opt/orvo/pciconfig") and its lock
 * file elsewhere and sets the pause between lock attempts (normally 3000 ms).
 * A null folder restores the default.
 */
__attribute__((visibility("default"))) void NVMETestSetFixedPaths(const char* folder, uint32_t lockPauseMs);
typedef void (*PFN_NVMETestSetFixedPaths)(const char*, uint32_t);

/*
 * How long each listing program (lspci, esxcli) may take to print its output
 * and end (normally 30000 ms; 0 restores that).
 */
__attribute__((visibility("default"))) void NVMETestSetProgramDeadline(uint32_t ms);
typedef void (*PFN_NVMETestSetProgramDeadline)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif /* NVMEDEVLIB_TEST_HOOKS_H */
