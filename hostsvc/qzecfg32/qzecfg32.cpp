// qzecfg32: configuration tool of the host management service. The framework
// owns the program entry; this file gives the tool's command table.
#include "hostsvc/qzecfg32/qzecfg32.h"

// Maps each command word typed by the user to the handler that runs it. The framework obtains the
// array and its length through NVPCmdGetCDT and dispatches from there, so a handler without a row
// here has no command word. Command words and handler names need not agree: the three "mpialias"
// words run the CMD...MBIAlias handlers.
UVCmdCDTEntry cdt[] = {
    {"deviceevt", CMDDeviceEvt},
    {"prepfileaccess", CMDPrepFileAccess},
    {"inisetdata", CMDINISetData},
    {"inicopydata", CMDINICopyData},
    {"propgetdata", CMDPropGetData},
    {"propsetdata", CMDPropSetData},
    {"addpopalias", CMDAddPopAlias},
    {"removepopalias", CMDRemovePopAlias},
    {"listpopalias", CMDListPopAlias},
    {"addmpialias", CMDAddMBIAlias},
    {"removempialias", CMDRemoveMBIAlias},
    {"listmpialias", CMDListMBIAlias},
    {"addepialias", CMDAddEPIAlias},
    {"removeepialias", CMDRemoveEPIAlias},
    {"listepialias", CMDListEPIAlias},
    {"adddareg", CMDAddDAReg},
    {"removedareg", CMDRemoveDAReg},
    {"enablesnmp", CMDEnableSNMP},
    {"disablesnmp", CMDDisableSNMP},
    {"getsnmpstatus", CMDGetSNMPStatus},
    {"enablesnmpsets", CMDEnableSNMPSets},
    {"disablesnmpsets", CMDDisableSNMPSets},
    {"getsnmpsetsstatus", CMDGetSNMPSetsStatus},
    {"setsmuxpassword", CMDSetSMUXPassword},
    {"settrapstartdelay", CMDSetTrapStartDelay},
    {"settrapthrottle", CMDSetTrapThrottle},
    {"setsmilreqglobalrpl", CMDSetSMILReqGlobalRPL},
    {"setsmilreqtyperpl", CMDSetSMILReqTypeRPL},
    {"setsmilreqsubtyperpl", CMDSetSMILReqSubTypeRPL},
};

// Hands out the table itself, not a copy, so the caller must not free it. The count comes from the
// array size and follows when a row is added; a null pCount just skips it.
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof cdt / sizeof cdt[0]);
  return cdt;
}
