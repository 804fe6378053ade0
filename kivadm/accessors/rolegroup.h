// The accessors shared by the two role-group families (LDAP and standard
// schema): the privilege word and the index, over a field of the family's
// indexed group.
#pragma once

#include "accessors/field_engine.h"

// Indexes 1 to 5.
AccessorStatus RoleGroupGetIndex(uint32_t index, char* buffer, uint16_t length, AccSite site);
// The whole buffer is zeroed before the read; the word is written "0x%08x".
AccessorStatus RoleGroupGetPrivilege(const AccField& f, uint32_t index, char* buffer, uint16_t length, AccSite site);
// Decimal or "0x" hexadecimal, whole text (see directory.h).
AccessorStatus RoleGroupSetPrivilege(const AccField& f, uint32_t index, const char* value, AccSite site);
