// Class definition of OEM_ORVO_CSRData.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Declares a second signing request class, with the same descriptive text as OEM_ORVO_CSR but
// prefixed property names and an extra index. The limits are repeated here rather than shared, so
// a change to a key size or length in one class does not reach the other and has to be made in
// both where they should agree.
const QualifierEntry oemCsrDataClassQualifierTable[] = {
    {"Description", 0, "A class to manage CSR certificates", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The index has no counterpart in OEM_ORVO_CSR. It is marked Read and limited by MaxLen, so 32 is
// a number of characters and not the highest index.
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Offers the same two sizes as KeySize in OEM_ORVO_CSR. There is no Values list, so clients see
// the plain numbers without labels.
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
// The one subject field with a short limit: two characters for a country code, against 254 for the
// other subject fields.
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrCountryCode[] = {
    {"MaxLen", 6, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrDataClassPropertyTable_cfgKivSecCsrEmail[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Each row ties a property name to its qualifier list by pointer, so a list has to be declared
// above this table. Pairing a row with the wrong list would still compile, because all the lists
// have the same type.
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

// The name "definition" recurs in the sibling class files without clashing, because the unnamed
// namespace gives each source file its own.
const OemClassDefinition definition = {"OEM_ORVO_CSRData",
                                       oemCsrDataClassQualifierTable,
                                       oemCsrDataClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemCsrDataInit, OemCsrDataUninit, definition)
