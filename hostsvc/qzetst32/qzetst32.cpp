// qzetst32: test tool of the host service's libraries. The framework owns the
// program entry; this file gives the tool's command table in its stored order.
#include "hostsvc/qzetst32/qzetst32.h"

// Ties each command word to the handler that carries it out, and hands the whole table to a caller
// through NVPCmdGetCDT. The handlers are declared with QZETST_HANDLER in the header and so share
// one signature, which lets a single array hold them. A new command needs both that declaration
// and a row here. No row marks the end, so a reader has to stop at the count given with the
// pointer.
UVCmdCDTEntry cdt[] = {
    {"oidview", CMDOIDView},
    {"listchildoid", CMDListChildOID},
    {"listparentoid", CMDListParentOID},
    {"datest", CMDDATest},
    {"daconftest", CMDDAConfTest},
    {"ndxtest", CMDNDXTest},
    {"smilgetobjtimingtest", CMDSMILGetObjTimingTest},
    {"smgetdnssuffixname", CMDSMGetDNSSuffixName},
    {"smgetinetaddrlist", CMDSMGetInetAddrList},
    {"smgetipaddrlist", CMDSMGetIPAddrList},
    {"smgetiphostname", CMDSMGetIPHostName},
    {"sminetaddrutf8tonet", CMDSMInetAddrUTF8ToNetwork},
    {"sminetaddrnettoutf8", CMDSMInetAddrNetworkToUTF8},
    {"smipaddrasciitonet", CMDSMIPAddrASCIIToNetwork},
    {"smipaddrnettoascii", CMDSMIPAddrNetworkToASCII},
    {"smosshutdown", CMDSMOSShutdown},
    {"smucs2getiphostname", CMDSMUCS2GetIPHostName},
    {"steventlistener", CMDSTEventListener},
    {"streqstresstest", CMDSTReqStressTest},
    {"streqsegfault", CMDSTReqSegFault},
    {"suptmemorytest", CMDSuptMemoryTest},
    {"suptmtxcreate", CMDSuptMtxCreate},
    {"suptmtxopen", CMDSuptMtxOpen},
    {"suptmtxtest", CMDSuptMTXTest},
    {"suptglbsmptest", CMDSuptGlobalSMPTest},
    {"suptsemcreate", CMDSuptSemCreate},
    {"suptsemopen", CMDSuptSemOpen},
    {"suptevttest", CMDSuptEVTTest},
    {"suptthreadtest", CMDSuptThreadTest},
    {"suptthreadsandrtest", CMDSuptThreadStartAndReleaseTest},
    {"suptinilistsections", CMDSuptINIListSections},
    {"suptinilistseckeys", CMDSuptINIListSecKeys},
    {"suptinitest", CMDSuptINITest},
    {"suptsdotest", CMDSuptSDOTest},
    {"suptgetpathtest", CMDSuptGetPathTest},
    {"suptxmllogtest", CMDSuptXMLLogTest},
    {"suptxmlbuftest", CMDSuptXMLBufTest},
    {"suptxltapitest", CMDSuptXLTConvertTest},
    {"suptthreadyield", CMDSuptThreadYield},
    {"supthashid", CMDSuptHashID},
    {"suptrwltest", CMDSuptRWLTest},
    {"suptlibtest", CMDSuptLibTest},
    {"suptflibtest", CMDSuptFLibTest},
    {"datatypeinfo", CMDDataTypeInfo},
    {"sysdebugset", CMDSysDebugSet},
    {"svclibtest", CMDSvcLibTest},
    {"dirlist", CMDDirList},
};

// The caller gets the table itself and not a copy: it must not free it, and a write through the
// pointer changes the rows for later callers too.
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  // The count follows from the array's size, now 47 rows, so adding or removing one needs no
  // change here. A null pCount just skips it.
  if (pCount) *pCount = static_cast<int32_t>(sizeof cdt / sizeof cdt[0]);
  return cdt;
}
