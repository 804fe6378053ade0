// The pauses of the programs (retries, polls, waits) answer at once in the
// fuzz targets, which link this file: a run never waits on the clock.
#include <unistd.h>

extern "C" unsigned int sleep(unsigned int) { return 0; }
extern "C" int usleep(useconds_t) { return 0; }
