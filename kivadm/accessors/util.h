// Value helpers of the accessors: IPv4 address texts, boolean texts, token lists.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

struct TokenList {
  uint32_t count;
  char** tokens;
};

// "a.b.c.d" into four bytes: 0; 14 when fewer than four numbers; 2 when one is above 255.
AccessorStatus SscanfIPaddress(const char* text, uint8_t* address4);
// Four bytes as "a.b.c.d" into a buffer of 16 bytes: 0 or 14.
AccessorStatus SprintfIPaddress(char* text16, const uint8_t* address4);
// 1 for exactly "0" or "1", else 0.
int ValidateBooleanValue(const char* text);
// Splits text at the separator: 0, 2 (bad argument) or 12 (memory).
AccessorStatus TokenizeString(const char* text, char separator, TokenList* list);
void FreeTokens(TokenList* list);
