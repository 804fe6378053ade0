// SNMP agent: the enable flag and the two community names of the 67-byte group.
#include "accessors/alerting.h"

#include "accessors/field_engine.h"

namespace {

constexpr AccGroup kSnmp =
    accGroup("SNMP agent", 67, accSlot<&KivIpmi::getKivSnmpGroup>, accSlot<&KivIpmi::setKivSnmpGroup>);

constexpr AccField kEnabled = accFlag(kSnmp, 0, 0x01);
constexpr AccField kGetCommunity = accText(kSnmp, 1, 1, 32, 0x02, ACCESSOR_TEXT_TOO_LONG, 33);
constexpr AccField kSetCommunity = accText(kSnmp, 34, 1, 32, 0x04, ACCESSOR_TEXT_TOO_LONG, 33);

}  // namespace

ACC_GETTER(SnmpIsEnabled, kEnabled)
ACC_SETTER(SnmpEnable, kEnabled)
ACC_GETTER(SnmpGetCommunityNameForGet, kGetCommunity)
ACC_SETTER(SnmpSetCommunityNameForGet, kGetCommunity)
ACC_GETTER(SnmpGetCommunityNameForSet, kSetCommunity)
ACC_SETTER(SnmpSetCommunityNameForSet, kSetCommunity)
