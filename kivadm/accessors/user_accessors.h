// Accessors of the controller's 16 users (rows of the user property table):
// IPMI user data through the user slots, the controller privilege word
// through the user privilege group slots. The password is write-only.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus UserGetUserID(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserEnabled(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserEnable(uint32_t index, const char* value);
AccessorStatus UserGetName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserSetName(uint32_t index, const char* value);
AccessorStatus UserSetPassword(uint32_t index, const char* value);
AccessorStatus UserGetKivPrivilege(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserSetKivPrivilege(uint32_t index, const char* value);
AccessorStatus UserGetLanPrivilege(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserSetLanPrivilege(uint32_t index, const char* value);
AccessorStatus UserGetSerialPrivilege(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserSetSerialPrivilege(uint32_t index, const char* value);
AccessorStatus UserSolEnabled(uint32_t index, char* buffer, uint16_t length);
AccessorStatus UserSolEnable(uint32_t index, const char* value);
// 0 when name and password match the controller's user `index`; 11 when not.
AccessorStatus UserValidate(uint32_t index, const char* name, const char* password);

// The privilege text of the privilege setters: a whole decimal number or "0x"
// and hexadecimal digits (blanks around allowed) into *value: 0; an empty or
// blank text 14; any other text 2.
AccessorStatus UserParsePrivilege(const char* text, uint32_t* value);
