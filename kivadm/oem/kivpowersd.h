// The power monitoring and capping operations and the SD card operations of
// the controller interface table.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// Fills the power and power-supply slots (statistics, cap, headroom,
// readings, supplies, PCIe allocation).
void fillPowerOperations(KivIpmi* t);
// The progress record of the card's long operations, one per query
// (TapvolOperationStatus).
struct TapvolStatusEntry {
  uint8_t status;     // card status code: 0 no error, 26 in progress, 8 no such partition, ...
  uint8_t percent;    // percent complete
  uint8_t operation;  // 01h initialise card, 12h attach, 13h detach, 20h create, 21h format, 23h delete
  uint8_t index;      // the partition asked for, or the card's answer for the card-wide query
  uint32_t value;
};
typedef TapvolStatusEntry TapvolOperationStatus;
static_assert(sizeof(TapvolStatusEntry) == 8, "8-byte progress record");

// Fills the SD card and partition slots.
void fillSdOperations(KivIpmi* t);

// Makes the card name no first boot device any more (called by name by the
// server boot-device setting): 0, 8, 11 or the readiness test's code.
KivIpmiStatus setKivTapvolSDResetBootDevice(KivIpmi* t, uint32_t* sdReturnStatus);
// Partitions are named only by the label given at creation: sends nothing, 0.
KivIpmiStatus setTapvolPartitionName(KivIpmi* t, uint8_t partition, const char* label, uint32_t* sdReturnStatus);

// Fills every slot of this area: power and SD card.
void fillPowerSdOperations(KivIpmi* t);
