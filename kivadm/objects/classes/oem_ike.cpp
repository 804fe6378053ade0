// Class definition of OEM_ORVO_Ike.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes key exchange entries as a keyed class, where a small read-only number tells instances
// apart and the other properties hold the settings of each one. Most of the settings are plain
// numbers with an upper bound and no labels, so their meanings cannot be learned from these
// tables.
const QualifierEntry oemIkeClassQualifierTable[] = {
    {"Description", 0, "A class to manage Ike configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Key makes this property part of an instance's identity, and Read keeps clients from changing it.
// With a range of 1 to 4, at most four instances can have distinct identifiers.
const QualifierEntry oemIkeClassPropertyTable_IKeyExchangeId[] = {
    {"Read", 10, "1", 0, 0}, {"Key", 10, "1", 0, 0},      {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},   {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_FilterPolicyName[] = {
    {"MaxLen", 6, "20", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Forty characters hold a fully written IPv6 address: eight groups of four hex digits plus seven
// colons make 39.
const QualifierEntry oemIkeClassPropertyTable_RemoteAddress[] = {
    {"MaxLen", 6, "40", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_RemotePrefix[] = {
    {"MaxLen", 6, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Zero is outside the range, so a lifetime has to be at least 1. The unit is not stated in the
// qualifiers.
const QualifierEntry oemIkeClassPropertyTable_SAlifetime[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Only the top value is given, so 2 is allowed and 3 is not. DHgroup, Encryption and Hash follow
// the same pattern with a top value of 1.
const QualifierEntry oemIkeClassPropertyTable_PFSmode[] = {
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_DHgroup[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_Authentication[] = {
    {"Max", 7, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_Encryption[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemIkeClassPropertyTable_Hash[] = {
    {"Max", 7, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The type code in the third column is separate from the qualifier list, so widening a range also
// means checking that the declared type can hold the new maximum.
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

const OemClassDefinition definition = {"OEM_ORVO_Ike", oemIkeClassQualifierTable, oemIkeClassPropertyTable,
                                       nullptr,        OEM_VARIANT_NONE,          nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemIkeInit, OemIkeUninit, definition)
