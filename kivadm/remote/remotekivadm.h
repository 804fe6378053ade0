// The remote entry of kivadm: legacy hand-off, remote mode, and the remote
// usage text.
#ifndef KIVADM_REMOTE_REMOTEKIVADM_H
#define KIVADM_REMOTE_REMOTEKIVADM_H

// Status the remote entry returns together with *localMode = 1 when the
// command line names no remote controller.
enum : int { REMOTE_KIVADM_NO_REMOTE = 20 };

// Runs the command line remotely (or hands it to the legacy shell) and
// returns its exit status. When the command line has no -r, *localMode is set
// to 1 and the caller runs the local mode; otherwise *localMode is 0 and the
// result is the exit status, whatever its value (20 included).
int RemoteKivadmMain(int argc, char *argv[], int *localMode);

// Prints the remote usage text.
void RemoteKivadmUsage(void);

#endif
