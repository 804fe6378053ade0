// getsel: the remote paged log display of this log.
#include <cstring>

#include "cli/dispatch.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotekivadmgetlog.h"

uint32_t RemoteKivadmGetsel(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1 || strcmp(argv[0], "getsel") != 0) return KIVADM_REMOTE_DECLINED;
  return RemoteKivadmGetlog(connection, argc, argv);
}
