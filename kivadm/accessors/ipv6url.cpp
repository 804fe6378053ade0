// The controller's IPv6 URL: one text of the IPv6 URL group (slots 106 / 107).
#include "accessors/ipv6.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"

#include <iterator>

namespace {

const AccGroup kUrlGroup =
    accGroup("IPv6 URL", 82, accSlot<&KivIpmi::getKivIPv6URLGroup>, accSlot<&KivIpmi::setKivIPv6URLGroup>);
const AccField kUrl = accText(kUrlGroup, 0, 1, 81, 0x1, ACCESSOR_BAD_ARGUMENT, 82).textLimit(81).clamp();

const AccField* const kIpv6UrlList[] = {&kUrl};

}  // namespace

const AccFieldList accIpv6UrlFields = {0x23, kIpv6UrlList, std::size(kIpv6UrlList)};

ACC_GETTER(IPv6URLGet, kUrl)
ACC_SETTER(IPv6URLSet, kUrl)
