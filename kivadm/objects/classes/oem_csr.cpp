// Class definition of OEM_ORVO_CSR.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Describes the inputs of a certificate signing request as a schema: one key size and seven text
// fields, each text field limited only by length. The tables are constants with static storage, so
// the pointers that link them up to the definition stay valid for the whole run.
const QualifierEntry oemCsrClassQualifierTable[] = {
    {"Description", 0, "A class to manage CSR certificates", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// A list of allowed values rather than a range: 1024 and 2048 are accepted, while 1536 lies
// between them but is not a listed choice.
const QualifierEntry oemCsrClassPropertyTable_KeySize[] = {
    {"ValueMap", 0, "1024,2048", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// MaxLen sets only an upper limit. Nothing in this table demands a minimum length, so it does not
// mark the name as mandatory.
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
// Two characters fit the two-letter country code that certificate subjects use, such as "US"; a
// full country name would exceed the limit.
const QualifierEntry oemCsrClassPropertyTable_CountryCode[] = {
    {"MaxLen", 6, "2", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemCsrClassPropertyTable_Email[] = {
    {"MaxLen", 6, "254", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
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

// Fields are filled by position, so the order of the two table pointers must match the structure.
const OemClassDefinition definition = {"OEM_ORVO_CSR", oemCsrClassQualifierTable, oemCsrClassPropertyTable,
                                       nullptr,        OEM_VARIANT_NONE,          nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemCsrInit, OemCsrUninit, definition)
