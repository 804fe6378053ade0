// Each settings group's getter and setter slot, called with a byte record
// (the end-to-end tests and the benchmark walk every group through them).
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

struct GroupSlots {
  uint8_t token;
  KivIpmiStatus (*get)(KivIpmi*, uint8_t index, uint8_t* rec);
  KivIpmiStatus (*set)(KivIpmi*, uint8_t index, uint16_t mask, uint8_t* rec);  // null: none
};

// Groups whose setter writes what its record says, field for field.
inline bool writesFieldForField(const GroupSlots& s) { return s.set && s.token != 0x1D; }

extern const GroupSlots kGroupSlots[];
extern const size_t kGroupSlotCount;
