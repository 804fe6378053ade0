// The remote handler chain: each handler takes the address of the word that
// holds the run's connection and the subcommand words (the first is the
// subcommand), and answers KIVADM_REMOTE_DECLINED (19) when the command is not
// its own; any other value is the run's exit status.
#ifndef KIVADM_REMOTE_REMOTECOMMANDS_H
#define KIVADM_REMOTE_REMOTECOMMANDS_H

#include <cstdint>

#include "remote/transport/xmlhttp.h"

typedef uint32_t (*RemoteKivadmHandler)(XmlHttpConnection** connection, int argc, char* argv[]);

enum : uint32_t { REMOTE_KIVADM_HANDLER_COUNT = 17 };

// Null-terminated, tried in order.
extern const RemoteKivadmHandler remoteKivadmCommandTable[REMOTE_KIVADM_HANDLER_COUNT + 1];

uint32_t RemoteKivadmGetconfig(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmConfig(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmGetsel(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmGetkivlog(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmGettracelog(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmSslcertupload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmSslcertdownload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmSslkeyupload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmSslcsrgen(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmEdid(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmFwupdate(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmBootblock(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmUsercertupload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmKrbkeytabupload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmPKSSHAuthKeyFileUpload(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmTestKmsConnectivity(XmlHttpConnection** connection, int argc, char* argv[]);
uint32_t RemoteKivadmSslCertReset(XmlHttpConnection** connection, int argc, char* argv[]);

#endif
