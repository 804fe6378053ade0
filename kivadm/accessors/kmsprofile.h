// KMS profile accessors (class "OEM_ORVO_KMS_Profile", instances 1 and 2):
// the key management server's address, port, time-out and device group, kept
// by the controller and reached through controller text commands.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus KMSProfileGetIndex(uint8_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileGetIPAddress(uint8_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetIPAddress(uint8_t index, const char* value);
AccessorStatus KMSProfileGetPortNumber(uint8_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetPortNumber(uint8_t index, const char* value);
AccessorStatus KMSProfileGetTimeout(uint8_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetTimeout(uint8_t index, const char* value);
AccessorStatus KMSProfileGetDevGroup(uint8_t index, char* out, uint16_t outLen);
AccessorStatus KMSProfileSetDevGroup(uint8_t index, const char* value);

// 1 for an IPv4 address of exactly four dotted groups of one to three digits,
// each 0 to 255, or an IPv6 address in its text form.
int KMSProfileIsAddress(const char* text);
