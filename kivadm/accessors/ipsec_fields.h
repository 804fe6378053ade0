// The fields the IPsec and IKE policy records share (their first 63 bytes)
// and the instance number getter of both families.
#pragma once

#include "accessors/field_engine.h"

// Policy name (20 characters), remote address (40) and remote prefix length.
constexpr AccField accPolicyName(const AccGroup& g) {
  return accText(g, 0, 1, 20, 0x1, ACCESSOR_BAD_ARGUMENT, 21).clamp();
}
constexpr AccField accPolicyAddress(const AccGroup& g, uint16_t lengthOffset, uint16_t mask) {
  return accText(g, lengthOffset, 1, 40, mask, ACCESSOR_BAD_ARGUMENT, 41).clamp();
}
// A byte set from one "%u" number (low 8 bits), read as "%u".
constexpr AccField accPolicyScannedByte(const AccGroup& g, uint16_t offset, uint16_t mask) {
  return accNumber(g, offset, 1, mask, ACC_CONV_SCAN, nullptr).textLimit(0).notEmpty().bufferAtLeast(2);
}
// A number converted with `convert`; beyond 32 bits 14.
constexpr AccField accPolicyNumber(const AccGroup& g, uint16_t offset, uint8_t width, uint16_t mask,
                                   AccConvert convert) {
  return accNumber(g, offset, width, mask, convert, nullptr).textLimit(0).overflow().bufferAtLeast(1);
}

// The instance number in decimal (buffer of at least 4 bytes), nothing read.
AccessorStatus AccPolicyInstance(const AccGroup& g, uint32_t index, char* buffer, uint16_t length, AccSite site);
