// LDAP role groups 1 to 5: the group DN and the privilege word of the
// 1031-byte role group record.
#include "accessors/directory.h"

#include "accessors/rolegroup.h"

namespace {

// Reaches the role group records by an index limited to 1 through 5. The DN uses the generic
// indexed accessors, while the index and privilege functions pass their call site to shared role
// group helpers.
constexpr AccGroup kRole = accGroup("LDAP role group", 1031, accSlot<&KivIpmi::getKivLDAPRoleGroupCfg>,
                                    accSlot<&KivIpmi::setKivLDAPRoleGroupCfg>)
                               .indexes(1, 5);

// A two-byte length and 1025 bytes of text fill offsets 0 to 1026, so the privilege starts at
// 1027.
constexpr AccField kDn = accText(kRole, 0, 2, 1025, 0x01, ACCESSOR_BAD_ARGUMENT, 0);
// Eleven characters hold the largest unsigned 32-bit number, 4294967295, and its terminator.
constexpr AccField kPrivilege = accNumber(kRole, 1027, 4, 0x02, ACC_CONV_DECIMAL, nullptr).bufferAtLeast(11);

}  // namespace

AccessorStatus LDAPGetRoleGroupID(uint32_t index, char* buffer, uint16_t length) {
  return RoleGroupGetIndex(index, buffer, length, ACC_SITE);
}
ACC_INDEXED_GETTER(LDAPGetRoleGroupDN, kDn)
ACC_INDEXED_SETTER(LDAPSetRoleGroupDN, kDn)
AccessorStatus LDAPGetRoleGroupPrivilege(uint32_t index, char* buffer, uint16_t length) {
  return RoleGroupGetPrivilege(kPrivilege, index, buffer, length, ACC_SITE);
}
AccessorStatus LDAPSetRoleGroupPrivilege(uint32_t index, const char* value) {
  return RoleGroupSetPrivilege(kPrivilege, index, value, ACC_SITE);
}
