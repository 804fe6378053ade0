// Class definition of OEM_ORVO_ConsoleRedirection.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Publishes a class schema as constant data: property tables feed a class table, the class table
// feeds the definition, and the definition goes to the entry macro. No table stores its length.
// Each ends in a row whose name is null, so new rows belong before that row, and dropping it would
// let a walk run past the array.
const QualifierEntry oemConsredClassQualifierTable[] = {
    {"Description", 0, "A class to manage Console Redirection services", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Bounds are written as text, not numbers, and both ends count: 1 and 4 are valid session limits,
// 0 and 5 are not.
const QualifierEntry oemConsredClassPropertyTable_MaxSessions[] = {
    {"Min", 7, "1", 0, 0},
    {"Max", 7, "4", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Read marks the session count as something clients can query but not set, unlike MaxSessions,
// which carries a range instead.
const QualifierEntry oemConsredClassPropertyTable_ActiveSessions[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Starting at 1024 keeps the port out of the well-known range 0 to 1023, and 65535 is the highest
// port a 16-bit number can hold.
const QualifierEntry oemConsredClassPropertyTable_KMPortNumber[] = {
    {"Min", 7, "1024", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemConsredClassPropertyTable_VideoPortNumber[] = {
    {"Min", 7, "1024", 0, 0},
    {"Max", 7, "65535", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemConsredClassPropertyTable_IEConsoleRedirectUsesJava[] = {
    {"ValueMap", 0, "0,1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// ValueMap and Values pair up by position, so value 1 reads as "Read Only". Adding a level means
// extending both lists and raising Max together.
const QualifierEntry oemConsredClassPropertyTable_AccessPrivilege[] = {
    {"Min", 7, "0", 0, 0},          {"Max", 7, "2", 0, 0},
    {"ValueMap", 0, "0,1,2", 0, 0}, {"Values", 0, "Deny,Read Only,Full Access", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// A null last column means the property has no qualifiers of its own, so a reader must test it
// before walking the list.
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

const OemClassDefinition definition = {"OEM_ORVO_ConsoleRedirection",
                                       oemConsredClassQualifierTable,
                                       oemConsredClassPropertyTable,
                                       nullptr,
                                       OEM_VARIANT_NONE,
                                       nullptr};

}  // namespace

// Sits outside the unnamed namespace so that the two entry names can be visible to other source
// files, while the tables and the definition stay private to this one.
OEM_CLASS_ENTRIES(OemConsredInit, OemConsredUninit, definition)
