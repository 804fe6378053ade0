// Framework internals shared between its source files (not exported).
#ifndef HOSTSVC_UVCMD_INTERNAL_H
#define HOSTSVC_UVCMD_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <string>

// Module detach begins: later signals are ignored. True when a SIGTERM is being
// handled, whose path then frees the global context.
bool UVCmdSigDetachBegin();
// Restores the signal dispositions and ends the signal thread.
void UVCmdSigStopThread();
// A word of a command line as a framework message shows it: the value of a
// password word (newpw=, oldpw=, password=) masked.
std::string UVCmdShownWord(const char* word);
// Word i of a command line as a framework message shows it: as above, and
// masked too when it holds a password's value written apart from its name
// ("password = S3cret", "password =S3cret", "password= S3cret").
std::string UVCmdShownWordAt(int32_t argc, char** argv, int32_t i);

// The file of an -outc/-outa/-errc/-erra option opened for writing ("w", or
// "a" when appending), without waiting on a FIFO that no process reads (that
// open fails with ENXIO); nullptr with errno set.
FILE* UVCmdOpenOutputFile(const char* path, bool append);
// A write of the run's writer that failed is kept (its errno, and the file or
// standard stream it went to) until taken; the run then fails.
struct UVCmdControl;
void UVCmdNoteOutputError(const UVCmdControl* pCtl, bool errSide, int err);
void UVCmdOutputErrorReset();
int UVCmdOutputErrorTake(std::string* where);

#endif
