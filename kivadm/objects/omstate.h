// State of the object manager, shared by its own units only (omapi, omclass).
#ifndef KIVADM_OBJECTS_OMSTATE_H
#define KIVADM_OBJECTS_OMSTATE_H

#include <cstdint>

#include "kivcommon/list.h"
#include "kivcommon/memmgr.h"
#include "objects/omprovider.h"

enum : uint32_t {
  OBJMGR_MAGIC = 0x67826438u,
  // Capacities: enough records for every class of the catalogue in one
  // process (53 classes, at most 426 properties, 681 qualifiers).
  OBJMGR_CLASS_CAPACITY = 64,
  OBJMGR_PROPERTY_CAPACITY = 600,
  OBJMGR_QUALIFIER_CAPACITY = 800,
  OBJMGR_PROVIDER_CAPACITY = 64,
  OBJMGR_SESSION_CAPACITY = 8,
  // Every class, property, qualifier and provider record hangs on one list node.
  OBJMGR_LIST_NODE_COUNT =
      OBJMGR_CLASS_CAPACITY + OBJMGR_PROPERTY_CAPACITY + OBJMGR_QUALIFIER_CAPACITY + OBJMGR_PROVIDER_CAPACITY,
  OBJMGR_NAME_LIMIT = 64,                       // names must be shorter than this
  OBJMGR_ARENA_SIZE = 0x8000,                   // all name and qualifier texts
  OBJMGR_CLASS_QUALIFIER_VALUE_LIMIT = 1024,    // a class qualifier value may have this many characters
  OBJMGR_PROPERTY_QUALIFIER_VALUE_LIMIT = 512,  // a property qualifier value must be shorter than this
};

// The kinds of record the object manager counts against its capacities.
// Records of different kinds may have the same size on this build, and the
// memory manager serves a size from any pool of that size: the pools of one
// size together hold the sum of their kinds' capacities, and each kind is
// held to its own capacity here, so no kind can use up another's room.
enum ObjMgrRecordKind : uint32_t {
  OBJMGR_RECORD_CLASS,
  OBJMGR_RECORD_PROPERTY,
  OBJMGR_RECORD_QUALIFIER,
  OBJMGR_RECORD_PROVIDER,
  OBJMGR_RECORD_SESSION,
  OBJMGR_RECORD_KINDS,
};

struct ObjMgrSession {
  uint32_t magic;
  KivAuthContext* context;
};

struct ObjMgrState {
  uint32_t magic;  // written last at start, cleared at stop
  uint16_t capacity[OBJMGR_RECORD_KINDS];
  uint16_t used[OBJMGR_RECORD_KINDS];
  uint8_t nameLimit;
  uint8_t parentNameLimit;
  MemBlock* arena;
  ListNode* classes;    // ObjMgrClass payloads, in creation order
  ListNode* providers;  // ProviderRecord payloads, in registration order
};

// The one state record; null when the object manager is not started.
extern ObjMgrState* pObjMgr;

// The state when it is started (magic in place), else null.
ObjMgrState* ObjMgrGetState(void);

// A record of the kind appended to the list (zeroed; without a list a bare
// record), or null when the kind's capacity or the pools are exhausted.
void* ObjMgrAllocRecord(ObjMgrRecordKind kind, ListNode** list);
// Unlinks the node from the list and frees it with its record; 0 or the list's status.
// Without a list, the record itself (a session) is returned to its pool.
int ObjMgrFreeRecord(ObjMgrRecordKind kind, ListNode** list, void* nodeOrRecord);
// A copy of the text in the name arena, or null when the arena is full.
char* ObjMgrCopyText(const char* text);

#endif
