// Instance buffers: one object as name/value texts in a caller's buffer
// (Instance), whole objects one after another (InstanceList), and the list of
// object names (InstanceNameList). Nothing here allocates memory or writes
// outside the caller's buffer; every pointer points into that buffer, so a
// filled buffer cannot be moved by a plain copy.
//
// Buffers must be aligned for a pointer (alignof(Instance)); an unaligned
// buffer is refused like one that is too small.
#ifndef KIVADM_OBJECTS_INSTANCE_H
#define KIVADM_OBJECTS_INSTANCE_H

#include <cstddef>
#include <cstdint>

#include "objects/omapi.h"

struct ProviderRecord;

enum : uint32_t {
  INSTANCE_MAGIC = 0x5321a978u,
  INSTANCE_LIST_MAGIC = 0x2e216758u,
};

// One property: the record is followed by its name and its value text.
struct InstancePair {
  const char* name;
  const char* value;
  uint32_t reserved[2];  // 0
};

struct Instance {
  ProviderRecord* owner;  // the provider that filled it; null after initialisation
  char* objectPath;       // empty after initialisation
  uint32_t propertyCount;
  InstancePair** table;  // propertyCount pair addresses, in the order added
  uint32_t magic;
  uint8_t* end;      // first byte after the caller's buffer
  uint8_t* freePtr;  // first unused byte
};

struct InstanceList {
  uint32_t count;
  uint8_t* freePtr;  // where the next Instance is to be built
  uint32_t freeBytes;
  Instance** table;  // count Instance addresses
  uint32_t magic;
  uint8_t* end;
  uint8_t* dataEnd;
};

struct InstanceNameList {
  uint32_t count;
  uint8_t* freePtr;
  uint32_t magic;
  uint8_t* end;
  uint8_t* dataStart;
};

enum : uint32_t {
  INSTANCE_HEADER_SIZE = sizeof(Instance),
  INSTANCE_LIST_HEADER_SIZE = sizeof(InstanceList),
  INSTANCE_NAME_LIST_HEADER_SIZE = sizeof(InstanceNameList),
  INSTANCE_ALIGNMENT = alignof(Instance),
  // One more table slot; the table grows by this much per property.
  INSTANCE_SLOT_SIZE = sizeof(InstancePair*),
};

// The first address at or after at that is aligned for a pointer: where
// tables and pair records are placed.
uint8_t* InstanceAlignUp(uint8_t* at);

Instance* ObjMgrInitInstance(void* buffer, uint32_t size);
// For a freshly initialised Instance only: 4 when it already holds properties,
// 504 when the path does not fit.
CIM_STATUS InstanceSetObjectPath(Instance* instance, const char* path);
// 504, with nothing changed, when the grown Instance would reach its end.
CIM_STATUS InstanceAddProperty(Instance* instance, const char* name, const char* value);
const char* InstanceGetPropertyValue(Instance* instance, const char* name);

InstanceList* InstanceListInit(void* buffer, uint32_t size);
// The Instance must have been built at the list's free pointer. Once listed,
// an Instance takes no further properties (they answer 504).
CIM_STATUS InstanceListAddInstance(InstanceList* list, Instance* instance);
InstanceNameList* InstanceNameListInit(void* buffer, uint32_t size);

#endif
