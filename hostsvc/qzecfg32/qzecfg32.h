// Handlers and exported texts of qzecfg32.
#ifndef HOSTSVC_QZECFG32_QZECFG32_H
#define HOSTSVC_QZECFG32_QZECFG32_H

#include "hostsvc/framework/uvcmd.h"

// An exported message text of the tool.
#define QZ_TEXT extern "C" __attribute__((visibility("default"))) const char

// Gives every handler one exported signature and an int32_t status, which lets the command table
// hold them all as the same kind of entry. Declaring a handler here does not make it a command; it
// also needs a row in cdt.
#define QZECFG_HANDLER(name) UVCMD_EXPORT int32_t name(UVCmdControl* pCtl, int32_t argc, char** argv)

// SNMP settings.
QZECFG_HANDLER(CMDEnableSNMP);
QZECFG_HANDLER(CMDDisableSNMP);
QZECFG_HANDLER(CMDGetSNMPStatus);
// The optional "force" argument is passed on as 1 or 0, with false as its default.
QZECFG_HANDLER(CMDEnableSNMPSets);
QZECFG_HANDLER(CMDDisableSNMPSets);
// Here "force" means that the INI file is not needed, whereas for the two Sets switches it allows
// the file to be created.
QZECFG_HANDLER(CMDGetSNMPSetsStatus);
QZECFG_HANDLER(CMDSetSMUXPassword);
// Accepts 100 to 300000 milliseconds, or "default".
QZECFG_HANDLER(CMDSetTrapStartDelay);
// Accepts 100 to 60000 milliseconds, or "default".
QZECFG_HANDLER(CMDSetTrapThrottle);
// Plug-in alias registries.
QZECFG_HANDLER(CMDAddEPIAlias);
QZECFG_HANDLER(CMDRemoveEPIAlias);
QZECFG_HANDLER(CMDListEPIAlias);
QZECFG_HANDLER(CMDAddPopAlias);
QZECFG_HANDLER(CMDRemovePopAlias);
QZECFG_HANDLER(CMDListPopAlias);
QZECFG_HANDLER(CMDAddMBIAlias);
QZECFG_HANDLER(CMDRemoveMBIAlias);
QZECFG_HANDLER(CMDListMBIAlias);
// Request privilege levels.
QZECFG_HANDLER(CMDSetSMILReqGlobalRPL);
QZECFG_HANDLER(CMDSetSMILReqTypeRPL);
// Writes one key per listed subtype, so one call can change several settings.
QZECFG_HANDLER(CMDSetSMILReqSubTypeRPL);
// INI data and the data accessor registry.
QZECFG_HANDLER(CMDINISetData);
QZECFG_HANDLER(CMDINICopyData);
QZECFG_HANDLER(CMDAddDAReg);
QZECFG_HANDLER(CMDRemoveDAReg);
// File access, device events and placeholders.
QZECFG_HANDLER(CMDPrepFileAccess);
QZECFG_HANDLER(CMDDeviceEvt);
QZECFG_HANDLER(CMDPropGetData);
QZECFG_HANDLER(CMDPropSetData);

UVCMD_EXPORT int32_t SetINIEntry(UVCmdControl* pCtl, const char* iniPath, const char* section, const char* key,
                                 const char* value, int32_t overwrite, int32_t remove);
UVCMD_EXPORT int OSSuptLockFileByFD(int fd);
UVCMD_EXPORT int OSSuptUnLockFileByFD(int fd);
UVCMD_EXPORT int32_t OSEvtLogRegKeyExist(void);
UVCMD_EXPORT int32_t OSEvtLogGetMsgFileValue(void);
UVCMD_EXPORT int32_t OSEvtLogMsgFileExist(void);
UVCMD_EXPORT int32_t OSEvtLogMsgFileAdd(void);
UVCMD_EXPORT int32_t OSEvtLogMsgFileRemove(void);

#endif
