// Provider of OEM_ORVO_LDAP_ROLE: LDAP role groups (long paths and values).
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// Handed to the shared MeIndexed code by each function below. Compared with the IPsec descriptor
// it uses ME_INDEXED_LONG_PATH_SIZE and has true in the fifth place, while the write-error rule is
// the same. The initializers are positional, so the two flags and the null pointer must keep their
// places.
const IndexedClass meLdapRoleClass = {"OEM_ORVO_LDAP_ROLE",
                                      "LDAPRoleGroupId",
                                      5,
                                      ME_INDEXED_LONG_PATH_SIZE,
                                      true,
                                      "DEBUG: %s [%d]: Invalid LDAP RoleGroupID specifiedin Object Path: %s\n",
                                      oemLDAPRoleGroupPropertyTable,
                                      INDEXED_WRITE_FAILED_IS_1,
                                      nullptr,
                                      false};

// The index is delivered through the pointer and the return value carries only the status, so
// callers have to test the status before using the index.
CIM_STATUS MeLDAPGetRoleGroupId(const char* path, uint8_t* index) {
  return MeIndexedLookup(&meLdapRoleClass, path, index);
}

CIM_STATUS MeLDAPRoleGroupGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                      char* buffer) {
  return MeIndexedGetProperty(&meLdapRoleClass, record, path, property, size, buffer);
}

CIM_STATUS MeLDAPRoleGroupSetProperty(ProviderRecord* record, const char* path, const char* property,
                                      const char* value) {
  return MeIndexedSetProperty(&meLdapRoleClass, record, path, property, value);
}

CIM_STATUS MeLDAPRoleGroupGetInstance(ProviderRecord* record, const char* path, const char* filter,
                                      Instance* instance) {
  return MeIndexedGetInstance(&meLdapRoleClass, record, path, filter, instance);
}

// The pairs text is passed on unparsed; splitting it and writing the properties is left to the
// shared code.
CIM_STATUS MeLDAPRoleGroupModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meLdapRoleClass, record, path, pairs);
}
