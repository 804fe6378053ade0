// Console redirection settings (CrCfgRecord, slots 142 / 143) and the POST
// and local console redirection disable flags (ConsredDisableRecord, slots
// 144 / 145 and 146 / 147).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Declares the console redirection accessors, which exchange every value as text: getters fill a
// caller's buffer of the given length, setters take a string, and both return an AccessorStatus.
// The arrays are the reference texts of the numeric fields in consred.cpp; extern is needed
// because a const array at namespace scope is otherwise local to its source file.
extern const char szConsredMaxConnections[64];
extern const char szConsredActiveConnections[64];
extern const char szConsredPortNumber[64];  // both port getters

AccessorStatus ConsredEnabled(char* buffer, uint16_t length);
AccessorStatus ConsredEnable(const char* value);
AccessorStatus ConsredGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus ConsredSetMaxConnections(const char* value);
// Read-only: there is no matching setter.
AccessorStatus ConsredGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus ConsredGetKMPortNumber(char* buffer, uint16_t length);
AccessorStatus ConsredSetKMPortNumber(const char* value);
AccessorStatus ConsredGetVideoPortNumber(char* buffer, uint16_t length);
AccessorStatus ConsredSetVideoPortNumber(const char* value);
AccessorStatus ConsredEncryptionEnabled(char* buffer, uint16_t length);
AccessorStatus ConsredEncryptionEnable(const char* value);
AccessorStatus ConsredLocalServerVideoEnabled(char* buffer, uint16_t length);
AccessorStatus ConsredLocalServerVideoEnable(const char* value);
AccessorStatus ConsredIEConsoleUsesJavaEnabled(char* buffer, uint16_t length);
AccessorStatus ConsredIEConsoleUsesJavaEnable(const char* value);
AccessorStatus PostConsredDisabled(char* buffer, uint16_t length);
AccessorStatus PostConsredDisable(const char* value);
AccessorStatus LocalConsredDisabled(char* buffer, uint16_t length);
AccessorStatus LocalConsredDisable(const char* value);
AccessorStatus ConsredGetAccessPriv(char* buffer, uint16_t length);
// Takes numbers above 255 without refusing them and keeps the low 8 bits, so "300" is stored as
// 44.
AccessorStatus ConsredSetAccessPriv(const char* value);
