// Provider of OEM_ORVO_SSAD: directory-service role groups.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// Describes the role groups to the shared indexed functions: class name, key property RoleGroupId
// and property table. The values are positional and must keep the field order of IndexedClass.
const IndexedClass meSsadClass = {"OEM_ORVO_SSAD",
                                  "RoleGroupId",
                                  5,
                                  ME_INDEXED_PATH_SIZE,
                                  false,
                                  "DEBUG: %s [%d]: Invalid RoleGroupID specifiedin Object Path: %s\n",
                                  oemSsadPropertyTable,
                                  INDEXED_WRITE_FAILED_IS_1,
                                  nullptr,
                                  false};

// Finds the role group's index from the key in the path; the index comes back through the pointer
// and the lookup's status as the result.
CIM_STATUS MeSsadGetRoleGroupId(const char* path, uint8_t* index) { return MeIndexedLookup(&meSsadClass, path, index); }

// Rights and argument checks are not made here; the call is passed on as it came.
CIM_STATUS MeSsadGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                             char* buffer) {
  return MeIndexedGetProperty(&meSsadClass, record, path, property, size, buffer);
}

// Writes one property of the role group that the path names.
CIM_STATUS MeSsadSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meSsadClass, record, path, property, value);
}

CIM_STATUS MeSsadGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&meSsadClass, record, path, filter, instance);
}

// Takes several properties at once as one text of pairs, where MeSsadSetProperty takes a single
// name and value.
CIM_STATUS MeSsadModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meSsadClass, record, path, pairs);
}
