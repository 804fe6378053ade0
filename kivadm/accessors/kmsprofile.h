// KMS profile accessors (class "OEM_ORVO_KMS_Profile", instances 1 and 2):
// the key management server's address, port, time-out and device group, kept
// by the controller and reached through controller text commands.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// The shapes of an indexed property table: the instance index (1 or 2; the
// controller's index is an 8-bit number, a larger one is refused with 2)
// comes first.

AccessorStatus KMSProfileGetIndex(uint32_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileGetIPAddress(uint32_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetIPAddress(uint32_t index, const char* value);
AccessorStatus KMSProfileGetPortNumber(uint32_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetPortNumber(uint32_t index, const char* value);
AccessorStatus KMSProfileGetTimeout(uint32_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetTimeout(uint32_t index, const char* value);
AccessorStatus KMSProfileGetDevGroup(uint32_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetDevGroup(uint32_t index, const char* value);

// 1 for an IPv4 address of exactly four dotted groups of one to three digits,
// each 0 to 255, or an IPv6 address in its text form.
int KMSProfileIsAddress(const char* text);
