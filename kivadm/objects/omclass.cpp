// Class records, their properties and qualifiers, provider registration, the
// descriptor and qualifier reads, and the validation of written values.
#include <cstring>

#include "kivcommon/list.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/instance.h"
#include "objects/nvpair.h"
#include "objects/omprovider.h"
#include "objects/omstate.h"

namespace {

// A text property without a MaxLen qualifier may hold this many characters.
constexpr size_t kDefaultTextLimit = 1025;
// Item sizes of the ValueMap walk and of the pair-by-pair validation.
constexpr uint8_t kValueMapItemSize = 255;
constexpr uint8_t kPairNameSize = 64;
// An array of this size holds at most 1024 characters and the terminator, and
// ObjMgrValidatePairList refuses a value that does not fit rather than checking a shortened one.
constexpr uint16_t kPairValueSize = 1025;

// Null counts as empty, so callers can test an optional or missing name in one step before they
// call strlen or walk a list with it.
bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Returns the first record whose name matches, or null, and the result points into the list itself
// rather than to a copy. Since appendQualifier does not look for duplicates, a second qualifier of
// the same name is never reached through this search. The traced flag writes every visited name to
// the debug log; the validation passes false.
PropertyQualifier* findQualifier(ListNode* qualifiers, const char* name, bool traced) {
  for (ListNode* node = ListGetFirst(qualifiers); node != nullptr; node = ListGetNext(node)) {
    PropertyQualifier* qualifier = static_cast<PropertyQualifier*>(node->payload);
    if (traced) {
      TRACE_DEBUG("Qualifier Object Name = %s \n\n", qualifier->name);
    }
    if (StrEqual(qualifier->name, name)) {
      return qualifier;
    }
  }
  return nullptr;
}

// Maps a record back to its list node: ObjMgrAllocRecord hands out the payload, while
// ObjMgrFreeRecord needs the node. Payloads are compared by address, not by content, so a
// half-filled record can be found as well.
ListNode* findNode(ListNode* first, const void* payload) {
  for (ListNode* node = ListGetFirst(first); node != nullptr; node = ListGetNext(node)) {
    if (node->payload == payload) return node;
  }
  return nullptr;
}

// Appends a qualifier record with copies of name and value.
CIM_STATUS appendQualifier(ListNode** list, const char* name, uint32_t type, const char* value, uint32_t flag1,
                           uint32_t flag2) {
  // The list is passed by the address of its head, because adding the record can change the head.
  // The record is linked before its texts are set, so each failure path below must unlink it.
  PropertyQualifier* qualifier = static_cast<PropertyQualifier*>(ObjMgrAllocRecord(OBJMGR_RECORD_QUALIFIER, list));
  if (qualifier == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  // A text of the arena is never given back, so a failed copy leaves the
  // record out of the list again.
  qualifier->name = ObjMgrCopyText(name);
  // The value is copied only after the name copy succeeded. A null value therefore stands for
  // either failure, and the single test below covers both.
  qualifier->value = qualifier->name != nullptr ? ObjMgrCopyText(value) : nullptr;
  if (qualifier->value == nullptr) {
    TRACE_ASSERT();
    ObjMgrFreeRecord(OBJMGR_RECORD_QUALIFIER, list, findNode(*list, qualifier));
    return CIM_STATUS_NO_MEMORY;
  }
  qualifier->type = type;
  qualifier->flag1 = flag1;
  qualifier->flag2 = flag2;
  return CIM_STATUS_SUCCESS;
}

// A bound of the property (Min or Max) compared with the value: -1, 0 or 1
// as value is below, at or above the bound; 0 for types without bounds.
int compareWithBound(uint32_t type, const char* value, const char* bound) {
  // Both texts are converted to numbers before comparing, so "9" is below a bound of "10" and
  // gives -1, where a text comparison would put it above. The narrower types share the 32-bit
  // comparison of their signedness.
  switch (type) {
    case PROPERTY_TYPE_UINT8:
    case PROPERTY_TYPE_UINT16:
    case PROPERTY_TYPE_UINT32: {
      const uint32_t v = StrToUINT32(value);
      const uint32_t b = StrToUINT32(bound);
      return v < b ? -1 : (v > b ? 1 : 0);
    }
    case PROPERTY_TYPE_INT8:
    case PROPERTY_TYPE_INT16:
    case PROPERTY_TYPE_INT32: {
      // Signed types need their own conversion: "-5" against a bound of "0" must give -1, which an
      // unsigned comparison could not express.
      const int32_t v = StrToINT32(value);
      const int32_t b = StrToINT32(bound);
      return v < b ? -1 : (v > b ? 1 : 0);
    }
    default:
      return 0;
  }
}

// Fills the last slot of the provider table, so that calling it does nothing and reports success.
CIM_STATUS ObjMgrProviderReserved(void) { return CIM_STATUS_SUCCESS; }

// The initialiser is positional and must follow the slot order of ObjMgrProviderInterface. Several
// slots share a signature, for example CreateClass and CheckPropertyName, so swapping those two
// would still compile and send calls to the wrong function.
const ObjMgrProviderInterface kProviderInterface = {
    ObjMgrRegisterProvider,  ObjMgrUnregisterProvider, ObjMgrCreateClass,          ObjMgrDeleteClass,
    ObjMgrAddProperty,       ObjMgrAddClassQualifier,  ObjMgrAddPropertyQualifier, ObjMgrLoadClassTables,
    ObjMgrCheckPropertyName, ObjMgrInitInstance,       InstanceSetObjectPath,      InstanceAddProperty,
    InstanceListInit,        InstanceListAddInstance,  InstanceNameListInit,       ObjMgrProviderReserved,
};

}  // namespace

const ObjMgrProviderInterface* ObjMgrGetProviderInterface(void) { return &kProviderInterface; }

// Looks only at classes already defined and never defines one; ObjMgrGetPropertyDescriptor adds
// that step. Null means no match, an empty name or no object manager state, and callers that must
// tell these apart check the state themselves.
ObjMgrClass* ObjMgrFindClass(const char* className) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr || isEmpty(className)) {
    return nullptr;
  }
  ObjMgrClass* found = nullptr;
  ListLock();
  for (ListNode* node = ListGetFirst(state->classes); node != nullptr; node = ListGetNext(node)) {
    ObjMgrClass* record = static_cast<ObjMgrClass*>(node->payload);
    if (StrEqual(record->name, className)) {
      TRACE_DEBUG("MATCH FOUND: %s\n", className);
      found = record;
      // Leaves the loop instead of returning, so that the unlock below runs on every path.
      break;
    }
  }
  ListUnlock();
  return found;
}

// A parent must be defined before its children: an unknown parent name fails here and is not
// defined on demand. A null or empty parent name creates a class without parent. All checks come
// before the allocation, so a refused call leaves the class list unchanged.
CIM_STATUS ObjMgrCreateClass(const char* className, const char* parentName) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr) {
    return CIM_STATUS_FAILED;
  }
  if (isEmpty(className)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (ObjMgrFindClass(className) != nullptr) {
    return CIM_STATUS_ALREADY_EXISTS;
  }
  ObjMgrClass* parent = nullptr;
  if (!isEmpty(parentName)) {
    // The limit itself is excluded: a parent name of exactly that many characters is refused.
    if (strlen(parentName) >= state->parentNameLimit) {
      TRACE_ASSERT();
      return CIM_STATUS_INVALID_PARAMETER;
    }
    parent = ObjMgrFindClass(parentName);
    if (parent == nullptr) {
      return CIM_STATUS_FAILED;
    }
  }
  ObjMgrClass* record = static_cast<ObjMgrClass*>(ObjMgrAllocRecord(OBJMGR_RECORD_CLASS, &state->classes));
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  record->name = ObjMgrCopyText(className);
  if (record->name == nullptr) {
    TRACE_ASSERT();
    // The record is already in the class list, so it has to be taken out again; otherwise later
    // searches would meet a class without a name.
    ObjMgrFreeRecord(OBJMGR_RECORD_CLASS, &state->classes, findNode(state->classes, record));
    return CIM_STATUS_NO_MEMORY;
  }
  // The parent is linked, not merged: the property lookup walks only the class's own list and does
  // not climb to the parent.
  record->parent = parent;
  return CIM_STATUS_SUCCESS;
}

// Removes the class record alone and does not touch the provider list; a provider registered under
// the same name is removed through ObjMgrUnregisterProvider.
CIM_STATUS ObjMgrDeleteClass(const char* className) {
  ObjMgrState* state = ObjMgrGetState();
  if (isEmpty(className)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_CLASS;
  }
  ObjMgrClass* record = ObjMgrFindClass(className);
  if (state == nullptr || record == nullptr) {
    return CIM_STATUS_FAILED;
  }
  // Its property and qualifier records stay allocated until the stop.
  if (ObjMgrFreeRecord(OBJMGR_RECORD_CLASS, &state->classes, findNode(state->classes, record)) != 0) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  return CIM_STATUS_SUCCESS;
}

// The class must already exist, since it is not defined on demand here. An existing property of
// the same name is not looked for: a second call adds another record, and lookups keep returning
// the first match.
CIM_STATUS ObjMgrAddProperty(const char* className, const char* property, uint32_t type) {
  if (className == nullptr || property == nullptr || strlen(property) >= OBJMGR_NAME_LIMIT) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  ObjMgrClass* record = ObjMgrFindClass(className);
  if (record == nullptr) {
    return CIM_STATUS_INVALID_CLASS;
  }
  PropertyDescriptor* descriptor =
      static_cast<PropertyDescriptor*>(ObjMgrAllocRecord(OBJMGR_RECORD_PROPERTY, &record->properties));
  if (descriptor == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  descriptor->name = ObjMgrCopyText(property);
  if (descriptor->name == nullptr) {
    TRACE_ASSERT();
    ObjMgrFreeRecord(OBJMGR_RECORD_PROPERTY, &record->properties, findNode(record->properties, descriptor));
    return CIM_STATUS_NO_MEMORY;
  }
  descriptor->type = type;
  return CIM_STATUS_SUCCESS;
}

// The two limits differ at the edge: a name must be shorter than its limit, while a value may be
// exactly as long as its own.
CIM_STATUS ObjMgrAddClassQualifier(const char* className, const char* name, uint32_t type, const char* value,
                                   uint32_t flag1, uint32_t flag2) {
  if (className == nullptr || name == nullptr || value == nullptr || strlen(name) >= OBJMGR_NAME_LIMIT ||
      strlen(value) > OBJMGR_CLASS_QUALIFIER_VALUE_LIMIT) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  ObjMgrClass* record = ObjMgrFindClass(className);
  if (record == nullptr) {
    return CIM_STATUS_INVALID_CLASS;
  }
  return appendQualifier(&record->qualifiers, name, type, value, flag1, flag2);
}

CIM_STATUS ObjMgrAddPropertyQualifier(const char* className, const char* property, const char* name, uint32_t type,
                                      const char* value, uint32_t flag1, uint32_t flag2) {
  if (className == nullptr || property == nullptr || name == nullptr || value == nullptr ||
      strlen(name) >= OBJMGR_NAME_LIMIT || strlen(value) >= OBJMGR_PROPERTY_QUALIFIER_VALUE_LIMIT) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // This lookup defines a missing class from the class table, so a class definition must create
  // its class before adding qualifiers, or it would enter its own initialisation again. An unknown
  // class and an unknown property both end as an invalid parameter.
  PropertyDescriptor* descriptor = ObjMgrGetPropertyDescriptor(className, property);
  if (descriptor == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  return appendQualifier(&descriptor->qualifiers, name, type, value, flag1, flag2);
}

// Expects a class that ObjMgrCreateClass has already made and at least one class qualifier row;
// the property table may be empty. Loading stops at the first failing row and returns its status,
// with the rows added before it left in place. Loading the same tables twice would add every row
// twice.
CIM_STATUS ObjMgrLoadClassTables(const char* className, const QualifierEntry* classQualifiers,
                                 const ClassPropertyEntry* properties) {
  if (classQualifiers == nullptr || properties == nullptr || classQualifiers[0].name == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  for (const QualifierEntry* row = classQualifiers; row->name != nullptr; ++row) {
    CIM_STATUS status = ObjMgrAddClassQualifier(className, row->name, row->type, row->value, row->flag1, row->flag2);
    if (status != CIM_STATUS_SUCCESS) {
      TRACE_ASSERT();
      return status;
    }
  }
  for (const ClassPropertyEntry* row = properties; row->name != nullptr; ++row) {
    // The property goes in before its qualifiers, because ObjMgrAddPropertyQualifier finds it by
    // name.
    CIM_STATUS status = ObjMgrAddProperty(className, row->name, row->type);
    if (status != CIM_STATUS_SUCCESS) {
      TRACE_ASSERT();
      return status;
    }
    for (const QualifierEntry* q = row->qualifiers; q != nullptr && q->name != nullptr; ++q) {
      status = ObjMgrAddPropertyQualifier(className, row->name, q->name, q->type, q->value, q->flag1, q->flag2);
      if (status != CIM_STATUS_SUCCESS) {
        TRACE_ASSERT();
        return status;
      }
    }
  }
  return CIM_STATUS_SUCCESS;
}

// Tests that the class is defined and that the property text is below the name limit. It does not
// search the class's properties, and it reports each failure as an invalid class.
CIM_STATUS ObjMgrCheckPropertyName(const char* className, const char* property) {
  if (className == nullptr || property == nullptr || strlen(property) >= OBJMGR_NAME_LIMIT ||
      ObjMgrFindClass(className) == nullptr) {
    return CIM_STATUS_INVALID_CLASS;
  }
  return CIM_STATUS_SUCCESS;
}

// The class must be defined first, so class initialisation has to precede provider registration. A
// class has one provider: a second registration is refused and the first record stays as it was.
CIM_STATUS ObjMgrRegisterProvider(const char* className, const ProviderRecord* record) {
  ObjMgrState* state = ObjMgrGetState();
  if (isEmpty(className)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_CLASS;
  }
  if (record == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  if (state == nullptr || ObjMgrFindClass(className) == nullptr) {
    return CIM_STATUS_INVALID_CLASS;
  }
  for (ListNode* node = ListGetFirst(state->providers); node != nullptr; node = ListGetNext(node)) {
    if (StrEqual(static_cast<ProviderRecord*>(node->payload)->className, className)) {
      return CIM_STATUS_PROVIDER_REGISTERED;
    }
  }
  ProviderRecord* copy = static_cast<ProviderRecord*>(ObjMgrAllocRecord(OBJMGR_RECORD_PROVIDER, &state->providers));
  if (copy == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  *copy = *record;
  // The structure copy above is shallow, so the property tables and the rights record are shared
  // with the registering provider and must outlive the registration. The class name is then
  // replaced by the argument, which is the key later searches compare. Clearing the field and
  // copying at most 63 characters keeps it terminated.
  memset(copy->className, 0, sizeof copy->className);
  strncpy(copy->className, className, sizeof copy->className - 1);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS ObjMgrUnregisterProvider(const char* className) {
  ObjMgrState* state = ObjMgrGetState();
  if (isEmpty(className)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_CLASS;
  }
  if (state == nullptr) {
    return CIM_STATUS_PROVIDER_UNKNOWN;
  }
  for (ListNode* node = ListGetFirst(state->providers); node != nullptr; node = ListGetNext(node)) {
    if (StrEqual(static_cast<ProviderRecord*>(node->payload)->className, className)) {
      if (ObjMgrFreeRecord(OBJMGR_RECORD_PROVIDER, &state->providers, node) != 0) {
        TRACE_ASSERT();
      }
      // The walk must end here, because the node has just been given to ObjMgrFreeRecord and its
      // next link may no longer be read.
      return CIM_STATUS_SUCCESS;
    }
  }
  return CIM_STATUS_PROVIDER_UNKNOWN;
}

PropertyDescriptor* ObjMgrGetPropertyDescriptor(const char* className, const char* property) {
  // The state is tested here because ObjMgrFindClass also answers null without one, which would
  // look like an undefined class and start its definition.
  if (className == nullptr || property == nullptr || ObjMgrGetState() == nullptr) {
    return nullptr;
  }
  ObjMgrClass* record = ObjMgrFindClass(className);
  if (record == nullptr) {
    // First use of a class defines it and registers its provider. The call returns only a status,
    // so the record is searched for again afterwards.
    if (ManagedSystemInitClassAndProvider(className) != CIM_STATUS_SUCCESS) {
      return nullptr;
    }
    record = ObjMgrFindClass(className);
    if (record == nullptr) {
      return nullptr;
    }
  }
  for (ListNode* node = ListGetFirst(record->properties); node != nullptr; node = ListGetNext(node)) {
    PropertyDescriptor* descriptor = static_cast<PropertyDescriptor*>(node->payload);
    if (StrEqual(descriptor->name, property)) {
      return descriptor;
    }
  }
  return nullptr;
}

PropertyQualifier* ObjMgrGetPropertyQualifier(const char* className, const char* property, const char* qualifier) {
  // Null is replaced before tracing because these lines run ahead of the parameter check, and
  // passing null for %s is undefined.
  TRACE_DEBUG("Class Name = %s \n\n", className != nullptr ? className : "(null)");
  TRACE_DEBUG("Property Name = %s \n\n", property != nullptr ? property : "(null)");
  if (className == nullptr || property == nullptr || qualifier == nullptr) {
    return nullptr;
  }
  PropertyDescriptor* descriptor = ObjMgrGetPropertyDescriptor(className, property);
  if (descriptor == nullptr) {
    return nullptr;
  }
  TRACE_DEBUG("Reached Here ..... 1\n\n");
  return findQualifier(descriptor->qualifiers, qualifier, true);
}

namespace {

// Typed properties whose empty text is the controller's own "not set" value,
// as its getter reports it: a saved configuration holds it and must apply
// again (the setter stores it as any shorter text).
struct EmptyUnsetProperty {
  const char* className;
  const char* property;
};
// A row lifts only the type check for an empty text; the provider's own check and the qualifier
// checks still apply to it.
const EmptyUnsetProperty kEmptyUnsetProperties[] = {
    {"OEM_ORVO_KIV", "TftpIpAddress"},
};

bool isEmptyUnset(const char* className, const char* property, const char* value) {
  if (value[0] != '\0') return false;
  for (const EmptyUnsetProperty& e : kEmptyUnsetProperties) {
    // Both names must match exactly, including case.
    if (strcmp(e.className, className) == 0 && strcmp(e.property, property) == 0) return true;
  }
  return false;
}

}  // namespace

// Runs the checks in a fixed order and returns the first failure: type, the provider's own check,
// length, Min, Max, ValueMap. A value is accepted only when it passes every check that applies to
// its property. The descriptor lookup may define the class as a side effect.
CIM_STATUS ObjMgrValidateProperty(const char* className, const char* property, const char* value) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("ObjMgrValidateProperty(): %s, %s\n", className, property);
  const PropertyDescriptor* descriptor = ObjMgrGetPropertyDescriptor(className, property);
  if (descriptor == nullptr) {
    return CIM_STATUS_NOT_FOUND;
  }
  TRACE_DEBUG("1...\n");
  // The type check comes first, so the numeric conversions for Min and Max further down work on
  // text already accepted for the type.
  if (!StrValidateType(value, descriptor->type) && !isEmptyUnset(className, property, value)) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("2...\n");
  // A provider is required even if it has no check of its own. The usual capability 14 (8 + 4 + 2)
  // contains the requested bit 2, so such a record qualifies.
  ProviderRecord* provider = ObjMgrGetProviderObject(className, PROVIDER_LOOKUP_MASK);
  if (provider == nullptr) {
    return CIM_STATUS_INVALID_CLASS;
  }
  if (provider->PropertyValidate != nullptr) {
    // A failure status of the provider reaches the caller unchanged, while success only lets the
    // value go on to the qualifier checks.
    CIM_STATUS status = provider->PropertyValidate(provider, className, property, value, provider->propertyTable);
    if (status != CIM_STATUS_SUCCESS) {
      return status;
    }
  }
  TRACE_DEBUG("3...\n");
  const size_t length = strlen(value);
  const PropertyQualifier* maxLen = findQualifier(descriptor->qualifiers, "MaxLen", false);
  if (maxLen != nullptr) {
    // The limit is inclusive: with a MaxLen of "16", 16 characters pass and 17 are refused. It
    // counts the characters of the text whatever the property type, and it replaces the default
    // text limit, so it can be larger as well as smaller.
    if (length > StrToUINT32(maxLen->value)) {
      return CIM_STATUS_INVALID_PARAMETER;
    }
  } else if (descriptor->type == PROPERTY_TYPE_STRING && length > kDefaultTextLimit) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("4...\n");
  const PropertyQualifier* min = findQualifier(descriptor->qualifiers, "Min", false);
  // Bounds are inclusive: for a numeric property with Min "1", the value "1" compares as 0 and
  // passes, while "0" gives -1 and is refused. For a text property the comparison gives 0, so the
  // bound has no effect.
  if (min != nullptr && compareWithBound(descriptor->type, value, min->value) < 0) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("5...\n");
  const PropertyQualifier* max = findQualifier(descriptor->qualifiers, "Max", false);
  if (max != nullptr && compareWithBound(descriptor->type, value, max->value) > 0) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("6...\n");
  const PropertyQualifier* valueMap = findQualifier(descriptor->qualifiers, "ValueMap", false);
  if (valueMap != nullptr) {
    char item[kValueMapItemSize];
    for (uint16_t index = 0;; ++index) {
      // The read fails once the index passes the last item, and that is how an unlisted value is
      // refused. With the items 0 and 1, the value "2" misses at indexes 0 and 1, and the read at
      // index 2 fails. Items are compared as text, without numeric conversion.
      if (NvPairListGetName(valueMap->value, index, sizeof item, item) != NVPAIR_OK) {
        return CIM_STATUS_INVALID_PARAMETER;
      }
      if (StrEqual(item, value)) {
        break;
      }
    }
  }
  TRACE_DEBUG("15...\n");
  return CIM_STATUS_SUCCESS;
}

// Passes each pair through ObjMgrValidateProperty and stops at the first refusal, returning that
// status. It changes nothing itself. A list from which no first name can be read counts as valid.
CIM_STATUS ObjMgrValidatePairList(const char* className, const char* pairs) {
  char name[kPairNameSize];
  char value[kPairValueSize];
  for (uint16_t index = 0;; ++index) {
    if (NvPairListGetName(pairs, index, sizeof name, name) != NVPAIR_OK) {
      return CIM_STATUS_SUCCESS;
    }
    const uint32_t found = NvPairListGetValue(pairs, name, sizeof value, value);
    if (found == NVPAIR_TOO_SMALL) {
      return CIM_STATUS_INVALID_PARAMETER;  // a value too long to be checked is refused
    }
    if (found != NVPAIR_OK) {
      return CIM_STATUS_SUCCESS;
    }
    CIM_STATUS status = ObjMgrValidateProperty(className, name, value);
    if (status != CIM_STATUS_SUCCESS) {
      return status;
    }
    // Incrementing a 16-bit index of 65535 would wrap it to 0 and start the walk again, so the
    // loop ends here.
    if (index == UINT16_MAX) {
      return CIM_STATUS_SUCCESS;
    }
  }
}
