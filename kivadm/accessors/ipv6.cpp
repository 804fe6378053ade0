// IPv6 settings: descriptors over the IPv6 group (slots 100 / 101).
#include "accessors/ipv6.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"

#include <iterator>

namespace {

const AccGroup kIpv6 =
    accGroup("IPv6", 812, accSlot<&KivIpmi::getKivIPv6ExtGroup>, accSlot<&KivIpmi::setKivIPv6ExtGroup>);

// An address text: a length byte and 40 characters; setters take fewer than 40.
constexpr AccField address(uint16_t lengthOffset, uint16_t mask, uint16_t minBuffer) {
  return accText(kIpv6, lengthOffset, 1, 40, mask, ACCESSOR_BAD_ARGUMENT, minBuffer).textLimit(40).clamp();
}
// A stored byte as "%u".
constexpr AccField byteNumber(uint16_t offset, uint16_t mask) {
  return accNumber(kIpv6, offset, 1, mask, ACC_CONV_SCAN, nullptr).textLimit(0).bufferAtLeast(2);
}

const AccField kEnabled = accFlag(kIpv6, 0, 0x1);
const AccField kAddress = address(1, 0x2, 41);
const AccField kGateway = address(42, 0x4, 41);
const AccField kPrefixLength = byteNumber(83, 0x8).textLimit(5);
const AccField kAutoConfig = accFlag(kIpv6, 84, 0x10);
const AccField kLinkAddress = address(85, 0, 2);
const AccField kAutoDnsFlag = accFlag(kIpv6, 167, 0x80);
const AccField kAutoDnsByte = byteNumber(167, 0x80);
const AccField kDns1 = address(168, 0x100, 2);
const AccField kDns2 = address(209, 0x200, 2);
const AccField kLinkPrefixLength = byteNumber(252, 0);

// Extended address n (2 to 15): address 2 sits among the settings, 3 to 15
// are blocks of 42 bytes from 266 (prefix length, text length, text).
constexpr uint16_t extendedBlock(int n) { return uint16_t(266 + (n - 3) * 42); }
constexpr AccField extendedAddress(int n) { return address(n == 2 ? 126 : uint16_t(extendedBlock(n) + 1), 0, 2); }
constexpr AccField extendedPrefix(int n) { return byteNumber(n == 2 ? 251 : extendedBlock(n), 0); }

#define KIV_IPV6_FIELDS(n) extendedAddress(n), extendedPrefix(n)
const AccField kExtended[][2] = {
    {KIV_IPV6_FIELDS(2)},  {KIV_IPV6_FIELDS(3)},  {KIV_IPV6_FIELDS(4)},  {KIV_IPV6_FIELDS(5)},  {KIV_IPV6_FIELDS(6)},
    {KIV_IPV6_FIELDS(7)},  {KIV_IPV6_FIELDS(8)},  {KIV_IPV6_FIELDS(9)},  {KIV_IPV6_FIELDS(10)}, {KIV_IPV6_FIELDS(11)},
    {KIV_IPV6_FIELDS(12)}, {KIV_IPV6_FIELDS(13)}, {KIV_IPV6_FIELDS(14)}, {KIV_IPV6_FIELDS(15)},
};
#undef KIV_IPV6_FIELDS

const AccField* const kIpv6List[] = {
    &kEnabled, &kAddress, &kGateway, &kPrefixLength, &kAutoConfig, &kLinkAddress, &kAutoDnsFlag, &kAutoDnsByte, &kDns1,
    &kDns2, &kLinkPrefixLength, &kExtended[0][0], &kExtended[0][1], &kExtended[1][0], &kExtended[1][1],
    &kExtended[2][0], &kExtended[2][1], &kExtended[3][0], &kExtended[3][1], &kExtended[4][0], &kExtended[4][1],
    &kExtended[5][0], &kExtended[5][1], &kExtended[6][0], &kExtended[6][1], &kExtended[7][0], &kExtended[7][1],
    &kExtended[8][0], &kExtended[8][1], &kExtended[9][0], &kExtended[9][1], &kExtended[10][0], &kExtended[10][1],
    &kExtended[11][0], &kExtended[11][1], &kExtended[12][0], &kExtended[12][1], &kExtended[13][0], &kExtended[13][1]};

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

#define KIV_IPV6_EXTENDED(n)                                   \
  ACC_GETTER(IPv6GetExtAddr##n, kExtended[n - 2][0])           \
  ACC_GETTER(IPv6GetExtAddr##n##PrefixLen, kExtended[n - 2][1])
KIV_IPV6_EXTENDED(2)
KIV_IPV6_EXTENDED(3)
KIV_IPV6_EXTENDED(4)
KIV_IPV6_EXTENDED(5)
KIV_IPV6_EXTENDED(6)
KIV_IPV6_EXTENDED(7)
KIV_IPV6_EXTENDED(8)
KIV_IPV6_EXTENDED(9)
KIV_IPV6_EXTENDED(10)
KIV_IPV6_EXTENDED(11)
KIV_IPV6_EXTENDED(12)
KIV_IPV6_EXTENDED(13)
KIV_IPV6_EXTENDED(14)
KIV_IPV6_EXTENDED(15)
#undef KIV_IPV6_EXTENDED

