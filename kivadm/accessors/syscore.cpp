/*
 * Brings the controller interface up and down around one global table, g_pKivIpmi, and a block
 * private to this code. FwcoreInit allocates both zeroed, registers the OEM slot filler, then runs
 * KivIpmiInit and translates its status. FwcoreUninit releases what is there, also after an init
 * that stopped half-way.
 */
#include "accessors/syscore.h"

#include "kivcommon/tracelog.h"
#include "oem/kivoem.h"
#include "ipmi/table/ipmi_start.h"

#include <cstdlib>

namespace {
uint8_t* g_pInitBlock = nullptr;
}

AccessorStatus FwcoreInitStatusMap(KivIpmiStatus status) {
  switch (status) {
    case KIV_IPMI_SUCCESS:
      return ACCESSOR_SUCCESS;
    case KIV_IPMI_NO_MEMORY:
      return ACCESSOR_NO_MEMORY;
    case KIV_IPMI_LIBRARY_LOAD_FAILED:
      return ACCESSOR_LIBRARY_MISSING;
    case KIV_IPMI_INVALID_INPUT:
      return ACCESSOR_BAD_ARGUMENT;
    case KIV_IPMI_COMMAND_FAILED:
      return ACCESSOR_INTERFACE_FAILED;
    default:
      return ACCESSOR_NOT_SUPPORTED;
  }
}

void FwcoreAddSlotFillers(void) { KivIpmiAddSlotFiller(fillOemOperations); }

AccessorStatus FwcoreInit(void) {
  g_pKivIpmi = static_cast<KivIpmi*>(std::calloc(1, sizeof(KivIpmi)));
  if (!g_pKivIpmi) {
    TRACE_ASSERT();
    return ACCESSOR_NO_MEMORY;
  }
  g_pInitBlock = static_cast<uint8_t*>(std::calloc(1, KIV_IPMI_INIT_BLOCK_SIZE));
  if (!g_pInitBlock) {
    TRACE_ASSERT();
    return ACCESSOR_NO_MEMORY;
  }
  FwcoreAddSlotFillers();
  AccessorStatus rc = FwcoreInitStatusMap(KivIpmiInit(g_pKivIpmi, g_pInitBlock));
  if (rc != ACCESSOR_SUCCESS) TRACE_ASSERT();
  // After a failure the table stays allocated (its slots null) until FwcoreUninit
  // or the end of the process.
  return rc;
}

// KivIpmiUninit works on the table, so it must run before the table is freed. Resetting both
// pointers makes a second call do nothing.
AccessorStatus FwcoreUninit(void) {
  if (g_pKivIpmi) {
    KivIpmiUninit(g_pKivIpmi);
    std::free(g_pKivIpmi);
    g_pKivIpmi = nullptr;
  }
  std::free(g_pInitBlock);
  g_pInitBlock = nullptr;
  return ACCESSOR_SUCCESS;
}
