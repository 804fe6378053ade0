// Class definition of OEM_ORVO_LDAP.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_LDAP class, covering the server, the bind account and the attributes used
// to search the directory. Each property row names a type code and an optional qualifier array,
// and the definition bundles them with the class qualifiers for the init and uninit pair. Null
// rows close the arrays, and the limits are only declared here, not checked.
const QualifierEntry oemLDAPClassQualifierTable[] = {
    {"Description", 0, "A class to manage Open LDAP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemLDAPClassPropertyTable_ServerName[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The bounds cover the usable TCP port numbers; 0 is left out and 65535 is the largest 16-bit
// value.
const QualifierEntry oemLDAPClassPropertyTable_Port[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPClassPropertyTable_BaseDN[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPClassPropertyTable_UserAttribute[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPClassPropertyTable_GroupAttribute[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPClassPropertyTable_BindDN[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The only property in this class with a Write row, and it has no Read row. Keep that difference
// when copying from the neighbouring tables, since the value is a password.
const QualifierEntry oemLDAPClassPropertyTable_BindPassword[] = {
    {"MaxLen", 6, "254", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPClassPropertyTable_SearchFilter[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Enabled, GroupAttrIsDN and CertValidationEnabled share type code 10 and need no qualifier array.
const ClassPropertyEntry oemLDAPClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"ServerName", "", 0, oemLDAPClassPropertyTable_ServerName},
    {"Port", "", 4, oemLDAPClassPropertyTable_Port},
    {"BaseDN", "", 0, oemLDAPClassPropertyTable_BaseDN},
    {"UserAttribute", "", 0, oemLDAPClassPropertyTable_UserAttribute},
    {"GroupAttribute", "", 0, oemLDAPClassPropertyTable_GroupAttribute},
    {"GroupAttrIsDN", "", 10, nullptr},
    {"BindDN", "", 0, oemLDAPClassPropertyTable_BindDN},
    {"BindPassword", "", 0, oemLDAPClassPropertyTable_BindPassword},
    {"SearchFilter", "", 0, oemLDAPClassPropertyTable_SearchFilter},
    {"CertValidationEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_LDAP", oemLDAPClassQualifierTable, oemLDAPClassPropertyTable,
                                       nullptr,         OEM_VARIANT_NONE,           nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemLDAPInit, OemLDAPUninit, definition)
