// Class definition of OEM_ORVO_KIV.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_KIV class, which covers the controller's identity, versions, time offsets
// and TFTP settings. The property table links each name to a type code and, where there are
// constraints, to a qualifier array; the definition then joins it with the class qualifiers for
// the init and uninit pair. The identity and version properties carry Read rows, while the TFTP,
// offset and AsrEnabled ones do not. Null rows end all the arrays.
const QualifierEntry oemKivClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Remote Access Controllers", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemKivClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "15", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_Description[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_ProductInfo[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "63", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_HardwareVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_FirmwareVersion[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_BuildVersion[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_FirmwareUpdated[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivClassPropertyTable_KivTime[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The two lists match by position, not by the digits in the labels: 5 is OKIV 4, 6 is OKIV 5 and 7
// is OKIV M/C. A new type must be added at the same place in both strings.
const QualifierEntry oemKivClassPropertyTable_KivType[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "5,6,7", 0, 0},
    {"Values", 0, "OKIV 4,OKIV 5,OKIV M/C", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The lower bound is negative, so whatever reads these limits has to accept a minus sign. The
// range is also not symmetric: 780 is allowed but -780 is not.
const QualifierEntry oemKivClassPropertyTable_TimezoneOffset[] = {
    {"Min", 7, "-720", 0, 0},
    {"Max", 7, "780", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Starts at 0, so unlike the time zone offset it cannot be negative.
const QualifierEntry oemKivClassPropertyTable_DaylightOffset[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "60", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// TimezoneOffset, the one property here with a negative range, is also the only one with type code
// 7; DaylightOffset uses 2.
const ClassPropertyEntry oemKivClassPropertyTable[] = {
    {"Name", "", 0, oemKivClassPropertyTable_Name},
    {"Description", "", 0, oemKivClassPropertyTable_Description},
    {"ProductInfo", "", 0, oemKivClassPropertyTable_ProductInfo},
    {"HardwareVersion", "", 0, oemKivClassPropertyTable_HardwareVersion},
    {"FirmwareVersion", "", 0, oemKivClassPropertyTable_FirmwareVersion},
    {"BuildVersion", "", 0, oemKivClassPropertyTable_BuildVersion},
    {"FirmwareUpdated", "", 0, oemKivClassPropertyTable_FirmwareUpdated},
    {"KivTime", "", 0, oemKivClassPropertyTable_KivTime},
    {"KivType", "", 6, oemKivClassPropertyTable_KivType},
    {"TftpEnabled", "", 10, nullptr},
    {"TftpIpAddress", "", 14, nullptr},
    {"TftpPath", "", 0, nullptr},
    {"TimezoneOffset", "", 7, oemKivClassPropertyTable_TimezoneOffset},
    {"DaylightOffset", "", 2, oemKivClassPropertyTable_DaylightOffset},
    {"AsrEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_KIV", oemKivClassPropQualifierTable, oemKivClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemKivInit, OemKivUninit, definition)
