// Text tests and text-to-number conversions used by every layer of kivadm.
// Tests return 1 for yes and 0 for no; a rejected null argument writes the
// assertion trace. Nothing here prints or keeps state.
#ifndef KIVADM_COMMON_STRLIB_H
#define KIVADM_COMMON_STRLIB_H

#include <cstdint>

// PropertyType: value type codes of managed properties.
enum PropertyType : uint32_t {
  PROPERTY_TYPE_STRING = 0,
  PROPERTY_TYPE_UINT8 = 2,
  PROPERTY_TYPE_INT8 = 3,
  PROPERTY_TYPE_UINT16 = 4,
  PROPERTY_TYPE_INT16 = 5,
  PROPERTY_TYPE_UINT32 = 6,
  PROPERTY_TYPE_INT32 = 7,
  PROPERTY_TYPE_BOOLEAN = 10,
  PROPERTY_TYPE_IPV4 = 14,
};

// Room StrExtractAddrFields needs for its expansion (39 characters and NUL).
enum : uint32_t { STR_IPV6_EXPANDED_SIZE = 40 };

uint32_t StrLength(const char* text);
int StrIsEmpty(const char* text);
int StrEqual(const char* a, const char* b);
int StrEqualNoCase(const char* a, const char* b);
int StrFind(const char* text, const char* part);
int StrToUpper(char* text);
int StrIsBoolean(const char* text);

int StrIsInCharacterDomain(const char* text, const char* set);
int StrCharactersExist(const char* text, const char* set);
int StrIsAlphanumeric(const char* text);
int StrIsAlphanumericUnderScore(const char* text);
int StrIsAlphabetic(const char* text);
int StrIsDomainName(const char* text);
int StrIsNumeric(const char* text);
int StrIsHexValue(const char* text);

int StrValidateType(const char* text, uint32_t type);
int StrIsUINT8(const char* text);
int StrIsUINT16(const char* text);
int StrIsUINT32(const char* text);
int StrIsINT32(const char* text);

int StrIsIpAddress(const char* text);
int StrIsValidIPv6Address(const char* text);
// out must hold STR_IPV6_EXPANDED_SIZE bytes.
int StrExtractAddrFields(const char* text, char* out);
int StrIsValidDomainName(const char* text);
int StrIsValidEmailAddress(const char* text);

int32_t StrToBoolean(const char* text);
uint8_t StrToUINT8(const char* text);
uint16_t StrToUINT16(const char* text);
uint32_t StrToUINT32(const char* text);
int32_t StrToINT32(const char* text);
// size must be 4.
int StrToIpAddress(const char* text, uint8_t* out, uint32_t size);
// "YYYYMMDDHHMMSS" into "MM/DD/YYYY HH:MM:SS"; out needs 20 bytes.
int StrToDisplayTime(const char* text, char* out, uint32_t size);

#endif
