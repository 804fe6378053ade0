// Class definition of OEM_ORVO_IPv6LanNetworking.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the OEM_ORVO_IPv6LanNetworking class as constant tables: the configured address and
// DNS settings, the link-local address, and a run of numbered extended addresses. Each property
// row points to its own qualifier array, and the definition gathers the property table and the
// class qualifiers for the init and uninit pair. Everything is linked by plain pointers without
// counts, so the null closing rows are what bounds a walk over the data. The properties that carry
// a Read row are the link-local and extended ones; the configured ones have none.
const QualifierEntry oemIPv6ClassQualifierTable[] = {
    {"Description", 0, "A class to manage IPv6 configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// An IPv6 address written in full has eight groups of four hex digits and seven colons, 32 + 7 =
// 39 characters, so it fits the limit of 40. The gateway, DNS, link-local and extended address
// tables use the same limit.
const QualifierEntry oemIPv6ClassPropertyTable_Address[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_Gateway[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// An IPv6 address has 128 bits, which gives the upper bound. A prefix of 64 is within the range,
// while 0 and 129 are outside it.
const QualifierEntry oemIPv6ClassPropertyTable_PrefixLen[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The Read row is what sets this apart from the configured Address table, whose length limit is
// the same.
const QualifierEntry oemIPv6ClassPropertyTable_LinkLocalAddress[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress2[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The two DNS tables are identical but separate, so a new limit for one server has to be repeated
// for the other.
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
// Uses the same 1 to 128 bounds as the configured PrefixLen, with a Read row added.
const QualifierEntry oemIPv6ClassPropertyTable_LinkLocalPrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The declared range is not derived from the number of address properties in this class. The
// numbered slots run from 2 to 15, which is 14 addresses, and raising this maximum adds no slot.
const QualifierEntry oemIPv6ClassPropertyTable_NumberOfExtendedIP[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "255", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// From here to slot 15 the tables come in pairs, a prefix length and then its address, and each
// pair repeats the same limits. The number in the name is the only thing that joins the two:
// ExtAddr7PrefixLength belongs to ExtendedAddress7. A limit meant for all slots has to be changed
// in every pair.
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr3PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Has the same rows as the ExtendedAddress2 table; the numbering starts at 2, and there is no
// ExtendedAddress1 property.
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
// Last numbered slot. One more slot would need a prefix table, an address table and two rows in
// the property table, placed before its null row; an array that is declared but not listed there
// would never be part of the class.
const QualifierEntry oemIPv6ClassPropertyTable_ExtAddr15PrefixLength[] = {
    {"Read", 10, "1", 0, 0},
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "128", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIPv6ClassPropertyTable_ExtendedAddress15[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Lists 39 properties, of which 31 point to a qualifier array with a Read row. The very first row,
// Enabled, already has a null last field because it has no qualifiers, so a reader must stop on
// the null name and not on the null pointer. Slots 3 to 15 sit in order as prefix and address
// pairs, but slot 2 is split: its address comes before the DNS rows and its prefix length after
// them. When adding a row, check that the name and the array agree, since the compiler accepts an
// array from another slot without complaint.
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

// The initializers are positional, so the class qualifiers must stay before the property table.
// The unnamed namespace gives this object internal linkage, which lets the other class sources use
// the name definition too without a clash at link time.
const OemClassDefinition definition = {"OEM_ORVO_IPv6LanNetworking",
                                       oemIPv6ClassQualifierTable,
                                       oemIPv6ClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Must follow the definition, because the macro takes it by name along with the two entry names.
OEM_CLASS_ENTRIES(OemIPv6Init, OemIPv6Uninit, definition)
