// The managed class catalogue: one class-definition routine and one provider
// registration routine over per-class data. Every Oem<Group>Init/Uninit and
// Me<Group>Init/Uninit of the class table is a thin entry over them.
#ifndef KIVADM_OBJECTS_CLASSES_OEM_CLASSES_H
#define KIVADM_OBJECTS_CLASSES_OEM_CLASSES_H

#include "objects/omprovider.h"

// How a class with two property tables chooses between them.
enum OemVariantKind : uint32_t {
  OEM_VARIANT_NONE,
  OEM_VARIANT_MODULAR,     // getKivType non-zero (modular controller) selects the alternate table
  OEM_VARIANT_MIDDLEWARE,  // KivMwCheckAvail 0 (middleware present) keeps the first table, else the alternate
};

// The choice of a variant class, made at its first definition and kept for
// the life of the process.
struct OemVariantChoice {
  bool made;
  const ClassPropertyEntry* table;
};

struct OemClassDefinition {
  const char* className;
  const QualifierEntry* classQualifiers;  // null: a class without qualifiers and properties
  const ClassPropertyEntry* properties;
  const ClassPropertyEntry* alternate;  // the other table of a variant class
  OemVariantKind variant;
  OemVariantChoice* choice;
};

// A class's provider: its name and the record registered for it (the record's
// own name and rights are filled by the object manager).
struct OemProviderDefinition {
  const char* className;
  ProviderRecord record;
};

// Creates the class and loads its tables (the variant chosen once).
CIM_STATUS OemDefineClass(const OemClassDefinition* definition);
CIM_STATUS OemRemoveClass(const OemClassDefinition* definition);
// The property table a definition loads (making the variant choice if needed).
const ClassPropertyEntry* OemChooseProperties(const OemClassDefinition* definition);
// Registers the provider record built from the definition.
CIM_STATUS MeRegisterProvider(const OemProviderDefinition* definition);
CIM_STATUS MeUnregisterProvider(const OemProviderDefinition* definition);

// The two named entries of a class definition unit.
#define OEM_CLASS_ENTRIES(init, uninit, definition)             \
  CIM_STATUS init(void) { return OemDefineClass(&definition); } \
  CIM_STATUS uninit(void) { return OemRemoveClass(&definition); }

#endif
