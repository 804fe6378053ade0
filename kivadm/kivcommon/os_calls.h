// Thin OS layer of kivadm: administrator test, file presence, the millisecond
// clock, sleeping and single-key input.
#ifndef KIVADM_COMMON_OS_CALLS_H
#define KIVADM_COMMON_OS_CALLS_H

#include <cstdint>

// 1 when the effective user id is 0.
int OSIsAdmin(void);
// 1 when the file can be opened for reading.
int OSFileExists(const char* path);
// times() ticks multiplied by 10, wrapping at 2^32.
uint32_t OSGetTickCount(void);
// Milliseconds since an earlier OSGetTickCount.
uint32_t OSGetTimeDiff(uint32_t earlier);
// The difference rule of OSGetTimeDiff for two given counts.
uint32_t OSTickDiff(uint32_t earlier, uint32_t now);
void OSSleep(uint32_t milliseconds);
// One character from standard input without echo and line editing.
int getch(void);

#endif
