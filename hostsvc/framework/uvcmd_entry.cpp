// The program entry of every host-service tool.
#include "common/readopen.h"
#include "hostsvc/framework/uvcmd.h"

// A test build divides the bound of the wait for script input (a build-time
// constant); the tools themselves keep the whole bound.
#ifndef HOSTSVC_WAIT_DIVISOR
#define HOSTSVC_WAIT_DIVISOR 1
#endif

int main(int argc, char** argv) {
  kivfile::SetInputDeadline(kivfile::kInputDeadlineMs / HOSTSVC_WAIT_DIVISOR);
  if (argc <= 0) return 1;
  return UVCmdExitCode(ModuleMain(argc, argv));
}
