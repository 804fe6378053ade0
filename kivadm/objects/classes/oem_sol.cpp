// Class definition of OEM_ORVO_SOL.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Belongs to the class rather than a property; its null-named row ends the list.
const QualifierEntry oemSolClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SOL configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// A closed list of four rates, so a value between two of them is not allowed.
const QualifierEntry oemSolClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Codes start at 2, so they are not positions in the name list: 2 is User, 3 is Operator and 4 is
// Admin. Using the code as a zero-based index would turn 2 into Admin.
const QualifierEntry oemSolClassPropertyTable_ChannelPrivLimit[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The range 1 to 255 fits an unsigned byte and leaves out zero. The send threshold uses the same
// bounds in its own table.
const QualifierEntry oemSolClassPropertyTable_AccumulateInterval[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSolClassPropertyTable_SendThreshold[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemSolClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"BaudRate", "", 0, oemSolClassPropertyTable_BaudRate},
    {"ChannelPrivLimit", "", 2, oemSolClassPropertyTable_ChannelPrivLimit},
    {"AccumulateInterval", "", 2, oemSolClassPropertyTable_AccumulateInterval},
    {"SendThreshold", "", 2, oemSolClassPropertyTable_SendThreshold},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_SOL", oemSolClassPropQualifierTable, oemSolClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSolInit, OemSolUninit, definition)
