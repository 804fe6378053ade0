// The object manager as class definitions and providers reach it: the static
// rows classes are built from, the records the object manager keeps, the
// provider record, the 16-slot provider table and the class table that defines
// classes on first use.
#ifndef KIVADM_OBJECTS_OMPROVIDER_H
#define KIVADM_OBJECTS_OMPROVIDER_H

#include <cstdint>

#include "kivcommon/list.h"
#include "objects/omapi.h"

// ---- Static rows of the class definitions (read-only data) ----

// A row with a null name ends a table. The flag words are stored with the
// qualifier and not consulted.
struct QualifierEntry {
  const char* name;
  uint32_t type;
  const char* value;
  uint32_t flag1;
  uint32_t flag2;
};

// A row with a null name ends a table. The default text is data of the table
// only: the object manager never copies or reads it.
struct ClassPropertyEntry {
  const char* name;
  const char* defaultValue;
  uint32_t type;                     // PropertyType (common/strlib.h)
  const QualifierEntry* qualifiers;  // or null
};

// ---- Records kept by the object manager (texts live in its name arena) ----

// A class or property qualifier; handed out by ObjMgrGetPropertyQualifier.
struct PropertyQualifier {
  char* name;
  uint32_t type;
  char* value;
  uint32_t flag1;
  uint32_t flag2;
};

// A property of a class; handed out by ObjMgrGetPropertyDescriptor.
struct PropertyDescriptor {
  char* name;
  uint32_t reserved;     // always 0
  uint32_t type;         // PropertyType
  ListNode* qualifiers;  // PropertyQualifier payloads, in creation order
};

struct ObjMgrClass {
  char* name;
  ObjMgrClass* parent;   // or null
  ListNode* properties;  // PropertyDescriptor payloads, in creation order
  ListNode* qualifiers;  // class qualifiers (PropertyQualifier form)
};

// ---- Provider record ----

struct ProviderRecord;

// Accessor shapes of a plain provider property table: the getter writes the
// value as text into the caller's buffer, the setter takes the value text.
typedef uint32_t (*ProviderPropertyGetter)(char* buffer, uint16_t size);
typedef uint32_t (*ProviderPropertySetter)(const char* value);

// Row of a provider property table; a null name ends the table. A row without
// getter is write-only, one without setter read-only.
struct ProviderPropertyRow {
  const char* name;
  ProviderPropertyGetter getter;
  ProviderPropertySetter setter;
};

// Accessor shapes of an indexed table: the 1-based object index comes first.
typedef uint32_t (*IndexedPropertyGetter)(uint32_t index, char* buffer, uint16_t size);
typedef uint32_t (*IndexedPropertySetter)(uint32_t index, const char* value);

// Row of an indexed provider property table (the indexed providers take the
// index from the object path).
struct IndexedPropertyRow {
  const char* name;
  IndexedPropertyGetter getter;
  IndexedPropertySetter setter;
};

typedef CIM_STATUS (*ProviderPropertyValidateFn)(ProviderRecord* record, const char* className, const char* property,
                                                 const char* value, const ProviderPropertyRow* table);
typedef CIM_STATUS (*ProviderGetInstanceFn)(ProviderRecord* record, const char* path, const char* filter,
                                            Instance* instance);
typedef CIM_STATUS (*ProviderPathFn)(ProviderRecord* record, const char* path);
typedef CIM_STATUS (*ProviderModifyInstanceFn)(ProviderRecord* record, const char* path, const char* pairs);
typedef CIM_STATUS (*ProviderEnumerateInstancesFn)(ProviderRecord* record, const char* className, uint32_t word,
                                                   InstanceList* list);
typedef CIM_STATUS (*ProviderEnumerateInstanceNamesFn)(ProviderRecord* record, const char* className,
                                                       InstanceNameList* list);
typedef CIM_STATUS (*ProviderGetPropertyFn)(ProviderRecord* record, const char* path, const char* property,
                                            uint16_t size, char* buffer);
typedef CIM_STATUS (*ProviderSetPropertyFn)(ProviderRecord* record, const char* path, const char* property,
                                            const char* value);
typedef CIM_STATUS (*ProviderInvokeMethodFn)(ProviderRecord* record, const char* path, const char* method,
                                             const char* arguments, uint32_t outputSize, char* output,
                                             uint32_t* methodStatus);

enum : uint32_t {
  PROVIDER_NAME_SIZE = 64,
  PROVIDER_CAPABILITY = 14,  // the capability byte of every record
  PROVIDER_LOOKUP_MASK = 2,  // what the object manager's lookup asks for
};

// The record a provider registers; the object manager keeps its own copy and
// writes the calling session's rights record into it before every call.
// A null operation makes the object manager answer 7 for it.
struct ProviderRecord {
  char className[PROVIDER_NAME_SIZE];
  const ProviderPropertyRow* propertyTable;  // or null
  const IndexedPropertyRow* indexedTable;    // the table of an indexed class, or null
  KivAuthContext* rights;
  uint8_t capability;
  ProviderPropertyValidateFn PropertyValidate;
  ProviderGetInstanceFn GetInstance;
  ProviderPathFn CreateInstance;
  ProviderPathFn DeleteInstance;
  ProviderModifyInstanceFn ModifyInstance;
  ProviderEnumerateInstancesFn EnumerateInstances;
  ProviderEnumerateInstanceNamesFn EnumerateInstanceNames;
  ProviderGetPropertyFn GetProperty;
  ProviderSetPropertyFn SetProperty;
  ProviderInvokeMethodFn InvokeMethod;
};

// ---- Provider-side table, slots in their fixed order ----

struct ObjMgrProviderInterface {
  CIM_STATUS (*RegisterProvider)(const char* className, const ProviderRecord* record);    // 0
  CIM_STATUS (*UnregisterProvider)(const char* className);                                // 1
  CIM_STATUS (*CreateClass)(const char* className, const char* parentName);               // 2
  CIM_STATUS (*DeleteClass)(const char* className);                                       // 3
  CIM_STATUS (*AddProperty)(const char* className, const char* property, uint32_t type);  // 4
  CIM_STATUS(*AddClassQualifier)
  (const char* className, const char* name, uint32_t type, const char* value, uint32_t flag1, uint32_t flag2);  // 5
  CIM_STATUS(*AddPropertyQualifier)
  (const char* className, const char* property, const char* name, uint32_t type, const char* value, uint32_t flag1,
   uint32_t flag2);  // 6
  CIM_STATUS(*LoadClassTables)
  (const char* className, const QualifierEntry* classQualifiers,
   const ClassPropertyEntry* properties);                                                      // 7
  CIM_STATUS (*CheckPropertyName)(const char* className, const char* property);                // 8
  Instance* (*InitInstance)(void* buffer, uint32_t size);                                      // 9
  CIM_STATUS (*InstanceSetObjectPath)(Instance* instance, const char* path);                   // 10
  CIM_STATUS (*InstanceAddProperty)(Instance* instance, const char* name, const char* value);  // 11
  InstanceList* (*InitInstanceList)(void* buffer, uint32_t size);                              // 12
  CIM_STATUS (*InstanceListAddInstance)(InstanceList* list, Instance* instance);               // 13
  InstanceNameList* (*InitInstanceNameList)(void* buffer, uint32_t size);                      // 14
  CIM_STATUS (*Reserved)(void);                                                                // 15
};

const ObjMgrProviderInterface* ObjMgrGetProviderInterface(void);

// ---- The class table (the class catalogue) ----

typedef CIM_STATUS (*ManagedClassFn)(void);

// Row of the class table; a row with a null name ends it.
struct ManagedClassEntry {
  const char* className;
  ManagedClassFn classInit;
  ManagedClassFn classUninit;
  ManagedClassFn providerInit;
  ManagedClassFn providerUninit;
};

// Defined by the class catalogue: its rows and its teardown (every row's
// class removal once, results ignored; 0).
extern const ManagedClassEntry managedClassTable[];
CIM_STATUS OemClassesUninit(void);

// Defines one class and registers its provider from the class table: 6 when
// no row names it, else the definition's or the registration's status.
CIM_STATUS ManagedSystemInitClassAndProvider(const char* className);

// ---- Object manager internals shared by its units ----

CIM_STATUS ObjMgrInit(void);
CIM_STATUS ObjMgrUninit(void);
ObjMgrClass* ObjMgrFindClass(const char* className);
// The provider registered for the class (defining the class first when it is
// not defined yet) whose capability has a bit of mask, or null.
ProviderRecord* ObjMgrGetProviderObject(const char* className, uint8_t mask);

// The functions behind the two tables (slot order of each table).
CIM_STATUS ObjMgrRegisterProvider(const char* className, const ProviderRecord* record);
CIM_STATUS ObjMgrUnregisterProvider(const char* className);
CIM_STATUS ObjMgrCreateClass(const char* className, const char* parentName);
CIM_STATUS ObjMgrDeleteClass(const char* className);
CIM_STATUS ObjMgrAddProperty(const char* className, const char* property, uint32_t type);
CIM_STATUS ObjMgrAddClassQualifier(const char* className, const char* name, uint32_t type, const char* value,
                                   uint32_t flag1, uint32_t flag2);
CIM_STATUS ObjMgrAddPropertyQualifier(const char* className, const char* property, const char* name, uint32_t type,
                                      const char* value, uint32_t flag1, uint32_t flag2);
CIM_STATUS ObjMgrLoadClassTables(const char* className, const QualifierEntry* classQualifiers,
                                 const ClassPropertyEntry* properties);
CIM_STATUS ObjMgrCheckPropertyName(const char* className, const char* property);
PropertyDescriptor* ObjMgrGetPropertyDescriptor(const char* className, const char* property);
PropertyQualifier* ObjMgrGetPropertyQualifier(const char* className, const char* property, const char* qualifier);
CIM_STATUS ObjMgrValidateProperty(const char* className, const char* property, const char* value);
// The pair-by-pair validation that precedes ModifyInstance.
CIM_STATUS ObjMgrValidatePairList(const char* className, const char* pairs);

#endif
