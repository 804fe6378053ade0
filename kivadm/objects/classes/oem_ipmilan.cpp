// Class definition of OEM_ORVO_IPMILan.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Sets out the schema for IPMI over LAN: two switches without qualifiers, a labelled privilege
// level and two length-limited strings, all reached through the definition that the entry macro
// receives.
const QualifierEntry oemIpmiLanClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage IPMI-Over-LAN configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The values start at 2, as IPMI numbers its privilege levels, so a label's place in the list is
// the value minus 2: 4 gives place 2, "Admin". Using the value itself as a zero-based index would
// pick the wrong label.
const QualifierEntry oemIpmiLanClassPropertyTable_MinPrivilege[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpmiLanClassPropertyTable_PetCommunityName[] = {
    {"MaxLen", 6, "18", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The only property in this class marked Write. MaxLen counts the characters of the text form, up
// to 40.
const QualifierEntry oemIpmiLanClassPropertyTable_EncryptionKey[] = {
    {"MaxLen", 6, "40", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemIpmiLanClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MinPrivilege", "", 2, oemIpmiLanClassPropertyTable_MinPrivilege},
    {"PetCommunityName", "", 0, oemIpmiLanClassPropertyTable_PetCommunityName},
    {"AlertsEnabled", "", 10, nullptr},
    {"EncryptionKey", "", 0, oemIpmiLanClassPropertyTable_EncryptionKey},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_IPMILan",
                                       oemIpmiLanClassPropQualifierTable,
                                       oemIpmiLanClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemIpmiLanInit, OemIpmiLanUninit, definition)
