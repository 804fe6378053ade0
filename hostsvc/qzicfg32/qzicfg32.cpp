// qzicfg32: configuration tool of the instrumentation service. The framework
// owns the program entry; this file gives the tool's command table.
#include "hostsvc/qzicfg32/qzicfg32.h"

extern "C" __attribute__((visibility("default"))) const char* const UVCmdBannerVersion = "8.4.0 (BLD_2193)";

UVCmdCDTEntry cdt[] = {
    {"addlrarespconfig", CMDAddLRARespConfig},   {"removelrarespconfig", CMDRemoveLRARespConfig},
    {"addlraprotconfig", CMDAddLRAProtConfig},   {"removelraprotconfig", CMDRemoveLRAProtConfig},
    {"setmasteruserpw", CMDSetMasterUserPswd},   {"clearthresholds", CMDClearFaultThresholds},
    {"clearmemfailures", CMDClearMemDevFailure}, {"hello", CMDHello},
};

UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof cdt / sizeof cdt[0]);
  return cdt;
}
