/*
 * Packs objects and their texts into buffers supplied by the caller, using pointer tables that
 * grow in place. An Instance holds a header, its path, a table of pair pointers and then the pair
 * records; adding a property opens a table slot and pushes the records up. An InstanceList repeats
 * this one level higher: the caller builds an Instance at the list's freePtr, then adds it, which
 * shifts the listed Instances and rewrites their inner pointers. The path must be set before the
 * first property, and addresses taken from inside a buffer go stale after a later add.
 */
#include "objects/instance.h"

#include <cstring>

#include "kivcommon/memmgr.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"

namespace {

bool isAligned(const void* at) { return reinterpret_cast<uintptr_t>(at) % INSTANCE_ALIGNMENT == 0; }

// Bytes from at up to end; 0 when at is not below end.
size_t roomBetween(const uint8_t* at, const uint8_t* end) { return at < end ? static_cast<size_t>(end - at) : 0; }

// The pair records of a table (and the texts they point at) moved up by delta.
void shiftPairs(InstancePair** table, uint32_t count, size_t delta) {
  // Runs after the bytes have moved: table[i] still holds the old address, so the record is read
  // at its new one.
  for (uint32_t i = 0; i < count; ++i) {
    InstancePair* pair = reinterpret_cast<InstancePair*>(reinterpret_cast<uint8_t*>(table[i]) + delta);
    table[i] = pair;
    pair->name += delta;
    pair->value += delta;
  }
}

// Every pointer inside an Instance whose bytes moved up by delta (the header
// and all it points at moved together).
void relocateInstance(Instance* instance, size_t delta) {
  instance->objectPath += delta;
  // The table pointer is corrected before shiftPairs, which reads the slots at their new place.
  // The end field is left alone here; callers set it.
  instance->table = reinterpret_cast<InstancePair**>(reinterpret_cast<uint8_t*>(instance->table) + delta);
  shiftPairs(instance->table, instance->propertyCount, delta);
  instance->freePtr += delta;
}

}  // namespace

uint8_t* InstanceAlignUp(uint8_t* at) {
  // With an alignment of 8, an address ending in 3 leaves rest 3 and moves up 5; an aligned
  // address stays put.
  const uintptr_t rest = reinterpret_cast<uintptr_t>(at) % INSTANCE_ALIGNMENT;
  return rest == 0 ? at : at + (INSTANCE_ALIGNMENT - rest);
}

Instance* ObjMgrInitInstance(void* buffer, uint32_t size) {
  if (buffer == nullptr || size < INSTANCE_HEADER_SIZE || !isAligned(buffer)) {
    TRACE_ASSERT();
    return nullptr;
  }
  // Zeroing also sets propertyCount to 0, which InstanceSetObjectPath requires.
  memset(buffer, 0, size);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  Instance* instance = static_cast<Instance*>(buffer);
  instance->end = bytes + size;
  // One zero byte is the empty path; table and data follow it.
  instance->objectPath = reinterpret_cast<char*>(bytes + INSTANCE_HEADER_SIZE);
  uint8_t* data = InstanceAlignUp(bytes + INSTANCE_HEADER_SIZE + 1);
  if (data > instance->end) {
    // With freePtr at end, roomBetween gives 0 and InstanceAddProperty answers BUFFER_TOO_SMALL.
    data = instance->end;  // a buffer this small takes no property
  }
  instance->table = reinterpret_cast<InstancePair**>(data);
  instance->freePtr = data;
  instance->magic = INSTANCE_MAGIC;
  return instance;
}

// Can be called again while there are no properties, since each call rewrites the path and
// restarts the table behind it. With a property present it is refused, because the new path could
// overwrite the table.
CIM_STATUS InstanceSetObjectPath(Instance* instance, const char* path) {
  if (instance == nullptr || path == nullptr || path[0] == '\0' || instance->magic != INSTANCE_MAGIC ||
      instance->propertyCount != 0) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  uint8_t* start = reinterpret_cast<uint8_t*>(instance) + INSTANCE_HEADER_SIZE;
  const size_t length = strlen(path);
  const size_t room = roomBetween(start, instance->end);
  // The second test wants at least one byte left behind the aligned path, so table and freePtr
  // stay below end.
  if (length + 1 > room || roomBetween(InstanceAlignUp(start + length + 1), instance->end) == 0) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(start, path, length + 1);
  instance->objectPath = reinterpret_cast<char*>(start);
  uint8_t* data = InstanceAlignUp(start + length + 1);
  instance->table = reinterpret_cast<InstancePair**>(data);
  instance->freePtr = data;
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS InstanceAddProperty(Instance* instance, const char* name, const char* value) {
  if (instance == nullptr || name == nullptr || value == nullptr || instance->magic != INSTANCE_MAGIC) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const size_t nameLength = strlen(name);
  const size_t valueLength = strlen(value);
  // The data behind the table moves up by one slot; the new pair record
  // goes to the next aligned byte behind it, its two texts right after.
  uint8_t* shiftedFree = instance->freePtr + INSTANCE_SLOT_SIZE;
  const size_t room = roomBetween(instance->freePtr, instance->end);
  const size_t padding = static_cast<size_t>(InstanceAlignUp(shiftedFree) - shiftedFree);
  // The 2 counts the terminators: "Port" with "443" takes 4 + 3 + 2 = 9 text bytes, on top of the
  // slot, padding and record.
  const size_t need = INSTANCE_SLOT_SIZE + padding + sizeof(InstancePair) + nameLength + valueLength + 2;
  if (need >= room) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  uint8_t* tableEnd = reinterpret_cast<uint8_t*>(instance->table + instance->propertyCount);
  // The records start right behind the last slot, so the source and target ranges can overlap. For
  // the first property the length is 0.
  MoveMemory(tableEnd + INSTANCE_SLOT_SIZE, tableEnd, static_cast<uint32_t>(instance->freePtr - tableEnd));
  // propertyCount is still the old count, so only the moved records are corrected; the new slot is
  // filled further down.
  shiftPairs(instance->table, instance->propertyCount, INSTANCE_SLOT_SIZE);
  InstancePair* pair = reinterpret_cast<InstancePair*>(InstanceAlignUp(shiftedFree));
  char* nameCopy = reinterpret_cast<char*>(pair + 1);
  char* valueCopy = nameCopy + nameLength + 1;
  memcpy(nameCopy, name, nameLength + 1);
  memcpy(valueCopy, value, valueLength + 1);
  pair->name = nameCopy;
  pair->value = valueCopy;
  pair->reserved[0] = 0;
  pair->reserved[1] = 0;
  instance->table[instance->propertyCount] = pair;
  instance->propertyCount += 1;
  // Left unaligned; the next call works out the padding again.
  instance->freePtr = reinterpret_cast<uint8_t*>(valueCopy + valueLength + 1);
  return CIM_STATUS_SUCCESS;
}

const char* InstanceGetPropertyValue(Instance* instance, const char* name) {
  if (instance == nullptr || name == nullptr) {
    TRACE_ASSERT();
    return nullptr;
  }
  if (instance->magic != INSTANCE_MAGIC) {
    return nullptr;
  }
  // Duplicate names are not refused on adding, so the earliest one wins. The returned text lies
  // inside the buffer and moves with the next added property.
  for (uint32_t i = 0; i < instance->propertyCount; ++i) {
    if (StrEqual(instance->table[i]->name, name)) {
      return instance->table[i]->value;
    }
  }
  return nullptr;
}

InstanceList* InstanceListInit(void* buffer, uint32_t size) {
  if (buffer == nullptr || size < INSTANCE_LIST_HEADER_SIZE || !isAligned(buffer)) {
    TRACE_ASSERT();
    return nullptr;
  }
  memset(buffer, 0, size);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  InstanceList* list = static_cast<InstanceList*>(buffer);
  list->end = bytes + size;
  uint8_t* data = bytes + INSTANCE_LIST_HEADER_SIZE;  // the header keeps pointer alignment
  list->table = reinterpret_cast<Instance**>(data);
  list->freePtr = data;
  list->dataEnd = data;
  list->freeBytes = static_cast<uint32_t>(list->end - data);
  list->magic = INSTANCE_LIST_MAGIC;
  return list;
}

// The Instance must have been built exactly at list->freePtr. On success it has moved up one slot,
// so the caller's pointer is stale and the table entry is the one to use.
CIM_STATUS InstanceListAddInstance(InstanceList* list, Instance* instance) {
  if (list == nullptr || instance == nullptr || list->magic != INSTANCE_LIST_MAGIC ||
      instance->magic != INSTANCE_MAGIC || reinterpret_cast<uint8_t*>(instance) != list->freePtr ||
      instance->end > list->end || instance->freePtr > instance->end) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The table grows by one slot: everything from the new slot up to the new
  // Instance's last byte moves up by one slot.
  uint8_t* slot = reinterpret_cast<uint8_t*>(list->table + list->count);
  // Measured from the Instance's freePtr, not its end, so its unused tail can supply the slot.
  if (roomBetween(instance->freePtr, list->end) < INSTANCE_SLOT_SIZE) {
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  MoveMemory(slot + INSTANCE_SLOT_SIZE, slot, static_cast<uint32_t>(instance->freePtr - slot));
  for (uint32_t i = 0; i < list->count; ++i) {
    // Earlier Instances move again on each add: after three adds the first one lies three slots
    // above where it was built.
    Instance* moved = reinterpret_cast<Instance*>(reinterpret_cast<uint8_t*>(list->table[i]) + INSTANCE_SLOT_SIZE);
    list->table[i] = moved;
    relocateInstance(moved, INSTANCE_SLOT_SIZE);
    moved->end = moved->freePtr;  // sealed: a listed Instance takes no more properties
  }
  Instance* added = reinterpret_cast<Instance*>(reinterpret_cast<uint8_t*>(instance) + INSTANCE_SLOT_SIZE);
  relocateInstance(added, INSTANCE_SLOT_SIZE);
  added->end = added->freePtr;
  list->table[list->count] = added;
  list->count += 1;
  // ObjMgrInitInstance refuses an unaligned buffer, so the next build position is rounded up here.
  uint8_t* next = InstanceAlignUp(added->freePtr);
  if (next > list->end) {
    // Rounding can pass the end; without the clamp the freeBytes subtraction would go negative and
    // wrap to a huge count.
    next = list->end;
  }
  list->freePtr = next;
  list->dataEnd = next;
  list->freeBytes = static_cast<uint32_t>(list->end - next);
  return CIM_STATUS_SUCCESS;
}

InstanceNameList* InstanceNameListInit(void* buffer, uint32_t size) {
  if (buffer == nullptr || size < INSTANCE_NAME_LIST_HEADER_SIZE || !isAligned(buffer)) {
    TRACE_ASSERT();
    return nullptr;
  }
  memset(buffer, 0, size);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  InstanceNameList* list = static_cast<InstanceNameList*>(buffer);
  list->end = bytes + size;
  list->freePtr = bytes + INSTANCE_NAME_LIST_HEADER_SIZE;
  list->dataStart = list->freePtr;
  // This is the same magic value InstanceListInit writes, so it does not tell the two list types
  // apart.
  list->magic = INSTANCE_LIST_MAGIC;
  return list;
}
