// Class definition of OEM_ORVO_VirtualMedia.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

const QualifierEntry oemVmClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage virtual media configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Three values are allowed, 0, 1 and 2, so this property is not a plain on-off switch like the
// Enabled properties of other classes.
const QualifierEntry oemVmClassPropertyTable_Attached[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Unlike the Telnet and web server classes, no Min or Max is given for the session counts here;
// only Read is stated.
const QualifierEntry oemVmClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVmClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The plain and the SSL port have separate arrays with equal limits, 1 to 65535. Nothing in these
// qualifiers stops both from being given the same number; servicePortTable lists the two ports for
// that purpose.
const QualifierEntry oemVmClassPropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVmClassPropertyTable_SslPortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Both ends count, so 0 to 32 admits 33 values.
const QualifierEntry oemVmClassPropertyTable_ImageType[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVmClassPropertyTable_SDCardReadWriteStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A ValueMap with no Values list: 0 and 1 are the permitted values, but no labels are published
// for them.
const QualifierEntry oemVmClassPropertyTable_LCdriveEnable[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Holds the same fourteen properties in the same order as oemVirtMedPropertyTable. Six rows have a
// null qualifier pointer, among them ImagePath and ImageFileName, which therefore state no length
// limit.
const ClassPropertyEntry oemVmClassPropertyTable[] = {
    {"Attached", "", 2, oemVmClassPropertyTable_Attached},
    {"MaxSessions", "", 2, oemVmClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemVmClassPropertyTable_ActiveSessions},
    {"PortNumber", "", 4, oemVmClassPropertyTable_PortNumber},
    {"SslPortNumber", "", 4, oemVmClassPropertyTable_SslPortNumber},
    {"EncryptionEnabled", "", 10, nullptr},
    {"KeyEnabled", "", 10, nullptr},
    {"ImagePath", "", 0, nullptr},
    {"ImageFileName", "", 0, nullptr},
    {"ImageType", "", 2, oemVmClassPropertyTable_ImageType},
    {"BootOnceEnabled", "", 10, nullptr},
    {"FloppyEmulation", "", 10, nullptr},
    {"SDCardReadWriteStatus", "", 10, oemVmClassPropertyTable_SDCardReadWriteStatus},
    {"LCdriveEnable", "", 0, oemVmClassPropertyTable_LCdriveEnable},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_VirtualMedia", oemVmClassPropQualifierTable, oemVmClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemVirtMedInit, OemVirtMedUninit, definition)
