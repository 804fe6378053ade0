// The remote handler chain, in the order the handlers are offered a command.
#include "remote/remotecommands.h"

const RemoteKivadmHandler remoteKivadmCommandTable[REMOTE_KIVADM_HANDLER_COUNT + 1] = {
    RemoteKivadmGetconfig,
    RemoteKivadmConfig,
    RemoteKivadmGetsel,
    RemoteKivadmGetkivlog,
    RemoteKivadmGettracelog,
    RemoteKivadmSslcertupload,
    RemoteKivadmSslcertdownload,
    RemoteKivadmSslkeyupload,
    RemoteKivadmSslcsrgen,
    RemoteKivadmEdid,
    RemoteKivadmFwupdate,
    RemoteKivadmBootblock,
    RemoteKivadmUsercertupload,
    RemoteKivadmKrbkeytabupload,
    RemoteKivadmPKSSHAuthKeyFileUpload,
    RemoteKivadmTestKmsConnectivity,
    RemoteKivadmSslCertReset,
    nullptr,
};
