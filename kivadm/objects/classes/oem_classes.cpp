/*
 * Turns a constant definition record into a class in the object manager and takes it away again.
 * Defining creates the class, picks the property table and loads it, and stops at the first status
 * that is not success. A class with two tables fixes its choice at the first definition, so later
 * definitions in the same process load the same rows. Provider records are registered and removed
 * in separate calls, also by class name.
 */
#include "objects/classes/oem_classes.h"

#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"

const ClassPropertyEntry* OemChooseProperties(const OemClassDefinition* definition) {
  if (definition->variant == OEM_VARIANT_NONE || definition->choice == nullptr) {
    return definition->properties;
  }
  OemVariantChoice* choice = definition->choice;
  // The probe runs once per choice object; afterwards the stored table is returned even if the
  // probe would now answer differently.
  if (!choice->made) {
    bool alternate = false;
    if (definition->variant == OEM_VARIANT_MODULAR) {
      alternate = getKivType() != 0;
    } else {
      alternate = KivMwCheckAvail() != 0;
    }
    choice->table = alternate ? definition->alternate : definition->properties;
    choice->made = true;
  }
  return choice->table;
}

CIM_STATUS OemDefineClass(const OemClassDefinition* definition) {
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  CIM_STATUS status = om->CreateClass(definition->className, nullptr);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_ASSERT();
    return status;
  }
  if (definition->classQualifiers == nullptr) {
    return CIM_STATUS_SUCCESS;  // a class that only offers methods
  }
  // The table is chosen only at this point, so a failed create or a class without qualifiers never
  // fixes a variant.
  return om->LoadClassTables(definition->className, definition->classQualifiers, OemChooseProperties(definition));
}

CIM_STATUS OemRemoveClass(const OemClassDefinition* definition) {
  return ObjMgrGetProviderInterface()->DeleteClass(definition->className);
}

CIM_STATUS MeRegisterProvider(const OemProviderDefinition* definition) {
  const CIM_STATUS status = ObjMgrGetProviderInterface()->RegisterProvider(definition->className, &definition->record);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_ASSERT();
  }
  return status;
}

CIM_STATUS MeUnregisterProvider(const OemProviderDefinition* definition) {
  return ObjMgrGetProviderInterface()->UnregisterProvider(definition->className);
}
