// Entry of kivadm: the remote mode (or the legacy shell) first, then the
// local mode for a command line that names no remote controller.
#include <cstring>

#include "cli/dispatch.h"
#include "common/readopen.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/tracelog.h"
#include "filewaits.h"
#include "remote/remotekivadm.h"

int main(int argc, char* argv[]) {
  // Before anything is opened: which descriptors the caller handed over
  // (the only ones a file name may lead to), and the bounds of the waits
  // on files.
  kivfile::NoteStartDescriptors(kKivadmInputWaitMs);
  kivfile::SetFifoReaderWait(kKivadmFifoReaderWaitMs);
  KivadmOutputInit();
  KivadmOsInit();
  if (argc == 2 && strcmp(argv[1], "version") == 0) {
    KivadmShowVersionInfo();
    KivadmOsUninit();
    return 0;
  }
  TraceLogSetLevel(0);
  KivadmSetRemoteUsage(RemoteKivadmUsage);
  int localMode = 0;
  uint32_t status = static_cast<uint32_t>(RemoteKivadmMain(argc, argv, &localMode));
  if (localMode) {
    status = LocalKivadmMain(argc, argv);
  }
  KivadmOsUninit();
  return KivadmExitStatus(status);
}
