// Power supply redundancy (redundancy index 1) and the managed server's first
// boot device, by name, "SD" (the SD card) or an SD card partition label.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus SensorRedundancyGetIndex(char* buffer, uint16_t length);
AccessorStatus SensorRedundancyGetPolicy(char* buffer, uint16_t length);
// "N/A" sends nothing; a number (decimal or "0x") is sent as it is; else a policy name.
AccessorStatus SensorRedundancySetPolicy(const char* value);
AccessorStatus SensorRedundancyGetCapabilities(char* buffer, uint16_t length);
AccessorStatus SensorRedundancyGetStatus(char* buffer, uint16_t length);

// Redundancy policy names and ids; 0 found, 1 not found ("N/A" written).
AccessorStatus SensorRedNameToId(const char* name, uint8_t* id);
AccessorStatus SensorRedIdToName(uint8_t id, const char** name);
// Boot device names and selectors; 0 found, 1 not found ("UNKNOWN").
AccessorStatus DevNameToDevID(const char* name, uint8_t* selector);
AccessorStatus DevIDToDevName(uint8_t selector, const char** name);

// A numeric device is a selector 0 to 15, or 16 for the SD card; other numbers give 2.
AccessorStatus ServerInfoGetBootDevice(char* buffer, uint16_t length);
AccessorStatus ServerInfoSetBootDevice(const char* value);
// "1": the choice holds for the next boot only.
AccessorStatus ServerInfoGetBootOnce(char* buffer, uint16_t length);
AccessorStatus ServerInfoSetBootOnce(const char* value);
