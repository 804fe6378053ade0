// IPv6 settings: descriptors over the IPv6 group (slots 100 / 101).
#include "accessors/ipv6.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"

#include <iterator>

namespace {

// Maps the 812-byte IPv6 record to fields and generates the accessors for them. The fixed settings
// are written out one by one, while the extended addresses 2 to 15 are computed from their number
// and expanded from the macro list in the header. Settings with a setter carry a mask bit; the
// link address, its prefix length and the extended addresses have mask 0 and getters only.
const AccGroup kIpv6 =
    accGroup("IPv6", 812, accSlot<&KivIpmi::getKivIPv6ExtGroup>, accSlot<&KivIpmi::setKivIPv6ExtGroup>);

// An address text: a length byte and 40 characters; setters take fewer than 40.
constexpr AccField address(uint16_t lengthOffset, uint16_t mask, uint16_t minBuffer) {
  // The area holds 40 characters, but the limit makes 39 the longest text a setter accepts.
  return accText(kIpv6, lengthOffset, 1, 40, mask, ACCESSOR_BAD_ARGUMENT, minBuffer).textLimit(40).clamp();
}
// A stored byte as "%u".
constexpr AccField byteNumber(uint16_t offset, uint16_t mask) {
  return accNumber(kIpv6, offset, 1, mask, ACC_CONV_SCAN, nullptr).textLimit(0).bufferAtLeast(2);
}

const AccField kEnabled = accFlag(kIpv6, 0, 0x1);
// Length byte at 1 and text at 2 to 41, so the gateway starts at 42 and the prefix length at 83.
const AccField kAddress = address(1, 0x2, 41);
const AccField kGateway = address(42, 0x4, 41);
// Replaces the unlimited text of byteNumber: at most 4 characters are accepted.
const AccField kPrefixLength = byteNumber(83, 0x8).textLimit(5);
const AccField kAutoConfig = accFlag(kIpv6, 84, 0x10);
const AccField kLinkAddress = address(85, 0, 2);
// This and the next field cover one byte with one mask: the setter uses the flag form, the getter
// the number form.
const AccField kAutoDnsFlag = accFlag(kIpv6, 167, 0x80);
const AccField kAutoDnsByte = byteNumber(167, 0x80);
const AccField kDns1 = address(168, 0x100, 2);
const AccField kDns2 = address(209, 0x200, 2);
const AccField kLinkPrefixLength = byteNumber(252, 0);

// Extended address n (2 to 15): address 2 sits among the settings, 3 to 15
// are blocks of 42 bytes from 266 (prefix length, text length, text).
constexpr uint16_t extendedBlock(int n) { return uint16_t(266 + (n - 3) * 42); }
// In a block the prefix byte comes first, hence the + 1: address 3 has its prefix at 266, its text
// length at 267 and its text at 268 to 307, and block 4 starts at 308. Block 15 starts at 770 and
// ends at 812, the record size.
constexpr AccField extendedAddress(int n) { return address(n == 2 ? 126 : uint16_t(extendedBlock(n) + 1), 0, 2); }
constexpr AccField extendedPrefix(int n) { return byteNumber(n == 2 ? 251 : extendedBlock(n), 0); }

#define KIV_IPV6_FIELDS(n) {extendedAddress(n), extendedPrefix(n)},
// Row n - 2 belongs to address n, so the macro list must start at 2 and run without gaps or
// reordering.
const AccField kExtended[][2] = {KIV_IPV6_EXTENDED_ADDRESSES(KIV_IPV6_FIELDS)};
#undef KIV_IPV6_FIELDS

#define KIV_IPV6_LISTED(n) &kExtended[n - 2][0], &kExtended[n - 2][1],
const AccField* const kIpv6List[] = {&kEnabled,      &kAddress,          &kGateway,
                                     &kPrefixLength, &kAutoConfig,       &kLinkAddress,
                                     &kAutoDnsFlag,  &kAutoDnsByte,      &kDns1,
                                     &kDns2,         &kLinkPrefixLength, KIV_IPV6_EXTENDED_ADDRESSES(KIV_IPV6_LISTED)};
#undef KIV_IPV6_LISTED

}  // namespace

const AccFieldList accIpv6Fields = {0x20, kIpv6List, std::size(kIpv6List)};

ACC_GETTER(IPv6Enable, kEnabled)
ACC_SETTER(IPv6Enabled, kEnabled)
ACC_GETTER(IPv6GetIPAddress, kAddress)
ACC_SETTER(IPv6SetIPAddress, kAddress)
ACC_GETTER(IPv6GetIPGateway, kGateway)
ACC_SETTER(IPv6SetIPGateway, kGateway)
ACC_GETTER(IPv6GetPrefixLen, kPrefixLength)
ACC_SETTER(IPv6SetPrefixLen, kPrefixLength)
ACC_GETTER(IPv6GetAutoConfig, kAutoConfig)
ACC_SETTER(IPv6SetAutoConfig, kAutoConfig)
ACC_GETTER(IPv6GetAutoDns, kAutoDnsByte)
ACC_SETTER(IPv6SetAutoDns, kAutoDnsFlag)
ACC_GETTER(IPv6GetDnsSr1Address, kDns1)
ACC_SETTER(IPv6SetDnsSr1Address, kDns1)
ACC_GETTER(IPv6GetDnsSr2Address, kDns2)
ACC_SETTER(IPv6SetDnsSr2Address, kDns2)
ACC_GETTER(IPv6GetLinkAddress, kLinkAddress)
ACC_GETTER(IPv6GetLinkLocalPrefixLen, kLinkPrefixLength)

#define KIV_IPV6_EXTENDED(n)                         \
  ACC_GETTER(IPv6GetExtAddr##n, kExtended[n - 2][0]) \
  ACC_GETTER(IPv6GetExtAddr##n##PrefixLen, kExtended[n - 2][1])
KIV_IPV6_EXTENDED_ADDRESSES(KIV_IPV6_EXTENDED)
#undef KIV_IPV6_EXTENDED
