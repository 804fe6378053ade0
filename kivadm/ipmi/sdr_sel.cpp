/*
 * Switches the library's SEL and SDR caches on and off, and supplies SDR walk callbacks that
 * return no record. The four attach and detach functions hand switchCache a flag and a library
 * entry as member pointers, so a single body does the work for both caches.
 */
#include "ipmi/sdr_sel.h"

#include "ipmi/kordi.h"

namespace {

KivIpmiStatus switchCache(KivIpmiPrivateData* priv, uint32_t KivIpmiPrivateData::*flag, bool attach,
                          uint32_t (*KordiEntryTable::*entry)(void)) {
  if (!priv || !priv->kordi) return KIV_IPMI_INVALID_INPUT;
  // The library is called only when the flag has to change; a repeated attach or detach does
  // nothing and succeeds.
  if (attach && !(priv->*flag)) {
    (priv->kordi->*entry)();
    priv->*flag = 1;
  } else if (!attach && priv->*flag) {
    (priv->kordi->*entry)();
    priv->*flag = 0;
  }
  return KIV_IPMI_SUCCESS;
}

}  // namespace

KivIpmiStatus attachSelCache(KivIpmiPrivateData* priv) {
  return switchCache(priv, &KivIpmiPrivateData::selCacheAttached, true, &KordiEntryTable::QZHIPMSELCacheAttach);
}
KivIpmiStatus detachSelCache(KivIpmiPrivateData* priv) {
  return switchCache(priv, &KivIpmiPrivateData::selCacheAttached, false, &KordiEntryTable::QZHIPMSELCacheDetach);
}
KivIpmiStatus attachSdrCache(KivIpmiPrivateData* priv) {
  return switchCache(priv, &KivIpmiPrivateData::sdrCacheAttached, true, &KordiEntryTable::QZHIPMSDRCacheAttach);
}
KivIpmiStatus detachSdrCache(KivIpmiPrivateData* priv) {
  return switchCache(priv, &KivIpmiPrivateData::sdrCacheAttached, false, &KordiEntryTable::QZHIPMSDRCacheDetach);
}

void* getFirstSDR(void*) {
  g_sdrIndexSel = 0;
  return nullptr;
}

void* getNextSDR(void*, void*) { return nullptr; }
