// The platform event filter class: display indexes without gaps over the
// controller's displayable filters, and the alert flag and action as edits of
// the filter's IPMI action bit field.
#ifndef KIVADM_OBJECTS_PROVIDER_PEF_H
#define KIVADM_OBJECTS_PROVIDER_PEF_H

#include "objects/omprovider.h"

enum : uint32_t {
  PEF_MAPPING_ENTRIES = 64,
  PEF_MAX_DISPLAYED = 63,
  PEF_ACTION_ALERT = 0x1,
  PEF_ACTION_POWERDOWN = 0x2,
  PEF_ACTION_RESET = 0x4,
  PEF_ACTION_POWERCYCLE = 0x8,
};

// The mapping and the table it reads through (rows FilterAction and
// Displayable give the action field and the displayable flag).
struct PefState {
  const IndexedPropertyRow* table;
  uint32_t mapping[PEF_MAPPING_ENTRIES];
  uint32_t maxIndex;
  uint32_t initialized;
};
extern PefState g_pef;  // the process's state over mePefPropertyTable

CIM_STATUS MePefInitializeMappingTable(void);
uint32_t MePefGetIpmiFilterIndex(uint8_t displayIndex);
CIM_STATUS MePefGetIndexFromObjectPath(const char* path, uint8_t* index);
CIM_STATUS MePefGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer);
CIM_STATUS MePefSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MePefGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MePefModifyInstance(ProviderRecord* record, const char* path, const char* pairs);

// The same over a given state (the tests' doubles).
CIM_STATUS MePefStateInit(PefState* state);
CIM_STATUS MePefStateLookup(PefState* state, const char* path, uint8_t* index);
CIM_STATUS MePefStateGetProperty(PefState* state, ProviderRecord* record, const char* path, const char* property,
                                 uint16_t size, char* buffer);
CIM_STATUS MePefStateSetProperty(PefState* state, ProviderRecord* record, const char* path, const char* property,
                                 const char* value);
CIM_STATUS MePefStateGetInstance(PefState* state, ProviderRecord* record, const char* path, const char* filter,
                                 Instance* instance);
CIM_STATUS MePefStateModifyInstance(PefState* state, ProviderRecord* record, const char* path, const char* pairs);

#endif
