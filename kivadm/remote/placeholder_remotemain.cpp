// Stand-in for the remote entry until the remote transport lands: every
// command line runs in the local mode.
#include "remote/remotekivadm.h"

int RemoteKivadmMain(int argc, char *argv[], int *localMode)
{
    (void)argc;
    (void)argv;
    *localMode = 1;
    return REMOTE_KIVADM_NO_REMOTE;
}
