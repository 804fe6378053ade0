// Class definition of OEM_ORVO_IPSec.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_IPSec class as constant data and ties that data to an init and uninit
// pair. Small qualifier arrays hang off the rows of one property table, and the definition points
// to that table and to the class-level qualifiers. No lengths are stored anywhere, so an all-null
// row has to close each array. Limits such as Min, Max and MaxLen are declared as text; no check
// runs here.
const QualifierEntry oemIpSecClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPSec configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The Key row makes this property the one that identifies an instance, with ids from 1 to 16. An
// id of 0 lies outside the declared range.
const QualifierEntry oemIpSecClassPropertyTable_IPSecurityId[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "16", 0, 0},  {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_FilterPolicyName[] = {
    {"MaxLen", 6, "20", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_RemoteAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_RemotePrefix[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_ProtocolPort[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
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
const QualifierEntry oemIpSecClassPropertyTable_TransformGroup[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "3", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// ValueMap and Values pair up by position, so both lists must keep the same length and order: the
// fourth entries match 4 with AES-CTR, the fifth 8 with HMAC-SHA1.
const QualifierEntry oemIpSecClassPropertyTable_TransformGroupSetting[] = {
    {"ValueMap", 0, "0,1,2,4,8,10,20", 0, 0},
    {"Values", 0, "NoEncryption,3DES-CBC,AES-CBC,AES-CTR,HMAC-SHA1,AES-XCBC-MAC,HMAC-MD5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_TunnelAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIpSecClassPropertyTable_TunnelTransformGroup[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "3", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Holds the same two lists as the TransformGroupSetting table but as a separate copy, so a change
// to one does not reach the other.
const QualifierEntry oemIpSecClassPropertyTable_TunnelTransformGroupSetting[] = {
    {"ValueMap", 0, "0,1,2,4,8,10,20", 0, 0},
    {"Values", 0, "NoEncryption,3DES-CBC,AES-CBC,AES-CTR,HMAC-SHA1,AES-XCBC-MAC,HMAC-MD5", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The direction properties have no qualifier array, so a null last field does not mean the end;
// only a null name does. Each array named here must be declared above.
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

const OemClassDefinition definition = {
    "OEM_ORVO_IPSec", oemIpSecClassQualifierTable, oemIpSecClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

// The entry names passed here are what other code links against, since the definition itself is
// local to this source file.
OEM_CLASS_ENTRIES(OemIPSecInit, OemIPSecUninit, definition)
