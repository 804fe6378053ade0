// Provider of OEM_ORVO_UserDomain: user domains.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// The functions below hold no logic of their own: each hands this description to the shared
// MeIndexed functions, so a change in how the class behaves starts here. The values are positional
// and must keep the order of IndexedClass; the two false flags would compile just as well in each
// other's place.
const IndexedClass meUdClass = {"OEM_ORVO_UserDomain",
                                "UserDomainId",
                                40,
                                ME_INDEXED_PATH_SIZE,
                                false,
                                "DEBUG: %s [%d]: Invalid RoleGroupID specifiedin Object Path: %s\n",
                                oemUdPropertyTable,
                                INDEXED_WRITE_FAILED_IS_1,
                                nullptr,
                                false};

// The status of MeIndexedLookup goes back unchanged, and the number travels through index, which
// is eight bits wide.
CIM_STATUS MeUdGetRoleGroupId(const char* path, uint8_t* index) { return MeIndexedLookup(&meUdClass, path, index); }

CIM_STATUS MeUdGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                           char* buffer) {
  return MeIndexedGetProperty(&meUdClass, record, path, property, size, buffer);
}

// Checks no value itself; the shared write's status is the result.
CIM_STATUS MeUdSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meUdClass, record, path, property, value);
}

CIM_STATUS MeUdGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&meUdClass, record, path, filter, instance);
}

CIM_STATUS MeUdModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meUdClass, record, path, pairs);
}
