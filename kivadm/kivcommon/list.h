// Singly linked lists of the managed object layer: nodes and payloads are
// elements of the memory manager (common/memmgr.h). A list is owned through a
// pointer to its first node (null for an empty list).
#ifndef KIVADM_COMMON_LIST_H
#define KIVADM_COMMON_LIST_H

#include <cstdint>

struct ListNode {
  void* payload;
  ListNode* next;
};

// Element size of the memory manager's pool that list nodes come from. The
// object manager creates that pool with this size.
enum : uint32_t { LIST_NODE_SIZE = sizeof(ListNode) };

void* ListAllocateObject(ListNode** list, uint32_t payloadSize);
int ListFreeObject(ListNode** list, ListNode* node);
ListNode* ListGetFirst(ListNode* first);
ListNode* ListGetNext(ListNode* node);
int ListLock(void);
int ListUnlock(void);

#endif
