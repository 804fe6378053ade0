// Class definition of OEM_ORVO_SMTP.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Class-level qualifiers; the row with the null name has to remain last.
const QualifierEntry oemSmtpClassPropQualifierTable[] = {
    {"Description", 0, "A class to manage SMTP configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The limit of 256 characters is far above the 15 that a dotted IPv4 address can need, so length
// alone does not prove that the text is an address.
const QualifierEntry oemSmtpClassPropertyTable_ServerIpAddress[] = {
    {"MaxLen", 6, "256", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A single property followed by the end row.
const ClassPropertyEntry oemSmtpClassPropertyTable[] = {
    {"ServerIpAddress", "", 0, oemSmtpClassPropertyTable_ServerIpAddress},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {
    "OEM_ORVO_SMTP", oemSmtpClassPropQualifierTable, oemSmtpClassPropertyTable, nullptr, OEM_VARIANT_NONE, nullptr};

}  // namespace

OEM_CLASS_ENTRIES(OemSmtpInit, OemSmtpUninit, definition)
