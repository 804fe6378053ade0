/*
 * Hands out elements from pools that are each one zeroed heap block, with the element headers
 * chained in address order. MemMgrInit comes first, then MemMgrAddPool for the sizes needed.
 * MemMgrAlloc serves a request only from a pool whose element size equals it, and returns null
 * when there is none or all its elements are in use. MemMgrFree finds the element by its data
 * pointer and marks it free for reuse. Arenas from MemBlockInit are not on the manager's chain and
 * are released by MemBlockUninit.
 */
#include "kivcommon/memmgr.h"

#include <cstdlib>
#include <cstring>

namespace {

// The manager: the chain of pools in the order they were added.
struct MemMgr {
  MemPool* firstPool;
};

MemMgr* g_memMgr = nullptr;

constexpr size_t kAlign = alignof(std::max_align_t);

// With an alignment of 16, a size of 40 becomes 48, while 48 stays 48.
constexpr size_t roundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// Element data is placed right behind its header; on this 64-bit build the
// header and each element's data are padded to the record alignment.
constexpr size_t kPoolHeader = roundUp(sizeof(MemPool));
constexpr size_t kElementHeader = roundUp(sizeof(MemElement));

}  // namespace

MemPool* MemPoolCreate(uint32_t elementSize, uint32_t count) {
  if (elementSize == 0 || count == 0) {
    return nullptr;
  }
  const size_t stride = kElementHeader + roundUp(elementSize);
  // Dividing avoids an overflow in the test itself; once it passes, the header plus stride * count
  // fits in size_t for the calloc below.
  if (count > (SIZE_MAX - kPoolHeader) / stride) {
    return nullptr;
  }
  uint8_t* block = static_cast<uint8_t*>(calloc(1, kPoolHeader + stride * count));
  if (block == nullptr) {
    return nullptr;
  }
  MemPool* pool = reinterpret_cast<MemPool*>(block);
  pool->magic = MEMPOOL_MAGIC;
  pool->count = count;
  pool->size = elementSize;
  MemElement* previous = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* at = block + kPoolHeader + stride * i;
    MemElement* element = reinterpret_cast<MemElement*>(at);
    element->magic = MEMELEMENT_MAGIC;
    element->data = at + kElementHeader;
    element->size = elementSize;
    element->inUse = 0;
    element->pool = pool;
    element->next = nullptr;
    if (previous == nullptr) {
      pool->first = element;
    } else {
      previous->next = element;
    }
    previous = element;
  }
  return pool;
}

MemElement* MemPoolGetElement(MemPool* pool) {
  if (pool == nullptr || pool->magic != MEMPOOL_MAGIC) {
    return nullptr;
  }
  for (MemElement* e = pool->first; e != nullptr; e = e->next) {
    if (!e->inUse) {
      return e;
    }
  }
  return nullptr;
}

// Only the start of an element's data matches; a pointer into the middle of it finds nothing.
MemElement* MemPoolGetElementByData(MemPool* pool, const void* data) {
  if (pool == nullptr || pool->magic != MEMPOOL_MAGIC) {
    return nullptr;
  }
  for (MemElement* e = pool->first; e != nullptr; e = e->next) {
    if (e->data == data) {
      return e;
    }
  }
  return nullptr;
}

int MemPoolFreeElement(MemElement* element) {
  if (element == nullptr) {
    return 1;
  }
  if (element->magic != MEMELEMENT_MAGIC) {
    return 2;
  }
  memset(element->data, 0, element->size);
  element->inUse = 0;
  return 0;
}

int MemPoolFree(MemPool* pool) {
  if (pool == nullptr || pool->magic != MEMPOOL_MAGIC) {
    return 1;
  }
  pool->magic = 0;
  free(pool);
  return 0;
}

int MemMgrInit(void) {
  if (g_memMgr != nullptr) {
    return 1;
  }
  g_memMgr = static_cast<MemMgr*>(calloc(1, sizeof(MemMgr)));
  return g_memMgr != nullptr ? 0 : 1;
}

int MemMgrAddPool(uint32_t elementSize, uint32_t count) {
  if (g_memMgr == nullptr) {
    return 1;
  }
  MemPool* pool = MemPoolCreate(elementSize, count);
  if (pool == nullptr) {
    return 1;
  }
  // The pool goes to the end of the chain, so of two pools with the same element size the earlier
  // one is used up first.
  MemPool** link = &g_memMgr->firstPool;
  while (*link != nullptr) {
    link = &(*link)->next;
  }
  *link = pool;
  return 0;
}

void* MemMgrAlloc(uint32_t size) {
  if (g_memMgr == nullptr || size == 0) {
    return nullptr;
  }
  for (MemPool* pool = g_memMgr->firstPool; pool != nullptr; pool = pool->next) {
    if (pool->size != size) {
      continue;
    }
    MemElement* element = MemPoolGetElement(pool);
    if (element != nullptr) {
      element->inUse = 1;
      // Cleared here as well as on release, so a new owner gets zeros even if the data was written
      // to while the element was free.
      memset(element->data, 0, element->size);
      return element->data;
    }
  }
  return nullptr;
}

int MemMgrFree(void* data) {
  if (data == nullptr || g_memMgr == nullptr) {
    return 1;
  }
  for (MemPool* pool = g_memMgr->firstPool; pool != nullptr; pool = pool->next) {
    MemElement* element = MemPoolGetElementByData(pool, data);
    if (element != nullptr) {
      return MemPoolFreeElement(element);
    }
  }
  return 1;
}

int MemMgrUninit(void) {
  if (g_memMgr == nullptr) {
    return 0;
  }
  MemPool* pool = g_memMgr->firstPool;
  while (pool != nullptr) {
    // The link lies inside the block being freed, so it is read first.
    MemPool* next = pool->next;
    MemPoolFree(pool);  // a pool with a wrong magic is left alone
    pool = next;
  }
  free(g_memMgr);
  g_memMgr = nullptr;
  return 0;
}

MemBlock* MemBlockInit(uint32_t size) {
  uint8_t* raw = static_cast<uint8_t*>(calloc(1, roundUp(sizeof(MemBlock)) + size));
  if (raw == nullptr) {
    return nullptr;
  }
  MemBlock* block = reinterpret_cast<MemBlock*>(raw);
  block->magic = MEMBLOCK_MAGIC;
  block->start = raw + roundUp(sizeof(MemBlock));
  block->nextFree = block->start;
  block->end = block->start + size;
  return block;
}

// Pieces follow each other without padding, which suits texts but not records that need alignment.
// In a 16-byte arena, after a piece of 10 a request for 7 returns null and leaves the arena
// unchanged, while 6 still fits.
void* MemBlockGet(MemBlock* block, uint32_t count) {
  if (block == nullptr || count == 0 || block->magic != MEMBLOCK_MAGIC) {
    return nullptr;
  }
  if (count > static_cast<size_t>(block->end - block->nextFree)) {
    return nullptr;
  }
  void* piece = block->nextFree;
  block->nextFree += count;
  return piece;
}

int MemBlockUninit(MemBlock* block) {
  if (block == nullptr || block->magic != MEMBLOCK_MAGIC) {
    return 1;
  }
  block->magic = 0;
  free(block);
  return 0;
}

void MoveMemory(void* destination, const void* source, uint32_t length) {
  if (destination == nullptr || source == nullptr || length == 0 || destination == source) {
    return;
  }
  memmove(destination, source, length);
}
