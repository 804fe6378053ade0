// PHY requests, carried to the adapter with the host's selectors and
// records unchanged, and the array-device locate call, which this library
// answers itself as not supported.
#include "internal.h"

namespace {

// No adapter-number check: a number without adapter reaches the null
// adapter (13).
const hv::RoadOptions kPhy{false, {}, HV_ERR_NOT_READY, true};

HV_STATUS phy(uint8_t adapter, uint8_t sub, uint8_t b2, uint8_t b3, void* record, uint64_t length, uint8_t direction) {
  if (length && !record) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  uint8_t cdb[16] = {HV_CLASS_PHY, sub, b2, b3};
  return hv::request(adapter, cdb, record, length, direction, kPhy);
}

}  // namespace

extern "C" {

HV_STATUS HV_PHY_Test(uint8_t adapter, uint8_t phyId, uint8_t selector) {
  return phy(adapter, 0x01, phyId, selector, nullptr, 0, 0);
}

HV_STATUS HV_PHY_Status(uint8_t adapter, uint8_t phyId, uint8_t selector, void* status24) {
  return phy(adapter, 0x02, phyId, selector, status24, 24, 2);
}

HV_STATUS HV_PHY_Config(uint8_t adapter, uint8_t phyId) { return phy(adapter, 0x03, phyId, 0, nullptr, 0, 0); }

HV_STATUS HV_PHY_SetConfig(uint8_t adapter, uint8_t phyId, uint8_t kind, void* config8) {
  return phy(adapter, 0x04, phyId, kind, config8, 8, 0);
}

HV_STATUS HV_PHY_GetConfig(uint8_t adapter, uint8_t phyId, uint8_t kind, void* config8) {
  return phy(adapter, 0x05, phyId, kind, config8, 8, 2);
}

HV_STATUS HV_LocateArrayDevice(uint8_t, uint16_t, uint8_t) { return HV_ERR_NOT_SUPPORTED; }

}  // extern "C"
