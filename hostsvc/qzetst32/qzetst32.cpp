// qzetst32: test tool of the host service's libraries. The framework owns the
// program entry; this file gives the tool's command table in its stored order.
#include "hostsvc/qzetst32/qzetst32.h"

UVCmdCDTEntry cdt[] = {
    {"oidview", CMDOIDView},
    {"listchildoid", CMDListChildOID},
    {"listparentoid", CMDListParentOID},
    {"datest", CMDDATest},
    {"daconftest", CMDDAConfTest},
    {"ndxtest", CMDNDXTest},
    {"smilgetobjtimingtest", CMDSMILGetObjTimingTest},
    {"steventlistener", CMDSTEventListener},
    {"streqstresstest", CMDSTReqStressTest},
    {"streqsegfault", CMDSTReqSegFault},
    {"dirlist", CMDDirList},
};

UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof cdt / sizeof cdt[0]);
  return cdt;
}
