// Framework internals shared between its source files (not exported).
#ifndef HOSTSVC_UVCMD_INTERNAL_H
#define HOSTSVC_UVCMD_INTERNAL_H

#include <cstdint>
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

#endif
