// The texts of the power values, shared by the power group and the power
// supplies. Each writes at most `length` bytes (cut, always terminated).
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

void PowerWattsText(char* buffer, uint16_t length, uint32_t watts);   // "%d AC W | %d Btu/hr"
void PowerAmpsText(char* buffer, uint16_t length, uint32_t tenths);   // "%01.02f Amps"
void PowerTimeText(char* buffer, uint16_t length, uint32_t seconds);  // UTC, asctime layout without line feed
