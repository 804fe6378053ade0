// The shared provider operations of the classes whose properties map one to
// one onto accessors: property read and write through the record's property
// table, whole-instance read and multi-property change, the refusals, and the
// method dispatchers. A null rights record means no rights.
#ifndef KIVADM_OBJECTS_PROVIDER_BASE_PROVIDER_H
#define KIVADM_OBJECTS_PROVIDER_BASE_PROVIDER_H

#include "objects/omprovider.h"

enum : uint8_t {
  ME_RIGHT_READ = 0x01,   // reads and method calls
  ME_RIGHT_WRITE = 0x02,  // writes, creation and deletion
};

enum : uint32_t {
  ME_WORK_BUFFER_SIZE = 255,   // one value of a whole-instance operation
  ME_KEY_ENABLE_REFUSED = 26,  // the "KeyEnabled" setter's refusal, passed up
};

// 1 when the record's caller holds the right (first byte of the privilege mask).
bool MeHasRight(const ProviderRecord* record, uint8_t right);

CIM_STATUS MeGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size, char* buffer);
CIM_STATUS MeSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeModifyInstance(ProviderRecord* record, const char* path, const char* pairs);
CIM_STATUS MeEnumerateInstances(ProviderRecord* record, const char* className, uint32_t word, InstanceList* list);
CIM_STATUS MeEnumerateInstanceNames(ProviderRecord* record, const char* className, InstanceNameList* list);
CIM_STATUS MeCreateInstance(ProviderRecord* record, const char* path);
CIM_STATUS MeDeleteInstance(ProviderRecord* record, const char* path);
CIM_STATUS MeUserEnumerateInstances(ProviderRecord* record, const char* className, uint32_t word, InstanceList* list);
CIM_STATUS MeUserEnumerateInstanceNames(ProviderRecord* record, const char* className, InstanceNameList* list);
CIM_STATUS MeInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                          uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeSnmpInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                              uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeDnsInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeSolInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus);

// The console redirection methods: the method's argument text becomes the
// pre-boot (Post) or local disable flag; the accessor's result.
uint32_t Post_vKVM_disable(const char* value);
uint32_t Local_vKVM_disable(const char* value);

#endif
