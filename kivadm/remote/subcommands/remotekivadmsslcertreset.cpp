// sslresetcfg: regenerates the controller's certificate; the controller
// restarts its web server, so a missing reply is the expected end.
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Sends a harmless query before the reset, because a reset that gets no reply is reported as done.
// Without that first exchange, a connection that was already dead would look like a finished
// reset. A nonzero status from the query is returned as it is and the reset is not sent, while a
// refused reset prints the controller's output or a firmware error.
uint32_t RemoteKivadmSslCertReset(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1 || strcmp(argv[0], "sslresetcfg") != 0) return KIVADM_REMOTE_DECLINED;
  RemoteArea area(REMOTE_AREA_32K);
  if (area.data == nullptr) return KIVADM_NO_MEMORY;
  uint32_t status = 1;
  if (RemoteSend(connection, "kivadm getconfig -g nokivInfo", area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) return status;
  const char done[] = "Certificate regenerated successfully and webserver restarted";
  if (RemoteSend(connection, "kivadm sslresetcfg", area, &status) != XML_HTTP_OK) {
    KivadmPrint("%s", done);
    return KIVADM_INVALID_SYNTAX;
  }
  if (status != 0) {
    RemoteOutputOrFirmwareError(area.data, status);
    return KIVADM_FAILED;
  }
  KivadmPrint("%s", done);
  return KIVADM_SUCCESS;
}
