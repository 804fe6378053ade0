// Provider of OEM_ORVO_Alert: e-mail alert destinations.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// All the operations below pass this one descriptor to the shared indexed functions, so an edit
// here changes the index lookup, single properties and whole instances together. The initialisers
// are positional and must follow the member order of IndexedClass. The trace text takes a string,
// an integer and a string, in that order.
const IndexedClass meAlertClass = {"OEM_ORVO_Alert",
                                   "AlertID",
                                   4,
                                   ME_INDEXED_PATH_SIZE,
                                   false,
                                   "DEBUG: %s [%d]: Invalid AlertID specifiedin Object Path: %s\n",
                                   meAlertPropertyTable,
                                   INDEXED_WRITE_FAILED_IS_1,
                                   nullptr,
                                   false};

// Needs no provider record, unlike the operations below, so it makes no rights check of its own.
CIM_STATUS MeAlertGetAlertId(const char* path, uint8_t* index) { return MeIndexedLookup(&meAlertClass, path, index); }

CIM_STATUS MeAlertGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                              char* buffer) {
  return MeIndexedGetProperty(&meAlertClass, record, path, property, size, buffer);
}

CIM_STATUS MeAlertSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meAlertClass, record, path, property, value);
}

// The record and the filter go on unchanged; any checking of them is left to the shared function.
CIM_STATUS MeAlertGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&meAlertClass, record, path, filter, instance);
}

CIM_STATUS MeAlertModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&meAlertClass, record, path, pairs);
}
