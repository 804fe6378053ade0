// Class definition of OEM_ORVO_RemoteImage.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Qualifiers of the class itself. The null-named row closes the table, because no row count
// travels with the pointer stored in the definition.
const QualifierEntry oemVMediaSharingClassQualifierTable[] = {
    {"Description", 0, "A class to configure Virtual Media Sharing", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_Enabled[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_UserName[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Limits are kept as text even when they are numeric: 255 characters here, the same as for the
// user name.
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_Password[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A share name may be 512 characters long, about twice the limit on the two credentials.
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_ShareName[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The strings in the first column are the property names; the longer C++ identifiers only link a
// row to its qualifiers. A qualifier table has to be declared before this point to be named here.
const ClassPropertyEntry oemVMediaSharingClassPropertyOKIV5Table[] = {
    {"Enabled", "", 10, oemVMediaSharingClassPropertyOKIV5Table_Enabled},
    {"UserName", "", 0, oemVMediaSharingClassPropertyOKIV5Table_UserName},
    {"Password", "", 0, oemVMediaSharingClassPropertyOKIV5Table_Password},
    {"ShareName", "", 0, oemVMediaSharingClassPropertyOKIV5Table_ShareName},
    {nullptr, nullptr, 0, nullptr},
};

// The class is known by the string "OEM_ORVO_RemoteImage", although the tables it points to carry
// VMediaSharing in their identifiers.
const OemClassDefinition definition = {"OEM_ORVO_RemoteImage",
                                       oemVMediaSharingClassQualifierTable,
                                       oemVMediaSharingClassPropertyOKIV5Table,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemRemoteShrInit, OemRemoteShrUninit, definition)
