// Remote file share settings (VMediaSharingGroupRecord, slots 280 / 279).
// The share password is write-only and never traced.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus VMediaSharingGetEnable(char* buffer, uint16_t length);
AccessorStatus VMediaSharingSetEnable(const char* value);  // "1" on, any other one-character text off
AccessorStatus VMediaSharingGetUserName(char* buffer, uint16_t length);
AccessorStatus VMediaSharingSetUserName(const char* value);
AccessorStatus VMediaSharingSetPassword(const char* value);
AccessorStatus VMediaSharingGetShareName(char* buffer, uint16_t length);
AccessorStatus VMediaSharingSetShareName(const char* value);
