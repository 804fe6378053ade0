// Class definition of OEM_ORVO_User.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemUserClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage user accounts", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The key of a user account, from 1 to 16. The lower limit of 1 means that 0 names no account.
const QualifierEntry oemUserClassPropertyTable_UserID[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "16", 0, 0},  {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemUserClassPropertyTable_UserName[] = {
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Write without Read: the password can be set but is not offered for reading, which matches the
// null getter in its meUserPropertyTable row. Up to 20 characters are allowed, against 16 for the
// user name.
const QualifierEntry oemUserClassPropertyTable_Password[] = {
    {"MaxLen", 6, "20", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The numbers have a gap, so a label is found by its place in the list and not by using the number
// as an index: 4 is the third entry and gives Admin, 15 is the fourth and gives None.
// SerialPrivilege below holds its own copy of both lists.
const QualifierEntry oemUserClassPropertyTable_LanPrivilege[] = {
    {"ValueMap", 0, "2,3,4,15", 0, 0},
    {"Values", 0, "User,Operator,Admin,None", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemUserClassPropertyTable_SerialPrivilege[] = {
    {"ValueMap", 0, "2,3,4,15", 0, 0},
    {"Values", 0, "User,Operator,Admin,None", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// KivPrivilege has no qualifier array, so unlike the LAN and serial privileges it publishes no
// list of values or labels.
const ClassPropertyEntry oemUserClassPropertyTable[] = {
    {"UserID", "", 2, oemUserClassPropertyTable_UserID},
    {"Enabled", "", 10, nullptr},
    {"UserName", "", 0, oemUserClassPropertyTable_UserName},
    {"Password", "", 0, oemUserClassPropertyTable_Password},
    {"KivPrivilege", "", 6, nullptr},
    {"LanPrivilege", "", 2, oemUserClassPropertyTable_LanPrivilege},
    {"SerialPrivilege", "", 2, oemUserClassPropertyTable_SerialPrivilege},
    {"SOLEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_User", oemUserClassPropQualifierTable, oemUserClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemUserInit, OemUserUninit, definition)
