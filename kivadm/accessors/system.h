// Managed system accessors: identity texts, power state, system tag and its
// numeric code, revision, the MAC addresses of the four LOM ports and their
// iSCSI functions; the server actions; the sensor stubs.
#pragma once

#include "accessors/accessor_status.h"

#include <cstddef>
#include <cstdint>

extern const char szSystemPowerStatus[64];
// The system tag last read (empty until the first successful read).
extern char szGlobalSystemTag[256];

AccessorStatus SystemGetDescription(char* buffer, uint16_t length);
AccessorStatus SystemGetResellerName(char* buffer, uint16_t length);
AccessorStatus SystemGetBiosVersion(char* buffer, uint16_t length);
AccessorStatus SystemGetPowerStatus(char* buffer, uint16_t length);
AccessorStatus SystemGetSystemTag(char* buffer, uint16_t length);
AccessorStatus SystemGetNumTagCode(char* buffer, uint16_t length);
AccessorStatus SystemGetHostName(char* buffer, uint16_t length);
AccessorStatus SystemGetOsName(char* buffer, uint16_t length);
AccessorStatus SystemGetNumNics(char* buffer, uint16_t length);
AccessorStatus SystemGetOemStatus(char* buffer, uint16_t length);
AccessorStatus SystemGetSysRevision(char* buffer, uint16_t length);
AccessorStatus SystemGetEth1Mac(char* buffer, uint16_t length);
AccessorStatus SystemGetEth2Mac(char* buffer, uint16_t length);
AccessorStatus SystemGetEth3Mac(char* buffer, uint16_t length);
AccessorStatus SystemGetEth4Mac(char* buffer, uint16_t length);
AccessorStatus SystemGetiSCSI1(char* buffer, uint16_t length);
AccessorStatus SystemGetiSCSI2(char* buffer, uint16_t length);
AccessorStatus SystemGetiSCSI3(char* buffer, uint16_t length);
AccessorStatus SystemGetiSCSI4(char* buffer, uint16_t length);

AccessorStatus SystemReboot(uint32_t powerCycle);
AccessorStatus SystemStart();
AccessorStatus SystemShutdown();

// base to the power exponent by repeated multiplication (exponent 0: 1).
long double pwr(long double base, uint32_t exponent);

// The numeric code of a system tag: each character a base-36 digit.
double SystemTagCode(const char* tag);
// The MAC list walk: the last entry of the list (count bytes of 8-byte
// entries) with the function (iSCSI or Ethernet) and port; "N/A" when none or
// all zero; else the address in capitals. text must hold 18 bytes.
void SystemMacText(const uint8_t* list256, uint8_t count, bool iscsi, uint8_t port, char* text18);

struct SensorInfoRecord {
  uint8_t status;
  uint8_t sensorType;
  uint8_t format;  // 1 threshold sensor, 2 or 3 state sensor
  uint8_t entityId;
  char name[64];
  char typeText[64];
  char statusText[64];
  uint8_t value[512];
};

// Sensor stubs: no sensor is listed (2 on every call).
AccessorStatus SensorGetNumSensors(uint16_t* count);
AccessorStatus SensorGetInfo(uint16_t index, SensorInfoRecord* record);
