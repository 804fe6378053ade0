// Handlers and exported objects of qzicfg32.
#ifndef HOSTSVC_QZICFG32_QZICFG32_H
#define HOSTSVC_QZICFG32_QZICFG32_H

#include "hostsvc/framework/uvcmd.h"

// Declares the command handlers with one common signature, which lets the command table hold them
// all, along with the object for libraries loaded by name.
#define QZICFG_HANDLER(name) UVCMD_EXPORT int32_t name(UVCmdControl* pCtl, int32_t argc, char** argv)

QZICFG_HANDLER(CMDAddLRARespConfig);
QZICFG_HANDLER(CMDRemoveLRARespConfig);
QZICFG_HANDLER(CMDAddLRAProtConfig);
QZICFG_HANDLER(CMDRemoveLRAProtConfig);
QZICFG_HANDLER(CMDSetMasterUserPswd);
QZICFG_HANDLER(CMDClearFaultThresholds);
QZICFG_HANDLER(CMDClearMemDevFailure);

UVCMD_EXPORT int32_t RemoveLRAEntry(UVCmdControl* pCtl, int32_t type);

// A library loaded by name and its bound functions.
struct DynamicLibraryObjEntry {
  void* pFn;
  // A copy owned by the object; DynamicLibraryObjDestroy unlinks by it and then frees it.
  char* pName;
};
struct DynamicLibraryObj {
  void* hLib;
  uint32_t count;
  DynamicLibraryObjEntry entries[1];  // count entries
};
UVCMD_EXPORT DynamicLibraryObj* DynamicLibraryObjCreate(const char* libName, const char* const* names, uint32_t count);
UVCMD_EXPORT void DynamicLibraryObjDestroy(DynamicLibraryObj* obj);
// The returned pointer is valid until the object is destroyed.
UVCMD_EXPORT void* DLOGetSymbolHandle(DynamicLibraryObj* obj, const char* name);

#endif
