// The memory manager behind the managed object layer: fixed pools of equal
// sized elements created at start-up, a bump arena for texts that are never
// freed one by one, and the overlap-safe byte move. Everything is released as a
// whole by MemMgrUninit.
#ifndef KIVADM_COMMON_MEMMGR_H
#define KIVADM_COMMON_MEMMGR_H

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  MEMPOOL_MAGIC = 0x7C232F81u,
  MEMELEMENT_MAGIC = 0x309D7438u,
  MEMBLOCK_MAGIC = 0x83721409u,
};

struct MemPool;

// Element header; the element's data follows it directly (its start rounded
// up so that every element's data is aligned for any record).
struct MemElement {
  uint32_t magic;
  void* data;
  uint32_t size;
  uint32_t inUse;
  MemPool* pool;
  MemElement* next;
};

// Pool header; the elements follow it in one zeroed block.
struct MemPool {
  uint32_t magic;
  uint32_t count;
  uint32_t size;
  MemElement* first;
  MemPool* next;
};

// Bump arena: header followed by its data bytes.
struct MemBlock {
  uint32_t magic;
  uint8_t* start;
  uint8_t* nextFree;
  uint8_t* end;
};

int MemMgrInit(void);
int MemMgrAddPool(uint32_t elementSize, uint32_t count);
void* MemMgrAlloc(uint32_t size);
int MemMgrFree(void* data);
int MemMgrUninit(void);

MemPool* MemPoolCreate(uint32_t elementSize, uint32_t count);
MemElement* MemPoolGetElement(MemPool* pool);
MemElement* MemPoolGetElementByData(MemPool* pool, const void* data);
int MemPoolFreeElement(MemElement* element);
int MemPoolFree(MemPool* pool);

MemBlock* MemBlockInit(uint32_t size);
void* MemBlockGet(MemBlock* block, uint32_t count);
int MemBlockUninit(MemBlock* block);

// Copies length bytes; correct when the ranges overlap in either direction.
void MoveMemory(void* destination, const void* source, uint32_t length);

#endif
