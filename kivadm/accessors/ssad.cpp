// Standard-schema role groups 1 to 5: name, domain and privilege word of the
// 518-byte role group record.
#include "accessors/directory.h"

#include "accessors/rolegroup.h"

namespace {

// The three fields fill the record without a gap: name 0 to 256, domain 257 to 513, privilege 514
// to 517, which makes 518 bytes.
constexpr AccGroup kSsad =
    accGroup("role group", 518, accSlot<&KivIpmi::getKivSsadCfg>, accSlot<&KivIpmi::setKivSsadCfg>).indexes(1, 5);

constexpr AccField kName = accText(kSsad, 0, 1, 255, 0x01, ACCESSOR_BAD_ARGUMENT, 257);
constexpr AccField kDomain = accText(kSsad, 257, 1, 255, 0x02, ACCESSOR_BAD_ARGUMENT, 257);
// Eleven bytes hold the longest 32-bit decimal, 4294967295, and its NUL.
constexpr AccField kPrivilege = accNumber(kSsad, 514, 4, 0x04, ACC_CONV_DECIMAL, nullptr).bufferAtLeast(11);

}  // namespace

// No field description is passed here, unlike in the privilege pair below.
AccessorStatus SsadGetRoleGroupID(uint32_t index, char* buffer, uint16_t length) {
  return RoleGroupGetIndex(index, buffer, length, ACC_SITE);
}
ACC_INDEXED_GETTER(SsadGetRoleGroupName, kName)
ACC_INDEXED_SETTER(SsadSetRoleGroupName, kName)
ACC_INDEXED_GETTER(SsadGetRoleGroupDomain, kDomain)
ACC_INDEXED_SETTER(SsadSetRoleGroupDomain, kDomain)
AccessorStatus SsadGetRoleGroupPrivilege(uint32_t index, char* buffer, uint16_t length) {
  // Both privilege accessors share kPrivilege, so offset, width and mask cannot differ between
  // reading and writing.
  return RoleGroupGetPrivilege(kPrivilege, index, buffer, length, ACC_SITE);
}
AccessorStatus SsadSetRoleGroupPrivilege(uint32_t index, const char* value) {
  return RoleGroupSetPrivilege(kPrivilege, index, value, ACC_SITE);
}
