// System event log accessors, called by the log classes: the entry count,
// one record as text with its raw entry, and the clear.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

struct SELEntry;

AccessorStatus SelGetNumberOfEntries(uint16_t* count);
// Record numbers start at 1.
AccessorStatus SelGet(uint32_t record, uint16_t* next, char* description, uint16_t descriptionLength, char* date,
                      uint16_t dateLength, uint8_t* severity, SELEntry* entry);
AccessorStatus SelGetTextByIndex(uint32_t record, char* description, uint16_t descriptionLength, char* date,
                                 uint16_t dateLength, uint8_t* severity, SELEntry* entry);
AccessorStatus SelClear();
