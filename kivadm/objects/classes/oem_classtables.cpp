// The class definitions of the managed class catalogue as data: per class its
// class qualifiers and its property rows with their qualifiers, in table
// order (the order of the properties in the object manager).
#include "objects/classes/oem_classdefs.h"

namespace {

// OEM_ORVO_KIV
const QualifierEntry oemKivClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Remote Access Controllers", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Every qualifier array ends with a row whose name is null. Only pointers reach LoadClassTables,
// never a length, so that row is the one end mark and new qualifiers must go above it. An array
// belongs to a property only through the pointer in the last field of the property row. Values are
// written as text even when they are numbers, as in the "15" here.
const QualifierEntry oemKivClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "15", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Text limits in this class are set per property: 15 for Name, 255 here, 63 for ProductInfo and 16
// for the firmware and build versions. A text of 100 characters is within the limit of Description
// but beyond that of ProductInfo.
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
// No MaxLen is published for the hardware version, while the two version strings that follow state
// 16. A reader of the class cannot derive a buffer size from this row.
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
// ValueMap and Values are parallel lists in CIM, matched by position: 5 is OKIV 4, 6 is OKIV 5 and
// 7 is OKIV M/C. The codes start at 5, so a code is not an index into the labels; adding a model
// means adding one entry to both lists at the same place.
const QualifierEntry oemKivClassPropertyTable_KivType[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "5,6,7", 0, 0},
    {"Values", 0, "OKIV 4,OKIV 5,OKIV M/C", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The lower bound is negative, so the value has to be handled as signed. Read as minutes, -720 is
// 12 hours behind and 780 is 13 hours ahead (13 * 60). There is no Read mark, in contrast to the
// nine rows that open the property table.
const QualifierEntry oemKivClassPropertyTable_TimezoneOffset[] = {
    {"Min", 7, "-720", 0, 0},
    {"Max", 7, "780", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Bounded separately from TimezoneOffset: the range is 0 to 60 and has no negative half. The two
// qualifiers say nothing about the sum of both offsets, which can reach 780 + 60 = 840.
const QualifierEntry oemKivClassPropertyTable_DaylightOffset[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "60", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each row ties a property name to its qualifier array, and a null last field means that the
// property has no qualifiers at all, as for TftpEnabled. The first nine rows are marked Read and
// the last six are not. The closing row has a null name and plays the same part as in the
// qualifier arrays: without it a walk over the table would run past its end.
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

// OEM_ORVO_System
const QualifierEntry oemSystemClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SYSTEM configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// All nineteen properties of this class have an array of this form, with Read and nothing else. No
// lengths, ranges or value lists are published for them, so a consumer learns the limits of these
// values from elsewhere.
const QualifierEntry oemSystemClassPropertyTable_Description[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Reseller[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_BiosVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_PowerStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_SystemTag[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_NumericTagCode[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_HostName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_OSName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The count has no Max, although the property table below provides rows for four numbered
// interfaces. The number of rows is fixed by the table and does not follow this value.
const QualifierEntry oemSystemClassPropertyTable_NumberOfNics[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Oem[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Interfaces come as pairs of a MAC row and an iSCSI row with the same number, 1 to 4. A fifth
// interface would need two new arrays and two new rows, placed together to keep the pairs
// adjacent.
const QualifierEntry oemSystemClassPropertyTable_Eth1Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI1[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth2Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI2[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth3Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI3[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_Eth4Mac[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSystemClassPropertyTable_iSCSI4[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Stands apart from BiosVersion: the two rows have different type fields, 2 here and 0 there, so
// the values are not interchangeable in form.
const QualifierEntry oemSystemClassPropertyTable_SystemRevision[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The class has no Key property, so nothing in its schema tells one instance from another. Each
// row points to an array of its own even though the nineteen arrays have equal contents; a
// qualifier can therefore be added to one property without touching the others.
const ClassPropertyEntry oemSystemClassPropertyTable[] = {
    {"Description", "", 0, oemSystemClassPropertyTable_Description},
    {"Reseller", "", 0, oemSystemClassPropertyTable_Reseller},
    {"BiosVersion", "", 0, oemSystemClassPropertyTable_BiosVersion},
    {"PowerStatus", "", 0, oemSystemClassPropertyTable_PowerStatus},
    {"SystemTag", "", 0, oemSystemClassPropertyTable_SystemTag},
    {"NumericTagCode", "", 0, oemSystemClassPropertyTable_NumericTagCode},
    {"HostName", "", 0, oemSystemClassPropertyTable_HostName},
    {"OSName", "", 0, oemSystemClassPropertyTable_OSName},
    {"NumberOfNics", "", 2, oemSystemClassPropertyTable_NumberOfNics},
    {"Oem", "", 10, oemSystemClassPropertyTable_Oem},
    {"Eth1Mac", "", 10, oemSystemClassPropertyTable_Eth1Mac},
    {"iSCSI1", "", 10, oemSystemClassPropertyTable_iSCSI1},
    {"Eth2Mac", "", 10, oemSystemClassPropertyTable_Eth2Mac},
    {"iSCSI2", "", 10, oemSystemClassPropertyTable_iSCSI2},
    {"Eth3Mac", "", 10, oemSystemClassPropertyTable_Eth3Mac},
    {"iSCSI3", "", 10, oemSystemClassPropertyTable_iSCSI3},
    {"Eth4Mac", "", 10, oemSystemClassPropertyTable_Eth4Mac},
    {"iSCSI4", "", 10, oemSystemClassPropertyTable_iSCSI4},
    {"SystemRevision", "", 2, oemSystemClassPropertyTable_SystemRevision},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_BMC
const QualifierEntry oemBmcClassQualifierTable[] = {
    {"Description", 0, "A class to manage Baseboard Management controllers", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The name has no MaxLen here, while the Name of OEM_ORVO_KIV is limited to 15. Equal property
// names in two classes do not imply equal limits, because qualifiers belong to the property of one
// class.
const QualifierEntry oemBmcClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemBmcClassPropertyTable_IpmiVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The limit on sessions is itself a bounded setting: 1 and 4 are accepted by the range, 0 and 5
// are outside it. It has no Read mark, whereas the MaxSessions rows of the web server, telnet and
// SSH classes have one.
const QualifierEntry oemBmcClassPropertyTable_MaxSessions[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read but given no bounds, so the schema does not state that the count stays within
// MaxSessions.
const QualifierEntry oemBmcClassPropertyTable_NumActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemBmcClassPropertyTable_FirmwareVersion[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// LanEnabled is the one row without a qualifier array. The session limit and the active count
// share the type field 6, which lets a consumer compare them without conversion between the two
// rows.
const ClassPropertyEntry oemBmcClassPropertyTable[] = {
    {"Name", "", 0, oemBmcClassPropertyTable_Name},
    {"IpmiVersion", "", 0, oemBmcClassPropertyTable_IpmiVersion},
    {"MaxSessions", "", 6, oemBmcClassPropertyTable_MaxSessions},
    {"NumActiveSessions", "", 6, oemBmcClassPropertyTable_NumActiveSessions},
    {"FirmwareVersion", "", 0, oemBmcClassPropertyTable_FirmwareVersion},
    {"LanEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Sensor
const QualifierEntry oemSensorClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage sensors", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Key makes this property the identity of an instance, and Read accompanies it. In these tables
// every property marked Key is also marked Read, a pairing to keep when a keyed class is added.
const QualifierEntry oemSensorClassPropertyTable_Index[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Name[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Status and Type each have a companion row with the same name plus Text. The code and the text
// are separate properties, so a provider has to fill both for the pair to agree.
const QualifierEntry oemSensorClassPropertyTable_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_Type[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Position pairs the lists: 0 is Threshold and 1 is Discrete. The blank after the comma is part of
// the stored text, so a split on the comma alone leaves it at the front of the second label.
const QualifierEntry oemSensorClassPropertyTable_Format[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Threshold, Discrete", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_StatusText[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The text companion of Type. No ValueMap connects them, so the mapping from code to text is not
// available from the schema.
const QualifierEntry oemSensorClassPropertyTable_TypeText[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The reading is published without a range or a unit. Whoever needs to judge it compares it with
// the four threshold properties that follow.
const QualifierEntry oemSensorClassPropertyTable_Reading[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Warning and failure limits are separate pairs, each with a Min and a Max property. These are
// properties whose names end in Min and Max; they are not the Min and Max qualifiers, which would
// bound the property itself and are absent here.
const QualifierEntry oemSensorClassPropertyTable_WarningThresholdMin[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_WarningThresholdMax[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The outer pair of limits, kept apart from the warning pair. Nothing in the schema orders the two
// pairs, so a consumer cannot assume from here that the failure minimum lies below the warning
// minimum.
const QualifierEntry oemSensorClassPropertyTable_FailThresholdMin[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorClassPropertyTable_FailThresholdMax[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read, while its neighbour StateValue has no qualifiers. The two rows also differ in type
// field, 0 against 6.
const QualifierEntry oemSensorClassPropertyTable_State[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Index is the only keyed row, so one value of it names one sensor instance. StateValue closes the
// list with a null qualifier pointer, which is valid for a single row; the end of the table is
// recognised by the null name and not by a null qualifier pointer.
const ClassPropertyEntry oemSensorClassPropertyTable[] = {
    {"Index", "", 6, oemSensorClassPropertyTable_Index},
    {"Name", "", 0, oemSensorClassPropertyTable_Name},
    {"Status", "", 2, oemSensorClassPropertyTable_Status},
    {"Type", "", 2, oemSensorClassPropertyTable_Type},
    {"Format", "", 2, oemSensorClassPropertyTable_Format},
    {"StatusText", "", 0, oemSensorClassPropertyTable_StatusText},
    {"TypeText", "", 0, oemSensorClassPropertyTable_TypeText},
    {"Reading", "", 0, oemSensorClassPropertyTable_Reading},
    {"WarningThresholdMin", "", 0, oemSensorClassPropertyTable_WarningThresholdMin},
    {"WarningThresholdMax", "", 0, oemSensorClassPropertyTable_WarningThresholdMax},
    {"FailThresholdMin", "", 0, oemSensorClassPropertyTable_FailThresholdMin},
    {"FailThresholdMax", "", 0, oemSensorClassPropertyTable_FailThresholdMax},
    {"State", "", 0, oemSensorClassPropertyTable_State},
    {"StateValue", "", 6, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SensorRedundancy
const QualifierEntry oemSensorRedundancyClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Sensor Redundancy", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Min and Max are both 1, so 1 is the only index in range and the class describes a single
// instance. Allowing a second one means raising Max here, since the key is what would tell the two
// apart.
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyIndex[] = {
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The only property of this class without a Read mark. Codes and names share one Values list and
// there is no ValueMap beside it, so the pairing by position used in other tables does not apply.
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyPolicy[] = {
    {"Values", 0, "0,1,2,4,8,NonRedundant,1+1Redundant,2+1Redundant,2+2Redundant", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Carries Read but no value list, so the names given under RedundancyPolicy are not attached to
// this property.
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyCapabilities[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSensorRedundancyClassPropertyTable_RedundancyStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The policy row has type field 0 and the other three rows have 6. The capabilities and status
// values therefore share a form that the policy does not have.
const ClassPropertyEntry oemSensorRedundancyClassPropertyTable[] = {
    {"RedundancyIndex", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyIndex},
    {"RedundancyPolicy", "", 0, oemSensorRedundancyClassPropertyTable_RedundancyPolicy},
    {"RedundancyCapabilities", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyCapabilities},
    {"RedundancyStatus", "", 6, oemSensorRedundancyClassPropertyTable_RedundancyStatus},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_PowerSupply
const QualifierEntry oemPowerSupplyClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage power supplies", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Identifies one power supply. Unlike the index of the redundancy class, it has no Min or Max, so
// the schema does not say how many supplies there can be or whether counting starts at 0 or 1.
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyIndex[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Input and output power are two properties with equal qualifiers and equal type fields. Neither
// states a unit.
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyIpPower[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyOpPower[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Four labels are listed without a ValueMap, so the table defines no numeric code for any of them.
// The row has type field 0, as the firmware version and type rows do. Predictive Failure is a
// label of its own and must not be folded into Failure by a prefix or substring match.
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyStatus[] = {
    {"Read", 10, "1", 0, 0},
    {"Values", 0, "Present,Absent,Failure,Predictive Failure", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyFwVer[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyCurrDraw[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerSupplyClassPropertyTable_PowerSupplyType[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The index, both power figures and the current draw share type field 4; status, firmware version
// and type use 0. PowerSupplyStatus is the only row whose array holds more than Read or the Key
// mark.
const ClassPropertyEntry oemPowerSupplyClassPropertyTable[] = {
    {"PowerSupplyIndex", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyIndex},
    {"PowerSupplyIpPower", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyIpPower},
    {"PowerSupplyOpPower", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyOpPower},
    {"PowerSupplyStatus", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyStatus},
    {"PowerSupplyFwVer", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyFwVer},
    {"PowerSupplyCurrDraw", "", 4, oemPowerSupplyClassPropertyTable_PowerSupplyCurrDraw},
    {"PowerSupplyType", "", 0, oemPowerSupplyClassPropertyTable_PowerSupplyType},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_POWER
const QualifierEntry oemPowerClassQualifierTable[] = {
    {"Description", 0, "A class to manage Power configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// First of two qualifier sets for OEM_ORVO_POWER. OemChooseProperties loads the table built from
// this set when getKivType returns 0 and the Nokiv table otherwise. Each set has its own arrays,
// so a change to a property found in both has to be made twice, unless the difference is intended.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A length limit of 32 recurs through the measured values of this class. They share type field 0
// with the timestamps, so a figure such as a consumption has a maximum text length and no numeric
// range.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Available[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_Consumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_Remaining[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_MaxDraw[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The peak and the time it was reached are two properties, so both have to be read to interpret
// the record. PeakPowerClear further down is a third, separate property.
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakConsumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakConsumptionTimestamp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Write without Read marks a property that is set and not meant to be read back. Three properties
// of this table have that form: Clear, CumlPowerClear and PeakPowerClear.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Clear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// No Read mark here, while the array of the same name in the Nokiv set has one. Which of the two a
// client sees depends on the table chosen at the first definition.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapWatts[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The same cap in another unit, as a property of its own. The qualifiers of the watt, BTU and
// percent rows do not refer to each other, so the schema does not express that they must agree.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapBtu[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Combines a text limit with a numeric range: at most 32 characters, and a value from 0 to 100.
// The text "100" satisfies both, while "101" satisfies the length and breaks the range. The watt
// and BTU caps have only the length.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapPercent[] = {
    {"MaxLen", 6, "32", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "100", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Averages exist for four windows: minute, hour, day and week. The minute window has an average
// only; the hour, day and week windows also have minimum and maximum rows with their times.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastMinAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each of the hour, day and week windows has four rows in the same order: minimum power, its time,
// maximum power, its time. That makes 3 * 4 = 12 properties, and a new window should bring all
// four.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Published with the same type field and length as the power figure it belongs to, so only the
// property name tells a time from a measurement.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Start of the day group. A day minimum is a separate property from the hour minimum, and the
// schema does not promise that the two are sampled together.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Start of the week group, the widest window in the table. Its four arrays match those of the hour
// and the day in content.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Headroom appears twice, once for the instant and once for the peak. Both are plain reported
// texts of up to 32 characters; the formula behind them is not part of the schema.
const QualifierEntry oemPowerClassPropertyOKIV5Table_InstHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Current is reported in the same style as power: a present value, a peak and the time of the
// peak. Unlike the power peak, it has no property with Write beside it.
const QualifierEntry oemPowerClassPropertyOKIV5Table_ActualAmpere[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakAmp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakAmpTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The cumulative figure and the time that goes with it form a pair, and CumlPowerClear is the
// Write property that accompanies them. A total without its time cannot be turned into a rate.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPowerTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A second Write property, for the cumulative figure. Clear and PeakPowerClear are distinct rows,
// so each name has to be handled by the provider on its own.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Thirty-seven rows, the same number as in the Nokiv table, but the contents differ: this table
// has CapEnable as its twelfth row and no PCIeAllocation. From that row on the positions are
// shifted, for example LastMinAvg is row 13 here and row 12 there. Code that works with both
// tables has to go by name and not by position.
const ClassPropertyEntry oemPowerClassPropertyOKIV5Table[] = {
    {"Status", "", 10, oemPowerClassPropertyOKIV5Table_Status},
    {"Available", "", 0, oemPowerClassPropertyOKIV5Table_Available},
    {"Consumption", "", 0, oemPowerClassPropertyOKIV5Table_Consumption},
    {"Remaining", "", 0, oemPowerClassPropertyOKIV5Table_Remaining},
    {"MaxDraw", "", 0, oemPowerClassPropertyOKIV5Table_MaxDraw},
    {"PeakConsumption", "", 0, oemPowerClassPropertyOKIV5Table_PeakConsumption},
    {"PeakConsumptionTimestamp", "", 0, oemPowerClassPropertyOKIV5Table_PeakConsumptionTimestamp},
    {"Clear", "", 10, oemPowerClassPropertyOKIV5Table_Clear},
    {"CapWatts", "", 0, oemPowerClassPropertyOKIV5Table_CapWatts},
    {"CapBtu", "", 0, oemPowerClassPropertyOKIV5Table_CapBtu},
    {"CapPercent", "", 0, oemPowerClassPropertyOKIV5Table_CapPercent},
    {"CapEnable", "", 10, nullptr},
    {"LastMinAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastMinAvg},
    {"LastHourAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastHourAvg},
    {"LastDayAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastDayAvg},
    {"LastWeekAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekAvg},
    {"LastHourMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMinPower},
    {"LastHourMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMinTime},
    {"LastHourMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMaxPower},
    {"LastHourMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMaxTime},
    {"LastDayMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMinPower},
    {"LastDayMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMinTime},
    {"LastDayMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMaxPower},
    {"LastDayMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMaxTime},
    {"LastWeekMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMinPower},
    {"LastWeekMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMinTime},
    {"LastWeekMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMaxPower},
    {"LastWeekMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMaxTime},
    {"InstHeadroom", "", 0, oemPowerClassPropertyOKIV5Table_InstHeadroom},
    {"PeakHeadroom", "", 0, oemPowerClassPropertyOKIV5Table_PeakHeadroom},
    {"ActualAmpere", "", 0, oemPowerClassPropertyOKIV5Table_ActualAmpere},
    {"PeakAmp", "", 0, oemPowerClassPropertyOKIV5Table_PeakAmp},
    {"PeakAmpTime", "", 0, oemPowerClassPropertyOKIV5Table_PeakAmpTime},
    {"CumlPower", "", 0, oemPowerClassPropertyOKIV5Table_CumlPower},
    {"CumlPowerTime", "", 0, oemPowerClassPropertyOKIV5Table_CumlPowerTime},
    {"CumlPowerClear", "", 0, oemPowerClassPropertyOKIV5Table_CumlPowerClear},
    {"PeakPowerClear", "", 0, oemPowerClassPropertyOKIV5Table_PeakPowerClear},
    {nullptr, nullptr, 0, nullptr},
};

// Start of the alternate set, loaded when getKivType is not 0. Most arrays repeat the first set;
// the differences are in the three cap properties, the absence of CapEnable and the extra
// PCIeAllocation at the end.
const QualifierEntry oemPowerClassPropertyNokivTable_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_Available[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_Consumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_Remaining[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_MaxDraw[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakConsumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakConsumptionTimestamp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Has the same single Write qualifier as in the first set, so clearing is offered under both
// tables.
const QualifierEntry oemPowerClassPropertyNokivTable_Clear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Here the watt cap is marked Read, which the first set does not do. A client that writes the cap
// must not take the other table as its model.
const QualifierEntry oemPowerClassPropertyNokivTable_CapWatts[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Follows CapWatts in gaining the Read mark. The length limit of 32 is the same in both sets.
const QualifierEntry oemPowerClassPropertyNokivTable_CapBtu[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Gains Read and has no Min or Max, where the first set gives 0 to 100. A consumer that takes the
// range from the schema finds none under this table, so it needs a path for missing bounds.
const QualifierEntry oemPowerClassPropertyNokivTable_CapPercent[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The row after the percent cap in this table, because there is no CapEnable between them. A
// client asking for CapEnable has to expect that the property does not exist in this variant.
const QualifierEntry oemPowerClassPropertyNokivTable_LastMinAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The twelve window properties return unchanged: same names, same order and same qualifiers as in
// the first set. They can be read the same way under either table once they are looked up by name.
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// From the headroom rows to the cumulative time, each array again equals its counterpart in the
// first set.
const QualifierEntry oemPowerClassPropertyNokivTable_InstHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_ActualAmpere[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakAmp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakAmpTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPowerTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Both trailing clear properties keep Write as their only qualifier, as Clear does above.
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Exists only in this set. It has a length limit and no Read mark, which makes it the one property
// here with neither Read nor Write; every other array of the set names one of the two.
const QualifierEntry oemPowerClassPropertyNokivTable_PCIeAllocation[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The caps are marked Read here and no row enables capping, so this table offers cap values to
// look at where the first one offers them without that mark. PCIeAllocation is appended at the
// end, which keeps the rows before it in the relative order of the first table.
const ClassPropertyEntry oemPowerClassPropertyNokivTable[] = {
    {"Status", "", 10, oemPowerClassPropertyNokivTable_Status},
    {"Available", "", 0, oemPowerClassPropertyNokivTable_Available},
    {"Consumption", "", 0, oemPowerClassPropertyNokivTable_Consumption},
    {"Remaining", "", 0, oemPowerClassPropertyNokivTable_Remaining},
    {"MaxDraw", "", 0, oemPowerClassPropertyNokivTable_MaxDraw},
    {"PeakConsumption", "", 0, oemPowerClassPropertyNokivTable_PeakConsumption},
    {"PeakConsumptionTimestamp", "", 0, oemPowerClassPropertyNokivTable_PeakConsumptionTimestamp},
    {"Clear", "", 10, oemPowerClassPropertyNokivTable_Clear},
    {"CapWatts", "", 0, oemPowerClassPropertyNokivTable_CapWatts},
    {"CapBtu", "", 0, oemPowerClassPropertyNokivTable_CapBtu},
    {"CapPercent", "", 0, oemPowerClassPropertyNokivTable_CapPercent},
    {"LastMinAvg", "", 0, oemPowerClassPropertyNokivTable_LastMinAvg},
    {"LastHourAvg", "", 0, oemPowerClassPropertyNokivTable_LastHourAvg},
    {"LastDayAvg", "", 0, oemPowerClassPropertyNokivTable_LastDayAvg},
    {"LastWeekAvg", "", 0, oemPowerClassPropertyNokivTable_LastWeekAvg},
    {"LastHourMinPower", "", 0, oemPowerClassPropertyNokivTable_LastHourMinPower},
    {"LastHourMinTime", "", 0, oemPowerClassPropertyNokivTable_LastHourMinTime},
    {"LastHourMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastHourMaxPower},
    {"LastHourMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastHourMaxTime},
    {"LastDayMinPower", "", 0, oemPowerClassPropertyNokivTable_LastDayMinPower},
    {"LastDayMinTime", "", 0, oemPowerClassPropertyNokivTable_LastDayMinTime},
    {"LastDayMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastDayMaxPower},
    {"LastDayMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastDayMaxTime},
    {"LastWeekMinPower", "", 0, oemPowerClassPropertyNokivTable_LastWeekMinPower},
    {"LastWeekMinTime", "", 0, oemPowerClassPropertyNokivTable_LastWeekMinTime},
    {"LastWeekMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastWeekMaxPower},
    {"LastWeekMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastWeekMaxTime},
    {"InstHeadroom", "", 0, oemPowerClassPropertyNokivTable_InstHeadroom},
    {"PeakHeadroom", "", 0, oemPowerClassPropertyNokivTable_PeakHeadroom},
    {"ActualAmpere", "", 0, oemPowerClassPropertyNokivTable_ActualAmpere},
    {"PeakAmp", "", 0, oemPowerClassPropertyNokivTable_PeakAmp},
    {"PeakAmpTime", "", 0, oemPowerClassPropertyNokivTable_PeakAmpTime},
    {"CumlPower", "", 0, oemPowerClassPropertyNokivTable_CumlPower},
    {"CumlPowerTime", "", 0, oemPowerClassPropertyNokivTable_CumlPowerTime},
    {"CumlPowerClear", "", 0, oemPowerClassPropertyNokivTable_CumlPowerClear},
    {"PeakPowerClear", "", 0, oemPowerClassPropertyNokivTable_PeakPowerClear},
    {"PCIeAllocation", "", 0, oemPowerClassPropertyNokivTable_PCIeAllocation},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Watchdog
const QualifierEntry oemWatchdogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage watchdog configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The three watchdog properties are all marked Read, so the class reports the timer. The action
// has type field 0 and the two countdowns have 4.
const QualifierEntry oemWatchdogClassPropertyTable_RecoveryAction[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The starting value belongs with PresentCountdown. Elapsed time is the difference of the two: a
// start of 480 and a present value of 450 means that 30 has passed, in whatever unit the provider
// uses.
const QualifierEntry oemWatchdogClassPropertyTable_InitialCountdown[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A moving value, unlike the two above it. Reading the class twice can give two different numbers
// without any change in configuration.
const QualifierEntry oemWatchdogClassPropertyTable_PresentCountdown[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// No row is keyed and none lacks qualifiers. Making the timer configurable would start with the
// Read marks in the arrays above, as the table itself holds only names, types and pointers.
const ClassPropertyEntry oemWatchdogClassPropertyTable[] = {
    {"RecoveryAction", "", 0, oemWatchdogClassPropertyTable_RecoveryAction},
    {"InitialCountdown", "", 4, oemWatchdogClassPropertyTable_InitialCountdown},
    {"PresentCountdown", "", 4, oemWatchdogClassPropertyTable_PresentCountdown},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_ServerInfo
const QualifierEntry oemServerInfoClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SERVER information", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Eleven device names, listed without a ValueMap, so the names themselves are the published
// values. No-Override comes first and is the entry for leaving the boot order alone. Names with
// the V prefix, VFDD and VCD-DVD, are entries separate from FDD and CD-DVD, so a comparison has to
// use the whole name.
const QualifierEntry oemServerInfoClassPropertyTable_ServerBootDevice[] = {
    {"Values", 0, "No-Override,PXE,HDD,CD-DVD,BIOS,VFDD,VCD-DVD,ISCSI,TAPVOL,FDD,SD", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The device and the once flag are independent properties. Choosing PXE for a single start
// therefore takes both: the device set to PXE and ServerBootOnce set. The schema does not tie them
// together or fix an order.
const ClassPropertyEntry oemServerInfoClassPropertyTable[] = {
    {"ServerBootDevice", "", 0, oemServerInfoClassPropertyTable_ServerBootDevice},
    {"ServerBootOnce", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_LogRecord
const QualifierEntry oemLogRecordClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Log Records", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// One half of a compound key. The record number alone does not identify an instance, because
// LogName is marked Key as well: record 5 of one log and record 5 of another are two instances.
const QualifierEntry oemLogRecordClassPropertyTable_RecordNum[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The other half of the key, which ties a record to its log. Its limit of 64 equals that of Name
// in OEM_ORVO_MessageLog, so any log name that fits there fits here; the two limits have to be
// changed together.
const QualifierEntry oemLogRecordClassPropertyTable_LogName[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The time is published as a property with type field 0 and no MaxLen. Its format is not
// described, so sorting records by this text is only sound if the provider writes a sortable form.
const QualifierEntry oemLogRecordClassPropertyTable_Timestamp[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemLogRecordClassPropertyTable_Description[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// By position 0 is Unknown, 1 is Error, 2 is Warning and 3 is Info. Among the known levels a
// larger code is less severe, so a filter for warnings and worse selects 1 and 2 and needs a
// decision of its own for 0.
const QualifierEntry oemLogRecordClassPropertyTable_Severity[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Unknown,Error,Warning,Info", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read without a length limit, as Timestamp and Description are; in this class only LogName
// publishes a MaxLen.
const QualifierEntry oemLogRecordClassPropertyTable_Source[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two rows are keyed, and both are needed to address one record. LogData has no qualifiers, so
// nothing about its size or form is published. Severity has type field 2 while the record number
// has 6.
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

// OEM_ORVO_MessageLog
const QualifierEntry oemMessageLogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Message Logs", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The log is identified by its name and not by a number. LogRecord repeats this name in its own
// key, which is how a record leads back to its log.
const QualifierEntry oemMessageLogClassPropertyTable_Name[] = {
    {"Key", 10, "1", 0, 0},
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A count and not a highest number: nothing in the schema says that RecordNum values run without
// gaps from 1 to this value.
const QualifierEntry oemMessageLogClassPropertyTable_NumRecords[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Small on purpose of its role as a parent: the records are instances of OEM_ORVO_LogRecord and
// are not embedded here. A reader takes Name from this class and looks for records with the same
// LogName.
const ClassPropertyEntry oemMessageLogClassPropertyTable[] = {
    {"Name", "", 0, oemMessageLogClassPropertyTable_Name},
    {"NumRecords", "", 6, oemMessageLogClassPropertyTable_NumRecords},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SELLogging
const QualifierEntry oemSELLoggingClassQualifierTable[] = {
    {"Description", 0, "A class to manage SEL Logging configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Neither switch has qualifiers, so both last fields are null. The class still has a class
// qualifier array, which is what makes OemDefineClass go on and load this table.
const ClassPropertyEntry oemSELLoggingClassPropertyTable[] = {
    {"EventFilter", "", 10, nullptr},
    {"CircularLogging", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_LocalConfig
const QualifierEntry oemLocalConfigClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage Local configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Property names are passed on exactly as written, including the underscores and the mix of cases.
// Both names speak of disabling, so a true value switches something off, the opposite sense of the
// Enabled rows in other classes.
const ClassPropertyEntry oemLocalConfigClassPropertyTable[] = {
    {"bbb_conf_Disable", "", 10, nullptr},
    {"local_cfg_disable", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_TapvolSD
const QualifierEntry oemTapvolSDClassQualifierTable[] = {
    {"Description", 0, "A class to manage TapvolSD  configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Sizes are published as text of up to 32 characters, with no unit in the schema. Code that does
// arithmetic on them has to parse the text first.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same form as the total size, so the two can be parsed by the same routine before they are
// compared.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDAvailableSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two codes share a label: 0 is Green, 1 and 2 are both Yellow and 3 is Red. The mapping works
// from code to label only; from Yellow the code cannot be recovered, so store the code where the
// difference between 1 and 2 matters.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDHealth[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Green,Yellow,Yellow,Red", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Reports the position of the latch, 0 for Off and 1 for On. With Read and a value list it is a
// state to display, whereas TapvolSDEnable below has no Read mark.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDWriteLatch[] = {
    {"Read", 10, "1", 0, 0},
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Off,On", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A switch written as text with a numeric range: up to 32 characters, with 0 or 1 as the whole
// numbers in range. Unlike WriteLatch it has no value list, so the schema gives no labels for the
// two values.
const QualifierEntry oemTapvolSDClassPropertyTable_TapvolSDEnable[] = {
    {"MaxLen", 6, "32", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// All five rows have type field 0, including the switch and the two sizes. The value lists and
// ranges in the qualifier arrays are therefore what tells a code from free text.
const ClassPropertyEntry oemTapvolSDClassPropertyTable[] = {
    {"TapvolSDSize", "", 0, oemTapvolSDClassPropertyTable_TapvolSDSize},
    {"TapvolSDAvailableSize", "", 0, oemTapvolSDClassPropertyTable_TapvolSDAvailableSize},
    {"TapvolSDHealth", "", 0, oemTapvolSDClassPropertyTable_TapvolSDHealth},
    {"TapvolSDWriteLatch", "", 0, oemTapvolSDClassPropertyTable_TapvolSDWriteLatch},
    {"TapvolSDEnable", "", 0, oemTapvolSDClassPropertyTable_TapvolSDEnable},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_TapvolPartition
const QualifierEntry oemTapvolPartitionClassQualifierTable[] = {
    {"Description", 0, "A class to manage TapvolPartition Configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// First of two qualifier sets for the partition class. This one is used when KivMwCheckAvail
// returns 0, the other for any other result. The index is marked Read but not Key, so the schema
// itself does not declare it as the identity of a partition.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The size is marked Read in both sets. Only the emulation type changes its qualifiers between
// them.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Lists eight accepted spellings for three kinds of media: floppy and hdd in two spellings each,
// and the optical type in four, with and without the hyphen. A spelling such as Cd-Dvd is not in
// the list. Code that compares the value has to treat the spellings of one kind as equal.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolEmulationType[] = {
    {"ValueMap", 0, "floppy,hdd,cd-dvd,Floppy,HDD,CD-DVD,CDDVD,cddvd", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read with a limit of 32 in both sets, so a label is reported here and is not offered as a
// setting under either table.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFlashOSVolLabel[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFormatType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Has no Read mark, and the same holds in the other set. The access type is thus presented in the
// same way whichever table was chosen.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAccessType[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAttachState[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The table held in the properties field of the definition, and so the one kept when the
// middleware check returns 0. It has the same seven names in the same order as its counterpart;
// the difference is wholly in the array behind TapvolEmulationType.
const ClassPropertyEntry oemTapvolPartitionClassPropertyTable_Emu_RW[] = {
    {"TapvolPartitionIndex", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionIndex},
    {"TapvolPartitionSize", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionSize},
    {"TapvolEmulationType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolEmulationType},
    {"TapvolPartitionFlashOSVolLabel", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFlashOSVolLabel},
    {"TapvolPartitionFormatType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionFormatType},
    {"TapvolPartitionAccessType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAccessType},
    {"TapvolPartitionAttachState", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RW_TapvolPartitionAttachState},
    {nullptr, nullptr, 0, nullptr},
};

// Start of the set for a nonzero result of KivMwCheckAvail. Since the choice is made once per
// process, middleware that appears or goes away later does not switch the class to the other set.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionSize[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The one array that differs from the first set. It carries Read and a length of 32 in place of
// the list of spellings, so the type is reported under this table and no accepted values are
// published.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolEmulationType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The volume label, like the index, size and format type, has qualifiers identical to the first
// set. An edit to one of these arrays normally belongs in both.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFlashOSVolLabel[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFormatType[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Not marked Read even in this set, so the RO in the table name does not extend to each of its
// properties.
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAccessType[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAttachState[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The alternate table of the definition. Because names, order and type fields match the first
// table, code that reads partitions works with either; only code that sets the emulation type has
// to care which one is loaded.
const ClassPropertyEntry oemTapvolPartitionClassPropertyTable_Emu_RO[] = {
    {"TapvolPartitionIndex", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionIndex},
    {"TapvolPartitionSize", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionSize},
    {"TapvolEmulationType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolEmulationType},
    {"TapvolPartitionFlashOSVolLabel", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFlashOSVolLabel},
    {"TapvolPartitionFormatType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionFormatType},
    {"TapvolPartitionAccessType", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAccessType},
    {"TapvolPartitionAttachState", "", 0, oemTapvolPartitionClassPropertyTable_Emu_RO_TapvolPartitionAttachState},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_KMS_Profile
const QualifierEntry oemKmsProfileClassQualifierTable[] = {
    {"Description", 0, "A class to manage KMSProfile Configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read and limited to 32 characters, but not marked Key, so selecting a profile by this
// index is a convention between client and provider and not part of the schema.
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfileIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// One of four profile settings without a Read mark, as opposed to the index above.
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfileIPAddress[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfilePortNumber[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfileTimeout[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfileDevGroup[] = {
    {"Values", 0, "", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// All rows have type field 0, the port number and the timeout included. Neither of those two
// carries Min or Max here, so checking that a port is numeric and in range falls to the code that
// consumes it.
const ClassPropertyEntry oemKmsProfileClassPropertyTable[] = {
    {"KmsProfileIndex", "", 0, oemKmsProfileClassPropertyTable_KmsProfileIndex},
    {"KmsProfileIPAddress", "", 0, oemKmsProfileClassPropertyTable_KmsProfileIPAddress},
    {"KmsProfilePortNumber", "", 0, oemKmsProfileClassPropertyTable_KmsProfilePortNumber},
    {"KmsProfileTimeout", "", 0, oemKmsProfileClassPropertyTable_KmsProfileTimeout},
    {"KmsProfileDevGroup", "", 0, oemKmsProfileClassPropertyTable_KmsProfileDevGroup},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_NIC
const QualifierEntry oemNicClassQualifierTable[] = {
    {"Description", 0, "A class to manage NIC configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The only property marked Read in this table. In the table for a nonzero getKivType, the three
// VLAN properties are marked Read as well.
const QualifierEntry oemNicClassPropertyTable_MacAddress[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two codes, 0 and 1, with no value list to name them. AutoNegotiation is a separate property and
// the schema does not state which one wins when both are set.
const QualifierEntry oemNicClassPropertyTable_Speed[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same form as Speed: a code of 0 or 1 without labels. A display that needs words for it cannot
// take them from the schema.
const QualifierEntry oemNicClassPropertyTable_Duplex[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The bounds are familiar sizes: 576 bytes is the datagram size every IPv4 host has to accept, and
// 1500 is the standard Ethernet payload. Jumbo frames are out of range, so 9000 is not a valid
// setting.
const QualifierEntry oemNicClassPropertyTable_MTU[] = {
    {"Min", 7, "576", 0, 0},
    {"Max", 7, "1500", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Lower retransmission limit, from 2 to 1024. The range applies to this property alone: a minimum
// of 1000 and a maximum of 8 are each within their own bounds, so the relation between the two has
// to be checked by other code.
const QualifierEntry oemNicClassPropertyTable_TcpRetransmitMin[] = {
    {"Min", 7, "2", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The floor is 8, higher than the 2 allowed for TcpRetransmitMin, while both share the ceiling of
// 1024.
const QualifierEntry oemNicClassPropertyTable_TcpRetransmitMax[] = {
    {"Min", 7, "8", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The maximum segment lifetime, which in TCP governs how long a closed connection lingers. Zero is
// inside the range.
const QualifierEntry oemNicClassPropertyTable_TcpMsl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The bounds follow from the IP header, where the time to live is an 8-bit field: 255 is its
// largest value. Zero is excluded, since a packet with no hops left is not forwarded.
const QualifierEntry oemNicClassPropertyTable_IpTtl[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Limits how long fragments wait for reassembly. It shares the range 0 to 200 with TcpMsl, but the
// two are independent settings.
const QualifierEntry oemNicClassPropertyTable_ReassTtl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// SRTT is the smoothed round-trip time of TCP. The base may be 0, while the default value below
// starts at 6.
const QualifierEntry oemNicClassPropertyTable_SrttBase[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "256", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The starting estimate, from 6 to 384. Its range is not a subset of the one for SrttBase: 300 is
// valid here and too large there.
const QualifierEntry oemNicClassPropertyTable_SrttDefault[] = {
    {"Min", 7, "6", 0, 0},
    {"Max", 7, "384", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// An 802.1Q tag has 12 bits for the identifier, giving 0 to 4095. The two end values are reserved
// by the standard, which leaves 1 to 4094.
const QualifierEntry oemNicClassPropertyTable_VLanId[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4094", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The priority field of an 802.1Q tag is 3 bits wide, hence 0 to 7. It has meaning only together
// with a tag, so it goes with VLanEnabled and VLanId.
const QualifierEntry oemNicClassPropertyTable_VLanPriority[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "7", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// By position 0 is the shared NIC, 1 shared with teaming on LOM2, 2 the dedicated NIC and 3 shared
// with teaming over all LOMs. The shared modes are therefore not contiguous: a test such as mode
// less than 2 misses 3.
const QualifierEntry oemNicClassPropertyTable_Mode[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Shared NIC,Shared NIC with Teaming-LOM2,KIV Dedicated NIC,Shared NIC with Teaming-All LOMs", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The codes 0 to 6 and their names match the mode numbers of the Linux bonding driver, from
// balance-rr as 0 to balance-alb as 6. 802.3ad is 4, the mode in which TeamingLacpRate matters.
// Reordering the labels would break that correspondence.
const QualifierEntry oemNicClassPropertyTable_TeamingMode[] = {
    {"ValueMap", 0, "0,1,2,3,4,5,6", 0, 0},
    {"Values", 0, "Balance-RR,Active-Backup,Balance XOR,Broadcast,802.3ad,Balance-TLB,Balance-ALB", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Selects how a dead link is noticed: 0 by link status, 1 by ARP. The choice decides which of the
// later settings count, the MII interval with the delays or the ARP interval with its target.
const QualifierEntry oemNicClassPropertyTable_TeamingPollMode[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Link Status,ARP", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The floor of 500 keeps ARP probes from being sent too densely; the ceiling is the largest 16-bit
// value. Zero is out of range, so ARP polling is switched off through TeamingPollMode and not
// through this value.
const QualifierEntry oemNicClassPropertyTable_TeamingArpInterval[] = {
    {"Min", 7, "500", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Text of up to 255 characters, with type field 0, unlike the address rows at the top of the
// table, which have 14. A dotted IPv4 address needs at most 15 characters, so there is room for
// more than one.
const QualifierEntry oemNicClassPropertyTable_TeamingArpTarget[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 0 is Slow and 1 is Fast, the numbering that Linux bonding uses for its LACP rate as well. LACP
// belongs to the 802.3ad mode, so the value has no effect in the other teaming modes.
const QualifierEntry oemNicClassPropertyTable_TeamingLacpRate[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Slow,Fast", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Time a link must stay down before it is treated as failed. Zero is allowed and means no delay,
// unlike the two polling intervals, which have floors of 500 and 100.
const QualifierEntry oemNicClassPropertyTable_TeamingDownDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Counterpart of the down delay for a link that comes back. Both have the same range and are set
// separately, so recovery can be made slower than failure.
const QualifierEntry oemNicClassPropertyTable_TeamingUpDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Interval for polling link status, from 100 upwards. In Linux bonding the up and down delays are
// measured in multiples of this interval, so it should be settled before them.
const QualifierEntry oemNicClassPropertyTable_TeamingMiiMon[] = {
    {"Min", 7, "100", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The labels for 1 and 2 are the digits themselves and only 0 has a word, None. Code and label
// agree for the real interfaces, so a parser that accepts either form gets the same result.
const QualifierEntry oemNicClassPropertyTable_TeamingPrimary[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "None,1,2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The properties table of the NIC definition, kept when getKivType returns 0. Its 37 rows end with
// five that the other table does not have: NicSelection, ActiveLOM and the three LOMLink rows.
// They have no qualifiers and stand at the end, so the first 32 positions agree in both tables.
const ClassPropertyEntry oemNicClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"IPv4Enabled", "", 10, nullptr},
    {"IpAddress", "", 14, nullptr},
    {"SubnetMask", "", 14, nullptr},
    {"Gateway", "", 14, nullptr},
    {"MacAddress", "", 0, oemNicClassPropertyTable_MacAddress},
    {"DhcpEnabled", "", 10, nullptr},
    {"Speed", "", 2, oemNicClassPropertyTable_Speed},
    {"Duplex", "", 2, oemNicClassPropertyTable_Duplex},
    {"MTU", "", 4, oemNicClassPropertyTable_MTU},
    {"AutoNegotiation", "", 10, nullptr},
    {"TcpRetransmitMin", "", 6, oemNicClassPropertyTable_TcpRetransmitMin},
    {"TcpRetransmitMax", "", 6, oemNicClassPropertyTable_TcpRetransmitMax},
    {"TcpMsl", "", 6, oemNicClassPropertyTable_TcpMsl},
    {"IpTtl", "", 6, oemNicClassPropertyTable_IpTtl},
    {"ReassTtl", "", 6, oemNicClassPropertyTable_ReassTtl},
    {"SrttBase", "", 6, oemNicClassPropertyTable_SrttBase},
    {"SrttDefault", "", 6, oemNicClassPropertyTable_SrttDefault},
    {"IpSubnetsLocal", "", 10, nullptr},
    {"VLanEnabled", "", 10, nullptr},
    {"VLanId", "", 4, oemNicClassPropertyTable_VLanId},
    {"VLanPriority", "", 2, oemNicClassPropertyTable_VLanPriority},
    {"Mode", "", 2, oemNicClassPropertyTable_Mode},
    {"TeamingMode", "", 2, oemNicClassPropertyTable_TeamingMode},
    {"TeamingPollMode", "", 2, oemNicClassPropertyTable_TeamingPollMode},
    {"TeamingArpInterval", "", 6, oemNicClassPropertyTable_TeamingArpInterval},
    {"TeamingArpTarget", "", 0, oemNicClassPropertyTable_TeamingArpTarget},
    {"TeamingLacpRate", "", 2, oemNicClassPropertyTable_TeamingLacpRate},
    {"TeamingDownDelay", "", 6, oemNicClassPropertyTable_TeamingDownDelay},
    {"TeamingUpDelay", "", 6, oemNicClassPropertyTable_TeamingUpDelay},
    {"TeamingMiiMon", "", 6, oemNicClassPropertyTable_TeamingMiiMon},
    {"TeamingPrimary", "", 2, oemNicClassPropertyTable_TeamingPrimary},
    {"NicSelection", "", 0, nullptr},
    {"ActiveLOM", "", 0, nullptr},
    {"LOMLinkStatus", "", 0, nullptr},
    {"LOMLinkSpeed", "", 0, nullptr},
    {"LOMLinkMode", "", 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Start of the set for a nonzero getKivType. Every array of the first set has a counterpart here
// with the same limits; what is new is an array for VLanEnabled and the Read mark on the three
// VLAN properties.
const QualifierEntry oemNicClassNokivModPropertyTable_MacAddress[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_Speed[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_Duplex[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same bounds as in the first set, 576 to 1500. The numbers are stored twice, so raising the limit
// in one array leaves the other variant as it was.
const QualifierEntry oemNicClassNokivModPropertyTable_MTU[] = {
    {"Min", 7, "576", 0, 0},
    {"Max", 7, "1500", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TcpRetransmitMin[] = {
    {"Min", 7, "2", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Repeats the floor of 8 and the ceiling of 1024 from the first set, as the other TCP and IP
// limits in this part are repeated.
const QualifierEntry oemNicClassNokivModPropertyTable_TcpRetransmitMax[] = {
    {"Min", 7, "8", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TcpMsl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_IpTtl[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_ReassTtl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_SrttBase[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "256", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_SrttDefault[] = {
    {"Min", 7, "6", 0, 0},
    {"Max", 7, "384", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// In the first table this property has a null qualifier pointer. Here it needs an array because it
// is marked Read, which turns the VLAN switch into a reported value under this variant.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanEnabled[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Keeps the range 1 to 4094 and adds Read. The bounds then describe what may be reported, so a
// consumer should not take the presence of Min and Max as a sign that a property can be set.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanId[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4094", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Third of the VLAN properties with Read added. The three belong together: marking only some of
// them would let a client change part of a tag setting.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanPriority[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "7", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// All four modes are still listed in this set, with the same codes. The value list says which
// codes have names and does not say which of them a given controller offers.
const QualifierEntry oemNicClassNokivModPropertyTable_Mode[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Shared NIC,Shared NIC with Teaming-LOM2,KIV Dedicated NIC,Shared NIC with Teaming-All LOMs", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Identical to the list in the first set. Since the codes reach clients, a label inserted in one
// copy only would make the same number mean different things on different controllers.
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingMode[] = {
    {"ValueMap", 0, "0,1,2,3,4,5,6", 0, 0},
    {"Values", 0, "Balance-RR,Active-Backup,Balance XOR,Broadcast,802.3ad,Balance-TLB,Balance-ALB", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingPollMode[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Link Status,ARP", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Keeps the floor of 500, whereas the MII interval has 100 in this set too.
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingArpInterval[] = {
    {"Min", 7, "500", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingArpTarget[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingLacpRate[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Slow,Fast", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingDownDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingUpDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingMiiMon[] = {
    {"Min", 7, "100", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Last array of the set. The first table goes on with five properties that have no arrays, which
// is why nothing for them appears or is left out at this level.
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingPrimary[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "None,1,2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Has 32 rows: those of the first table up to TeamingPrimary, in the same order and with the same
// type fields. The LOM properties and NicSelection do not exist under this table, so code that
// queries them must be ready for a missing property and not merely for an empty value.
const ClassPropertyEntry oemNicClassNokivModPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"IPv4Enabled", "", 10, nullptr},
    {"IpAddress", "", 14, nullptr},
    {"SubnetMask", "", 14, nullptr},
    {"Gateway", "", 14, nullptr},
    {"MacAddress", "", 0, oemNicClassNokivModPropertyTable_MacAddress},
    {"DhcpEnabled", "", 10, nullptr},
    {"Speed", "", 2, oemNicClassNokivModPropertyTable_Speed},
    {"Duplex", "", 2, oemNicClassNokivModPropertyTable_Duplex},
    {"MTU", "", 4, oemNicClassNokivModPropertyTable_MTU},
    {"AutoNegotiation", "", 10, nullptr},
    {"TcpRetransmitMin", "", 6, oemNicClassNokivModPropertyTable_TcpRetransmitMin},
    {"TcpRetransmitMax", "", 6, oemNicClassNokivModPropertyTable_TcpRetransmitMax},
    {"TcpMsl", "", 6, oemNicClassNokivModPropertyTable_TcpMsl},
    {"IpTtl", "", 6, oemNicClassNokivModPropertyTable_IpTtl},
    {"ReassTtl", "", 6, oemNicClassNokivModPropertyTable_ReassTtl},
    {"SrttBase", "", 6, oemNicClassNokivModPropertyTable_SrttBase},
    {"SrttDefault", "", 6, oemNicClassNokivModPropertyTable_SrttDefault},
    {"IpSubnetsLocal", "", 10, nullptr},
    {"VLanEnabled", "", 10, oemNicClassNokivModPropertyTable_VLanEnabled},
    {"VLanId", "", 4, oemNicClassNokivModPropertyTable_VLanId},
    {"VLanPriority", "", 2, oemNicClassNokivModPropertyTable_VLanPriority},
    {"Mode", "", 2, oemNicClassNokivModPropertyTable_Mode},
    {"TeamingMode", "", 2, oemNicClassNokivModPropertyTable_TeamingMode},
    {"TeamingPollMode", "", 2, oemNicClassNokivModPropertyTable_TeamingPollMode},
    {"TeamingArpInterval", "", 6, oemNicClassNokivModPropertyTable_TeamingArpInterval},
    {"TeamingArpTarget", "", 0, oemNicClassNokivModPropertyTable_TeamingArpTarget},
    {"TeamingLacpRate", "", 2, oemNicClassNokivModPropertyTable_TeamingLacpRate},
    {"TeamingDownDelay", "", 6, oemNicClassNokivModPropertyTable_TeamingDownDelay},
    {"TeamingUpDelay", "", 6, oemNicClassNokivModPropertyTable_TeamingUpDelay},
    {"TeamingMiiMon", "", 6, oemNicClassNokivModPropertyTable_TeamingMiiMon},
    {"TeamingPrimary", "", 2, oemNicClassNokivModPropertyTable_TeamingPrimary},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_IPv6LanNetworking
const QualifierEntry oemIPv6ClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPv6 configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// An IPv6 address written out in full has eight groups of four hex digits and seven colons, 8 * 4
// + 7 = 39 characters. The limit of 40 holds that form, and the same limit is used for the other
// address properties of this class.
const QualifierEntry oemIPv6ClassPropertyTable_Address[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same limit as the address. No prefix length goes with the gateway, so PrefixLen refers to
// Address.
const QualifierEntry oemIPv6ClassPropertyTable_Gateway[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// An IPv6 address has 128 bits, which sets the upper bound. A prefix of 0 is outside the range; 64
// is the usual length for a LAN.
const QualifierEntry oemIPv6ClassPropertyTable_PrefixLen[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read, unlike Address: a link-local address is normally formed by the interface itself. It
// has its own prefix length property further down.
const QualifierEntry oemIPv6ClassPropertyTable_LinkLocalAddress[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Numbered addresses start at 2 and end at 15, so there is no ExtendedAddress1. A loop that builds
// these names has to run from 2 to 15, which gives 14 addresses.
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress2[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The name servers can be given by hand, so there is no Read mark. AutoDns is the separate switch
// that stands just before them in the property table.
const QualifierEntry oemIPv6ClassPropertyTable_DnsServer1[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_DnsServer2[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr2PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Range and Read mark together: the value is reported, and it lies between 1 and 128. It describes
// LinkLocalAddress, although the two rows are not adjacent in the table.
const QualifierEntry oemIPv6ClassPropertyTable_LinkLocalPrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The bound of 255 is not the number of addresses the class can show. Numbered rows end at 15, so
// a count above that would have no rows to match, and a loop driven by this value has to stop at
// the last row that exists.
const QualifierEntry oemIPv6ClassPropertyTable_NumberOfExtendedIP[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// From number 3 on, each address has a prefix array and an address array of the same form as these
// two. The prefix is a number from 1 to 128 and the address is text of up to 40 characters.
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr3PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Carries Read, as all numbered addresses do. Manual configuration goes through Address and
// PrefixLen, which have no such mark.
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress3[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr4PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress4[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr5PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress5[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr6PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress6[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr7PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress7[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr8PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress8[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr9PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress9[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The names have no leading zeros, so the tenth address follows the ninth only in the table.
// Sorting the names as text would place ExtAddr10PrefixLength before ExtAddr2PrefixLength.
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr10PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress10[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr11PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress11[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr12PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress12[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr13PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress13[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr14PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress14[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr15PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The highest number in the class. A sixteenth address would take two arrays here and two rows
// below, in the order prefix length first and address second.
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress15[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The table has 39 rows. The first 13 mix switches, manual settings and the second address; after
// them come 13 pairs for the numbers 3 to 15, each with the prefix length before its address. The
// second address does not follow that pattern: its address is row 7 and its prefix length is row
// 11. Look the properties up by name and do not compute positions from the number.
const ClassPropertyEntry oemIPv6ClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"Address", "", 0, oemIPv6ClassPropertyTable_Address},
    {"Gateway", "", 0, oemIPv6ClassPropertyTable_Gateway},
    {"PrefixLen", "", 6, oemIPv6ClassPropertyTable_PrefixLen},
    {"AutoConfig", "", 10, nullptr},
    {"LinkLocalAddress", "", 0, oemIPv6ClassPropertyTable_LinkLocalAddress},
    {"ExtendedAddress2", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress2},
    {"AutoDns", "", 10, nullptr},
    {"DnsServer1", "", 0, oemIPv6ClassPropertyTable_DnsServer1},
    {"DnsServer2", "", 0, oemIPv6ClassPropertyTable_DnsServer2},
    {"ExtAddr2PrefixLength", "", 10, oemIPv6ClassPropertyTable_ExtAddr2PrefixLength},
    {"LinkLocalPrefixLength", "", 0, oemIPv6ClassPropertyTable_LinkLocalPrefixLength},
    {"NumberOfExtendedIP", "", 0, oemIPv6ClassPropertyTable_NumberOfExtendedIP},
    {"ExtAddr3PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr3PrefixLength},
    {"ExtendedAddress3", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress3},
    {"ExtAddr4PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr4PrefixLength},
    {"ExtendedAddress4", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress4},
    {"ExtAddr5PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr5PrefixLength},
    {"ExtendedAddress5", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress5},
    {"ExtAddr6PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr6PrefixLength},
    {"ExtendedAddress6", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress6},
    {"ExtAddr7PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr7PrefixLength},
    {"ExtendedAddress7", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress7},
    {"ExtAddr8PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr8PrefixLength},
    {"ExtendedAddress8", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress8},
    {"ExtAddr9PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr9PrefixLength},
    {"ExtendedAddress9", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress9},
    {"ExtAddr10PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr10PrefixLength},
    {"ExtendedAddress10", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress10},
    {"ExtAddr11PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr11PrefixLength},
    {"ExtendedAddress11", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress11},
    {"ExtAddr12PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr12PrefixLength},
    {"ExtendedAddress12", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress12},
    {"ExtAddr13PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr13PrefixLength},
    {"ExtendedAddress13", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress13},
    {"ExtAddr14PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr14PrefixLength},
    {"ExtendedAddress14", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress14},
    {"ExtAddr15PrefixLength", "", 0, oemIPv6ClassPropertyTable_ExtAddr15PrefixLength},
    {"ExtendedAddress15", "", 0, oemIPv6ClassPropertyTable_ExtendedAddress15},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_IPv6URL
const QualifierEntry oemIPv6URLClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPv6URL configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read and limited to 80 characters, which is enough for a 39 character address in brackets
// with a scheme and a port: 8 + 41 + 6 = 55 for https and a five-digit port.
const QualifierEntry oemIPv6URLClassPropertyTable_URL[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "80", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A class with a single property. It still needs the closing null row, because the walk over the
// table has no count to stop at.
const ClassPropertyEntry oemIPv6URLClassPropertyTable[] = {
    {"URL", "", 0, oemIPv6URLClassPropertyTable_URL},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_DNS
const QualifierEntry oemDnsClassQualifierTable[] = {
    {"Description", 0, "A class to manage DNS configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// 63 is the longest label DNS allows, so this holds one host label without a domain. The domain
// part is kept in DomainName.
const QualifierEntry oemDnsClassPropertyTable_KivName[] = {
    {"MaxLen", 6, "63", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Room for a full domain name, whose usual text form has at most 253 characters. The two limits
// apply separately: host and domain joined by a dot could reach 63 + 1 + 254 = 318, more than DNS
// permits for a whole name.
const QualifierEntry oemDnsClassPropertyTable_DomainName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two DHCP switches stand side by side: DhcpEnabled next to the server addresses and
// DomainNameDhcp directly before the domain name. They are separate properties, so servers can be
// fixed by hand while the domain comes from DHCP. The server rows have type field 14, as the IPv4
// address rows of the NIC class do.
const ClassPropertyEntry oemDnsClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"DhcpEnabled", "", 10, nullptr},
    {"Server1", "", 14, nullptr},
    {"Server2", "", 14, nullptr},
    {"KivName", "", 0, oemDnsClassPropertyTable_KivName},
    {"DomainNameDhcp", "", 10, nullptr},
    {"DomainName", "", 0, oemDnsClassPropertyTable_DomainName},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_IPSec
const QualifierEntry oemIpSecClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPSec configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Key with a range of 1 to 16, so at most sixteen policies can be told apart. The numbering starts
// at 1, and an array indexed by it needs the usual subtraction.
const QualifierEntry oemIpSecClassPropertyTable_IPSecurityId[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A policy name of up to 20 characters. It is not part of the key, so two policies may carry the
// same name as far as the schema is concerned.
const QualifierEntry oemIpSecClassPropertyTable_FilterPolicyName[] = {
    {"MaxLen", 6, "20", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 40 characters, the limit used for IPv6 addresses in OEM_ORVO_IPv6LanNetworking, which also holds
// any IPv4 address.
const QualifierEntry oemIpSecClassPropertyTable_RemoteAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_RemotePrefix[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Bounded like a port, from 1 to the largest 16-bit value. Zero is out of range, so it cannot be
// used here to stand for any port.
const QualifierEntry oemIpSecClassPropertyTable_ProtocolPort[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Local and remote port have the same range and a direction row each. A rule for traffic in one
// direction has to set the port and its direction together.
const QualifierEntry oemIpSecClassPropertyTable_LocalPort[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_RemotePort[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Selects one of four groups, 0 to 3. What a group contains is described by TransformGroupSetting,
// so the two properties are read as a pair.
const QualifierEntry oemIpSecClassPropertyTable_TransformGroup[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "3", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// By position 0 is NoEncryption, 1 is 3DES-CBC, 2 is AES-CBC, 4 is AES-CTR, 8 is HMAC-SHA1, 10 is
// AES-XCBC-MAC and 20 is HMAC-MD5. The codes have gaps, so the label has to be found by searching
// ValueMap; using the code as an index would take 4 for HMAC-SHA1.
const QualifierEntry oemIpSecClassPropertyTable_TransformGroupSetting[] = {
    {"ValueMap", 0, "0,1,2,4,8,10,20", 0, 0},
    {"Values", 0, "NoEncryption,3DES-CBC,AES-CBC,AES-CTR,HMAC-SHA1,AES-XCBC-MAC,HMAC-MD5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Address of the tunnel end, separate from RemoteAddress, which names the traffic. Both have the
// same text limit.
const QualifierEntry oemIpSecClassPropertyTable_TunnelAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The tunnel has its own group with the same range of 0 to 3, so transport and tunnel can use
// different algorithms.
const QualifierEntry oemIpSecClassPropertyTable_TunnelTransformGroup[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "3", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// An exact copy of the list for the transport group. An algorithm added to one list has to be
// added to the other, or the same code would have a label in one place only.
const QualifierEntry oemIpSecClassPropertyTable_TunnelTransformGroupSetting[] = {
    {"ValueMap", 0, "0,1,2,4,8,10,20", 0, 0},
    {"Values", 0, "NoEncryption,3DES-CBC,AES-CBC,AES-CTR,HMAC-SHA1,AES-XCBC-MAC,HMAC-MD5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Three port rows are each followed by their direction row, and the direction rows have no
// qualifiers. The last five rows describe protection: first the plain group with its setting, then
// the tunnel address with the same two rows again.
const ClassPropertyEntry oemIpSecClassPropertyTable[] = {
    {"IPSecurityId", "", 2, oemIpSecClassPropertyTable_IPSecurityId},
    {"FilterPolicyName", "", 0, oemIpSecClassPropertyTable_FilterPolicyName},
    {"RemoteAddress", "", 0, oemIpSecClassPropertyTable_RemoteAddress},
    {"RemotePrefix", "", 0, oemIpSecClassPropertyTable_RemotePrefix},
    {"ProtocolPort", "", 4, oemIpSecClassPropertyTable_ProtocolPort},
    {"ProtocolPortDirection", "", 10, nullptr},
    {"LocalPort", "", 4, oemIpSecClassPropertyTable_LocalPort},
    {"LocalPortDirection", "", 10, nullptr},
    {"RemotePort", "", 4, oemIpSecClassPropertyTable_RemotePort},
    {"RemotePortDirection", "", 10, nullptr},
    {"TransformGroup", "", 2, oemIpSecClassPropertyTable_TransformGroup},
    {"TransformGroupSetting", "", 6, oemIpSecClassPropertyTable_TransformGroupSetting},
    {"TunnelAddress", "", 0, oemIpSecClassPropertyTable_TunnelAddress},
    {"TunnelTransformGroup", "", 2, oemIpSecClassPropertyTable_TunnelTransformGroup},
    {"TunnelTransformGroupSetting", "", 6, oemIpSecClassPropertyTable_TunnelTransformGroupSetting},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Ike
const QualifierEntry oemIkeClassQualifierTable[] = {
    {"Description", 0, "A class to manage Ike configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Only four exchanges are possible, against sixteen IPSec policies. The ids of the two classes are
// therefore separate numberings, and no qualifier links a policy to an exchange.
const QualifierEntry oemIkeClassPropertyTable_IKeyExchangeId[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Has the name and the limit of the policy name in the IPSec class. That makes it possible to
// match the two by text, though the schema declares no reference between them.
const QualifierEntry oemIkeClassPropertyTable_FilterPolicyName[] = {
    {"MaxLen", 6, "20", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_RemoteAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_RemotePrefix[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The lifetime of a security association must be at least 1, so it cannot be set to 0 for no
// expiry. No unit is stated.
const QualifierEntry oemIkeClassPropertyTable_SAlifetime[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the upper end is given, here 2. A consumer that expects Min beside Max has to supply its
// own lower end for this and the four properties that follow.
const QualifierEntry oemIkeClassPropertyTable_PFSmode[] = {
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// One of the selectors with an upper bound of 1. The values have no labels in the schema, so the
// meaning of a code has to come from the provider.
const QualifierEntry oemIkeClassPropertyTable_DHgroup[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Allows a code up to 2, like PFSmode, while the other three selectors stop at 1. The bounds are
// set per property and should not be merged into a common constant.
const QualifierEntry oemIkeClassPropertyTable_Authentication[] = {
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_Encryption[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Upper bound of 1, the same as for Encryption. These are selector codes in this class and are not
// the codes listed in the IPSec transform settings.
const QualifierEntry oemIkeClassPropertyTable_Hash[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The last five rows are small selectors with type field 2 and an upper bound only. The lifetime
// has type field 4, the one used for the port rows of the IPSec class, and the same range of 1 to
// 65535.
const ClassPropertyEntry oemIkeClassPropertyTable[] = {
    {"IKeyExchangeId", "", 2, oemIkeClassPropertyTable_IKeyExchangeId},
    {"FilterPolicyName", "", 0, oemIkeClassPropertyTable_FilterPolicyName},
    {"RemoteAddress", "", 0, oemIkeClassPropertyTable_RemoteAddress},
    {"RemotePrefix", "", 0, oemIkeClassPropertyTable_RemotePrefix},
    {"SAlifetime", "", 4, oemIkeClassPropertyTable_SAlifetime},
    {"PFSmode", "", 2, oemIkeClassPropertyTable_PFSmode},
    {"DHgroup", "", 2, oemIkeClassPropertyTable_DHgroup},
    {"Authentication", "", 2, oemIkeClassPropertyTable_Authentication},
    {"Encryption", "", 2, oemIkeClassPropertyTable_Encryption},
    {"Hash", "", 2, oemIkeClassPropertyTable_Hash},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Webserver
const QualifierEntry oemWebserverClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage webserver configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The session limit is reported, not set: it has Read in addition to its range. The range starts
// at 0, so a service that admits no sessions can be represented.
const QualifierEntry oemWebserverClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Shares the range 0 to 4 with MaxSessions. Both have fixed bounds, so if the limit is currently
// 2, an active count of 3 would still be inside the published range.
const QualifierEntry oemWebserverClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The floor is 60, in contrast to telnet and SSH, where 0 is accepted. A timeout of 30 is valid
// there and out of range here, so a value cannot be copied between the services without a check.
const QualifierEntry oemWebserverClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "60", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A port with an upper bound only. The telnet and SSH ports state a lower bound of 1 as well.
const QualifierEntry oemWebserverClassPropertyTable_HttpPortNumber[] = {
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemWebserverClassPropertyTable_HttpsPortNumber[] = {
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The limit and the count are marked Read, while the switch, the timeout and both ports are not.
// HTTP and HTTPS have separate port rows, so moving one leaves the other in place.
const ClassPropertyEntry oemWebserverClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemWebserverClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemWebserverClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemWebserverClassPropertyTable_IdleTimeout},
    {"HttpPortNumber", "", 4, oemWebserverClassPropertyTable_HttpPortNumber},
    {"HttpsPortNumber", "", 4, oemWebserverClassPropertyTable_HttpsPortNumber},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Telnet
const QualifierEntry oemTelnetClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage telnet configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The definition names no alternate table and the variant is none, so these arrays are used on
// every controller, whatever OKIV5 in the identifier suggests.
const QualifierEntry oemTelnetClassOKIV5PropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemTelnetClassOKIV5PropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is a valid value here, which the web server does not allow. The upper bound of 10800 is the
// same in both classes.
const QualifierEntry oemTelnetClassOKIV5PropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Any port from 1 upwards is in range, including those below 1024. Nothing in the schema keeps it
// from colliding with the port of another service.
const QualifierEntry oemTelnetClassOKIV5PropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The last name begins with a digit. That is fine for a string in a table, but it could not be
// used as a C++ identifier, so a generated field or constant for it needs another spelling.
const ClassPropertyEntry oemTelnetClassOKIV5PropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemTelnetClassOKIV5PropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemTelnetClassOKIV5PropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemTelnetClassOKIV5PropertyTable_IdleTimeout},
    {"PortNumber", "", 4, oemTelnetClassOKIV5PropertyTable_PortNumber},
    {"7fBackspaceEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SSH
const QualifierEntry oemSshClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SSH configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Same limits as for telnet, 0 to 4 and marked Read. The arrays are separate, so a change for one
// service does not reach the other.
const QualifierEntry oemSshClassOKIV5PropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSshClassOKIV5PropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Matches the telnet range exactly, with 0 allowed and 10800 as the highest value.
const QualifierEntry oemSshClassOKIV5PropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "10800", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSshClassOKIV5PropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Like the telnet table, the single table of its class; no choice is made for it. It holds the
// same first five property names in the same order, without the backspace switch.
const ClassPropertyEntry oemSshClassOKIV5PropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 0, oemSshClassOKIV5PropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemSshClassOKIV5PropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, oemSshClassOKIV5PropertyTable_IdleTimeout},
    {"PortNumber", "", 4, oemSshClassOKIV5PropertyTable_PortNumber},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SMCLP
const QualifierEntry oemSmclpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SM-CLP access point configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read and given no range, unlike the limits of 0 to 4 in the telnet and SSH classes.
const QualifierEntry oemSmclpClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSmclpClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// IdleTimeout has a null qualifier pointer, so neither a floor nor a ceiling is published for it.
// A client that checks timeouts against the schema has to handle this class without bounds.
const ClassPropertyEntry oemSmclpClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemSmclpClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 2, oemSmclpClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 4, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Kivadm
const QualifierEntry oemKivadmClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage KIVADM access point configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Repeats the session range of 0 to 4 with Read. The rows of this class have type field 6, whereas
// those of the web server have 2.
const QualifierEntry oemKivadmClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemKivadmClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A range of its own: 10 to 1920. Zero is excluded as it is for the web server, but the ceiling is
// far below 10800, so 3600 is valid for the web server and too long here.
const QualifierEntry oemKivadmClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "1920", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Four rows with the same names as in the SMCLP class. There the timeout has type field 4 and no
// bounds, here it has 6 and a range, so the two classes cannot share one handler that relies on
// either.
const ClassPropertyEntry oemKivadmClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 6, oemKivadmClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 6, oemKivadmClassPropertyTable_ActiveSessions},
    {"IdleTimeout", "", 6, oemKivadmClassPropertyTable_IdleTimeout},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_ConsoleRedirection
const QualifierEntry oemConsredClassQualifierTable[] = {
    {"Description", 0, "A class to manage Console Redirection services", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// A setting, as it has no Read mark, and at least one session must be allowed. Switching the
// service off is done with Enabled and not with a limit of 0.
const QualifierEntry oemConsredClassPropertyTable_MaxSessions[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemConsredClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The range starts at 1024 and so leaves out the well-known ports, which the telnet and SSH ranges
// permit. 443 is out of range here.
const QualifierEntry oemConsredClassPropertyTable_KMPortNumber[] = {
    {"Min", 7, "1024", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The video stream has a port separate from keyboard and mouse. The ranges are equal, so the
// schema would accept the same number for both.
const QualifierEntry oemConsredClassPropertyTable_VideoPortNumber[] = {
    {"Min", 7, "1024", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Lists the codes 0 and 1 without labels. The row has type field 0, unlike the Enabled switches,
// so the value is one of these two entries and not a plain switch of that type.
const QualifierEntry oemConsredClassPropertyTable_IEConsoleRedirectUsesJava[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Bounds and value list describe the same set: 0 is Deny, 1 is Read Only and 2 is Full Access. A
// fourth level would need Max raised, a code in ValueMap and a label in Values, all three
// together. The codes rise with the rights, so a comparison by size is meaningful.
const QualifierEntry oemConsredClassPropertyTable_AccessPrivilege[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "2", 0, 0},
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "Deny,Read Only,Full Access", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The two ports, the limit and the access level have bounds; the remaining switches have no
// qualifiers except the Java one. Post_Disable and Local_disable differ in case after the
// underscore, and the names are passed on exactly as written.
const ClassPropertyEntry oemConsredClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MaxSessions", "", 6, oemConsredClassPropertyTable_MaxSessions},
    {"ActiveSessions", "", 6, oemConsredClassPropertyTable_ActiveSessions},
    {"KMPortNumber", "", 4, oemConsredClassPropertyTable_KMPortNumber},
    {"VideoPortNumber", "", 4, oemConsredClassPropertyTable_VideoPortNumber},
    {"EncryptionEnabled", "", 10, nullptr},
    {"LocalServerVideo", "", 10, nullptr},
    {"IEConsoleRedirectUsesJava", "", 0, oemConsredClassPropertyTable_IEConsoleRedirectUsesJava},
    {"Post_Disable", "", 10, nullptr},
    {"Local_disable", "", 10, nullptr},
    {"AccessPrivilege", "", 4, oemConsredClassPropertyTable_AccessPrivilege},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_VirtualMedia
const QualifierEntry oemVmClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage virtual media configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Three states, 0 to 2, so the property cannot be treated as a yes or no value. The schema gives
// no labels for them.
const QualifierEntry oemVmClassPropertyTable_Attached[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Reported without bounds, whereas console redirection lets its limit be set between 1 and 4.
const QualifierEntry oemVmClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVmClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Starts at 1 and not at 1024 as the console redirection ports do, so a low port is accepted for
// this service.
const QualifierEntry oemVmClassPropertyTable_PortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Separate from the plain port, with the same range. Which one is in use goes with
// EncryptionEnabled, the row that follows the two ports in the table.
const QualifierEntry oemVmClassPropertyTable_SslPortNumber[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Codes from 0 to 32 are in range and none is named. Being in range does not show that a code
// stands for an existing type.
const QualifierEntry oemVmClassPropertyTable_ImageType[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The only property besides the two session rows that is marked Read in this class.
const QualifierEntry oemVmClassPropertyTable_SDCardReadWriteStatus[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Codes 0 and 1 without labels, in a row with type field 0. The same form is used for
// IEConsoleRedirectUsesJava.
const QualifierEntry oemVmClassPropertyTable_LCdriveEnable[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The image is described by three properties, path, file name and type, and only the type has
// limits. BootOnceEnabled here belongs to this class; ServerBootOnce in OEM_ORVO_ServerInfo is
// another property.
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

// OEM_ORVO_RemoteImage
const QualifierEntry oemVMediaSharingClassQualifierTable[] = {
    {"Description", 0, "A class to configure Virtual Media Sharing", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Has a length limit of 1 where most Enabled rows have no qualifiers at all. The remote syslog
// class does the same.
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_Enabled[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Allows 255 characters, far more than the 16 of a local account in OEM_ORVO_User, because this
// name belongs to the account on the remote share.
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_UserName[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_Password[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The longest limit of the class, as a share name may include a server and a path.
const QualifierEntry oemVMediaSharingClassPropertyOKIV5Table_ShareName[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The single table of OEM_ORVO_RemoteImage. The identifiers speak of media sharing while the class
// name does not, so a search for the class name in the sources leads to the definition record and
// from there to this table.
const ClassPropertyEntry oemVMediaSharingClassPropertyOKIV5Table[] = {
    {"Enabled", "", 10, oemVMediaSharingClassPropertyOKIV5Table_Enabled},
    {"UserName", "", 0, oemVMediaSharingClassPropertyOKIV5Table_UserName},
    {"Password", "", 0, oemVMediaSharingClassPropertyOKIV5Table_Password},
    {"ShareName", "", 0, oemVMediaSharingClassPropertyOKIV5Table_ShareName},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_RemoteSyslog
const QualifierEntry oemRemoteSysLogClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage NOKIV Remote SysLog Configuration", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemRemoteSysLogClassPropertyTable_Enabled[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Full port range without 0. The property has type field 0, unlike the telnet and SSH ports, which
// have 4.
const QualifierEntry oemRemoteSysLogClassPropertyTable_Port[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 512 characters leave room for a host name as well as an address. Each of the three servers has
// its own array with the same limit.
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_1[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_2[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemRemoteSysLogClassPropertyTable_Server_3[] = {
    {"MaxLen", 6, "512", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The names of the server properties contain a blank: Server 1, not Server_1 as in the array
// identifiers. A lookup has to use the form with the blank. The three are separate properties with
// no order of preference in the schema, and they share the one Port row.
const ClassPropertyEntry oemRemoteSysLogClassPropertyTable[] = {
    {"Enabled", "", 10, oemRemoteSysLogClassPropertyTable_Enabled},
    {"Port", "", 0, oemRemoteSysLogClassPropertyTable_Port},
    {"Server 1", "", 0, oemRemoteSysLogClassPropertyTable_Server_1},
    {"Server 2", "", 0, oemRemoteSysLogClassPropertyTable_Server_2},
    {"Server 3", "", 0, oemRemoteSysLogClassPropertyTable_Server_3},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Serial
const QualifierEntry oemSerialClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage serial configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The ValueMap entries are the rates themselves, so no labels are needed. Only these four are
// listed; 38400, for example, is not among them.
const QualifierEntry oemSerialClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two shells, coded 1 and 2. Zero is not valid, so an uninitialised value can be told from a
// choice.
const QualifierEntry oemSerialClassPropertyTable_ShellType[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSerialClassPropertyTable_MaxSessions[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Goes from 0 to 1920: it shares the ceiling of the Kivadm class, whose floor is 10, and it
// accepts 0 as telnet and SSH do.
const QualifierEntry oemSerialClassPropertyTable_IdleTimeout[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1920", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The escape key is text of up to 16 characters, so a notation for a control key fits and the
// property is not limited to a single character.
const QualifierEntry oemSerialClassPropertyTable_EscapeKey[] = {
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is in range, so the history buffer can be turned off. The upper bound is 8192, which is 8 *
// 1024.
const QualifierEntry oemSerialClassPropertyTable_HistBufSize[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "8192", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The login command may be 128 characters long. No Read or Write mark is attached to it.
const QualifierEntry oemSerialClassPropertyTable_LoginCommand[] = {
    {"MaxLen", 6, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only MaxSessions is marked Read. AuthDisabled is phrased in the negative: a true value means
// that authentication is off, the reverse of the Enabled rows beside it.
const ClassPropertyEntry oemSerialClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"BaudRate", "", 0, oemSerialClassPropertyTable_BaudRate},
    {"ShellType", "", 2, oemSerialClassPropertyTable_ShellType},
    {"RedirectEnabled", "", 10, nullptr},
    {"MaxSessions", "", 2, oemSerialClassPropertyTable_MaxSessions},
    {"IdleTimeout", "", 4, oemSerialClassPropertyTable_IdleTimeout},
    {"AuthDisabled", "", 10, nullptr},
    {"EscapeKey", "", 0, oemSerialClassPropertyTable_EscapeKey},
    {"HistBufSize", "", 4, oemSerialClassPropertyTable_HistBufSize},
    {"LoginCommand", "", 0, oemSerialClassPropertyTable_LoginCommand},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SOL
const QualifierEntry oemSolClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SOL configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Same four rates as in the serial class, held in a separate copy. A link works only if both ends
// use one rate, so the lists of the serial, SOL and IPMI serial classes are best kept equal.
const QualifierEntry oemSolClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// These are IPMI privilege levels: 2 is User, 3 is Operator and 4 is Admin. Level 1, Callback in
// the standard, is not offered. Since the list starts at 2, a level has to be matched against
// ValueMap and not used as an index.
const QualifierEntry oemSolClassPropertyTable_ChannelPrivLimit[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Both SOL timing values fit in one byte and exclude 0. This one governs how long characters are
// gathered before a packet is sent.
const QualifierEntry oemSolClassPropertyTable_AccumulateInterval[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Number of characters that triggers a packet before the interval has run out. A value of 1 sends
// each character at once, and 255 gives the largest packets.
const QualifierEntry oemSolClassPropertyTable_SendThreshold[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The interval and the threshold work as a pair, because whichever is reached first ends the
// gathering. The baud rate has type field 0 and a value list, while the three rows after it have
// 2.
const ClassPropertyEntry oemSolClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"BaudRate", "", 0, oemSolClassPropertyTable_BaudRate},
    {"ChannelPrivLimit", "", 2, oemSolClassPropertyTable_ChannelPrivLimit},
    {"AccumulateInterval", "", 2, oemSolClassPropertyTable_AccumulateInterval},
    {"SendThreshold", "", 2, oemSolClassPropertyTable_SendThreshold},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_IPMISerial
const QualifierEntry oemIpmiSerialClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage serial configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// 0 is Terminal and 1 is Basic. The line editing, delete, echo and newline properties further down
// concern terminal mode, where a person types the commands.
const QualifierEntry oemIpmiSerialClassPropertyTable_ConnectionMode[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Terminal,Basic", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpmiSerialClassPropertyTable_BaudRate[] = {
    {"ValueMap", 0, "9600,19200,57600,115200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 0 means no flow control and 1 the CTS/RTS hardware lines. Software flow control is not in the
// list.
const QualifierEntry oemIpmiSerialClassPropertyTable_FlowControl[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "None,CTS/RTS", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The same levels as in the SOL class, 2 to 4. The limits are per channel, so a value set here
// does not change the one for SOL.
const QualifierEntry oemIpmiSerialClassPropertyTable_ChannelPrivLimit[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Decides what is sent when a character is deleted: 0 sends DEL alone, 1 sends backspace, blank,
// backspace, which wipes the character from the screen and leaves the cursor in its place.
const QualifierEntry oemIpmiSerialClassPropertyTable_DeleteControl[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "<DEL>,<BKSP><SP><BKSP>", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Output line ends: 0 is none, 1 CR-LF, 2 NULL, 3 CR, 4 LF-CR and 5 LF. The numbering is specific
// to output; see the input list for the difference.
const QualifierEntry oemIpmiSerialClassPropertyTable_NewLineSequence[] = {
    {"ValueMap", 0, "0,1,2,3,4,5", 0, 0},
    {"Values", 0, "None,<CR-LF>,NULL,<CR>,<LF-CR>,<LF>", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Input has only two codes, and they do not agree with the output codes throughout: CR is 1 here
// and 3 there, while NULL is 2 in both. A value must not be copied from one property to the other.
const QualifierEntry oemIpmiSerialClassPropertyTable_InputNLSequence[] = {
    {"ValueMap", 0, "1,2", 0, 0},
    {"Values", 0, "<CR>,NULL", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The rows named Control are of two kinds: FlowControl and DeleteControl are coded with a value
// list, EchoControl and HandshakeControl are switches without qualifiers.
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

// OEM_ORVO_IPMILan
const QualifierEntry oemIpmiLanClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage IPMI-Over-LAN configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Uses the levels 2 to 4 again. Here the name speaks of a minimum, where the serial and SOL
// classes speak of a limit, so the same code 3 is read differently in each.
const QualifierEntry oemIpmiLanClassPropertyTable_MinPrivilege[] = {
    {"ValueMap", 0, "2,3,4", 0, 0},
    {"Values", 0, "User,Operator,Admin", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Community name for platform event traps, limited to 18 characters, which is the size of the
// field in the IPMI LAN parameters. The SNMP class has a community name of its own with a limit of
// 31, so a long name from there may not fit.
const QualifierEntry oemIpmiLanClassPropertyTable_PetCommunityName[] = {
    {"MaxLen", 6, "18", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Write and not Read, so a client sets the key and should not expect to get it back. A form
// that shows the current settings has to leave this field out or treat it as unknown.
const QualifierEntry oemIpmiLanClassPropertyTable_EncryptionKey[] = {
    {"MaxLen", 6, "40", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// AlertsEnabled and PetCommunityName serve the traps, the other rows the LAN channel. Where the
// traps go is configured in the PET classes and not here.
const ClassPropertyEntry oemIpmiLanClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"MinPrivilege", "", 2, oemIpmiLanClassPropertyTable_MinPrivilege},
    {"PetCommunityName", "", 0, oemIpmiLanClassPropertyTable_PetCommunityName},
    {"AlertsEnabled", "", 10, nullptr},
    {"EncryptionKey", "", 0, oemIpmiLanClassPropertyTable_EncryptionKey},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SNMP
const QualifierEntry oemSnmpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SNMP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Up to 31 characters, a limit independent of the trap community in the IPMI LAN class.
const QualifierEntry oemSnmpClassPropertyTable_CommunityName[] = {
    {"MaxLen", 6, "31", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The agent has just a switch and a community name. Trap destinations are instances of
// OEM_ORVO_PET and OEM_ORVO_PETIpv6.
const ClassPropertyEntry oemSnmpClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"CommunityName", "", 0, oemSnmpClassPropertyTable_CommunityName},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SMTP
const QualifierEntry oemSmtpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SMTP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The limit is 256 and the row has type field 0, not the 14 used for IPv4 addresses elsewhere. A
// dotted address needs 15 characters at most, so there is ample room for a host name in spite of
// the property name.
const QualifierEntry oemSmtpClassPropertyTable_ServerIpAddress[] = {
    {"MaxLen", 6, "256", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the server is held here. Recipients and message texts are in the instances of
// OEM_ORVO_Alert.
const ClassPropertyEntry oemSmtpClassPropertyTable[] = {
    {"ServerIpAddress", "", 0, oemSmtpClassPropertyTable_ServerIpAddress},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Security
const QualifierEntry oemSecClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage security configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Failures that trigger a block, at least 2, so a single mistyped password cannot lock an address
// out. The highest count is 16.
const QualifierEntry oemSecClassPropertyTable_IpBlockFailCount[] = {
    {"Min", 7, "2", 0, 0},
    {"Max", 7, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The span in which the failures are counted. With a count of 3 and a window of 60, three failures
// within 60 units lead to a block, while the same three spread over a longer time do not.
const QualifierEntry oemSecClassPropertyTable_IpBlockFailWindow[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// How long a blocked address stays out. It has the same range as the window, 10 to 65535, but is
// set separately and may be shorter or longer.
const QualifierEntry oemSecClassPropertyTable_IpBlockPenaltyTime[] = {
    {"Min", 7, "10", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two mechanisms with a switch each: the range filter with an address and a mask, and blocking
// after failed logins with its three numbers. They can be used together or alone, and the numbers
// matter only when IpBlockEnabled is set.
const ClassPropertyEntry oemSecClassPropertyTable[] = {
    {"IpRangeEnabled", "", 10, nullptr},
    {"IpRangeAddress", "", 14, nullptr},
    {"IpRangeMask", "", 14, nullptr},
    {"IpBlockEnabled", "", 10, nullptr},
    {"IpBlockFailCount", "", 2, oemSecClassPropertyTable_IpBlockFailCount},
    {"IpBlockFailWindow", "", 4, oemSecClassPropertyTable_IpBlockFailWindow},
    {"IpBlockPenaltyTime", "", 4, oemSecClassPropertyTable_IpBlockPenaltyTime},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_User
const QualifierEntry oemUserClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage user accounts", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Sixteen accounts, numbered from 1 and identified by this number. A user name is an ordinary
// property, so renaming an account keeps its identity.
const QualifierEntry oemUserClassPropertyTable_UserID[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 16 characters, the length of the user name field in IPMI. The names for remote shares and
// directory services have much larger limits.
const QualifierEntry oemUserClassPropertyTable_UserName[] = {
    {"MaxLen", 6, "16", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// At most 20 characters, the longest password IPMI 2.0 accepts, and marked Write without Read. A
// provider that lists accounts is not expected to return it.
const QualifierEntry oemUserClassPropertyTable_Password[] = {
    {"MaxLen", 6, "20", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// IPMI levels with one more entry: 15 stands for no access, besides 2 User, 3 Operator and 4
// Admin. None has the highest number, so a test for at least Operator written as code >= 3 would
// also admit 15; it has to be excluded first.
const QualifierEntry oemUserClassPropertyTable_LanPrivilege[] = {
    {"ValueMap", 0, "2,3,4,15", 0, 0},
    {"Values", 0, "User,Operator,Admin,None", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same codes as for the LAN channel, stored separately, so an account can be Admin on one and None
// on the other.
const QualifierEntry oemUserClassPropertyTable_SerialPrivilege[] = {
    {"ValueMap", 0, "2,3,4,15", 0, 0},
    {"Values", 0, "User,Operator,Admin,None", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Rights are spread over several rows: a controller privilege without qualifiers, the two IPMI
// levels and the SOL switch. Disabling an account is a matter of Enabled and does not require
// changes to the others. KivPrivilege has type field 6, the IPMI levels have 2.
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

// OEM_ORVO_ActiveDirectory
const QualifierEntry oemAdClassQualifierTable[] = {
    {"Description", 0, "A class to manage Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Up to 254 characters, while the KivName of the DNS class stops at 63. Here the name is the one
// used towards the directory, so the two properties need not hold the same text.
const QualifierEntry oemAdClassPropertyTable_KivName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The wait for a directory server lies between 15 and 300, so neither 0 nor a very short limit can
// be chosen.
const QualifierEntry oemAdClassPropertyTable_Timeout[] = {
    {"Min", 7, "15", 0, 0},
    {"Max", 7, "300", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_KivDomain[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two schema types, coded 1 and 2 without labels. The role groups for the standard schema are in
// OEM_ORVO_SSAD.
const QualifierEntry oemAdClassPropertyTable_Type[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Three domain controllers can be named, each with the same limit of 254. They are separate
// properties, so a gap, such as the first empty and the second set, can be expressed and must be
// handled by the consumer.
const QualifierEntry oemAdClassPropertyTable_DomainController1[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A global catalog has the same number and form as the domain controller beside it, but it is a
// different role, and the two may name different hosts.
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog1[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_DomainController2[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog2[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_DomainController3[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemAdClassPropertyTable_GlobalCatalog3[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Controllers and catalogs alternate, 1 to 3. The rows after them have no qualifiers: certificate
// checking, single sign-on and two groups for finding servers by DNS SRV lookup, one for domain
// controllers and one for the global catalog. With a lookup enabled the fixed server names are an
// alternative source, so a consumer has to decide between the two.
const ClassPropertyEntry oemAdClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"KivName", "", 0, oemAdClassPropertyTable_KivName},
    {"Timeout", "", 6, oemAdClassPropertyTable_Timeout},
    {"KivDomain", "", 0, oemAdClassPropertyTable_KivDomain},
    {"Type", "", 6, oemAdClassPropertyTable_Type},
    {"DomainController1", "", 0, oemAdClassPropertyTable_DomainController1},
    {"GlobalCatalog1", "", 0, oemAdClassPropertyTable_GlobalCatalog1},
    {"DomainController2", "", 0, oemAdClassPropertyTable_DomainController2},
    {"GlobalCatalog2", "", 0, oemAdClassPropertyTable_GlobalCatalog2},
    {"DomainController3", "", 0, oemAdClassPropertyTable_DomainController3},
    {"GlobalCatalog3", "", 0, oemAdClassPropertyTable_GlobalCatalog3},
    {"CertValidEnabled", "", 10, nullptr},
    {"SSOEnabled", "", 10, nullptr},
    {"ADDSrvLookUpEnabled", "", 10, nullptr},
    {"ADDSrvLookUpUserDomain", "", 10, nullptr},
    {"ADDSrvLookUpDomainName", "", 0, nullptr},
    {"GSrvLookUpEnabled", "", 10, nullptr},
    {"GSrvRootDomainName", "", 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SSAD
const QualifierEntry oemSsadClassQualifierTable[] = {
    {"Description", 0, "A class to manage Standard Schema Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Five role groups, the same number as in the LDAP role class. The id says which slot is used; the
// name and the domain below say which directory group fills it.
const QualifierEntry oemSsadClassPropertyTable_RoleGroupId[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The group name is limited to 254 characters and is kept apart from its domain. Both are needed
// to find the group when two domains use the same group name.
const QualifierEntry oemSsadClassPropertyTable_RoleGroupName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemSsadClassPropertyTable_RoleGroupDomain[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The last property name is spelled as it stands and is the name the object manager receives. It
// has no range, whereas LDAPRoleGroupPrivilege gives 0 to 511.
const ClassPropertyEntry oemSsadClassPropertyTable[] = {
    {"RoleGroupId", "", 2, oemSsadClassPropertyTable_RoleGroupId},
    {"RoleGroupName", "", 0, oemSsadClassPropertyTable_RoleGroupName},
    {"RoleGroupDomain", "", 0, oemSsadClassPropertyTable_RoleGroupDomain},
    {"RoleGroupPrivilge", "", 6, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_LDAP
const QualifierEntry oemLDAPClassQualifierTable[] = {
    {"Description", 0, "A class to manage Open LDAP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// 1024 characters, four times the limit of most other texts in this class; only SearchFilter
// allows as much.
const QualifierEntry oemLDAPClassPropertyTable_ServerName[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Full port range without 0. The schema gives no default, so a choice such as 636 for LDAP over
// TLS has to come from the provider or the user.
const QualifierEntry oemLDAPClassPropertyTable_Port[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The entry under which searches start, as a distinguished name of up to 254 characters. A role
// group name in the LDAP role class may be up to 1024, so a deep tree can fit there and not here.
const QualifierEntry oemLDAPClassPropertyTable_BaseDN[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Names the attribute that holds the login name. It is combined with the base entry and the filter
// to find the user, so it is an attribute name and not a value.
const QualifierEntry oemLDAPClassPropertyTable_UserAttribute[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Names the attribute that lists the members of a group. GroupAttrIsDN tells whether that list
// holds distinguished names or plain user names, so the two must be changed together.
const QualifierEntry oemLDAPClassPropertyTable_GroupAttribute[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The account used to search the directory, given as a distinguished name. It goes with
// BindPassword.
const QualifierEntry oemLDAPClassPropertyTable_BindDN[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Write without Read, like the account password and the IPMI encryption key. Reading the class
// shows the bind account but is not meant to show its password.
const QualifierEntry oemLDAPClassPropertyTable_BindPassword[] = {
    {"MaxLen", 6, "254", 0, 0},
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Filter text of up to 1024 characters, since nested conditions in LDAP syntax grow quickly.
const QualifierEntry oemLDAPClassPropertyTable_SearchFilter[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The rows follow the course of a login: server and port, where and how to search, the group test,
// the account used for searching, and the certificate check. Role groups are not here; each is an
// instance of the LDAP role class.
const ClassPropertyEntry oemLDAPClassPropertyTable[] = {
    {"Enabled", "", 10, nullptr},
    {"ServerName", "", 0, oemLDAPClassPropertyTable_ServerName},
    {"Port", "", 4, oemLDAPClassPropertyTable_Port},
    {"BaseDN", "", 0, oemLDAPClassPropertyTable_BaseDN},
    {"UserAttribute", "", 0, oemLDAPClassPropertyTable_UserAttribute},
    {"GroupAttribute", "", 0, oemLDAPClassPropertyTable_GroupAttribute},
    {"GroupAttrIsDN", "", 10, nullptr},
    {"BindDN", "", 0, oemLDAPClassPropertyTable_BindDN},
    {"BindPassword", "", 0, oemLDAPClassPropertyTable_BindPassword},
    {"SearchFilter", "", 0, oemLDAPClassPropertyTable_SearchFilter},
    {"CertValidationEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_LDAP_ROLE
const QualifierEntry oemLDAPRoleClassQualifierTable[] = {
    {"Description", 0, "A class to manage Open LDAP Role Group configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Slots 1 to 5, as for the standard schema groups. The numbering is separate, so slot 1 here has
// no relation to slot 1 in OEM_ORVO_SSAD.
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupId[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The group is named by its full distinguished name, so one property does what name and domain do
// together in the Active Directory class.
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupDN[] = {
    {"MaxLen", 6, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 511 is 2 to the power of 9 minus 1, so the range covers every combination of nine bits. 0 has
// none of them set; 5, for example, has the first and the third. If a tenth bit were added, Max
// would have to become 1023.
const QualifierEntry oemLDAPRoleClassPropertyTable_LDAPRoleGroupPrivilege[] = {
    {"Max", 7, "511", 0, 0},
    {"Min", 7, "0", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The privilege has type field 6, as RoleGroupPrivilge has in the standard schema class, and the
// id has 2.
const ClassPropertyEntry oemLDAPRoleClassPropertyTable[] = {
    {"LDAPRoleGroupId", "", 2, oemLDAPRoleClassPropertyTable_LDAPRoleGroupId},
    {"LDAPRoleGroupDN", "", 0, oemLDAPRoleClassPropertyTable_LDAPRoleGroupDN},
    {"LDAPRoleGroupPrivilege", "", 6, oemLDAPRoleClassPropertyTable_LDAPRoleGroupPrivilege},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_UserDomain
const QualifierEntry oemUdClassQualifierTable[] = {
    {"Description", 0, "A class to manage User Domain Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Up to forty domains, the largest of the small instance ranges apart from none: users have 16,
// role groups 5. A full listing has to go through all forty slots.
const QualifierEntry oemUdClassPropertyTable_UserDomainId[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// One domain name per instance, with the 254 characters used for names in the Active Directory
// class.
const QualifierEntry oemUdClassPropertyTable_UserDomainName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A plain numbered list. The schema has no switch for an entry, so an unused slot can be
// recognised only by its name.
const ClassPropertyEntry oemUdClassPropertyTable[] = {
    {"UserDomainId", "", 2, oemUdClassPropertyTable_UserDomainId},
    {"UserDomainName", "", 0, oemUdClassPropertyTable_UserDomainName},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_SmartCard
const QualifierEntry oemSmartCardClassQualifierTable[] = {
    {"Description", 0, "A class to manage Active Directory configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Three states: 0 disabled, 1 enabled, 2 enabled together with kivadm. Despite the ending Enabled
// the value is not a yes or no, and both 1 and 2 mean that smart card logon is on.
const QualifierEntry oemSmartCardClassPropertyTable_SCLEnabled[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "SCL Disabled, SCL Enabled, SCL Enabled with kivadm", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The logon state has type field 2 and a value list; the revocation list check is a plain switch
// without qualifiers. Checking for revoked certificates only matters while SCLEnabled is not 0.
const ClassPropertyEntry oemSmartCardClassPropertyTable[] = {
    {"SCLEnabled", "", 2, oemSmartCardClassPropertyTable_SCLEnabled},
    {"CRLEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_Alert
const QualifierEntry oemAlertClassQualifierTable[] = {
    {"Description", 0, "A class to manage Email Alert configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Four e-mail alerts, numbered 1 to 4, the same range as for the trap destinations in the PET
// classes. The numberings are independent of each other.
const QualifierEntry oemAlertClassPropertyTable_AlertID[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 64 characters for one address. Several recipients are set up as several instances and not as a
// list in this text.
const QualifierEntry oemAlertClassPropertyTable_EmailAddress[] = {
    {"MaxLen", 6, "64", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only 32 characters, so the custom text suits a short label such as a machine name and not a full
// message.
const QualifierEntry oemAlertClassPropertyTable_CustomMessage[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each instance has its own switch, so a recipient can be silenced without losing the address. The
// mail server is in OEM_ORVO_SMTP.
const ClassPropertyEntry oemAlertClassPropertyTable[] = {
    {"AlertID", "", 6, oemAlertClassPropertyTable_AlertID},
    {"Enabled", "", 10, nullptr},
    {"EmailAddress", "", 0, oemAlertClassPropertyTable_EmailAddress},
    {"CustomMessage", "", 0, oemAlertClassPropertyTable_CustomMessage},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_PEF
const QualifierEntry oemPefClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PEF configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Filters are numbered 1 to 33 and identified by that number. Min and Max serve here as the limits
// for an enumeration: a client can walk from 1 to 33 without asking for a count.
const QualifierEntry oemPefClassPropertyTable_FilterIndex[] = {
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "33", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// One action per filter: 0 does nothing to the power, 1 powers down, 2 resets, 3 cycles the power.
// None is also the value for a filter that only raises an alert, which is governed by
// EnableAlerts.
const QualifierEntry oemPefClassPropertyTable_FilterAction[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "None,Powerdown,Reset,Powercycle", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Marked Read: the filters are a given set, and a client changes what they do and not what they
// are called.
const QualifierEntry oemPefClassPropertyTable_FilterName[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Action, alerting and the filter switch are three separate properties. A filter with an action of
// 2 still does nothing while FilterEnabled is off, so changing the action alone may have no
// visible effect.
const ClassPropertyEntry oemPefClassPropertyTable[] = {
    {"FilterIndex", "", 6, oemPefClassPropertyTable_FilterIndex},
    {"FilterAction", "", 0, oemPefClassPropertyTable_FilterAction},
    {"FilterName", "", 0, oemPefClassPropertyTable_FilterName},
    {"EnableAlerts", "", 10, nullptr},
    {"FilterEnabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_PET
const QualifierEntry oemPetClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PET configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Four destinations for platform event traps, with the number as the key. The IPv6 class has four
// more under its own numbering.
const QualifierEntry oemPetClassPropertyTable_EventIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The address has type field 14 and no qualifiers, as the IPv4 addresses of the NIC class do. That
// form has no room for an IPv6 address, which is why there is a second class.
const ClassPropertyEntry oemPetClassPropertyTable[] = {
    {"EventIndex", "", 6, oemPetClassPropertyTable_EventIndex},
    {"DestinationAddress", "", 14, nullptr},
    {"Enabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_PETIpv6
const QualifierEntry oemPetIpv6ClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage PETIPV6 configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// Same range as the IPv4 destinations. Destination 1 here and destination 1 there are different
// instances of different classes and can both be active.
const QualifierEntry oemPetIpv6ClassPropertyTable_IPv6EventIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"Key", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Text with a limit of 40, as for the addresses of the IPv6 LAN class, in place of the type field
// 14 used for the IPv4 destination.
const QualifierEntry oemPetIpv6ClassPropertyTable_IPv6DestinationAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The property names carry an IPv6 prefix and so differ from those of the IPv4 class. Code shared
// by the two has to take the names as parameters.
const ClassPropertyEntry oemPetIpv6ClassPropertyTable[] = {
    {"IPv6EventIndex", "", 6, oemPetIpv6ClassPropertyTable_IPv6EventIndex},
    {"IPv6DestinationAddress", "", 0, oemPetIpv6ClassPropertyTable_IPv6DestinationAddress},
    {"IPv6Enabled", "", 10, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_CSR
const QualifierEntry oemCsrClassQualifierTable[] = {
    {"Description", 0, "A class to manage CSR certificates", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The two RSA key lengths offered are 1024 and 2048. Being a list and not a range, it excludes
// everything between them and also 4096.
const QualifierEntry oemCsrClassPropertyTable_KeySize[] = {
    {"ValueMap", 0, "1024,2048", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The name the certificate is issued for. Clients compare it with the address they connect to, so
// it should match the host name in use.
const QualifierEntry oemCsrClassPropertyTable_CommonName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_OrgName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_OrgUnit[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_Locality[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_StateName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two characters, because the country in a certificate subject is an ISO 3166 code of two letters,
// such as DE. A full country name does not fit.
const QualifierEntry oemCsrClassPropertyTable_CountryCode[] = {
    {"MaxLen", 6, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_Email[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The rows make up the subject of a certificate request, with the key size in front. KeySize has
// type field 4, the text fields have 0. The same eight properties come back with a prefix in
// OEM_ORVO_CSRData.
const ClassPropertyEntry oemCsrClassPropertyTable[] = {
    {"KeySize", "", 4, oemCsrClassPropertyTable_KeySize},
    {"CommonName", "", 0, oemCsrClassPropertyTable_CommonName},
    {"OrgName", "", 0, oemCsrClassPropertyTable_OrgName},
    {"OrgUnit", "", 0, oemCsrClassPropertyTable_OrgUnit},
    {"Locality", "", 0, oemCsrClassPropertyTable_Locality},
    {"StateName", "", 0, oemCsrClassPropertyTable_StateName},
    {"CountryCode", "", 0, oemCsrClassPropertyTable_CountryCode},
    {"Email", "", 0, oemCsrClassPropertyTable_Email},
    {nullptr, nullptr, 0, nullptr},
};

// OEM_ORVO_CSRData
const QualifierEntry oemCsrDataClassQualifierTable[] = {
    {"Description", 0, "A class to manage CSR certificates", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};
// The property that the plain CSR class does not have. It is marked Read and not Key, so it is
// reported with the data and does not identify an instance in the schema.
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The same two key sizes as in the CSR class, in a separate copy. Supporting another size means
// extending both lists.
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrKeySize[] = {
    {"ValueMap", 0, "1024,2048", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrCommonName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrOrgName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrOrgUnit[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrLocality[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrStateName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Keeps the limit of two letters from the CSR class. All limits of this class equal those of their
// counterparts, so a request that fits one fits the other.
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrCountryCode[] = {
    {"MaxLen", 6, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrEmail[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Nine rows: the index and then the eight properties of the CSR class in the same order under
// longer names. The offset of one and the prefix mean that neither position nor name carries over
// directly between the two classes.
const ClassPropertyEntry oemCsrDataClassPropertyTable[] = {
    {"cfgKivSecCsrIndex", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrIndex},
    {"cfgKivSecCsrKeySize", "", 4, oemCsrDataClassPropertyTable_cfgKivSecCsrKeySize},
    {"cfgKivSecCsrCommonName", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrCommonName},
    {"cfgKivSecCsrOrgName", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrOrgName},
    {"cfgKivSecCsrOrgUnit", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrOrgUnit},
    {"cfgKivSecCsrLocality", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrLocality},
    {"cfgKivSecCsrStateName", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrStateName},
    {"cfgKivSecCsrCountryCode", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrCountryCode},
    {"cfgKivSecCsrEmail", "", 0, oemCsrDataClassPropertyTable_cfgKivSecCsrEmail},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Each record joins a class name, its qualifier array and its property table. The fields are set
// by position: name, qualifiers, properties, alternate table, variant, choice. Every value is a
// literal or the address of a static object, so the records are ready before any code runs. They
// are visible to other units because oem_classdefs.h declares them extern.
const OemClassDefinition kivDefinition = {"OEM_ORVO_KIV", oemKivClassPropQualifierTable, oemKivClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition systemDefinition = {"OEM_ORVO_System", oemSystemClassPropQualifierTable, oemSystemClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition bmcDefinition = {"OEM_ORVO_BMC", oemBmcClassQualifierTable, oemBmcClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition sensorDefinition = {"OEM_ORVO_Sensor", oemSensorClassPropQualifierTable, oemSensorClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition sensorRedundancyDefinition = {"OEM_ORVO_SensorRedundancy", oemSensorRedundancyClassPropQualifierTable, oemSensorRedundancyClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition powerSupplyDefinition = {"OEM_ORVO_PowerSupply", oemPowerSupplyClassPropQualifierTable, oemPowerSupplyClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// A variant class needs a writable place for its choice, since the record itself is const. With
// static storage it starts zeroed, so made is false and the first definition runs the probe. Each
// variant class has its own object; sharing one would hand the table of one class to another.
OemVariantChoice powerChoice;
// The order of the two tables decides the variant: the OKIV5 table is used when getKivType returns
// 0, the Nokiv table otherwise. Swapping them would still compile, as both have the same type.
const OemClassDefinition powerDefinition = {"OEM_ORVO_POWER", oemPowerClassQualifierTable, oemPowerClassPropertyOKIV5Table, oemPowerClassPropertyNokivTable, OEM_VARIANT_MODULAR, &powerChoice};
const OemClassDefinition watchdogDefinition = {"OEM_ORVO_Watchdog", oemWatchdogClassPropQualifierTable, oemWatchdogClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition serverInfoDefinition = {"OEM_ORVO_ServerInfo", oemServerInfoClassPropQualifierTable, oemServerInfoClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition logRecordDefinition = {"OEM_ORVO_LogRecord", oemLogRecordClassPropQualifierTable, oemLogRecordClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition messageLogDefinition = {"OEM_ORVO_MessageLog", oemMessageLogClassPropQualifierTable, oemMessageLogClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition sELLoggingDefinition = {"OEM_ORVO_SELLogging", oemSELLoggingClassQualifierTable, oemSELLoggingClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// The identifier and the class name differ here. OemDefineClass and OemRemoveClass both use the
// string, so the class is found and removed as OEM_ORVO_LocalConfig.
const OemClassDefinition localConfigurityDefinition = {"OEM_ORVO_LocalConfig", oemLocalConfigClassPropQualifierTable, oemLocalConfigClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition tapvolSDDefinition = {"OEM_ORVO_TapvolSD", oemTapvolSDClassQualifierTable, oemTapvolSDClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// Holds the outcome of the middleware check for the partition class. Removing and defining the
// class again does not reset it.
OemVariantChoice tapvolPartitionChoice;
// The only record with the middleware variant. A result of 0 from KivMwCheckAvail loads the Emu_RW
// table, any other result the Emu_RO table.
const OemClassDefinition tapvolPartitionDefinition = {"OEM_ORVO_TapvolPartition", oemTapvolPartitionClassQualifierTable, oemTapvolPartitionClassPropertyTable_Emu_RW, oemTapvolPartitionClassPropertyTable_Emu_RO, OEM_VARIANT_MIDDLEWARE, &tapvolPartitionChoice};
const OemClassDefinition kmsProfileDefinition = {"OEM_ORVO_KMS_Profile", oemKmsProfileClassQualifierTable, oemKmsProfileClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// Separate from powerChoice although both classes ask getKivType. Each class probes at its own
// first definition and keeps its own answer.
OemVariantChoice nicChoice;
// With getKivType 0 the class gets 37 properties, otherwise 32 with the VLAN rows marked Read.
const OemClassDefinition nicDefinition = {"OEM_ORVO_NIC", oemNicClassQualifierTable, oemNicClassPropertyTable, oemNicClassNokivModPropertyTable, OEM_VARIANT_MODULAR, &nicChoice};
const OemClassDefinition iPv6Definition = {"OEM_ORVO_IPv6LanNetworking", oemIPv6ClassQualifierTable, oemIPv6ClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition iPv6URLDefinition = {"OEM_ORVO_IPv6URL", oemIPv6URLClassQualifierTable, oemIPv6URLClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition dnsDefinition = {"OEM_ORVO_DNS", oemDnsClassQualifierTable, oemDnsClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition iPSecDefinition = {"OEM_ORVO_IPSec", oemIpSecClassQualifierTable, oemIpSecClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition ikeDefinition = {"OEM_ORVO_Ike", oemIkeClassQualifierTable, oemIkeClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition webServerDefinition = {"OEM_ORVO_Webserver", oemWebserverClassPropQualifierTable, oemWebserverClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// Variant none with a null alternate and a null choice: OemChooseProperties returns the properties
// field at once. The same holds for every record here except those of the power, partition and NIC
// classes.
const OemClassDefinition telnetDefinition = {"OEM_ORVO_Telnet", oemTelnetClassPropQualifierTable, oemTelnetClassOKIV5PropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition sshDefinition = {"OEM_ORVO_SSH", oemSshClassPropQualifierTable, oemSshClassOKIV5PropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition smclpDefinition = {"OEM_ORVO_SMCLP", oemSmclpClassPropQualifierTable, oemSmclpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition kivadmDefinition = {"OEM_ORVO_Kivadm", oemKivadmClassPropQualifierTable, oemKivadmClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition consredDefinition = {"OEM_ORVO_ConsoleRedirection", oemConsredClassQualifierTable, oemConsredClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition virtMedDefinition = {"OEM_ORVO_VirtualMedia", oemVmClassPropQualifierTable, oemVmClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// The class name is RemoteImage while the record and its tables have other names; the string is
// the one that counts for the object manager and for clients.
const OemClassDefinition remoteShrDefinition = {"OEM_ORVO_RemoteImage", oemVMediaSharingClassQualifierTable, oemVMediaSharingClassPropertyOKIV5Table, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition remoteSyslogDefinition = {"OEM_ORVO_RemoteSyslog", oemRemoteSysLogClassPropQualifierTable, oemRemoteSysLogClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition serialDefinition = {"OEM_ORVO_Serial", oemSerialClassPropQualifierTable, oemSerialClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition solDefinition = {"OEM_ORVO_SOL", oemSolClassPropQualifierTable, oemSolClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition ipmiSerialDefinition = {"OEM_ORVO_IPMISerial", oemIpmiSerialClassPropQualifierTable, oemIpmiSerialClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition ipmiLanDefinition = {"OEM_ORVO_IPMILan", oemIpmiLanClassPropQualifierTable, oemIpmiLanClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition snmpDefinition = {"OEM_ORVO_SNMP", oemSnmpClassPropQualifierTable, oemSnmpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition smtpDefinition = {"OEM_ORVO_SMTP", oemSmtpClassPropQualifierTable, oemSmtpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition securityDefinition = {"OEM_ORVO_Security", oemSecClassPropQualifierTable, oemSecClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition userDefinition = {"OEM_ORVO_User", oemUserClassPropQualifierTable, oemUserClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition adDefinition = {"OEM_ORVO_ActiveDirectory", oemAdClassQualifierTable, oemAdClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition ssadDefinition = {"OEM_ORVO_SSAD", oemSsadClassQualifierTable, oemSsadClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition lDAPDefinition = {"OEM_ORVO_LDAP", oemLDAPClassQualifierTable, oemLDAPClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition lDAPRoleDefinition = {"OEM_ORVO_LDAP_ROLE", oemLDAPRoleClassQualifierTable, oemLDAPRoleClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition udDefinition = {"OEM_ORVO_UserDomain", oemUdClassQualifierTable, oemUdClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition smartCardDefinition = {"OEM_ORVO_SmartCard", oemSmartCardClassQualifierTable, oemSmartCardClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition alertDefinition = {"OEM_ORVO_Alert", oemAlertClassQualifierTable, oemAlertClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition pefDefinition = {"OEM_ORVO_PEF", oemPefClassPropQualifierTable, oemPefClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition petDefinition = {"OEM_ORVO_PET", oemPetClassPropQualifierTable, oemPetClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition petIpv6Definition = {"OEM_ORVO_PETIpv6", oemPetIpv6ClassPropQualifierTable, oemPetIpv6ClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition csrDefinition = {"OEM_ORVO_CSR", oemCsrClassQualifierTable, oemCsrClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
const OemClassDefinition csrDataDefinition = {"OEM_ORVO_CSRData", oemCsrDataClassQualifierTable, oemCsrDataClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};
// With null class qualifiers OemDefineClass returns success right after creating the class and
// never looks at the other fields. If this class is given properties one day, it needs a qualifier
// array too, because a property table alone would be ignored.
const OemClassDefinition certDefinition = {"OEM_ORVO_Certificate", nullptr, nullptr, nullptr, OEM_VARIANT_NONE, nullptr};
// Second class without tables, handled in the same way as the certificate class. Its record is
// still needed so that the class can be created and removed by name.
const OemClassDefinition pKSSHDefinition = {"OEM_ORVO_PKSSH", nullptr, nullptr, nullptr, OEM_VARIANT_NONE, nullptr};
