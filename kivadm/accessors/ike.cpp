// IKE policies: descriptors over the indexed IKE group (slots 104 / 105).
#include "accessors/ipsec.h"

#include "accessors/field_lists.h"
#include "accessors/ipsec_fields.h"

#include <iterator>

namespace {

// Policies are numbered from 1, so 0 and 5 give status 2 before any slot is called.
const AccGroup kIke =
    accGroup("IKE policy", 70, accSlot<&KivIpmi::getKivIkeGroup>, accSlot<&KivIpmi::setKivIkeGroup>).indexes(1, 4);

// A code of one byte: the number's low 8 bits, at most `max`.
constexpr AccField code(uint16_t offset, uint16_t mask, uint32_t max) {
  // The upper bound is inclusive: a max of 2 admits 0, 1 and 2.
  return accPolicyNumber(kIke, offset, 1, mask, ACC_CONV_U8).range(0, max);
}

const AccField kName = accPolicyName(kIke);
const AccField kRemoteAddress = accPolicyAddress(kIke, 21, 0x2);
const AccField kRemotePrefix = accPolicyScannedByte(kIke, 62, 0x4);
// Two bytes, 63 and 64, so the next field starts at 65.
const AccField kLifetime = accPolicyNumber(kIke, 63, 2, 0x8, ACC_CONV_U16);
const AccField kPfsMode = code(65, 0x10, 2);
const AccField kDhGroup = code(66, 0x20, 1);
const AccField kAuthentication = code(67, 0x40, 2);
const AccField kEncryption = code(68, 0x80, 1);
// Offset 69 is the last byte of the 70-byte record. Its mask bit lies above the low byte, so masks
// must stay 16 bits wide on their way to the slot.
const AccField kHash = code(69, 0x100, 1);

// A field added above must be entered here as well, or code that walks accIkeFields will not see
// it.
const AccField* const kIkeList[] = {&kName,    &kRemoteAddress,  &kRemotePrefix, &kLifetime, &kPfsMode,
                                    &kDhGroup, &kAuthentication, &kEncryption,   &kHash};

}  // namespace

// The count is taken from the array, so it follows when the list changes.
const AccFieldList accIkeFields = {0x22, kIkeList, std::size(kIkeList)};

// Has no field descriptor and hands over the group itself.
AccessorStatus IkeGetInstanceID(uint32_t index, char* buffer, uint16_t length) {
  return AccPolicyInstance(kIke, index, buffer, length, ACC_SITE);
}
// ACC_SITE expands to the line of each use, so keeping one entry per line lets the trace tell
// which accessor failed.
ACC_INDEXED_GETTER(IkeGetFrPlyName, kName)
ACC_INDEXED_SETTER(IkeSetFrPlyName, kName)
ACC_INDEXED_GETTER(IkeGetRemoteAddr, kRemoteAddress)
ACC_INDEXED_SETTER(IkeSetRemoteAddr, kRemoteAddress)
ACC_INDEXED_GETTER(IkeGetRemotePrefix, kRemotePrefix)
ACC_INDEXED_SETTER(IkeSetRemotePrefix, kRemotePrefix)
ACC_INDEXED_GETTER(IkeGetSaLifetime, kLifetime)
ACC_INDEXED_SETTER(IkeSetSaLifetime, kLifetime)
ACC_INDEXED_GETTER(IkeGetPfsMode, kPfsMode)
ACC_INDEXED_SETTER(IkeSetPfsMode, kPfsMode)
ACC_INDEXED_GETTER(IkeGetDhGrp, kDhGroup)
ACC_INDEXED_SETTER(IkeSetDhGrp, kDhGroup)
ACC_INDEXED_GETTER(IkeGetAuth, kAuthentication)
ACC_INDEXED_SETTER(IkeSetAuth, kAuthentication)
ACC_INDEXED_GETTER(IkeGetEncryption, kEncryption)
ACC_INDEXED_SETTER(IkeSetEncryption, kEncryption)
ACC_INDEXED_GETTER(IkeGetHash, kHash)
ACC_INDEXED_SETTER(IkeSetHash, kHash)
