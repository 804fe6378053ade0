// Active Directory settings and the service look-up of its domain controllers
// and global catalogs: fields of the directory group and of the look-up group.
#include "accessors/directory.h"

#include "accessors/scanned.h"

namespace {

constexpr AccGroup kAd =
    accGroup("directory service", 2324, accSlot<&KivIpmi::getKivAdCfg>, accSlot<&KivIpmi::setKivAdCfg>);
constexpr AccGroup kLookUp =
    accGroup("directory look-up", 517, accSlot<&KivIpmi::getKivAdSrvLookUp>, accSlot<&KivIpmi::setKivAdSrvLookUp>);

// A name of at most 255 characters in a 256-byte area; the getter needs 257 bytes.
constexpr AccField name(const AccGroup& g, uint16_t offset, uint16_t mask, AccessorStatus tooLong) {
  return accText(g, offset, 1, 255, mask, tooLong, 257);
}

constexpr AccField kEnabled = accFlag(kAd, 0, 0x0001);
constexpr AccField kTimeout = accNumber(kAd, 1, 4, 0x0002, ACC_CONV_DECIMAL, "120").textLimit(256);
constexpr AccField kKivDomain = name(kAd, 262, 0x0008, ACCESSOR_TEXT_TOO_LONG);
constexpr AccField kKivName = name(kAd, 519, 0x0010, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kType = accNumber(kAd, 776, 1, 0x0020, ACC_CONV_DECIMAL, nullptr).textLimit(256).bufferAtLeast(2);
constexpr AccField kSso = accFlag(kAd, 777, 0x0100);
constexpr AccField kDc1 = name(kAd, 781, 0x0200, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kDc2 = name(kAd, 1038, 0x0400, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kDc3 = name(kAd, 1295, 0x0800, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kGc1 = name(kAd, 1552, 0x1000, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kGc2 = name(kAd, 1809, 0x2000, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kGc3 = name(kAd, 2066, 0x4000, ACCESSOR_BAD_ARGUMENT);
constexpr AccField kCertValidation = accFlag(kAd, 2323, 0x8000);

constexpr AccField kLookUpEnabled = accFlag(kLookUp, 0, 0x01);
constexpr AccField kUserDomainLookUp = accFlag(kLookUp, 1, 0x02);
constexpr AccField kLookUpDomain = accTextAt(name(kLookUp, 2, 0x04, ACCESSOR_TEXT_TOO_LONG), 261);
constexpr AccField kGlobalLookUp = accFlag(kLookUp, 3, 0x08);
constexpr AccField kRootDomain = name(kLookUp, 4, 0x10, ACCESSOR_TEXT_TOO_LONG);

}  // namespace

ACC_GETTER(AdEnabled, kEnabled)
ACC_SETTER(AdEnable, kEnabled)
ACC_GETTER(AdGetKivName, kKivName)
ACC_SETTER(AdSetKivName, kKivName)
ACC_GETTER(AdGetTimeout, kTimeout)
AccessorStatus AdSetTimeout(const char* value) { return AccSetScanned(kTimeout, 0, value, ACC_SITE); }
ACC_GETTER(AdGetKivDomain, kKivDomain)
ACC_SETTER(AdSetKivDomain, kKivDomain)
ACC_GETTER(AdGetType, kType)
AccessorStatus AdSetType(const char* value) { return AccSetScanned(kType, 0, value, ACC_SITE); }
ACC_GETTER(AdGetDcFilter1, kDc1)
ACC_SETTER(AdSetDcFilter1, kDc1)
ACC_GETTER(AdGetDcFilter2, kDc2)
ACC_SETTER(AdSetDcFilter2, kDc2)
ACC_GETTER(AdGetDcFilter3, kDc3)
ACC_SETTER(AdSetDcFilter3, kDc3)
ACC_GETTER(AdGetGcFilter1, kGc1)
ACC_SETTER(AdSetGcFilter1, kGc1)
ACC_GETTER(AdGetGcFilter2, kGc2)
ACC_SETTER(AdSetGcFilter2, kGc2)
ACC_GETTER(AdGetGcFilter3, kGc3)
ACC_SETTER(AdSetGcFilter3, kGc3)
ACC_GETTER(AdCertValidationEnabled, kCertValidation)
ACC_SETTER(AdCertValidationEnable, kCertValidation)
ACC_GETTER(AdSSOEnabled, kSso)
ACC_SETTER(AdSSOEnable, kSso)
ACC_GETTER(AdLookUpEnabled, kLookUpEnabled)
ACC_SETTER(AdLookUpEnable, kLookUpEnabled)
ACC_GETTER(AdUserDomainLookUpEnabled, kUserDomainLookUp)
ACC_SETTER(AdUserDomainLookUpEnable, kUserDomainLookUp)
ACC_GETTER(AdGetLookUpDomainName, kLookUpDomain)
ACC_SETTER(AdSetLookUpDomainName, kLookUpDomain)
ACC_GETTER(AdGlbLookUpEnabled, kGlobalLookUp)
ACC_SETTER(AdGlbLookUpEnable, kGlobalLookUp)
ACC_GETTER(AdGetRootDomainName, kRootDomain)
ACC_SETTER(AdSetRootDomainName, kRootDomain)
