// The object manager: its start and stop, sessions, the client table and the
// common call path from a client operation to the class's provider.
#include "objects/omapi.h"

#include <cstdio>
#include <cstring>

#include "kivcommon/list.h"
#include "kivcommon/memmgr.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "objects/instance.h"
#include "objects/map.h"
#include "objects/omprovider.h"
#include "objects/omstate.h"

// Null while the object manager is stopped; set by ObjMgrInit and reset by releaseState.
// ObjMgrGetState also demands the magic, so a state that is half built or being taken down is not
// handed out.
ObjMgrState* pObjMgr = nullptr;

namespace {

// The record of a new session until the caller attaches its own.
KivAuthContext kivAuthContext = {0xFFFFFFFFu, 0, 0};

// Value texts longer than this are refused by SetProperty.
constexpr size_t kSetValueLimit = 1024;
// The longest text written is "-2147483648", 11 characters and the zero, so 16 bytes hold any
// 32-bit number.
constexpr size_t kNumberTextSize = 16;

// Element sizes and counts of the pools, in the order they are added. Records
// of one size share the pools of that size; each kind stays within its own
// capacity (ObjMgrAllocRecord), so the sum of the counts is always there.
struct PoolPlan {
  uint32_t elementSize;
  uint32_t count;
};

// Adding a record kind takes a row here, a size in kRecordSize and a capacity in ObjMgrInit;
// without its capacity the zeroed state makes ObjMgrAllocRecord refuse that kind.
const PoolPlan kPools[] = {
    {LIST_NODE_SIZE, OBJMGR_LIST_NODE_COUNT},
    {sizeof(ObjMgrClass), OBJMGR_CLASS_CAPACITY},
    {sizeof(PropertyDescriptor), OBJMGR_PROPERTY_CAPACITY},
    {sizeof(ProviderRecord), OBJMGR_PROVIDER_CAPACITY},
    {sizeof(ObjMgrSession), OBJMGR_SESSION_CAPACITY},
    {sizeof(PropertyQualifier), OBJMGR_QUALIFIER_CAPACITY},
};

// Indexed by ObjMgrRecordKind, so the order must be that of the enum; it differs from the order of
// kPools.
const uint32_t kRecordSize[OBJMGR_RECORD_KINDS] = {
    sizeof(ObjMgrClass),    sizeof(PropertyDescriptor), sizeof(PropertyQualifier),
    sizeof(ProviderRecord), sizeof(ObjMgrSession),
};

// A session handle is valid when it is non-null and carries the magic.
bool sessionValid(const ObjMgrSession* session) { return session != nullptr && session->magic == OBJMGR_MAGIC; }

// Steps 3 to 5 of the common call path for one operation slot of the
// provider record: the class's provider (5 without one), the operation (7
// when the record has none) and the rights lent to it. Returns the provider
// when one was found, with status 0 only when the operation can be called.
template <typename Operation>
ProviderRecord* prepareCall(ObjMgrSession* session, const char* className, Operation ProviderRecord::*operation,
                            CIM_STATUS* status) {
  // The lookup may run the class's first-use initialisation, so even a call that is refused
  // afterwards can register a class and its provider.
  ProviderRecord* provider = className != nullptr ? ObjMgrGetProviderObject(className, PROVIDER_LOOKUP_MASK) : nullptr;
  if (provider == nullptr) {
    *status = CIM_STATUS_INVALID_CLASS;
    return nullptr;
  }
  // The provider is returned along with the failure, because ObjMgrGetInstance records it as owner
  // in this case too. Callers must therefore go by the status and not by the pointer.
  if (provider->*operation == nullptr) {
    *status = CIM_STATUS_NOT_SUPPORTED;
    return provider;
  }
  // Only the pointer to the session's record is stored, in a provider record that all sessions
  // share. It stays there after the call, until the next prepared call replaces it.
  provider->rights = session->context;
  *status = CIM_STATUS_SUCCESS;
  return provider;
}

// The same for an operation addressed by an object path: its class part is
// the text up to the first '.'; one of 64 characters or more names no class.
template <typename Operation>
ProviderRecord* preparePathCall(ObjMgrSession* session, const char* path, Operation ProviderRecord::*operation,
                                CIM_STATUS* status) {
  char className[OBJMGR_NAME_LIMIT];
  // The zeroed array ends the copied name, and a null path leaves the empty name for the lookup.
  // For "Cls.K=1" the first 3 characters are copied.
  memset(className, 0, sizeof className);
  if (path != nullptr) {
    const size_t length = strcspn(path, ".");
    // A name as long as the array would leave no room for the zero; with 64 bytes, 63 characters
    // is the longest accepted.
    if (length >= sizeof className) {
      TRACE_ASSERT();
      *status = CIM_STATUS_INVALID_CLASS;
      return nullptr;
    }
    memcpy(className, path, length);
  }
  return prepareCall(session, className, operation, status);
}

// Step 1 of every session operation, before any other argument is looked at.
bool sessionRefused(const ObjMgrSession* session) {
  if (sessionValid(session)) {
    return false;
  }
  TRACE_ASSERT();
  return true;
}

// Numeric values are passed on in one canonical decimal form (written into
// out); other values unchanged.
const char* normaliseNumber(uint32_t type, const char* value, char* out, size_t outSize) {
  // The result points either into out or at value itself, so both must outlive its use. The width
  // of the type is not enforced here: an 8-bit property is formatted like a 32-bit one, and ranges
  // are a matter for the validation before.
  switch (type) {
    case PROPERTY_TYPE_UINT8:
    case PROPERTY_TYPE_UINT16:
    case PROPERTY_TYPE_UINT32:
      snprintf(out, outSize, "%u", StrToUINT32(value));
      break;
    case PROPERTY_TYPE_INT8:
    case PROPERTY_TYPE_INT16:
    case PROPERTY_TYPE_INT32:
      snprintf(out, outSize, "%d", StrToINT32(value));
      break;
    default:
      TRACE_DEBUG("Value does not appear to be numeric type\n");
      return value;
  }
  if (strcmp(out, value) != 0) {
    TRACE_DEBUG("Property value converted %s->%s\n", value, out);
  }
  return out;
}

// ---- Client operations ----

CIM_STATUS ObjMgrOpenSession(ObjMgrSession** session) {
  // The first session starts the whole layer, and later calls find it running and get 0 at once.
  // This comes before the argument check, so a call with a null session still starts the layer.
  // Whichever step fails, the caller sees only CIM_STATUS_FAILED.
  if (MapInit() != 0) {
    return CIM_STATUS_FAILED;
  }
  if (session == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // With no list given the record comes straight from the pool, so sessions are linked nowhere and
  // the handle is the only way back to one.
  ObjMgrSession* opened = static_cast<ObjMgrSession*>(ObjMgrAllocRecord(OBJMGR_RECORD_SESSION, nullptr));
  if (opened == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  opened->magic = OBJMGR_MAGIC;
  // Set at once so that a session has a non-null record from its first operation on, even if
  // ObjMgrSetSessionContext is never called.
  opened->context = &kivAuthContext;
  *session = opened;
  return CIM_STATUS_SUCCESS;
}

// Closing the last session does not stop the layer; that takes MapUninit.
CIM_STATUS ObjMgrCloseSession(ObjMgrSession* session) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  // Cleared before the record goes back, so that sessionValid no longer accepts the handle even if
  // the free fails.
  session->magic = 0;
  ObjMgrFreeRecord(OBJMGR_RECORD_SESSION, nullptr, session);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS ObjMgrGetInstance(ObjMgrSession* session, const char* path, const char* filter, Instance* instance) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  if (instance == nullptr || instance->magic != INSTANCE_MAGIC) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Cleared and initialised again over its whole recorded size.
  const uint8_t* start = reinterpret_cast<const uint8_t*>(instance);
  // The size is not passed in but worked out from the end recorded at initialisation. An end
  // before the start is refused first, since the difference would turn into a huge unsigned size.
  // Results of an earlier call are gone from here on, also when the path then names no known
  // class.
  if (instance->end < start || static_cast<size_t>(instance->end - start) > UINT32_MAX ||
      ObjMgrInitInstance(instance, static_cast<uint32_t>(instance->end - start)) == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::GetInstance, &status);
  if (provider != nullptr) {
    instance->owner = provider;  // also when it cannot read instances
  }
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->GetInstance(provider, path, filter, instance);
}

CIM_STATUS ObjMgrCreateInstance(ObjMgrSession* session, const char* path) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::CreateInstance, &status);
  // A status of 0 guarantees a non-null provider with this operation present, so neither is tested
  // again before the call.
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->CreateInstance(provider, path);
}

CIM_STATUS ObjMgrDeleteInstance(ObjMgrSession* session, const char* path) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::DeleteInstance, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->DeleteInstance(provider, path);
}

CIM_STATUS ObjMgrModifyInstance(ObjMgrSession* session, const char* path, const char* pairs) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::ModifyInstance, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Looked at only after the class is resolved, so an unknown class with null pairs answers
  // CIM_STATUS_INVALID_CLASS and not CIM_STATUS_INVALID_PARAMETER.
  if (pairs == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The first refused pair is returned; the provider then sees nothing.
  status = ObjMgrValidatePairList(provider->className, pairs);
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->ModifyInstance(provider, path, pairs);
}

CIM_STATUS ObjMgrEnumerateInstances(ObjMgrSession* session, const char* className, uint32_t word, InstanceList* list) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  // Unlike the arguments of the property operations, the list is checked before the class is
  // looked up, so a wrong list does not set off a first-use initialisation.
  if (list == nullptr || list->magic != INSTANCE_LIST_MAGIC) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  CIM_STATUS status;
  ProviderRecord* provider = prepareCall(session, className, &ProviderRecord::EnumerateInstances, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->EnumerateInstances(provider, className, word, list);
}

CIM_STATUS ObjMgrEnumerateInstanceNames(ObjMgrSession* session, const char* className, InstanceNameList* list) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  // Name lists are compared with the same magic as instance lists; the header defines no separate
  // one.
  if (list == nullptr || list->magic != INSTANCE_LIST_MAGIC) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  CIM_STATUS status;
  ProviderRecord* provider = prepareCall(session, className, &ProviderRecord::EnumerateInstanceNames, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  return provider->EnumerateInstanceNames(provider, className, list);
}

CIM_STATUS ObjMgrGetProperty(ObjMgrSession* session, const char* path, const char* property, uint16_t size,
                             char* buffer) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::GetProperty, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  TRACE_DEBUG("ClassName: %s\n", provider->className);
  if (buffer == nullptr || property == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Cleared over its whole size before the provider runs, so no text of an earlier call is left
  // behind if the provider writes nothing.
  memset(buffer, 0, size);
  TRACE_DEBUG("::%s, %s\n", path, property);
  return provider->GetProperty(provider, path, property, size, buffer);
}

CIM_STATUS ObjMgrSetProperty(ObjMgrSession* session, const char* path, const char* property, const char* value) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::SetProperty, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  // A value of exactly 1024 characters is still accepted. As strlen runs last, it never sees a
  // null value.
  if (property == nullptr || value == nullptr || strlen(value) > kSetValueLimit) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("Validating the property to be set...\n");
  // Validation sees the text as the caller gave it; the conversion to canonical form comes after,
  // and only for a value that passed.
  status = ObjMgrValidateProperty(provider->className, property, value);
  TRACE_DEBUG("Validation complete\n");
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_DEBUG("Validation errors encountered... exiting\n");
    return status;
  }
  TRACE_DEBUG("Validation successful\n");
  // The descriptor is needed for its type, which decides whether the value is rewritten as
  // unsigned, rewritten as signed or passed through.
  const PropertyDescriptor* descriptor = ObjMgrGetPropertyDescriptor(provider->className, property);
  if (descriptor == nullptr) {
    return CIM_STATUS_NOT_FOUND;
  }
  char number[kNumberTextSize];
  const char* passed = normaliseNumber(descriptor->type, value, number, sizeof number);
  // Lent already by prepareCall, but validation and the descriptor lookup ran since then; setting
  // it again puts this session's record in place directly before the call.
  provider->rights = session->context;
  TRACE_DEBUG("Before provide->SetProperty Status: %u\n", status);
  status = provider->SetProperty(provider, path, property, passed);
  TRACE_DEBUG("provide->SetProperty Status: %u\n", status);
  return status;
}

CIM_STATUS ObjMgrInvokeMethod(ObjMgrSession* session, const char* path, const char* method, const char* arguments,
                              uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (sessionRefused(session)) return CIM_STATUS_INVALID_PARAMETER;
  CIM_STATUS status;
  ProviderRecord* provider = preparePathCall(session, path, &ProviderRecord::InvokeMethod, &status);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Method, arguments, output and methodStatus are handed on as given, without being looked at
  // here.
  return provider->InvokeMethod(provider, path, method, arguments, outputSize, output, methodStatus);
}

// Fills a slot of the interface table so that the entries behind it keep their positions.
CIM_STATUS ObjMgrReserved(void) { return CIM_STATUS_INVALID_PARAMETER; }

CIM_STATUS ObjMgrSetSessionContext(ObjMgrSession* session, KivAuthContext* context) {
  // A null record would let providers run without rights: the session keeps
  // the record it has.
  if (!sessionValid(session) || context == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The record is not copied: it must stay alive while the session uses it, and beyond that while
  // a provider's rights still point at it.
  session->context = context;
  return CIM_STATUS_SUCCESS;
}

// Filled by position, so the order must match the members of ObjMgrClientInterface; an entry added
// in the middle shifts those behind it.
const ObjMgrClientInterface kClientInterface = {
    ObjMgrOpenSession,          ObjMgrCloseSession,           ObjMgrGetInstance,
    ObjMgrCreateInstance,       ObjMgrDeleteInstance,         ObjMgrModifyInstance,
    ObjMgrEnumerateInstances,   ObjMgrEnumerateInstanceNames, ObjMgrGetProperty,
    ObjMgrSetProperty,          ObjMgrInvokeMethod,           ObjMgrReserved,
    ObjMgrGetPropertyQualifier, ObjMgrGetPropertyDescriptor,  ObjMgrInitInstance,
    InstanceListInit,           InstanceNameListInit,         ObjMgrValidateProperty,
    InstanceGetPropertyValue,   ObjMgrSetSessionContext,      1,
};

}  // namespace

const ObjMgrClientInterface* ObjMgrGetInterface(void) { return &kClientInterface; }

// ---- State, records and texts ----

ObjMgrState* ObjMgrGetState(void) { return (pObjMgr != nullptr && pObjMgr->magic == OBJMGR_MAGIC) ? pObjMgr : nullptr; }

// Takes a record only while its kind is below capacity, so one kind cannot use up pool elements
// planned for another of the same size. With a list the record is linked into it, otherwise it is
// a bare pool element. The count rises only when the allocation succeeded.
void* ObjMgrAllocRecord(ObjMgrRecordKind kind, ListNode** list) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr || state->used[kind] >= state->capacity[kind]) {
    return nullptr;
  }
  void* record = list != nullptr ? ListAllocateObject(list, kRecordSize[kind]) : MemMgrAlloc(kRecordSize[kind]);
  if (record != nullptr) {
    state->used[kind] += 1;
  }
  return record;
}

// Kind and list must match those of the allocation: with a list the argument is taken as its
// ListNode, without one as the record itself. A wrong kind would lower another kind's count. The
// result is 0 when freed, and 1 when the object manager is not running.
int ObjMgrFreeRecord(ObjMgrRecordKind kind, ListNode** list, void* nodeOrRecord) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr) {
    return 1;
  }
  const int status =
      list != nullptr ? ListFreeObject(list, static_cast<ListNode*>(nodeOrRecord)) : MemMgrFree(nodeOrRecord);
  // A failed free keeps the count, as the element is still taken; the test for zero keeps the
  // count from dropping below it.
  if (status == 0 && state->used[kind] > 0) {
    state->used[kind] -= 1;
  }
  return status;
}

// Copies live in the arena and are not freed one by one; they end together when releaseState gives
// the arena back, so no copied text may be used after ObjMgrUninit.
char* ObjMgrCopyText(const char* text) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr || text == nullptr) {
    return nullptr;
  }
  const size_t length = strlen(text);
  // Keeps length + 1 within 32 bits: a length of 4294967295 would turn into a request for 0 bytes.
  if (length >= UINT32_MAX) {
    return nullptr;
  }
  char* copy = static_cast<char*>(MemBlockGet(state->arena, static_cast<uint32_t>(length + 1)));
  if (copy != nullptr) {
    memcpy(copy, text, length + 1);
  }
  return copy;
}

// ---- Start and stop ----

namespace {

// The arena and the state record go back; the magic is cleared first.
void releaseState(void) {
  // Needs a non-null pObjMgr. With the magic gone, ObjMgrGetState answers null before the arena
  // and the record disappear.
  pObjMgr->magic = 0;
  // Null when ObjMgrInit comes here because the arena could not be had.
  if (pObjMgr->arena != nullptr) {
    MemBlockUninit(pObjMgr->arena);
    pObjMgr->arena = nullptr;
  }
  MemMgrFree(pObjMgr);
  pObjMgr = nullptr;
}

}  // namespace

// Expects a running memory manager and no existing state, since pObjMgr is overwritten without a
// look at its old value. MapInit sees to both through its order of steps and its flag.
CIM_STATUS ObjMgrInit(void) {
  const uint32_t start = OSGetTickCount();
  if (MemMgrAddPool(sizeof(ObjMgrState), 1) != 0) {
    TRACE_ASSERT();
  }
  pObjMgr = static_cast<ObjMgrState*>(MemMgrAlloc(sizeof(ObjMgrState)));
  if (pObjMgr == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NO_MEMORY;
  }
  // Sets the used counts to 0, the provider list to empty and the magic to 0, which the rest of
  // the start relies on.
  memset(pObjMgr, 0, sizeof *pObjMgr);
  pObjMgr->capacity[OBJMGR_RECORD_CLASS] = OBJMGR_CLASS_CAPACITY;
  pObjMgr->capacity[OBJMGR_RECORD_PROPERTY] = OBJMGR_PROPERTY_CAPACITY;
  pObjMgr->capacity[OBJMGR_RECORD_QUALIFIER] = OBJMGR_QUALIFIER_CAPACITY;
  pObjMgr->capacity[OBJMGR_RECORD_PROVIDER] = OBJMGR_PROVIDER_CAPACITY;
  pObjMgr->capacity[OBJMGR_RECORD_SESSION] = OBJMGR_SESSION_CAPACITY;
  pObjMgr->nameLimit = OBJMGR_NAME_LIMIT;
  pObjMgr->parentNameLimit = OBJMGR_NAME_LIMIT;
  for (const PoolPlan& pool : kPools) {
    if (MemMgrAddPool(pool.elementSize, pool.count) != 0) {
      TRACE_ASSERT();
    }
  }
  pObjMgr->arena = MemBlockInit(OBJMGR_ARENA_SIZE);
  if (pObjMgr->arena == nullptr) {
    TRACE_ASSERT();
    releaseState();
    return CIM_STATUS_NO_MEMORY;
  }
  // Written last: until then ObjMgrGetState answers null, so no record or text can be taken from a
  // state without its arena.
  pObjMgr->magic = OBJMGR_MAGIC;
  TRACE_DEBUG("Objmgr Init time: %u msec\n", OSGetTimeDiff(start));
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS ObjMgrUninit(void) {
  if (pObjMgr == nullptr) {
    return CIM_STATUS_SUCCESS;
  }
  if (pObjMgr->magic != OBJMGR_MAGIC) {
    return CIM_STATUS_BAD_STATE;
  }
  // Runs while the state still counts as valid, because ObjMgrFreeRecord only works on a valid
  // state; after releaseState it would answer 1 and free nothing.
  OemClassesUninit();
  releaseState();
  return CIM_STATUS_SUCCESS;
}

// ---- Classes and providers on first use ----

CIM_STATUS ManagedSystemInitClassAndProvider(const char* className) {
  if (className == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_NOT_FOUND;
  }
  // The table ends with a row whose className is null. The first row of the name decides, and a
  // failure there is returned without trying later rows.
  for (const ManagedClassEntry* row = managedClassTable; row->className != nullptr; ++row) {
    if (!StrEqual(row->className, className)) {
      continue;
    }
    // The class comes before its provider, and the provider step is skipped when the class step
    // fails. A row lacking either function counts as failed.
    CIM_STATUS status = row->classInit != nullptr ? row->classInit() : CIM_STATUS_FAILED;
    if (status != CIM_STATUS_SUCCESS) {
      return status;
    }
    return row->providerInit != nullptr ? row->providerInit() : CIM_STATUS_FAILED;
  }
  return CIM_STATUS_NOT_FOUND;
}

ProviderRecord* ObjMgrGetProviderObject(const char* className, uint8_t mask) {
  ObjMgrState* state = ObjMgrGetState();
  if (state == nullptr || className == nullptr) {
    return nullptr;
  }
  // A known class skips initialisation, so the table's functions run only on first use. Afterwards
  // the class is looked up again, because success of the functions alone does not yield the class
  // record.
  ObjMgrClass* found = ObjMgrFindClass(className);
  if (found != nullptr) {
    TRACE_DEBUG("OUT CLASSNAME: %s\n", className);
  } else {
    TRACE_DEBUG("IN CLASSNAME: %s\n", className);
    if (ManagedSystemInitClassAndProvider(className) != CIM_STATUS_SUCCESS) {
      return nullptr;
    }
    found = ObjMgrFindClass(className);
    if (found == nullptr) {
      return nullptr;
    }
  }
  // Taken only for the walk; the first-use initialisation above runs before this lock is taken.
  ListLock();
  ProviderRecord* result = nullptr;
  for (ListNode* node = ListGetFirst(state->providers); node != nullptr; node = ListGetNext(node)) {
    ProviderRecord* record = static_cast<ProviderRecord*>(node->payload);
    // One shared bit is enough: capability 2 matches mask 3, while capability 4 does not. The
    // first such record in list order wins, and a class without one gives null, which prepareCall
    // reports as CIM_STATUS_INVALID_CLASS.
    if ((record->capability & mask) != 0 && StrEqual(record->className, found->name)) {
      result = record;
      break;
    }
  }
  ListUnlock();
  // The record is used by the caller after the lock is released, so it must not be freed while an
  // operation on it is running.
  return result;
}
