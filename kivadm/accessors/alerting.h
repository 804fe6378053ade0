// Alerting settings: e-mail alert destinations 1 to 4, the SNMP agent, the
// remote syslog servers, and the two event log flags (read and written as
// controller text commands of the group "cfgLogging").
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// E-mail alerts (99-byte group, slots 132 / 133): only the alert number's low 8 bits count.
AccessorStatus AlertGetAlertID(uint32_t index, char* buffer, uint16_t length);
AccessorStatus AlertEnabled(uint32_t index, char* buffer, uint16_t length);
AccessorStatus AlertEnable(uint32_t index, const char* value);
AccessorStatus AlertGetEmailAddress(uint32_t index, char* buffer, uint16_t length);
AccessorStatus AlertSetEmailAddress(uint32_t index, const char* value);
AccessorStatus AlertGetCustomMessage(uint32_t index, char* buffer, uint16_t length);
AccessorStatus AlertSetCustomMessage(uint32_t index, const char* value);

// SNMP agent (67-byte group, slots 116 / 117).
AccessorStatus SnmpIsEnabled(char* buffer, uint16_t length);
AccessorStatus SnmpEnable(const char* value);
AccessorStatus SnmpGetCommunityNameForGet(char* buffer, uint16_t length);
AccessorStatus SnmpSetCommunityNameForGet(const char* value);
AccessorStatus SnmpGetCommunityNameForSet(char* buffer, uint16_t length);
AccessorStatus SnmpSetCommunityNameForSet(const char* value);

// Remote syslog (1545-byte group, slots 282 / 281).
AccessorStatus RemoteSysLogGetEnable(char* buffer, uint16_t length);
AccessorStatus RemoteSysLogSetEnable(const char* value);
AccessorStatus RemoteSysLogGetPortNumber(char* buffer, uint16_t length);
AccessorStatus RemoteSysLogSetPortNumber(const char* value);
AccessorStatus RemoteSysLogGetServer1(char* buffer, uint16_t length);
AccessorStatus RemoteSysLogSetServer1(const char* value);
AccessorStatus RemoteSysLogGetServer2(char* buffer, uint16_t length);
AccessorStatus RemoteSysLogSetServer2(const char* value);
AccessorStatus RemoteSysLogGetServer3(char* buffer, uint16_t length);
AccessorStatus RemoteSysLogSetServer3(const char* value);

// Event log flags: "cfgLoggingSELOEMEventFilterEnable" and "cfgLoggingSELCircularLogging".
AccessorStatus LoggingSELOEFEnabled(char* buffer, uint16_t length);
AccessorStatus LoggingSELOEFEnable(const char* value);
AccessorStatus LoggingSELSLEnabled(char* buffer, uint16_t length);
AccessorStatus LoggingSELSLEnable(const char* value);
