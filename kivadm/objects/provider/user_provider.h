// The user account class over the controller's sixteen IPMI user slots. An
// account exists while its slot has a non-blank name; every change needs the
// user-administration right, names are unique, an account without a name or
// with a blank password is never enabled, and the last account is never
// removed. Passwords are written only, never read back or traced.
#ifndef KIVADM_OBJECTS_PROVIDER_USER_PROVIDER_H
#define KIVADM_OBJECTS_PROVIDER_USER_PROVIDER_H

#include "objects/omprovider.h"

enum : uint32_t {
  ME_USER_RIGHT_ADMIN = 0x04,  // every change of an account
  ME_USER_SLOTS = 16,
  ME_USER_PATH_SIZE = 256,
  // A creation path with all its six keys: a parsed key takes two 64-bit
  // pointers, so such a path does not fit the 256 bytes of a plain path.
  ME_USER_KEY_PATH_SIZE = 512,
  ME_USER_NAME_READ_SIZE = 255,  // a slot name read for a rule check
  ME_USER_VALUE_SIZE = 256,
  ME_USER_CREATE_NAME_SIZE = 32,
};

// What the provider reaches the controller through: the rows of the user
// property table (reads by "UserName", writes by property name) and the
// name/password test of an account.
struct UserAccess {
  const IndexedPropertyRow* table;
  uint32_t (*validate)(uint32_t index, const char* name, const char* password);
};
extern UserAccess g_meUserAccess;  // meUserPropertyTable and UserValidate; the tests swap in doubles

CIM_STATUS MeUserGetUserId(const char* path, uint8_t* index);
CIM_STATUS MeUserGetKeyValue(const char* path, const char* key, char* buffer, uint16_t size);
// 11 when a slot has exactly this name, 6 when none has, 1 when a name cannot be read.
CIM_STATUS MeUserDoesUserExist(const char* name);

CIM_STATUS MeUserGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                             char* buffer);
CIM_STATUS MeUserSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeUserGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeUserModifyInstance(ProviderRecord* record, const char* path, const char* pairs);
CIM_STATUS MeUserCreateInstance(ProviderRecord* record, const char* path);
CIM_STATUS MeUserDeleteInstance(ProviderRecord* record, const char* path);

#endif
