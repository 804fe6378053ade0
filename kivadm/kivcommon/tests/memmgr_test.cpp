/*
 * Exercises the fixed-size pool allocator from the manager down to single pools and blocks, then
 * the overlapping move and the linked list that draws on the pools. The manager is shared global
 * state, so MemMgrTest creates it before each of its tests and removes it afterwards. ListTest
 * builds on that fixture and adds the pools that its nodes and payloads come from. The MemPool and
 * MemBlock tests create their objects directly and need no manager.
 */
#include "kivcommon/memmgr.h"
#include "kivcommon/list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// SetUp insists on 0 because MemMgrInit returns 1 when a manager already exists, so a manager left
// behind by an earlier test stops the next one at once.
class MemMgrTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemMgrInit(), 0); }
  void TearDown() override { EXPECT_EQ(MemMgrUninit(), 0); }
};

TEST_F(MemMgrTest, ManagerLifecycle) {
  EXPECT_EQ(MemMgrInit(), 1);  // already there
  // A pool needs both a nonzero element size and a nonzero count; either zero is refused with 1.
  EXPECT_EQ(MemMgrAddPool(0, 4), 1);
  EXPECT_EQ(MemMgrAddPool(4, 0), 1);
  EXPECT_EQ(MemMgrUninit(), 0);
  EXPECT_EQ(MemMgrUninit(), 0);  // also when there is none
  EXPECT_EQ(MemMgrAddPool(8, 1), 1);
  EXPECT_EQ(MemMgrAlloc(8), nullptr);
  int x = 0;
  EXPECT_EQ(MemMgrFree(&x), 1);
  // A manager can be created again after removal, and this one is what TearDown removes.
  ASSERT_EQ(MemMgrInit(), 0);
}

// Pools of 2, 1 and 1 elements are chained in the order they are added. Requests for 20 bytes use
// up the first pool, skip the 32-byte one and end in the third, so the fourth request fails
// although 32 bytes are still free.
TEST_F(MemMgrTest, PoolsOfOneSizeServeInChainOrder) {
  ASSERT_EQ(MemMgrAddPool(20, 2), 0);
  ASSERT_EQ(MemMgrAddPool(32, 1), 0);
  ASSERT_EQ(MemMgrAddPool(20, 1), 0);
  std::vector<void*> got;
  for (int i = 0; i < 3; ++i) {
    void* p = MemMgrAlloc(20);
    ASSERT_NE(p, nullptr) << i;
    got.push_back(p);
  }
  EXPECT_EQ(MemMgrAlloc(20), nullptr);  // all three taken; no other size substituted
  // The first two come from the first pool, in element order, the third from the last pool.
  EXPECT_LT(got[0], got[1]);
  // The other two 20-byte elements stay taken, so got[1] is the single one the next request can
  // return.
  EXPECT_EQ(MemMgrFree(got[1]), 0);
  EXPECT_EQ(MemMgrAlloc(20), got[1]);  // the freed element is taken again first
}

TEST_F(MemMgrTest, SizesMustMatchExactly) {
  ASSERT_EQ(MemMgrAddPool(16, 4), 0);
  EXPECT_EQ(MemMgrAlloc(15), nullptr);
  EXPECT_EQ(MemMgrAlloc(17), nullptr);
  EXPECT_EQ(MemMgrAlloc(0), nullptr);
  EXPECT_NE(MemMgrAlloc(16), nullptr);
}

TEST_F(MemMgrTest, DataIsZeroedAlignedAndChecked) {
  // 116 is not a multiple of 16, the usual strictest alignment on 64-bit platforms, so the second
  // element's data is aligned only if the pool pads between elements.
  ASSERT_EQ(MemMgrAddPool(116, 3), 0);
  auto* a = static_cast<uint8_t*>(MemMgrAlloc(116));
  auto* b = static_cast<uint8_t*>(MemMgrAlloc(116));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
  for (int i = 0; i < 116; ++i) ASSERT_EQ(a[i], 0);
  memset(a, 0xAB, 116);  // writing the whole element leaves its neighbour intact
  for (int i = 0; i < 116; ++i) ASSERT_EQ(b[i], 0);

  EXPECT_EQ(MemMgrFree(a + 1), 1);  // not the start of an element's data
  EXPECT_EQ(a[0], 0xAB);
  EXPECT_EQ(MemMgrFree(nullptr), 1);
  EXPECT_EQ(MemMgrFree(a), 0);
  EXPECT_EQ(MemMgrFree(a), 0);  // already free: succeeds again
  // The pool keeps the storage after a free, so the byte can still be read; 0 in place of 0xAB
  // shows that freeing wipes the data.
  EXPECT_EQ(a[0], 0);

  // A damaged element header is reported.
  MemElement* header = reinterpret_cast<MemElement*>(b) - 1;
  // Padding may separate the header from its data, so the search starts one header size below b
  // and goes down 8 bytes at a time until the magic matches. It gives up about 128 bytes below b,
  // and the assertions after it catch a search that found nothing or another element's header.
  while (reinterpret_cast<uint8_t*>(header) > b - 128 && header->magic != MEMELEMENT_MAGIC) {
    header = reinterpret_cast<MemElement*>(reinterpret_cast<uint8_t*>(header) - 8);
  }
  ASSERT_EQ(header->magic, MEMELEMENT_MAGIC);
  ASSERT_EQ(header->data, b);
  header->magic = 0;
  // Result 2 sets a damaged header apart from a pointer that belongs to no element, which gives 1.
  EXPECT_EQ(MemMgrFree(b), 2);
  // The magic is put back so that TearDown removes an intact pool.
  header->magic = MEMELEMENT_MAGIC;
}

TEST(MemPool, CreateAndWalk) {
  EXPECT_EQ(MemPoolCreate(0, 1), nullptr);
  EXPECT_EQ(MemPoolCreate(1, 0), nullptr);
  MemPool* pool = MemPoolCreate(8, 3);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->magic, MEMPOOL_MAGIC);
  EXPECT_EQ(pool->count, 3u);
  int n = 0;
  for (MemElement* e = pool->first; e != nullptr; e = e->next, ++n) {
    EXPECT_EQ(e->magic, MEMELEMENT_MAGIC);
    EXPECT_EQ(e->pool, pool);
    EXPECT_EQ(e->size, 8u);
    EXPECT_EQ(e->inUse, 0u);
    // Looking an element up by its data pointer must lead back to the same header, which is what
    // lets a free start from the caller's pointer alone.
    EXPECT_EQ(MemPoolGetElementByData(pool, e->data), e);
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(MemPoolGetElement(pool), pool->first);
  pool->magic = 0;
  EXPECT_EQ(MemPoolGetElement(pool), nullptr);
  EXPECT_EQ(MemPoolFree(pool), 1);  // wrong magic: left alone
  // Without the right magic MemPoolFree refuses the pool, so it is restored here to release the
  // memory.
  pool->magic = MEMPOOL_MAGIC;
  EXPECT_EQ(MemPoolFree(pool), 0);
  EXPECT_EQ(MemPoolFreeElement(nullptr), 1);
}

// Taking one byte at a time shows that pieces lie back to back without padding and that the full
// 32768 bytes can be used before the block returns null.
TEST(MemBlock, HandsOutExactlyItsSize) {
  MemBlock* block = MemBlockInit(32768);
  ASSERT_NE(block, nullptr);
  uint8_t* previous = nullptr;
  for (int i = 0; i < 32768; ++i) {
    auto* piece = static_cast<uint8_t*>(MemBlockGet(block, 1));
    ASSERT_NE(piece, nullptr) << i;
    if (previous != nullptr) {
      ASSERT_EQ(piece, previous + 1);
    }
    previous = piece;
  }
  EXPECT_EQ(MemBlockGet(block, 1), nullptr);
  EXPECT_EQ(MemBlockGet(block, 0), nullptr);
  EXPECT_EQ(MemBlockGet(nullptr, 1), nullptr);
  EXPECT_EQ(MemBlockUninit(nullptr), 1);
  EXPECT_EQ(MemBlockUninit(block), 0);

  MemBlock* small = MemBlockInit(10);
  // A request that is too large consumes nothing: after 11 bytes are refused, all 10 are still
  // available.
  EXPECT_EQ(MemBlockGet(small, 11), nullptr);
  EXPECT_NE(MemBlockGet(small, 10), nullptr);
  small->magic = 0;
  EXPECT_EQ(MemBlockGet(small, 1), nullptr);
  EXPECT_EQ(MemBlockUninit(small), 1);
  small->magic = MEMBLOCK_MAGIC;
  EXPECT_EQ(MemBlockUninit(small), 0);
}

TEST(MoveMemoryTest, OverlapBothWays) {
  uint8_t buf[32];
  for (int i = 0; i < 32; ++i) buf[i] = static_cast<uint8_t>(i);
  // The destination overlaps the source from above. A plain front-to-back copy would overwrite
  // buf[4] with 0 before reading it, leaving 0 instead of 4 in buf[8].
  MoveMemory(buf + 4, buf, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buf[4 + i], i);
  for (int i = 14; i < 32; ++i) EXPECT_EQ(buf[i], i);  // nothing beyond destination + 10
  for (int i = 0; i < 32; ++i) buf[i] = static_cast<uint8_t>(i);
  // Here the destination lies below the source, so a back-to-front copy would fail: buf[9] would
  // become 13 before it is read for buf[5], which must be 9.
  MoveMemory(buf, buf + 4, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buf[i], 4 + i);
  for (int i = 10; i < 32; ++i) EXPECT_EQ(buf[i], i);
  // These calls have no expectation; passing means that null pointers and identical addresses
  // return without a crash.
  MoveMemory(nullptr, buf, 4);
  MoveMemory(buf, nullptr, 4);
  MoveMemory(buf, buf, 4);
}

// Each entry takes one element from the node pool and one from the 24-byte pool. Elements are
// chosen by exact size, so the two sizes must differ; a node is 16 bytes with 8-byte pointers.
class ListTest : public MemMgrTest {
 protected:
  void SetUp() override {
    MemMgrTest::SetUp();
    ASSERT_EQ(MemMgrAddPool(LIST_NODE_SIZE, 4), 0);
    ASSERT_EQ(MemMgrAddPool(24, 4), 0);
  }
};

TEST_F(ListTest, NodesHoldTwoPointers) { EXPECT_EQ(LIST_NODE_SIZE, 2 * sizeof(void*)); }

TEST_F(ListTest, AppendWalkAndRemove) {
  ListNode* list = nullptr;
  void* p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = ListAllocateObject(&list, 24);
    ASSERT_NE(p[i], nullptr);
    memset(p[i], i + 1, 24);
  }
  ListNode* n = ListGetFirst(list);
  for (int i = 0; i < 3; ++i, n = ListGetNext(n)) {
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->payload, p[i]);
  }
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(ListGetNext(nullptr), nullptr);

  // Removing the head changes the list variable itself, so its successor is saved first for
  // comparison.
  ListNode* second = list->next;
  EXPECT_EQ(ListFreeObject(&list, list), 0);  // remove the first node
  EXPECT_EQ(list, second);
  EXPECT_EQ(list->payload, p[1]);

  // This node lives on the stack and was never linked, so the list must refuse it with 1 and stay
  // unchanged.
  ListNode stranger{nullptr, nullptr};
  EXPECT_EQ(ListFreeObject(&list, &stranger), 1);
  EXPECT_EQ(ListFreeObject(nullptr, list), 1);
  EXPECT_EQ(ListFreeObject(&list, nullptr), 1);

  EXPECT_EQ(ListFreeObject(&list, list->next), 0);  // remove the last node
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(ListFreeObject(&list, list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ListLock(), 0);
  EXPECT_EQ(ListUnlock(), 0);
}

TEST_F(ListTest, ExhaustionGivesNodesBack) {
  EXPECT_EQ(ListAllocateObject(nullptr, 24), nullptr);
  ListNode* list = nullptr;
  EXPECT_EQ(ListAllocateObject(&list, 0), nullptr);
  EXPECT_EQ(ListAllocateObject(&list, 99), nullptr);  // no pool of that payload size
  // All four rounds need a node. Had the 99-byte attempt kept the one it may have taken, the
  // fourth round would fail.
  for (int i = 0; i < 4; ++i) ASSERT_NE(ListAllocateObject(&list, 24), nullptr) << i;
  EXPECT_EQ(ListAllocateObject(&list, 24), nullptr);  // nodes exhausted
  EXPECT_EQ(ListFreeObject(&list, list), 0);
  EXPECT_NE(ListAllocateObject(&list, 24), nullptr);  // the failed attempts leaked no node
}

}  // namespace
