// Providers of the controller (OEM_ORVO_KIV), server power (OEM_ORVO_System),
// controller NIC diagnostics (OEM_ORVO_NIC), the logs (OEM_ORVO_MessageLog,
// OEM_ORVO_LogRecord) and the sensors (OEM_ORVO_Sensor).
#ifndef KIVADM_OBJECTS_PROVIDER_KIV_PROVIDERS_H
#define KIVADM_OBJECTS_PROVIDER_KIV_PROVIDERS_H

#include "objects/omprovider.h"

enum : uint32_t {
  ME_KIV_VALUE_SIZE = 255,  // one method argument value
  ME_KIV_TFTP_PATH_SIZE = 256,
  ME_KIV_SESSION_REPLY = 16,     // "NumSessions=%d" needs this much reply
  ME_KIV_SESSION_CAPACITY = 32,  // rows the session list needs
  ME_KIV_COREDUMP_SIZE = 65535,  // bytes the core dump needs
  ME_KIV_STATUS_OUTPUT = 256,    // firmware update status and rollback
  ME_KIV_TIME_OUTPUT = 255,
  ME_LOG_PATH_SIZE = 256,
  ME_LOG_INSTANCE_SIZE = 256,
  ME_SENSOR_PATH_SIZE = 1024,
  ME_SENSOR_INSTANCE_SIZE = 1024,
};

// Privilege bits of the controller, power, NIC and log operations.
enum : uint32_t {
  ME_PRIV_LOGIN = 0x1,
  ME_PRIV_CONFIGURE = 0x2,
  ME_PRIV_CONFIGURE_USERS = 0x4,
  ME_PRIV_CLEAR_LOGS = 0x8,
  ME_PRIV_SERVER_ACTIONS = 0x10,
  ME_PRIV_TEST_ALERTS = 0x80,
  ME_PRIV_DIAGNOSTICS = 0x100,
  ME_PRIV_ALL = 0x1FF,
};

CIM_STATUS MeKivInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeKivGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                            char* buffer);
CIM_STATUS MeSystemInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeNicInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus);

CIM_STATUS MeMessageLogInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                    uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeMessageLogGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeMessageLogGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                   char* buffer);
CIM_STATUS MeLogRecordGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeSensorGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeSensorGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                               char* buffer);

// Seconds since 1970 (decimal text, taken as UTC) in the C library's date
// form with its line end ("Thu Jan  1 00:00:00 1970\n"); the time in *when.
void MeKivTimeText(const char* seconds, char (&text)[26], struct tm* when);

#endif
