// qzecfg32: configuration tool of the host management service. The framework
// owns the program entry; this file gives the tool's command table.
#include "hostsvc/framework/uvcmd.h"

// The tool's commands land here with their handlers; the hello handler is
// carried without a row.
UVCmdCDTEntry cdt[] = {
    {nullptr, nullptr},
};
static const int32_t kRows = 0;

UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = kRows;
  return cdt;
}
