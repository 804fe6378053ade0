// Class definition of OEM_ORVO_DNS.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Lays out the DNS settings class, in which only the two name properties carry limits and the
// remaining properties go without qualifiers.
const QualifierEntry oemDnsClassQualifierTable[] = {
    {"Description", 0, "A class to manage DNS configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// DNS allows at most 63 characters in a single label, so this limit suits a host name without
// dots.
const QualifierEntry oemDnsClassPropertyTable_KivName[] = {
    {"MaxLen", 6, "63", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Much longer than the KivName limit because a domain name may join several labels with dots.
const QualifierEntry oemDnsClassPropertyTable_DomainName[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The rows are independent: no qualifier here links DomainNameDhcp to DomainName, or DhcpEnabled
// to the two servers.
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

const OemClassDefinition definition = {"OEM_ORVO_DNS", oemDnsClassQualifierTable, oemDnsClassPropertyTable,
                                       nullptr,        OEM_VARIANT_NONE,          nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemDnsInit, OemDnsUninit, definition)
