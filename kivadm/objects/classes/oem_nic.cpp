// Class definition of OEM_ORVO_NIC.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Two parallel descriptions of OEM_ORVO_NIC are built from constant tables, and a single
// definition hands both to the entry macro. Small qualifier arrays give each property its range,
// value labels or access flag, and the property tables point to them. The first property table has
// 37 properties. The second has the first 32 of those in the same order and adds Read to the three
// VLAN properties. No array is shared between the two sets, so a limit that applies to both has to
// be edited twice.
const QualifierEntry oemNicClassQualifierTable[] = {
    {"Description", 0, "A class to manage NIC configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The address is the one property in the first table whose qualifiers include Read.
const QualifierEntry oemNicClassPropertyTable_MacAddress[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two values are allowed, 0 and 1. No ValueMap accompanies them, so these tables give no labels
// for the two settings.
const QualifierEntry oemNicClassPropertyTable_Speed[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Bounded to 0 and 1 like Speed, again without labels.
const QualifierEntry oemNicClassPropertyTable_Duplex[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// 576 is the datagram size that every IPv4 host must be able to accept, and 1500 is the usual
// Ethernet payload, so jumbo frames fall outside the range. The limits are stored as text even
// though the property is numeric.
const QualifierEntry oemNicClassPropertyTable_MTU[] = {
    {"Min", 7, "576", 0, 0},
    {"Max", 7, "1500", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// This range and the one for TcpRetransmitMax are independent. A minimum of 500 with a maximum of
// 8 satisfies both arrays, because no row relates the two properties.
const QualifierEntry oemNicClassPropertyTable_TcpRetransmitMin[] = {
    {"Min", 7, "2", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The floor is 8 rather than 2, while the ceiling of 1024 equals that of TcpRetransmitMin.
const QualifierEntry oemNicClassPropertyTable_TcpRetransmitMax[] = {
    {"Min", 7, "8", 0, 0},
    {"Max", 7, "1024", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassPropertyTable_TcpMsl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// TTL is an 8-bit field in the IPv4 header, hence 255 at the top. Zero is excluded because a
// packet with that TTL cannot be forwarded.
const QualifierEntry oemNicClassPropertyTable_IpTtl[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is accepted here, unlike in IpTtl, and the ceiling of 200 matches TcpMsl.
const QualifierEntry oemNicClassPropertyTable_ReassTtl[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "200", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassPropertyTable_SrttBase[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "256", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The default starts at 6 and reaches 384, while SrttBase spans 0 to 256. A value such as 300 is
// therefore valid here but too large for SrttBase.
const QualifierEntry oemNicClassPropertyTable_SrttDefault[] = {
    {"Min", 7, "6", 0, 0},
    {"Max", 7, "384", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// An 802.1Q VLAN ID has 12 bits, giving 0 to 4095. Both end values are reserved, which leaves 1 to
// 4094.
const QualifierEntry oemNicClassPropertyTable_VLanId[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4094", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The 802.1Q priority field has three bits, so eight levels from 0 to 7 exist.
const QualifierEntry oemNicClassPropertyTable_VLanPriority[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "7", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// ValueMap and Values are matched by position in their comma-separated lists, so 2 stands for "KIV
// Dedicated NIC". Both lists must keep the same number of items, and a label cannot contain a
// comma without shifting the ones after it.
const QualifierEntry oemNicClassPropertyTable_Mode[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Shared NIC,Shared NIC with Teaming-LOM2,KIV Dedicated NIC,Shared NIC with Teaming-All LOMs", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The seven numbers follow the mode numbering of the Linux bonding driver, for example 1 for
// Active-Backup and 4 for 802.3ad. Reordering the labels would change what a stored number means
// to a reader.
const QualifierEntry oemNicClassPropertyTable_TeamingMode[] = {
    {"ValueMap", 0, "0,1,2,3,4,5,6", 0, 0},
    {"Values", 0, "Balance-RR,Active-Backup,Balance XOR,Broadcast,802.3ad,Balance-TLB,Balance-ALB", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Link monitoring has two forms here: 0 is Link Status and 1 is ARP. The ARP interval and target
// below belong to the second form.
const QualifierEntry oemNicClassPropertyTable_TeamingPollMode[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Link Status,ARP", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The lowest interval is 500, so zero is not a valid way to switch ARP polling off through this
// property.
const QualifierEntry oemNicClassPropertyTable_TeamingArpInterval[] = {
    {"Min", 7, "500", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the length is limited. A dotted IPv4 address needs at most 15 characters, so 255 leaves
// ample room, and the property row uses 0 rather than the 14 used for IpAddress.
const QualifierEntry oemNicClassPropertyTable_TeamingArpTarget[] = {
    {"MaxLen", 6, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// LACP is the protocol behind the 802.3ad teaming mode, number 4 in TeamingMode. Here 0 means Slow
// and 1 means Fast.
const QualifierEntry oemNicClassPropertyTable_TeamingLacpRate[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {"Values", 0, "Slow,Fast", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is within range, so a link loss may be acted on without a delay.
const QualifierEntry oemNicClassPropertyTable_TeamingDownDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemNicClassPropertyTable_TeamingUpDelay[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The floor is 100, unlike the two delay properties, which may be 0.
const QualifierEntry oemNicClassPropertyTable_TeamingMiiMon[] = {
    {"Min", 7, "100", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Value and label coincide for 1 and 2, but 0 is labelled "None", so zero is a real choice and not
// an unset value.
const QualifierEntry oemNicClassPropertyTable_TeamingPrimary[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "None,1,2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A null last column means the property has no qualifiers of its own, as with Enabled or Gateway.
// The third column has to suit the kind of value: the three IP settings use 14, the on/off
// settings use 10. The last five rows, from NicSelection to LOMLinkMode, appear in this table
// only.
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

// From here the arrays serve the second property table. Most repeat the limits above, and changing
// one of them leaves the first table untouched.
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
// Same limits as in the first table: 576 and 1500 are accepted, 1501 is not.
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
// The first table gives VLanEnabled no qualifiers at all. Here it gains Read, as do the VLAN ID
// and priority.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanEnabled[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The range of 1 to 4094 is kept and Read is added to it, so the row still documents which IDs can
// be reported.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanId[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4094", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Range and Read are combined in the same way as for VLanId.
const QualifierEntry oemNicClassNokivModPropertyTable_VLanPriority[] = {
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "7", 0, 0},
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// All four modes remain listed, with the same numbers and labels as in the first table, so a
// number reads the same under either one.
const QualifierEntry oemNicClassNokivModPropertyTable_Mode[] = {
    {"ValueMap", 0, "0,1,2,3", 0, 0},
    {"Values", 0, "Shared NIC,Shared NIC with Teaming-LOM2,KIV Dedicated NIC,Shared NIC with Teaming-All LOMs", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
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
const QualifierEntry oemNicClassNokivModPropertyTable_TeamingPrimary[] = {
    {"ValueMap", 0, "0,1,2", 0, 0},
    {"Values", 0, "None,1,2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Ends at TeamingPrimary, without the five rows that close the first table. Each row must name the
// arrays of this set; pointing VLanId at the first set would compile but drop its Read flag.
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

// Not const, unlike the tables around it, and declared ahead of the definition because that takes
// its address.
OemVariantChoice choice;
// The initialiser is positional, and both property tables have the same type, so swapping them
// would compile without a warning. OEM_VARIANT_MODULAR goes together with the second table and the
// address of choice.
const OemClassDefinition definition = {"OEM_ORVO_NIC",           oemNicClassQualifierTable,
                                       oemNicClassPropertyTable, oemNicClassNokivModPropertyTable,
                                       OEM_VARIANT_MODULAR,      &choice};

}  // namespace

// Stands outside the unnamed namespace, so what the macro declares does not get internal linkage
// from it, while definition is still visible here.
OEM_CLASS_ENTRIES(OemNicInit, OemNicUninit, definition)
