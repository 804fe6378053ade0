// Provider of OEM_ORVO_IPSec: IPsec policies.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// The descriptor that each function below hands to the shared MeIndexed code; key name, path size,
// property table and write-error rule are changed here, not in the wrappers. The values are
// matched by position, so their order has to follow the fields of IndexedClass. The message takes
// a string, an integer and a string, in that order.
const IndexedClass meIpSecClass = {"OEM_ORVO_IPSec",
                                   "IPSecurityId",
                                   16,
                                   ME_INDEXED_PATH_SIZE,
                                   false,
                                   "DEBUG: %s [%d]: Invalid InstanceID specifiedin Object Path: %s\n",
                                   oemIpSecPropertyTable,
                                   INDEXED_WRITE_FAILED_IS_1,
                                   nullptr,
                                   false};

// Adds no check of its own: the shared lookup's status and index reach the caller unchanged.
CIM_STATUS MeIpSecGetInstanceId(const char* path, uint8_t* index) {
  return MeIndexedLookup(&meIpSecClass, path, index);
}

CIM_STATUS MeIpSecGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                              char* buffer) {
  return MeIndexedGetProperty(&meIpSecClass, record, path, property, size, buffer);
}

CIM_STATUS MeIpSecSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meIpSecClass, record, path, property, value);
}

CIM_STATUS MeIpSecGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&meIpSecClass, record, path, filter, instance);
}

CIM_STATUS MeIpSecModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meIpSecClass, record, path, pairs);
}
