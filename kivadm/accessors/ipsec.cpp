// IPsec policies: descriptors over the indexed IPsec group (slots 102 / 103).
#include "accessors/ipsec.h"

#include "accessors/field_lists.h"
#include "accessors/ipsec_fields.h"
#include "accessors/output.h"

#include <cstdio>
#include <iterator>

namespace {

// Describes the 123-byte IPsec policy record as fields, each with an offset, a width and a mask,
// and generates the indexed accessors from them. The group holds the read and write slots and the
// index limits 1 to 16, and every field refers to it. The three directions have two descriptors
// over one byte, one for writing and one for reading. The whole set is also published as
// accIpsecFields.
const AccGroup kIpsec =
    accGroup("IPsec policy", 123, accSlot<&KivIpmi::getKivIPSecGroup>, accSlot<&KivIpmi::setKivIPSecGroup>)
        .indexes(1, 16);

// A direction: set by the flag rule, read as the stored byte.
constexpr AccField directionFlag(uint16_t offset, uint16_t mask) { return accFlag(kIpsec, offset, mask); }
// Uses the same offset and mask as its directionFlag partner; the two must be changed together.
constexpr AccField directionByte(uint16_t offset, uint16_t mask) {
  return accNumber(kIpsec, offset, 1, mask, ACC_CONV_U8, nullptr).bufferAtLeast(2);
}

// The record is packed without gaps: the name's length byte is at 0 and its 20 characters at 1 to
// 20, so the address starts at 21, and its 1 + 40 bytes put the prefix at 62.
const AccField kName = accPolicyName(kIpsec);
const AccField kRemoteAddress = accPolicyAddress(kIpsec, 21, 0x2);
const AccField kRemotePrefix = accPolicyScannedByte(kIpsec, 62, 0x4);
const AccField kProtocolPort = accPolicyNumber(kIpsec, 63, 2, 0x8, ACC_CONV_U16);
const AccField kProtocolDirSet = directionFlag(65, 0x10);
const AccField kProtocolDirGet = directionByte(65, 0x10);
const AccField kLocalPort = accPolicyNumber(kIpsec, 66, 2, 0x20, ACC_CONV_U16);
const AccField kLocalDirSet = directionFlag(68, 0x40);
const AccField kLocalDirGet = directionByte(68, 0x40);
const AccField kRemotePort = accPolicyNumber(kIpsec, 69, 2, 0x80, ACC_CONV_U16);
const AccField kRemoteDirSet = directionFlag(71, 0x100);
const AccField kRemoteDirGet = directionByte(71, 0x100);
const AccField kTransform = accPolicyScannedByte(kIpsec, 72, 0x200);
// The 32-bit settings carry the low 16 bits of the number.
const AccField kTransformSet = accPolicyNumber(kIpsec, 73, 4, 0x400, ACC_CONV_U16);
// The length byte at 77 and 40 characters end at 117, just before the tunnel transform at 118.
const AccField kTunnelAddress = accPolicyAddress(kIpsec, 77, 0x800);
const AccField kTunnelTransform = accPolicyScannedByte(kIpsec, 118, 0x1000);
// The last field: 119 + 4 = 123, the record size given to the group.
const AccField kTunnelTransformSet = accPolicyNumber(kIpsec, 119, 4, 0x2000, ACC_CONV_U16);

// Holds both descriptors of each direction, so the offsets 65, 68 and 71 appear twice.
const AccField* const kIpsecList[] = {
    &kName,      &kRemoteAddress, &kRemotePrefix,  &kProtocolPort,    &kProtocolDirSet,    &kProtocolDirGet,
    &kLocalPort, &kLocalDirSet,   &kLocalDirGet,   &kRemotePort,      &kRemoteDirSet,      &kRemoteDirGet,
    &kTransform, &kTransformSet,  &kTunnelAddress, &kTunnelTransform, &kTunnelTransformSet};

}  // namespace

// The count is taken from the array, so a field added to the list needs no second change.
const AccFieldList accIpsecFields = {0x21, kIpsecList, std::size(kIpsecList)};

// The limits come from the group passed in, which lets another policy family with a different
// range use the same function. The index is only checked and printed, with no call to the
// controller; index 16 gives "16".
AccessorStatus AccPolicyInstance(const AccGroup& g, uint32_t index, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < 4 || index < g.minIndex || index > g.maxIndex) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  std::snprintf(buffer, length, "%u", unsigned(index));
  return ACCESSOR_SUCCESS;
}

AccessorStatus IPSecGetInstanceID(uint32_t index, char* buffer, uint16_t length) {
  return AccPolicyInstance(kIpsec, index, buffer, length, ACC_SITE);
}
// Getter and setter name the same field except for the three directions, where the getter takes
// the Get descriptor and the setter the Set one.
ACC_INDEXED_GETTER(IPSecGetFrPlyName, kName)
ACC_INDEXED_SETTER(IPSecSetFrPlyName, kName)
ACC_INDEXED_GETTER(IPSecGetRemoteAddr, kRemoteAddress)
ACC_INDEXED_SETTER(IPSecSetRemoteAddr, kRemoteAddress)
ACC_INDEXED_GETTER(IPSecGetRemotePrefix, kRemotePrefix)
ACC_INDEXED_SETTER(IPSecSetRemotePrefix, kRemotePrefix)
ACC_INDEXED_GETTER(IPSecGetProtocolPort, kProtocolPort)
ACC_INDEXED_SETTER(IPSecSetProtocolPort, kProtocolPort)
ACC_INDEXED_GETTER(IPSecGetProtocolPortDir, kProtocolDirGet)
ACC_INDEXED_SETTER(IPSecSetProtocolPortDir, kProtocolDirSet)
ACC_INDEXED_GETTER(IPSecGetLocalPort, kLocalPort)
ACC_INDEXED_SETTER(IPSecSetLocalPort, kLocalPort)
ACC_INDEXED_GETTER(IPSecGetLocalPortDir, kLocalDirGet)
ACC_INDEXED_SETTER(IPSecSetLocalPortDir, kLocalDirSet)
ACC_INDEXED_GETTER(IPSecGetRemotePort, kRemotePort)
ACC_INDEXED_SETTER(IPSecSetRemotePort, kRemotePort)
ACC_INDEXED_GETTER(IPSecGetRemotePortDir, kRemoteDirGet)
ACC_INDEXED_SETTER(IPSecSetRemotePortDir, kRemoteDirSet)
ACC_INDEXED_GETTER(IPSecGetTrnfmGrp, kTransform)
ACC_INDEXED_SETTER(IPSecSetTrnfmGrp, kTransform)
ACC_INDEXED_GETTER(IPSecGetTrnfmGrpSet, kTransformSet)
ACC_INDEXED_SETTER(IPSecSetTrnfmGrpSet, kTransformSet)
ACC_INDEXED_GETTER(IPSecGetTunnelAddr, kTunnelAddress)
ACC_INDEXED_SETTER(IPSecSetTunnelAddr, kTunnelAddress)
ACC_INDEXED_GETTER(IPSecGetTunnelTrnfmGrp, kTunnelTransform)
ACC_INDEXED_SETTER(IPSecSetTunnelTrnfmGrp, kTunnelTransform)
ACC_INDEXED_GETTER(IPSecGetTunnelTrnfmGrpSet, kTunnelTransformSet)
ACC_INDEXED_SETTER(IPSecSetTunnelTrnfmGrpSet, kTunnelTransformSet)
