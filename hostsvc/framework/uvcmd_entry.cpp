// The program entry of every host-service tool.
#include "hostsvc/framework/uvcmd.h"

int main(int argc, char** argv) {
  if (argc <= 0) return 1;
  return UVCmdExitCode(ModuleMain(argc, argv));
}
