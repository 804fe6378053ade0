// Memory objects (process-local) and SysV shared memory pages with a hashed
// directory of named allocations in page 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "internal.h"

extern "C" {

// ---------------- process-local memory object ----------------

static void* memGet(HV_MEMORY* m) { return m ? m->record : nullptr; }
// Takes the address of the caller's pointer so it can be nulled; a second call through the same
// variable then does nothing.
static void memDestroy(HV_MEMORY** m) {
  if (!m || !*m) return;
  std::free((*m)->record);
  std::free(*m);
  *m = nullptr;
}
static void memNoLock(HV_MEMORY*) {}

// Ignores the name: two calls with one name give two unrelated records, which is why isNew is 1 on
// every object and the lock functions are empty. A failure of either allocation returns null with
// nothing left behind.
HV_MEMORY* MemoryFunctionClass(const char* /*name*/, uint32_t size) {
  HV_MEMORY* m = static_cast<HV_MEMORY*>(std::calloc(1, sizeof(HV_MEMORY)));
  if (!m) return nullptr;
  // A size of 0 still asks for one byte, so a null record can only mean that the allocation
  // failed.
  m->record = std::calloc(1, size ? size : 1);
  if (!m->record) {
    std::free(m);
    return nullptr;
  }
  m->isNew = 1;
  m->getMemory = memGet;
  m->destructor = memDestroy;
  m->lock = memNoLock;
  m->unlock = memNoLock;
  return m;
}

int MemoryIsNew(const char*, uint32_t) { return 1; }

// ---------------- shared page ----------------

static void* pageGet(HV_SHARE_PAGE* p, const HV_ALLOC_RECORD* rec) {
  if (!p || !rec || !p->address) return nullptr;
  // An allocation is addressed by its block index, not by a pointer, because each process may
  // attach the segment at a different address. With 64-byte blocks, first = 3 gives offset 192.
  return p->address + size_t(p->blockSize) * rec->first;
}

// First block of the first run of free blocks long enough for size, or -1.
static int findRun(const HV_SHARE_PAGE* p, uint32_t size) {
  if (!p || !p->usedMap || p->blockSize == 0) return -1;
  // Rounds up to whole blocks: with 64-byte blocks, 100 bytes need (100 + 63) / 64 = 2. A size of
  // 0 still takes one block.
  uint32_t blocks = (size + p->blockSize - 1) / p->blockSize;
  if (blocks == 0) blocks = 1;
  // The block count is stored in one byte of the allocation record, so 255 is the longest run.
  if (blocks > 255) return -1;
  uint32_t run = 0;
  for (uint32_t bit = 0; bit < 256; ++bit) {
    // The map is 256 bits held as eight little-endian words; a set bit marks a used block.
    uint32_t word = wire::getLe32(p->usedMap + (bit / 32) * 4);
    if (word & (1u << (bit % 32))) {
      run = 0;
      continue;
    }
    // bit is the last block of the run here. If only block 0 is used and 2 blocks are wanted, the
    // run is complete at bit 2 and the result is 2 - 2 + 1 = 1.
    if (++run == blocks) return int(bit - blocks + 1);
  }
  return -1;
}

uint8_t ShareMemoryPage_findFree(HV_SHARE_PAGE* p, uint32_t size) {
  int first = findRun(p, size);
  return first < 0 ? 255 : uint8_t(first);
}

// Claims the first fitting run and fills in first and blocks only; page and uses are left to
// mgrInit. Returns 0 with map and record unchanged when nothing fits.
static int pageMarkUsed(HV_SHARE_PAGE* p, uint32_t size, HV_ALLOC_RECORD* rec) {
  if (!p || !rec || !p->usedMap || size > p->freeBytes || p->blockSize == 0) return 0;
  int first = findRun(p, size);
  if (first < 0) return 0;
  // Must stay the same rounding as in findRun, or the bits set below would not cover exactly the
  // run it found.
  uint32_t blocks = (size + p->blockSize - 1) / p->blockSize;
  if (blocks == 0) blocks = 1;
  for (uint32_t b = uint32_t(first); b < uint32_t(first) + blocks; ++b) {
    uint8_t* w = p->usedMap + (b / 32) * 4;
    wire::putLe32(w, wire::getLe32(w) | (1u << (b % 32)));
  }
  rec->first = uint8_t(first);
  rec->blocks = uint8_t(blocks);
  // Whole blocks are charged, not the requested bytes: 100 bytes in 64-byte blocks cost 128.
  p->freeBytes = uint16_t(p->freeBytes - p->blockSize * blocks);
  return 1;
}

static void pageDestroy(HV_SHARE_PAGE* p) {
  if (!p) return;
  // The address is set only once the segment is attached, so a page that never got that far leaves
  // the segment alone. The removal takes effect when the last attached process has detached.
  if (p->address) {
    ::shmdt(p->address);
    ::shmctl(p->shmid, IPC_RMID, nullptr);
  }
  std::free(p);
}

// Rebuilds the directory's record for a process that joins an existing page, without touching the
// map, where the creator has already set the bits. Block 1 is right only while the 32-byte map
// fits in block 0, so blocks must be at least 32 bytes.
void ControlNode(HV_SHARE_PAGE* p, uint32_t size, HV_ALLOC_RECORD* rec) {
  if (!p || !rec || p->blockSize == 0) return;
  rec->first = 1;
  rec->blocks = uint8_t((size + p->blockSize - 1) / p->blockSize);
}

// Returns null only when the object itself cannot be allocated. Any later failure returns an
// object whose address is null, and users of the page must test for that.
HV_SHARE_PAGE* ShareMemoryPageClass(const char* name, uint16_t pageSize) {
  HV_SHARE_PAGE* p = static_cast<HV_SHARE_PAGE*>(std::calloc(1, sizeof(HV_SHARE_PAGE)));
  if (!p) return nullptr;
  p->getMemory = pageGet;
  p->markUsed = pageMarkUsed;
  p->destructor = pageDestroy;
  p->shmid = -1;
  p->pageSize = pageSize;
  // One map bit per block: a page is cut into 256 blocks, so 16384 bytes give blocks of 64. Pages
  // under 256 bytes fall back to 1-byte blocks.
  p->blockSize = uint16_t(pageSize / 256 ? pageSize / 256 : 1);
  p->freeBytes = pageSize;
  std::snprintf(p->path, sizeof p->path, "/tmp/%.64s", name ? name : "");
  size_t len = std::strlen(p->path);
  // The path holds at least "/tmp/", so len - 1 is a valid index. For the manager's pages the last
  // character is the last digit of the page number.
  key_t key = hv::keyFromFile(p->path, (unsigned char)p->path[len - 1], O_RDWR);
  if (key == key_t(-1)) return p;
  // IPC_EXCL lets exactly one process create the segment; that one alone clears it and sets up the
  // map. The others get EEXIST and join below.
  int id = ::shmget(key, pageSize, IPC_CREAT | IPC_EXCL | 0644);
  bool created = id >= 0;
  if (!created) {
    if (errno != EEXIST) return p;
    id = ::shmget(key, pageSize, 0644);
    if (id < 0) return p;
    struct shmid_ds ds;
    // An existing segment is used only if it belongs to the effective user; otherwise the object
    // is returned unattached.
    if (::shmctl(id, IPC_STAT, &ds) != 0 || ds.shm_perm.uid != ::geteuid()) return p;
  }
  void* at = ::shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) return p;
  p->shmid = id;
  p->address = static_cast<uint8_t*>(at);
  p->usedMap = p->address;
  if (created) {
    std::memset(p->address, 0, pageSize);
    HV_ALLOC_RECORD map{};
    // The map lives in the page it describes, so its own 32 bytes are reserved first. On the
    // cleared map this takes the blocks from 0 on.
    pageMarkUsed(p, 32, &map);
    p->isNew = 1;
  }
  return p;
}

static void* localGet(HV_SHARE_PAGE*, const HV_ALLOC_RECORD*) { return nullptr; }
static int localMark(HV_SHARE_PAGE*, uint32_t, HV_ALLOC_RECORD*) { return 1; }
static void localDestroy(HV_SHARE_PAGE*) {}

HV_SHARE_PAGE* LocalMemoryPageClass(void) {
  static HV_SHARE_PAGE local = {localGet, localMark, localDestroy, 0, nullptr, -1, nullptr, 0, 0, 0, {0}};
  return &local;
}

// ---------------- shared memory manager ----------------

static HV_SHARE_MEMORY_MANAGEMENT g_share_memory_management;

void ShareMemoryManagement_pageName(int page, char* out, size_t room) {
  if (out && room) std::snprintf(out, room, "%s%d", "HvShareMemory", page);
}

// Values run from 0 to 62, so the sum of three is at most 186 and fits a key byte.
static uint8_t charValue(char c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a');
  if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + 26);
  if (c >= '0' && c <= '9') return uint8_t(c - '0' + 52);
  return 62;
}

// Bytes 0 to 6 each sum three characters of the first 21, bytes 7 to 14 stay zero, and byte 15
// joins the last character with the low four bits of size. For "SCMem0" and size 4: 44 + 28 + 38 =
// 110, 4 + 12 + 52 = 68, and byte 15 is 4. Changing this breaks lookups in directories that
// already exist.
void ShareMemoryManagement_makeKey(const char* name, uint32_t size, uint8_t key[16]) {
  std::memset(key, 0, 16);
  if (!name) return;
  size_t len = std::strlen(name);
  size_t use = len < 21 ? len : 21;
  for (size_t g = 0; g + 3 <= use; g += 3)
    key[g / 3] = uint8_t(charValue(name[g]) + charValue(name[g + 1]) + charValue(name[g + 2]));
  int last = len ? (unsigned char)name[len - 1] : 0;
  key[15] = uint8_t((((last - '0') & 15) << 4) + (size & 15));
}

// Opens a page on first use and caches the object even if attaching failed, so there is no second
// try before ShareMemoryManagement_finally.
static HV_SHARE_PAGE* pageObject(HV_SHARE_MEMORY_MANAGEMENT* m, uint8_t index) {
  if (index >= HV_SHM_PAGES) return m->localPage;
  if (!m->pages[index]) {
    char name[32];
    ShareMemoryManagement_pageName(index, name, sizeof name);
    m->pages[index] = ShareMemoryPageClass(name, HV_SHM_PAGE_SIZE);
  }
  return m->pages[index];
}

// The directory is a 128-byte index table followed by 128 entries of 20 bytes: a 16-byte key and a
// 4-byte record. Slot 2 starts at 128 + 40 = 168.
static uint8_t* entryAt(HV_SHARE_MEMORY_MANAGEMENT* m, unsigned slot) { return m->directory + 128 + 20 * slot; }

// Finds the entry for name and size or creates it, probing slot by slot. Failure yields the noSlot
// record, not null; only a null manager gives null.
static HV_ALLOC_RECORD* mgrInit(HV_SHARE_MEMORY_MANAGEMENT* m, const char* name, uint32_t size) {
  if (!m || !m->initialised || !name) return m ? &m->noSlot : nullptr;
  uint8_t key[16];
  ShareMemoryManagement_makeKey(name, size, key);
  static const uint8_t zero[16] = {0};
  unsigned start = m->directory[0];  // index table (always 0)
  for (unsigned i = 0; i < 128; ++i) {
    unsigned slot = (start + i) % 128;
    uint8_t* e = entryAt(m, slot);
    HV_ALLOC_RECORD* rec = reinterpret_cast<HV_ALLOC_RECORD*>(e + 16);  // four single bytes
    // Slots fill in probe order and a release does not empty them, so the first empty slot proves
    // that the key is absent.
    if (std::memcmp(e, zero, 16) == 0) {
      std::memcpy(e, key, 16);
      for (uint8_t pg = m->firstPage; pg < HV_SHM_PAGES; ++pg) {
        HV_SHARE_PAGE* p = pageObject(m, pg);
        if (p && p->address && p->markUsed(p, size, rec)) {
          rec->page = pg;
          rec->uses = uint8_t(rec->uses + 1);
          return rec;
        }
      }
      std::memset(e, 0, 20);  // no page could take it: give the slot back
      return &m->noSlot;
    }
    if (std::memcmp(e, key, 16) == 0) {
      // The entry may have been made by another process; this opens its page here so that mgrGet
      // finds it cached.
      pageObject(m, rec->page);
      rec->uses = uint8_t(rec->uses + 1);
      return rec;
    }
  }
  return &m->noSlot;
}

// Accepts the noSlot record too: its page is HV_SHM_PAGES, which leads to null.
static void* mgrGet(HV_SHARE_MEMORY_MANAGEMENT* m, const HV_ALLOC_RECORD* rec) {
  if (!m || !rec || rec->page >= HV_SHM_PAGES) return nullptr;  // no shared page: no memory
  HV_SHARE_PAGE* p = pageObject(m, rec->page);
  return p ? p->getMemory(p, rec) : nullptr;
}

// Lowers the use count only; key and blocks stay reserved, so a later mgrInit finds the same
// memory. The test of uses keeps 0 from wrapping to 255.
static void mgrRelease(HV_SHARE_MEMORY_MANAGEMENT* m, HV_ALLOC_RECORD* rec) {
  if (m && m->initialised && rec && rec != &m->noSlot && rec->uses) rec->uses = uint8_t(rec->uses - 1);
}

// Only looks, never creates. Ask before mgrInit, which would enter the key and turn the answer to
// 0.
static int mgrIsNew(HV_SHARE_MEMORY_MANAGEMENT* m, const char* name, uint32_t size) {
  if (!m || !m->directory) return 1;
  uint8_t key[16];
  ShareMemoryManagement_makeKey(name, size, key);
  for (unsigned slot = 0; slot < 128; ++slot)
    if (std::memcmp(entryAt(m, slot), key, 16) == 0) return 0;
  return 1;
}

HV_SHARE_MEMORY_MANAGEMENT* ShareMemoryManagement_init(void) {
  HV_SHARE_MEMORY_MANAGEMENT* m = &g_share_memory_management;
  if (m->initialised) return m;
  std::memset(m, 0, sizeof *m);
  m->localPage = LocalMemoryPageClass();
  m->noSlot.page = HV_SHM_PAGES;
  HV_SHARE_PAGE* p0 = pageObject(m, 0);
  m->directory = nullptr;
  if (p0 && p0->address) {
    HV_ALLOC_RECORD dir{};
    // The creator allocates the directory right behind the map. A process that joins must not mark
    // it again, or it would get other blocks than the creator.
    if (p0->isNew) {
      if (p0->markUsed(p0, HV_SHM_DIRECTORY_SIZE, &dir)) m->directory = static_cast<uint8_t*>(p0->getMemory(p0, &dir));
    } else {
      ControlNode(p0, HV_SHM_DIRECTORY_SIZE, &dir);
      m->directory = static_cast<uint8_t*>(p0->getMemory(p0, &dir));
      // Blocks of this process's view: the map is shared, the counter is not.
    }
  }
  // Without a usable page 0 the directory is private to this process, and entries are no longer
  // seen by others.
  if (!m->directory) m->directory = m->localDirectory;
  m->initMemory = mgrInit;
  m->getMemory = mgrGet;
  m->releaseMemory = mgrRelease;
  m->isNewMemory = mgrIsNew;
  m->initialised = 1;
  return m;
}

// Pointers obtained through mgrGet and records in the shared directory become invalid here, since
// the pages are detached.
void ShareMemoryManagement_finally(void) {
  HV_SHARE_MEMORY_MANAGEMENT* m = &g_share_memory_management;
  m->initialised = 0;
  for (auto& p : m->pages) {
    if (p) p->destructor(p);
    p = nullptr;
  }
  m->directory = nullptr;
}

}  // extern "C"
