// Class definition of OEM_ORVO_KMS_Profile.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

#include "kivcommon/tracelog.h"

namespace {

// Describes the OEM_ORVO_KMS_Profile class in constant tables and registers or removes it through
// two functions written out in full. Both functions pass the address of the same definition, which
// is how removal refers to the class that init defined. The definition leads to the property
// table, and that leads to the qualifier arrays, each ended by a null row.
const QualifierEntry oemKmsProfileClassQualifierTable[] = {
    {"Description", 0, "A class to manage KMSProfile Configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The index is constrained by a length of 32 and not by a Min and Max pair.
const QualifierEntry oemKmsProfileClassPropertyTable_KmsProfileIndex[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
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
const ClassPropertyEntry oemKmsProfileClassPropertyTable[] = {
    {"KmsProfileIndex", "", 0, oemKmsProfileClassPropertyTable_KmsProfileIndex},
    {"KmsProfileIPAddress", "", 0, oemKmsProfileClassPropertyTable_KmsProfileIPAddress},
    {"KmsProfilePortNumber", "", 0, oemKmsProfileClassPropertyTable_KmsProfilePortNumber},
    {"KmsProfileTimeout", "", 0, oemKmsProfileClassPropertyTable_KmsProfileTimeout},
    {"KmsProfileDevGroup", "", 0, oemKmsProfileClassPropertyTable_KmsProfileDevGroup},
    {nullptr, nullptr, 0, nullptr},
};

const OemClassDefinition definition = {"OEM_ORVO_KMS_Profile",
                                       oemKmsProfileClassQualifierTable,
                                       oemKmsProfileClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Returns the status of OemDefineClass unchanged, so a caller sees a failed definition directly.
// The pointer it passes refers to static data and stays valid after the call returns.
CIM_STATUS OemKmsProfileInit(void) {
  // Logged before the call, so the line shows an attempt and not a success. It reads
  // "OemKmsProfileInit: defining OEM_ORVO_KMS_Profile".
  TRACE_DEBUG("OemKmsProfileInit: defining %s\n", definition.className);
  return OemDefineClass(&definition);
}

// Counterpart of OemKmsProfileInit; it also returns the callee's status as is, but writes no trace
// line.
CIM_STATUS OemKmsProfileUninit(void) { return OemRemoveClass(&definition); }
