// E-mail alert destinations 1 to 4: fields of the 99-byte alert group. A text
// over its field is refused with 9 before the alert number is looked at.
#include "accessors/alerting.h"

#include "accessors/output.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr AccGroup kAlert =
    accGroup("e-mail alert", 99, accSlot<&KivIpmi::getKivEmailAlertCfg>, accSlot<&KivIpmi::setKivEmailAlertCfg>)
        .indexes(1, 4);

constexpr AccField kEnabled = accFlag(kAlert, 0, 0x01);
constexpr AccField kAddress = accText(kAlert, 1, 1, 64, 0x02, ACCESSOR_TEXT_TOO_LONG, 64);
constexpr AccField kMessage = accText(kAlert, 66, 1, 32, 0x04, ACCESSOR_TEXT_TOO_LONG, 33);

AccessorStatus setText(const AccField& f, uint32_t index, const char* value, AccSite site) {
  if (value && std::strlen(value) > f.capacity) return AccFail(f.tooLong, site);
  return AccSet(f, uint8_t(index), value, site);
}

}  // namespace

AccessorStatus AlertGetAlertID(uint32_t index, char* buffer, uint16_t length) {
  uint8_t alert = uint8_t(index);
  if (!buffer || length < 2 || alert < 1 || alert > 4) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char text[4];
  std::snprintf(text, sizeof text, "%u", unsigned(alert));
  return AccDeliver(buffer, length, text, ACC_SITE);
}
ACC_INDEXED_GETTER(AlertEnabled, kEnabled)
ACC_INDEXED_SETTER(AlertEnable, kEnabled)
ACC_INDEXED_GETTER(AlertGetEmailAddress, kAddress)
AccessorStatus AlertSetEmailAddress(uint32_t index, const char* value) {
  return setText(kAddress, index, value, ACC_SITE);
}
ACC_INDEXED_GETTER(AlertGetCustomMessage, kMessage)
AccessorStatus AlertSetCustomMessage(uint32_t index, const char* value) {
  return setText(kMessage, index, value, ACC_SITE);
}
