// Provider of OEM_ORVO_PET: platform event trap destinations (IPv4); the destination address is normalised before the write.
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// What sets this class apart is held here; the functions below only pass the descriptor to the
// shared indexed code. The initialiser is positional, so its order must follow the fields of
// IndexedClass. The message expects a string, an integer and a string, and its conversions must
// keep that order.
const IndexedClass mePetClass = {"OEM_ORVO_PET",
                                 "EventIndex",
                                 4,
                                 ME_INDEXED_PATH_SIZE,
                                 false,
                                 "DEBUG: %s [%d]: Invalid PET Index specified in Object Path: %s\n",
                                 mePetPropertyTable,
                                 INDEXED_WRITE_FAILED_IS_1,
                                 MePetNormaliseAddress,
                                 false};

// Takes no record, so no right can be checked on this route.
CIM_STATUS MePetGetIndexFromObjectPath(const char* path, uint8_t* index) {
  return MeIndexedLookup(&mePetClass, path, index);
}

CIM_STATUS MePetGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer) {
  return MeIndexedGetProperty(&mePetClass, record, path, property, size, buffer);
}

// The address normaliser travels inside mePetClass, so a write that bypasses the descriptor would
// also bypass it.
CIM_STATUS MePetSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&mePetClass, record, path, property, value);
}

CIM_STATUS MePetGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&mePetClass, record, path, filter, instance);
}

CIM_STATUS MePetModifyInstance(ProviderRecord* record, const char* path, const char* pairs) {
  return MeIndexedModifyInstance(&mePetClass, record, path, pairs);
}
