/*
 * Keeps objects in singly linked lists whose nodes and payloads both come from the memory manager,
 * so a pool of LIST_NODE_SIZE and one of exactly the payload's size must exist before anything is
 * added. New objects go to the end, which keeps insertion order.
 */
#include "kivcommon/list.h"

#include "kivcommon/memmgr.h"

void* ListAllocateObject(ListNode** list, uint32_t payloadSize) {
  if (list == nullptr || payloadSize == 0) {
    return nullptr;
  }
  ListNode* node = static_cast<ListNode*>(MemMgrAlloc(LIST_NODE_SIZE));
  if (node == nullptr) {
    return nullptr;
  }
  void* payload = MemMgrAlloc(payloadSize);
  if (payload == nullptr) {
    MemMgrFree(node);
    return nullptr;
  }
  node->payload = payload;
  node->next = nullptr;
  ListNode** link = list;
  while (*link != nullptr) {
    link = &(*link)->next;
  }
  *link = node;
  return payload;
}

int ListFreeObject(ListNode** list, ListNode* node) {
  if (list == nullptr || node == nullptr) {
    return 1;
  }
  // The link is the pointer that leads to the node, so removing the first node updates the
  // caller's list head too.
  ListNode** link = list;
  while (*link != nullptr && *link != node) {
    link = &(*link)->next;
  }
  if (*link == nullptr) {
    return 1;  // not on this list
  }
  *link = node->next;
  int status = MemMgrFree(node->payload);
  if (status != 0) {
    return status;
  }
  return MemMgrFree(node);
}

ListNode* ListGetFirst(ListNode* first) { return first; }

ListNode* ListGetNext(ListNode* node) { return node != nullptr ? node->next : nullptr; }

int ListLock(void) { return 0; }

int ListUnlock(void) { return 0; }
