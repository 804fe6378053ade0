// Class definition of OEM_ORVO_LogRecord.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_LogRecord class, whose instances are single entries of a named log. The
// record number and the log name form the key together, and the remaining properties hold the
// entry's content. The definition links the class qualifiers and the property table for the init
// and uninit pair, and null rows end every array.
const QualifierEntry oemLogRecordClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Log Records", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Only half of the key: record 1 can exist in two logs, so a lookup needs LogName as well.
const QualifierEntry oemLogRecordClassPropertyTable_RecordNum[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLogRecordClassPropertyTable_LogName[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLogRecordClassPropertyTable_Timestamp[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLogRecordClassPropertyTable_Description[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Matched by position: 0 is Unknown, 1 Error, 2 Warning and 3 Info. Apart from 0, a smaller number
// means a more severe entry, which matters when sorting or filtering.
const QualifierEntry oemLogRecordClassPropertyTable_Severity[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Unknown,Error,Warning,Info", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLogRecordClassPropertyTable_Source[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// LogData is the one property without a qualifier array, so it carries no Read row; the null name
// in the row after it ends the table.
const ClassPropertyEntry oemLogRecordClassPropertyTable[] = {
    {"RecordNum", "", 6, oemLogRecordClassPropertyTable_RecordNum},
    {"LogName", "", 0, oemLogRecordClassPropertyTable_LogName},
    {"Timestamp", "", 0, oemLogRecordClassPropertyTable_Timestamp},
    {"Description", "", 0, oemLogRecordClassPropertyTable_Description},
    {"Severity", "", 2, oemLogRecordClassPropertyTable_Severity},
    {"Source", "", 0, oemLogRecordClassPropertyTable_Source},
    {"LogData", "", 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_LogRecord",
                                       oemLogRecordClassPropQualifierTable,
                                       oemLogRecordClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemLogRecordInit, OemLogRecordUninit, definition)
