// Provider of OEM_ORVO_PETIpv6: platform event trap destinations (IPv6).
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// The null pointer sits where the IPv4 trap class names its address normaliser, so this class
// supplies no such function, and the final flag is the opposite of that class's. Values are
// matched to fields by position alone, so inserting or swapping one changes the meaning of those
// after it.
const IndexedClass mePetIpv6Class = {"OEM_ORVO_PETIpv6",
                                     "IPv6EventIndex",
                                     4,
                                     ME_INDEXED_PATH_SIZE,
                                     false,
                                     "DEBUG: %s [%d]: Invalid PETIPV6 Index specified in Object Path: %s\n",
                                     mePetIpv6PropertyTable,
                                     INDEXED_WRITE_FAILED_IS_1,
                                     nullptr,
                                     true};

// Resolves the path without a record, hence without a check of rights.
CIM_STATUS MePetIpv6GetIndexFromObjectPath(const char* path, uint8_t* index) {
  return MeIndexedLookup(&mePetIpv6Class, path, index);
}

CIM_STATUS MePetIpv6GetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                char* buffer) {
  return MeIndexedGetProperty(&mePetIpv6Class, record, path, property, size, buffer);
}

// The value is handed on as given; no address handling happens at this level.
CIM_STATUS MePetIpv6SetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&mePetIpv6Class, record, path, property, value);
}

CIM_STATUS MePetIpv6GetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&mePetIpv6Class, record, path, filter, instance);
}

// Pairs are passed on unparsed; splitting them is left to the shared code.
CIM_STATUS MePetIpv6ModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&mePetIpv6Class, record, path, pairs);
}
