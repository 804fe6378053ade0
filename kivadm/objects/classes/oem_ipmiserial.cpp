// Class definition of OEM_ORVO_IPMISerial.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the serial channel and its terminal behaviour mainly as numbered choices with display
// labels. ValueMap holds the stored values and Values the labels, both as comma-separated text
// matched by position, so the two lists need equal lengths and a label cannot itself contain a
// comma.
const QualifierEntry oemIpmiSerialClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage serial configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

const QualifierEntry oemIpmiSerialClassPropertyTable_ConnectionMode[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Terminal,Basic", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The rates stand for themselves and need no labels. Only the four listed are valid, so a common
// speed such as 38400 is not offered.
const QualifierEntry oemIpmiSerialClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpmiSerialClassPropertyTable_FlowControl[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "None,CTS/RTS", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Uses the same numbering as MinPrivilege in the IPMI LAN class, so 3 means "Operator" in both.
const QualifierEntry oemIpmiSerialClassPropertyTable_ChannelPrivLimit[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The second label is a single entry despite its three parts, since no comma divides them.
// Backspace, space, backspace is the usual way to wipe the last character from a terminal screen.
const QualifierEntry oemIpmiSerialClassPropertyTable_DeleteControl[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "<DEL>,<BKSP><SP><BKSP>", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Six values match six labels, so 1 gives <CR-LF> and 5 gives <LF>. "NULL" at value 2 is label
// text and has nothing to do with the null row that ends the table.
const QualifierEntry oemIpmiSerialClassPropertyTable_NewLineSequence[] = {
    {"ValueMap", 0, "0,1,2,3,4,5", 0, 0},
    {"Values", 0, "None,<CR-LF>,NULL,<CR>,<LF-CR>,<LF>", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Numbered separately from NewLineSequence: <CR> is 1 here but 3 there, so neither the values nor
// the tables can be swapped between the two properties.
const QualifierEntry oemIpmiSerialClassPropertyTable_InputNLSequence[] = {
    {"ValueMap", 0, "1,2", 0, 0},
    {"Values", 0, "<CR>,NULL", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const ClassPropertyEntry oemIpmiSerialClassPropertyTable[] = {
    {"ConnectionMode", "", 2, oemIpmiSerialClassPropertyTable_ConnectionMode},
    {"BaudRate", "", 0, oemIpmiSerialClassPropertyTable_BaudRate},
    {"FlowControl", "", 2, oemIpmiSerialClassPropertyTable_FlowControl},
    {"ChannelPrivLimit", "", 2, oemIpmiSerialClassPropertyTable_ChannelPrivLimit},
    {"LineEdit", "", 10, nullptr},
    {"DeleteControl", "", 2, oemIpmiSerialClassPropertyTable_DeleteControl},
    {"EchoControl", "", 10, nullptr},
    {"HandshakeControl", "", 10, nullptr},
    {"NewLineSequence", "", 2, oemIpmiSerialClassPropertyTable_NewLineSequence},
    {"InputNLSequence", "", 2, oemIpmiSerialClassPropertyTable_InputNLSequence},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_IPMISerial",
                                       oemIpmiSerialClassPropQualifierTable,
                                       oemIpmiSerialClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemIpmiSerialInit, OemIpmiSerialUninit, definition)
