// Stand-ins for the remote handlers until they land: each declines every
// command, so every command goes to the controller as text.
#include "cli/kivadm.h"
#include "remote/remotecommands.h"

// Expands to one complete handler with the signature that real handlers have. The casts to void
// mark the parameters as deliberately unused, which keeps compiler warnings away, and the body
// neither sends nor prints anything before it declines.
#define REMOTE_DECLINES(name)                                                   \
    uint32_t name(XmlHttpConnection **connection, int argc, char *argv[])      \
    {                                                                           \
        (void)connection;                                                       \
        (void)argc;                                                             \
        (void)argv;                                                             \
        return KIVADM_REMOTE_DECLINED;                                          \
    }

// Each use defines an external function. A program can hold one definition of a name, so the line
// for a command must leave this list when a file that defines the real handler is linked in.
REMOTE_DECLINES(RemoteKivadmGetconfig)
REMOTE_DECLINES(RemoteKivadmConfig)
REMOTE_DECLINES(RemoteKivadmGetsel)
REMOTE_DECLINES(RemoteKivadmGetkivlog)
REMOTE_DECLINES(RemoteKivadmGettracelog)
REMOTE_DECLINES(RemoteKivadmSslcertupload)
REMOTE_DECLINES(RemoteKivadmSslcertdownload)
REMOTE_DECLINES(RemoteKivadmSslkeyupload)
REMOTE_DECLINES(RemoteKivadmSslcsrgen)
REMOTE_DECLINES(RemoteKivadmEdid)
REMOTE_DECLINES(RemoteKivadmFwupdate)
REMOTE_DECLINES(RemoteKivadmBootblock)
REMOTE_DECLINES(RemoteKivadmUsercertupload)
REMOTE_DECLINES(RemoteKivadmKrbkeytabupload)
REMOTE_DECLINES(RemoteKivadmPKSSHAuthKeyFileUpload)
REMOTE_DECLINES(RemoteKivadmTestKmsConnectivity)
REMOTE_DECLINES(RemoteKivadmSslCertReset)
