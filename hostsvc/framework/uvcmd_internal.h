// Framework internals shared between its source files (not exported).
#ifndef HOSTSVC_UVCMD_INTERNAL_H
#define HOSTSVC_UVCMD_INTERNAL_H

// Module detach begins: later signals are ignored. True when a SIGTERM is being
// handled, whose path then frees the global context.
bool UVCmdSigDetachBegin();
// Restores the signal dispositions and ends the signal thread.
void UVCmdSigStopThread();

#endif
