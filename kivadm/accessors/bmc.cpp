// BMC accessors: the fixed name, the versions of the device id record, the
// session counts and the LAN channel flag.
#include "accessors/bmc.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "accessors/util.h"
#include "ipmi/areas/ipmi_system.h"

#include <cstdio>
#include <cstring>

const char szBmcName[64] = "Baseboard Management Controller";
const char szBmcIpmiVersion[64] = "2.0";
const char szBmcFirmwareVersion[64] = "1.00";
const char szBmcMaxSessions[64] = "4";

namespace {

bool shortBuffer(const char* buffer, uint16_t length, const char* reference) {
  return !buffer || length <= std::strlen(reference);
}

enum BmcVersion { IPMI_VERSION, FIRMWARE_VERSION };

AccessorStatus getVersion(BmcVersion which, char* buffer, uint16_t length, AccSite site) {
  if (shortBuffer(buffer, length, which == IPMI_VERSION ? szBmcIpmiVersion : szBmcFirmwareVersion))
    return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  BmcInfoRecord record{};
  if (!g_pKivIpmi || g_pKivIpmi->getBmcInfo(g_pKivIpmi, &record) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  char text[16];
  AccessorStatus rc = which == IPMI_VERSION
                          ? BmcIpmiVersionText(record.ipmiVersion, text)
                          : BmcFirmwareVersionText(record.firmwareRevision1, record.firmwareRevision2, text);
  if (rc) return AccFail(rc, site);
  return AccDeliver(buffer, length, text, site);
}

typedef KivIpmiStatus (*CountSlot)(KivIpmi*, uint32_t*);
AccessorStatus getCount(CountSlot KivIpmi::*slot, bool flag, char* buffer, uint16_t length, AccSite site) {
  if (shortBuffer(buffer, length, szBmcMaxSessions)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t value = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, &value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  char text[16];
  if (std::snprintf(text, sizeof text, "%u", flag ? unsigned(value == 1) : value) < 0)
    return AccFail(ACCESSOR_FORMAT_FAILED, site);
  return AccDeliver(buffer, length, text, site);
}

}  // namespace

AccessorStatus BmcIpmiVersionText(uint8_t v, char* text) {
  char major[4] = "0", minor[4] = "0";
  if (v & 0x0F) std::snprintf(major, sizeof major, "%u", unsigned(v & 0x0F));
  if (v >> 4) std::snprintf(minor, sizeof minor, "%u", unsigned(v >> 4));
  return std::snprintf(text, 16, "%s.%s", major, minor) < 0 ? ACCESSOR_FORMAT_FAILED : ACCESSOR_SUCCESS;
}

AccessorStatus BmcFirmwareVersionText(uint8_t revision1, uint8_t revision2, char* text) {
  char major[8] = "0", minor[8] = "0";
  unsigned a = revision1 & 0x7F, b = revision2;
  if (a) std::snprintf(major, sizeof major, "%u%u", a >> 4, a & 0x0F);
  if (b) std::snprintf(minor, sizeof minor, "%u%u", b >> 4, b & 0x0F);
  return std::snprintf(text, 16, "%s.%s", major, minor) < 0 ? ACCESSOR_FORMAT_FAILED : ACCESSOR_SUCCESS;
}

AccessorStatus BmcGetName(char* buffer, uint16_t length) {
  if (shortBuffer(buffer, length, szBmcName)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  return AccDeliver(buffer, length, szBmcName, ACC_SITE);
}
AccessorStatus BmcGetIpmiVersion(char* buffer, uint16_t length) {
  return getVersion(IPMI_VERSION, buffer, length, ACC_SITE);
}
AccessorStatus BmcGetFirmwareVersion(char* buffer, uint16_t length) {
  return getVersion(FIRMWARE_VERSION, buffer, length, ACC_SITE);
}
AccessorStatus BmcGetMaxActiveSessions(char* buffer, uint16_t length) {
  return getCount(&KivIpmi::getMaxActiveSessions, false, buffer, length, ACC_SITE);
}
AccessorStatus BmcGetNumActiveSessions(char* buffer, uint16_t length) {
  return getCount(&KivIpmi::getNumbActiveSessions, false, buffer, length, ACC_SITE);
}
AccessorStatus BmcIsLanEnabled(char* buffer, uint16_t length) {
  return getCount(&KivIpmi::getLanChanState, true, buffer, length, ACC_SITE);
}
AccessorStatus BmcEnableLan(const char* value) {
  if (!value || !ValidateBooleanValue(value)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->setLanChanState(g_pKivIpmi, value[0] == '1' ? 1 : 0) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}
