// Class definition of OEM_ORVO_UserDomain.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemUdClassQualifierTable[] = {
    {"Description", 0, "A class to manage User Domain Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Key marks the property that tells one user domain from another. Its range is 1 to 40, so 0 and
// 41 both fall outside and numbering does not start at zero.
const QualifierEntry oemUdClassPropertyTable_UserDomainId[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "40", 0, 0},  {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemUdClassPropertyTable_UserDomainName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The id is the key and carries Read; the name has only a length limit of 254 and is the part a
// client can change, which agrees with the null setter for UserDomainId in oemUdPropertyTable.
const ClassPropertyEntry oemUdClassPropertyTable[] = {
    {"UserDomainId", "", 2, oemUdClassPropertyTable_UserDomainId},
    {"UserDomainName", "", 0, oemUdClassPropertyTable_UserDomainName},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_UserDomain", oemUdClassQualifierTable, oemUdClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemUdInit, OemUdUninit, definition)
