// The controller interface table's start and release and the filling of its
// slots: this layer's operations, then the registered slot fillers.
#include "ipmi/table/ipmi_start.h"

#include "kivcommon/kivadmprint.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_channel.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "ipmi/areas/ipmi_lan.h"
#include "ipmi/areas/ipmi_pet_pef.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/areas/ipmi_serial.h"
#include "ipmi/areas/ipmi_sol.h"
#include "ipmi/areas/ipmi_system.h"
#include "ipmi/areas/ipmi_user.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- slots

namespace {

// This layer's operations, one per KIV_SLOT row of the slot list.
void fillOperations(KivIpmi* t) {
// Each operation is a function named exactly like its slot, so one macro argument serves both
// sides of the assignment. The extension, empty and private rows expand to nothing, which keeps
// the pPrivateData pointer that KivIpmiInit stored before this call.
#define KIV_FILL(n, name, args) t->name = name;
#define KIV_FILL_NONE(n)
#define KIV_FILL_EXT(n, name, args)
  KIV_IPMI_SLOT_LIST(KIV_FILL, KIV_FILL_EXT, KIV_FILL_NONE, KIV_FILL_NONE)
#undef KIV_FILL
#undef KIV_FILL_NONE
#undef KIV_FILL_EXT
}

KivIpmiSlotFiller g_slotFillers[KIV_IPMI_SLOT_FILLERS] = {};

}  // namespace

KivIpmiStatus KivIpmiAddSlotFiller(KivIpmiSlotFiller filler) {
  if (!filler) return KIV_IPMI_INVALID_INPUT;
  // Fillers sit from the front without gaps, so the first null entry proves that this one is not
  // registered yet, and takes it. A repeat succeeds even when the array is full.
  for (KivIpmiSlotFiller& slot : g_slotFillers) {
    if (slot == filler) return KIV_IPMI_SUCCESS;
    if (!slot) {
      slot = filler;
      return KIV_IPMI_SUCCESS;
    }
  }
  return KIV_IPMI_INVALID_INPUT;
}

// ---------------------------------------------------------------- start and release

namespace {

// Printed only when the host library fails to load; a controller that merely gives no answer to
// the readiness test does not bring it up.
const char kNoBmcNote[] =
    "\n\nIMPORTANT NOTE!\nThe KIV is unable to communicate with the BMC. This condition may\n"
    "occur because of (1) no BMC is present, (2) missing or disfunctional\n"
    "IPMI-related software components. Many KIV features depend on BMC\n"
    "connectivity in order to work properly, and you may see failures\n"
    "as a result.";

// Frees the private block and all it owns.
void releasePrivate(KivIpmiPrivateData* priv) {
  if (!priv) return;
  // The binding is unloaded while its entry table still exists, because unloadKordi works on that
  // table.
  if (priv->kordi) {
    unloadKordi(priv->kordi);
    std::free(priv->kordi);
  }
  std::free(priv->initBlock);
  // A block that was never published, as after a failed load, leaves the global alone.
  if (g_pPrivateData == priv) g_pPrivateData = nullptr;
  std::memset(priv, 0, sizeof *priv);
  std::free(priv);
}

}  // namespace

KivIpmiStatus KivIpmiInit(KivIpmi* table, const uint8_t* initBlock) {
  if (!table) return KIV_IPMI_INVALID_INPUT;
  std::memset(table, 0, sizeof *table);

  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  KivIpmiPrivateData* priv = static_cast<KivIpmiPrivateData*>(std::calloc(1, sizeof(KivIpmiPrivateData)));
  if (!priv) {
    rc = KIV_IPMI_NO_MEMORY;
  } else {
    // Stored before the readiness test, which reaches the library binding through the table.
    table->pPrivateData = priv;
    priv->lanChannel = 1;
    priv->presentChannel = 0x0E;
    priv->systemChannel = 0x0F;
    priv->initBlock = static_cast<uint8_t*>(std::calloc(1, KIV_IPMI_INIT_BLOCK_SIZE));
    // Reads exactly 80 bytes from the caller's block; a null pointer leaves the copy all zero.
    if (priv->initBlock && initBlock) std::memcpy(priv->initBlock, initBlock, KIV_IPMI_INIT_BLOCK_SIZE);
    if (priv->initBlock) priv->kordi = static_cast<KordiEntryTable*>(std::calloc(1, sizeof(KordiEntryTable)));
    if (!priv->initBlock || !priv->kordi) rc = KIV_IPMI_NO_MEMORY;
  }
  if (rc == KIV_IPMI_SUCCESS && loadKordi(priv->kordi) != KIV_IPMI_SUCCESS) rc = KIV_IPMI_LIBRARY_LOAD_FAILED;

  if (rc == KIV_IPMI_SUCCESS) {
    g_pPrivateData = priv;
    g_sdrIndexSel = 0;
    CSLFAttachInfo attach = {getFirstSDR, getNextSDR, nullptr};
    CSLFAttach(&attach);
    fillOperations(table);
    // Runs after fillOperations, in order of registration, so the later filler wins where two set
    // the same slot.
    for (KivIpmiSlotFiller filler : g_slotFillers) {
      if (filler) filler(table);
    }
    uint32_t ready = 0;
    rc = getKivStatus(table, &ready);
  }
  TRACE_ERROR("\nKivIpmi::KivIpmiInit Return Code: %u -- %s\n\n", rc, KivIpmiGetStatusStr(rc));

  // Only a failed load or allocation undoes the start. The table is then zeroed too, since its
  // pPrivateData would point to freed memory; priv may be null here, which releasePrivate accepts.
  switch (rc) {
    case KIV_IPMI_SUCCESS:
    case KIV_IPMI_COMMAND_FAILED:  // no answer now: later operations try on their own
      return KIV_IPMI_SUCCESS;
    case KIV_IPMI_LIBRARY_LOAD_FAILED:
      KivadmPrint("%s", kNoBmcNote);
      releasePrivate(priv);
      std::memset(table, 0, sizeof *table);
      return rc;
    case KIV_IPMI_NO_MEMORY:
      releasePrivate(priv);
      std::memset(table, 0, sizeof *table);
      return rc;
    default:
      return rc;
  }
}

KivIpmiStatus KivIpmiUninit(KivIpmi* table) {
  if (!table) {
    KIV_IPMI_CLOSE("KivIpmiUninit", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  KivIpmiPrivateData* priv = table->pPrivateData;
  // The caches are detached while the private block passed to them still exists. After a failed
  // start or an earlier release the pointer is null and these steps are skipped.
  if (priv) {
    CSLFDetach();
    detachSdrCache(priv);
    detachSelCache(priv);
    releasePrivate(priv);
  }
  std::memset(table, 0, sizeof *table);
  return KIV_IPMI_SUCCESS;
}
