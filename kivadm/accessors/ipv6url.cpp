// The controller's IPv6 URL: one text of the IPv6 URL group (slots 106 / 107).
#include "accessors/ipv6.h"

#include "accessors/field_engine.h"

namespace {

const AccGroup kUrlGroup =
    accGroup("IPv6 URL", 82, accSlot<&KivIpmi::getKivIPv6URLGroup>, accSlot<&KivIpmi::setKivIPv6URLGroup>);
const AccField kUrl = accText(kUrlGroup, 0, 1, 81, 0x1, ACCESSOR_BAD_ARGUMENT, 82).textLimit(81).clamp();

}  // namespace

ACC_GETTER(IPv6URLGet, kUrl)
ACC_SETTER(IPv6URLSet, kUrl)
