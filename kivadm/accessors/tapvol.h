// The SD card and its partitions 1 to 16. Every call that reaches the card
// hands back the card's status word (response byte in bits 16 to 23,
// completion code in bits 0 to 15; 0: carried out) through `status`; a
// status word that is not 0 means the card refused, and the text written is
// the one documented for that case.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

enum : uint32_t {
  TAPVOL_CARD_ABSENT = 0x10000,  // the status word of a size asked of an absent card
  TAPVOL_PARTITIONS = 16,
};

// Rows of terminated 64-byte text fields.
struct TapvolSDStatusRow {
  char operation[64];
  char progress[64];
  char outcome[64];
};
struct TapvolPartitionStatusRow {
  char index[64];
  char progress[64];
  char operation[64];
  char outcome[64];
};
struct TapvolPartitionRow {
  char index[64];
  char label[64];
  char size[64];
  char attach[64];
  char access[64];
  char emulation[64];
  char format[64];
};
static_assert(sizeof(TapvolSDStatusRow) == 192 && sizeof(TapvolPartitionStatusRow) == 256 &&
                  sizeof(TapvolPartitionRow) == 448,
              "row layouts");

// The operation name of a code: 0, or 1 with "<UNKNOWN>".
AccessorStatus TapvolSDDToCmdName(uint8_t code, const char** name);

// Card properties. The flag getters (enabled, write protect, card checks)
// need a buffer of at least 2 bytes.
AccessorStatus TapvolSDSize(char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolSDGetAvailableSize(char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolSDGetHealth(char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolSDGetWriteProtect(char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolSDEnabled(char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolSDEnable(const char* value, uint32_t* status);
// 1 initialised, 0 not, 11 when the request fails.
AccessorStatus TapvolSDInitialized(uint32_t* status);
AccessorStatus TapvolSDInitialize(uint32_t* status);
AccessorStatus TapvolSDCheckCard(char* buffer, uint32_t length, uint32_t* status);
// row192: one TapvolSDStatusRow.
AccessorStatus TapvolSDStatus(char* row192);

// Partition properties.
AccessorStatus TapvolPartitionGetIndex(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionGetSize(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionGetEmulationType(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
// "floppy", "hdd", "cd-dvd" in the spellings the class admits, as a controller text command.
AccessorStatus TapvolPartitionSetEmulationType(uint32_t index, const char* value, uint32_t* status);
AccessorStatus TapvolPartitionGetOSVolLabel(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionGetFormatType(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionGetAccessType(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionSetAccessType(uint32_t index, const char* value, uint32_t* status);
AccessorStatus TapvolPartitionGetAttachState(uint32_t index, char* buffer, uint16_t length, uint32_t* status);
AccessorStatus TapvolPartitionSetAttachState(uint32_t index, const char* value, uint32_t* status);

// Partition operations. Create, delete, list and status return the slot's
// own result when it fails.
AccessorStatus TapvolPartitionCheckCard(char* buffer, uint32_t length, uint32_t* status);
AccessorStatus TapvolPartitionCheckStatus(char* buffer, uint32_t length, uint32_t* status);
AccessorStatus TapvolPartition_Create(uint32_t index, const char* label, uint8_t emulation, uint8_t format,
                                      uint8_t access, uint32_t sizeMb, uint32_t* status);
AccessorStatus TapvolPartition_Delete(uint16_t mask, uint32_t* status);
AccessorStatus TapvolPartition_Format(uint8_t format, uint32_t* status);
// rows7168: 16 TapvolPartitionRow. A read failing half-way: 11 with *count the rows completed.
AccessorStatus TapvolPartition_List(char* rows7168, uint16_t* count, uint32_t* status);
// rows4096: 16 TapvolPartitionStatusRow.
AccessorStatus TapvolPartition_Status(char* rows4096, uint16_t* count);
// row256: one TapvolPartitionStatusRow; *indexFound: in the partition index, out 1 when an
// operation was reported, else 0.
AccessorStatus TapvolPartition_Status_Index(char* row256, uint32_t* indexFound);
