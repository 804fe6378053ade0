// Provider of OEM_ORVO_Ike: IKE policies.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// Policies are addressed as slots 1 to 4. List values are read into the short form, there is no
// value filter, values are not traced before a write, and any nonzero setter result is reported as
// CIM_STATUS_FAILED. The range message must keep its %s, %d, %s order, because MeIndexedLookup
// supplies file, line and path.
const IndexedClass meIkeClass = {"OEM_ORVO_Ike",
                                 "IKeyExchangeId",
                                 4,
                                 ME_INDEXED_PATH_SIZE,
                                 false,
                                 "DEBUG: %s [%d]: Invalid InstanceID specifiedin Object Path: %s\n",
                                 oemIkePropertyTable,
                                 INDEXED_WRITE_FAILED_IS_1,
                                 nullptr,
                                 false};

// An IKeyExchangeId of 4 gives index 4, while 0 or 5 gives CIM_STATUS_NOT_FOUND.
CIM_STATUS MeIkeGetInstanceId(const char* path, uint8_t* index) { return MeIndexedLookup(&meIkeClass, path, index); }

CIM_STATUS MeIkeGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer) {
  return MeIndexedGetProperty(&meIkeClass, record, path, property, size, buffer);
}

CIM_STATUS MeIkeSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meIkeClass, record, path, property, value);
}

CIM_STATUS MeIkeGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&meIkeClass, record, path, filter, instance);
}

// Values are written through the record's SetProperty one by one, so a failure leaves the earlier
// ones written.
CIM_STATUS MeIkeModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meIkeClass, record, path, pairs);
}
