// The raw requests of this layer: requests the accessors call without a slot,
// and the slot operations that are raw requests.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// ---- direct requests (called by the accessors without a slot) ----
KivIpmiStatus getChassisAssignedMACAddress(KivIpmi* table, uint8_t* mac6);
KivIpmiStatus getMacAddress(KivIpmi* table, uint8_t* count, uint8_t* list256);
KivIpmiStatus setBootFlags(KivIpmi* table, const uint8_t* flags5);
KivIpmiStatus getBootFlags(KivIpmi* table, uint8_t* flags5);
KivIpmiStatus setBootFlagsClearOverride(KivIpmi* table, uint8_t value);

// ---- slot operations of the raw requests ----
KivIpmiStatus getKivSensorRedundancyPolicy(KivIpmi* table, uint8_t redundancy, uint8_t* policy);
KivIpmiStatus setKivSensorRedundancyPolicy(KivIpmi* table, uint8_t redundancy, uint8_t policy);
KivIpmiStatus getKivSensorRedundancyCap(KivIpmi* table, uint8_t redundancy, uint8_t* caps);
KivIpmiStatus getKivSensorRedundancyStatus(KivIpmi* table, uint8_t redundancy, uint8_t* state);
KivIpmiStatus getNicSelection(KivIpmi* table, uint8_t* selection);
KivIpmiStatus getLOMStatus(KivIpmi* table, uint8_t* selectorAndResult);
