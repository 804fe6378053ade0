// The library's pauses recorded instead of waited for, while a test asks so.
//
// This test program defines nanosleep (it exports its symbols, so the
// library's calls reach it): off, it waits as the C library does; on, every
// pause returns at once and its length is added to the calling thread's sum.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace hvtest {

// Starts recording (and clears the sums), or goes back to real waits. With
// `whileSet`, recording ends by itself at the first pause asked for once that
// byte reads 0, and that pause is waited for: a thread that runs on after the
// awaited state adds nothing to its sum, however late the test looks.
void recordPauses(bool on, const uint8_t* whileSet = nullptr);
// Microseconds of pauses the thread asked for while recording was on.
uint64_t pausedUs(pthread_t thread);

}  // namespace hvtest
