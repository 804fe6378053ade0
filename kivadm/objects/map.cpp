// Start and stop of the managed object layer: the memory manager, the
// controller binding and the object manager, in that order.
#include "objects/map.h"

#include "accessors/syscore.h"
#include "kivcommon/memmgr.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "objects/omapi.h"
#include "objects/omprovider.h"

namespace {

bool bMapInitialized = false;

}  // namespace

uint32_t MapInit(void) {
  const uint32_t start = OSGetTickCount();
  if (bMapInitialized) {
    return 0;
  }
  if (MemMgrInit() != 0) {
    return CIM_STATUS_MEMMGR_FAILED;
  }
  // A failing step undoes the steps before it (and what it got itself), in
  // reverse order, so that a later start can succeed.
  uint32_t status = FwcoreInit();
  if (status != 0) {
    TRACE_ERROR("Controller binding failed, status %u\n", status);
    FwcoreUninit();
    MemMgrUninit();
    return status;
  }
  status = ObjMgrInit();
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_ERROR("Object manager start failed, CIM_STATUS = %u\n", status);
    FwcoreUninit();
    MemMgrUninit();
    return status;
  }
  OSSleep(20);
  bMapInitialized = true;
  TRACE_DEBUG("MAP Initialized, time to init = %u milliseconds\n", OSGetTimeDiff(start));
  return 0;
}

uint32_t MapUninit(void) {
  const uint32_t start = OSGetTickCount();
  if (!bMapInitialized) {
    TRACE_DEBUG("MAP is not initialized, exiting...\n");
    return 0;
  }
  ObjMgrUninit();
  FwcoreUninit();
  MemMgrUninit();
  bMapInitialized = false;
  TRACE_DEBUG("MAP Uninitialized, time to uninit = %u milliseconds\n", OSGetTimeDiff(start));
  return 0;
}
