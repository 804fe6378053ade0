// Provider of OEM_ORVO_PowerSupply: power supplies (read-only).
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/indexed_provider.h"

// Joins the class name, its key property and its property table for the shared indexed functions,
// which the wrappers below call with this descriptor. The values are given by position, so their
// order must follow the fields of IndexedClass.
const IndexedClass mePowerSupplyClass = {"OEM_ORVO_PowerSupply",
                                         "PowerSupplyIndex",
                                         8,
                                         ME_INDEXED_PATH_SIZE,
                                         false,
                                         "DEBUG: %s [%d]: Invalid PSU Sensor ID specifiedin Object Path: %s\n",
                                         oemPowerSupplyPropTable,
                                         INDEXED_WRITE_FAILED_IS_1,
                                         nullptr,
                                         false};

// Turns an object path into the supply's index by searching for the key named in the descriptor;
// the shared lookup's status is returned unchanged.
CIM_STATUS MePowerSupplyGroupId(const char* path, uint8_t* index) {
  return MeIndexedLookup(&mePowerSupplyClass, path, index);
}

// Adds no checks of its own, so the arguments and the resulting status pass straight through.
CIM_STATUS MePowerSupplyGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                    char* buffer) {
  return MeIndexedGetProperty(&mePowerSupplyClass, record, path, property, size, buffer);
}

CIM_STATUS MePowerSupplyGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance) {
  return MeIndexedGetInstance(&mePowerSupplyClass, record, path, filter, instance);
}
