// Directory service settings: Active Directory and its service look-up,
// generic LDAP, LDAP and standard-schema role groups, user domains, smart
// card logon. The LDAP bind password is write-only: it has no getter and is
// never traced.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Active Directory (2324-byte group, slots 120 / 121) and its look-up
// settings (517-byte group, slots 290 / 291).
AccessorStatus AdEnabled(char* buffer, uint16_t length);
AccessorStatus AdEnable(const char* value);
AccessorStatus AdGetKivName(char* buffer, uint16_t length);
AccessorStatus AdSetKivName(const char* value);
AccessorStatus AdGetTimeout(char* buffer, uint16_t length);
AccessorStatus AdSetTimeout(const char* value);
AccessorStatus AdGetKivDomain(char* buffer, uint16_t length);
AccessorStatus AdSetKivDomain(const char* value);
AccessorStatus AdGetType(char* buffer, uint16_t length);
AccessorStatus AdSetType(const char* value);
AccessorStatus AdGetDcFilter1(char* buffer, uint16_t length);
AccessorStatus AdSetDcFilter1(const char* value);
AccessorStatus AdGetDcFilter2(char* buffer, uint16_t length);
AccessorStatus AdSetDcFilter2(const char* value);
AccessorStatus AdGetDcFilter3(char* buffer, uint16_t length);
AccessorStatus AdSetDcFilter3(const char* value);
AccessorStatus AdGetGcFilter1(char* buffer, uint16_t length);
AccessorStatus AdSetGcFilter1(const char* value);
AccessorStatus AdGetGcFilter2(char* buffer, uint16_t length);
AccessorStatus AdSetGcFilter2(const char* value);
AccessorStatus AdGetGcFilter3(char* buffer, uint16_t length);
AccessorStatus AdSetGcFilter3(const char* value);
AccessorStatus AdCertValidationEnabled(char* buffer, uint16_t length);
AccessorStatus AdCertValidationEnable(const char* value);
AccessorStatus AdSSOEnabled(char* buffer, uint16_t length);
AccessorStatus AdSSOEnable(const char* value);
AccessorStatus AdLookUpEnabled(char* buffer, uint16_t length);
AccessorStatus AdLookUpEnable(const char* value);
AccessorStatus AdUserDomainLookUpEnabled(char* buffer, uint16_t length);
AccessorStatus AdUserDomainLookUpEnable(const char* value);
AccessorStatus AdGetLookUpDomainName(char* buffer, uint16_t length);
AccessorStatus AdSetLookUpDomainName(const char* value);
AccessorStatus AdGlbLookUpEnabled(char* buffer, uint16_t length);
AccessorStatus AdGlbLookUpEnable(const char* value);
AccessorStatus AdGetRootDomainName(char* buffer, uint16_t length);
AccessorStatus AdSetRootDomainName(const char* value);

// Generic LDAP (3344-byte group, slots 122 / 123).
AccessorStatus LDAPEnabled(char* buffer, uint16_t length);
AccessorStatus LDAPEnable(const char* value);
AccessorStatus LDAPGetServerName(char* buffer, uint16_t length);
AccessorStatus LDAPSetServerName(const char* value);
AccessorStatus LDAPGetPort(char* buffer, uint16_t length);
AccessorStatus LDAPSetPort(const char* value);
AccessorStatus LDAPGetBaseDN(char* buffer, uint16_t length);
AccessorStatus LDAPSetBaseDN(const char* value);
AccessorStatus LDAPGetUserAttribute(char* buffer, uint16_t length);
AccessorStatus LDAPSetUserAttribute(const char* value);
AccessorStatus LDAPGetGroupAttribute(char* buffer, uint16_t length);
AccessorStatus LDAPSetGroupAttribute(const char* value);
AccessorStatus LDAPGetGroupAttrIsDN(char* buffer, uint16_t length);
AccessorStatus LDAPSetGroupAttrIsDN(const char* value);
AccessorStatus LDAPGetBindDN(char* buffer, uint16_t length);
AccessorStatus LDAPSetBindDN(const char* value);
AccessorStatus LDAPSetBindPassword(const char* value);
AccessorStatus LDAPGetFilter(char* buffer, uint16_t length);
AccessorStatus LDAPSetFilter(const char* value);
AccessorStatus LDAPGetCertValidationEnabled(char* buffer, uint16_t length);
AccessorStatus LDAPSetCertValidationEnable(const char* value);

// Role groups 1 to 5. Privileges are written as a whole decimal number or
// "0x" and hexadecimal digits (so the "0x%08x" form the getters show is
// read back as it is); an empty text gives 14, any other text 2.
AccessorStatus LDAPGetRoleGroupID(uint32_t index, char* buffer, uint16_t length);
AccessorStatus LDAPGetRoleGroupDN(uint32_t index, char* buffer, uint16_t length);
AccessorStatus LDAPSetRoleGroupDN(uint32_t index, const char* value);
AccessorStatus LDAPGetRoleGroupPrivilege(uint32_t index, char* buffer, uint16_t length);
AccessorStatus LDAPSetRoleGroupPrivilege(uint32_t index, const char* value);
AccessorStatus SsadGetRoleGroupID(uint32_t index, char* buffer, uint16_t length);
AccessorStatus SsadGetRoleGroupName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus SsadSetRoleGroupName(uint32_t index, const char* value);
AccessorStatus SsadGetRoleGroupDomain(uint32_t index, char* buffer, uint16_t length);
AccessorStatus SsadSetRoleGroupDomain(uint32_t index, const char* value);
AccessorStatus SsadGetRoleGroupPrivilege(uint32_t index, char* buffer, uint16_t length);
AccessorStatus SsadSetRoleGroupPrivilege(uint32_t index, const char* value);

// User domains 1 to 40.
AccessorStatus UdGetDomainID(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UdGetDomainName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UdSetDomainName(uint32_t index, const char* value);

// Smart card logon ("0", "1" or "2") and the revocation list check.
AccessorStatus SCLEnabled(char* buffer, uint16_t length);
AccessorStatus SCLEnable(const char* value);
AccessorStatus CRLEnabled(char* buffer, uint16_t length);
AccessorStatus CRLEnable(const char* value);
