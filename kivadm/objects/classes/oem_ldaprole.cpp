// Class definition of OEM_ORVO_LDAP_ROLE.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_LDAP_ROLE class, in which each instance ties a directory group to a
// privilege value. The tables chain from the definition through the properties to their
// qualifiers, with null rows as end marks.
const QualifierEntry oemLDAPRoleClassQualifierTable[] = {
    {"Description", 0, "A class to manage Open LDAP Role Group configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The Key row makes the id select the instance, and the range 1 to 5 declares at most five role
// groups.
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupId[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "5", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupDN[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Max comes before Min here, the reverse of the other range tables, so match these rows by name
// and not by position. Both 0 and 511 are in range.
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupPrivilege[] = {
    {"Max", 7, "511", 0, 0},
    {"Min", 7, "0", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemLDAPRoleClassPropertyTable[] = {
    {"LDAPRoleGroupId", "", 2, oemLDAPRoleClassPropertyTable_LDAPRoleGroupId},
    {"LDAPRoleGroupDN", "", 0, oemLDAPRoleClassPropertyTable_LDAPRoleGroupDN},
    {"LDAPRoleGroupPrivilege", "", 6, oemLDAPRoleClassPropertyTable_LDAPRoleGroupPrivilege},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_LDAP_ROLE",
                                       oemLDAPRoleClassQualifierTable,
                                       oemLDAPRoleClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemLDAPRoleInit, OemLDAPRoleUninit, definition)
