// Generic LDAP settings: fields of the 3344-byte LDAP group. The bind
// password is only ever written, and like every value text never traced.
#include "accessors/directory.h"

#include "accessors/scanned.h"

namespace {

// Describes one configuration record as compile-time fields, from which the macros make the
// accessors. The group ties the record size to the controller calls that fetch and store it, and
// two helpers supply the short and long text shapes. The fields lie end to end, so resizing one
// shifts the offset of each field after it. The port setter alone goes through the scanned-number
// routine.
constexpr AccGroup kLdap =
    accGroup("generic LDAP", 3344, accSlot<&KivIpmi::getKivLDAPCfg>, accSlot<&KivIpmi::setKivLDAPCfg>);

// One length byte plus a 256-byte area, 257 bytes in all: the base DN at 1030 ends where the user
// attribute starts, at 1287.
constexpr AccField text(uint16_t offset, uint16_t mask) {
  return accText(kLdap, offset, 1, 255, mask, ACCESSOR_BAD_ARGUMENT, 257);
}
// 16-bit length and a 1025-byte area; at most 1024 characters are written.
constexpr AccField longText(uint16_t offset, uint16_t mask) {
  // Takes 2 + 1025 = 1027 bytes, so the server name at 1 is followed by the port at 1028.
  return accText(kLdap, offset, 2, 1024, mask, ACCESSOR_BAD_ARGUMENT, 1026);
}

// Each field has a mask bit of its own, up to 0x0400, which is why the helpers take a 16-bit mask.
constexpr AccField kEnabled = accFlag(kLdap, 0, 0x0001);
constexpr AccField kServer = longText(1, 0x0002);
constexpr AccField kPort = accNumber(kLdap, 1028, 2, 0x0004, ACC_CONV_DECIMAL, "636");
constexpr AccField kBaseDn = text(1030, 0x0008);
constexpr AccField kUserAttribute = text(1287, 0x0010);
constexpr AccField kGroupAttribute = text(1544, 0x0020);
constexpr AccField kGroupAttrIsDn = accFlag(kLdap, 1801, 0x0040);
constexpr AccField kBindDn = text(1802, 0x0080);
constexpr AccField kBindPassword = text(2059, 0x0100);
constexpr AccField kFilter = longText(2316, 0x0200);
// The last byte of the record: the filter ends at 2316 + 1027 = 3343, and this flag completes the
// 3344.
constexpr AccField kCertValidation = accFlag(kLdap, 3343, 0x0400);

}  // namespace

ACC_GETTER(LDAPEnabled, kEnabled)
ACC_SETTER(LDAPEnable, kEnabled)
ACC_GETTER(LDAPGetServerName, kServer)
ACC_SETTER(LDAPSetServerName, kServer)
ACC_GETTER(LDAPGetPort, kPort)
AccessorStatus LDAPSetPort(const char* value) { return AccSetScanned(kPort, 0, value, ACC_SITE); }
ACC_GETTER(LDAPGetBaseDN, kBaseDn)
ACC_SETTER(LDAPSetBaseDN, kBaseDn)
ACC_GETTER(LDAPGetUserAttribute, kUserAttribute)
ACC_SETTER(LDAPSetUserAttribute, kUserAttribute)
ACC_GETTER(LDAPGetGroupAttribute, kGroupAttribute)
ACC_SETTER(LDAPSetGroupAttribute, kGroupAttribute)
ACC_GETTER(LDAPGetGroupAttrIsDN, kGroupAttrIsDn)
ACC_SETTER(LDAPSetGroupAttrIsDN, kGroupAttrIsDn)
ACC_GETTER(LDAPGetBindDN, kBindDn)
ACC_SETTER(LDAPSetBindDN, kBindDn)
ACC_SETTER(LDAPSetBindPassword, kBindPassword)
ACC_GETTER(LDAPGetFilter, kFilter)
ACC_SETTER(LDAPSetFilter, kFilter)
ACC_GETTER(LDAPGetCertValidationEnabled, kCertValidation)
ACC_SETTER(LDAPSetCertValidationEnable, kCertValidation)
