// Hash IDs of the support-library stand-in: bit n of the caller's table marks
// ID n in use (bit 0 unused), so a table of size bytes holds IDs 1 to
// size * 8 - 1.
#include <cstring>

#include "common/platform/qzsupt.h"

// Keeps a set of small integers in a bitmap that the caller owns; no state is held here between
// calls. The exported calls check their arguments and leave the bit work to the helpers below,
// which check neither pointer nor range. 0 doubles as the answer for "no ID", which is why bit 0
// is never handed out. No lock is taken, so callers sharing a table must serialise their calls.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool InUse(const void* t, uint32_t id) { return (static_cast<const uint8_t*>(t)[id / 8] >> (id % 8)) & 1u; }
void Set(void* t, uint32_t id, bool on) {
  uint8_t* b = static_cast<uint8_t*>(t) + id / 8;
  *b = static_cast<uint8_t>(on ? (*b | (1u << (id % 8))) : (*b & ~(1u << (id % 8))));
}
// Size 2 gives 15. Size 0 is handled apart because 0 * 8 - 1 would wrap to 4294967295 and let
// every ID through the range checks.
uint32_t MaxID(uint32_t size) { return size ? size * 8 - 1 : 0; }

uint32_t Next(const void* t, uint32_t size, uint32_t after) {
  for (uint32_t id = after + 1; id <= MaxID(size); id++)
    if (InUse(t, id)) return id;
  return 0;
}

// The lowest free ID and the highest ID in use (0: none), past whole bytes
// at once: a table is searched once per ID its caller takes.
uint32_t LowestFree(const void* t, uint32_t size) {
  const uint8_t* b = static_cast<const uint8_t*>(t);
  for (uint32_t i = 0; i < size; i++) {
    if (b[i] == 0xFF) continue;
    for (uint32_t id = i * 8; id < i * 8 + 8; id++)
      if (id != 0 && !InUse(t, id)) return id;
  }
  return 0;
}
uint32_t HighestInUse(const void* t, uint32_t size) {
  const uint8_t* b = static_cast<const uint8_t*>(t);
  for (uint32_t i = size; i-- > 0;) {
    if (b[i] == 0) continue;
    // Stops above the byte's first bit, since in byte 0 that bit is ID 0; the line after the loop
    // tests it for the other bytes.
    for (uint32_t id = i * 8 + 7; id > i * 8; id--)
      if (InUse(t, id)) return id;
    if (i != 0 && InUse(t, i * 8)) return i * 8;
  }
  return 0;
}

}  // namespace

// Bit 0 takes up room too: highest ID 7 fits in 1 byte, 8 needs 2.
EXPORT uint32_t SMHashTableBytesNeeded(uint32_t highestID) { return (highestID + 1 + 7) / 8; }

EXPORT int32_t SMClearHashTable(void* table, uint32_t size) {
  if (table == nullptr || size == 0) return SM_STATUS_INVALID_PARAMETER;
  memset(table, 0, size);
  return 0;
}

EXPORT uint32_t SMAcquireHashID(void* table, uint32_t size, int32_t type) {
  if (table == nullptr) return 0;
  uint32_t id = 0;
  if (type == SM_HASH_TYPE_LOWEST_AVAILABLE) {
    id = LowestFree(table, size);
  } else if (type == SM_HASH_TYPE_HIGHEST_AVAILABLE) {
    uint32_t high = HighestInUse(table, size);
    // Gaps are not reused: with 1 and 5 taken the answer is 6, and once the last ID is taken it is
    // 0 even if lower ones are free.
    id = high < MaxID(size) ? high + 1 : 0;
  }
  if (id) Set(table, id, true);
  return id;
}

EXPORT int32_t SMVerifyHashID(const void* table, uint32_t size, uint32_t id) {
  if (table == nullptr || id == 0 || id > MaxID(size)) return SM_STATUS_INVALID_PARAMETER;
  return InUse(table, id) ? 0 : SM_STATUS_DATA_NOT_FOUND;
}

EXPORT int32_t SMReleaseHashID(void* table, uint32_t size, uint32_t id) {
  int32_t st = SMVerifyHashID(table, size, id);
  if (st == 0) Set(table, id, false);
  return st;
}

EXPORT uint32_t SMFindFirstHashID(const void* table, uint32_t size, uint32_t* pPos, uint32_t*) {
  if (table == nullptr || pPos == nullptr) return 0;
  *pPos = Next(table, size, 0);
  return *pPos;
}

EXPORT uint32_t SMFindNextHashID(const void* table, uint32_t size, uint32_t* pPos, uint32_t*) {
  // A position of 0 means the walk has ended; without this test it would start again at ID 1.
  if (table == nullptr || pPos == nullptr || *pPos == 0) return 0;
  *pPos = Next(table, size, *pPos);
  return *pPos;
}

EXPORT uint32_t SMGetMinInUseID(const void* table, uint32_t size) { return table ? Next(table, size, 0) : 0; }

EXPORT uint32_t SMGetMaxInUseID(const void* table, uint32_t size) { return table ? HighestInUse(table, size) : 0; }
