// Serial console shell settings (SerialShellRecord, slots 158 / 159).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Getter and setter of a pair work on the same field of the shared record.
AccessorStatus SerialEnabled(char* buffer, uint16_t length);
AccessorStatus SerialEnable(const char* value);
// Needs a buffer of at least 4 bytes, enough for "255" and its NUL, even when the value is
// shorter.
AccessorStatus SerialGetShellType(char* buffer, uint16_t length);
AccessorStatus SerialSetShellType(const char* value);
AccessorStatus SerialRedirectEnabled(char* buffer, uint16_t length);
AccessorStatus SerialRedirectEnable(const char* value);
// Not kept by the controller: always 1, the buffer untouched.
AccessorStatus SerialGetMaxSessions(char* buffer, uint16_t length);
// Needs at least 11 bytes, enough for "4294967295" and its NUL; the baud rate and history buffer
// size getters ask for the same.
AccessorStatus SerialGetIdleTimeout(char* buffer, uint16_t length);
AccessorStatus SerialSetIdleTimeout(const char* value);
AccessorStatus SerialGetBaudRate(char* buffer, uint16_t length);
AccessorStatus SerialSetBaudRate(const char* value);
AccessorStatus SerialAuthDisabled(char* buffer, uint16_t length);
AccessorStatus SerialAuthDisable(const char* value);
// The record keeps 32 bytes for this text and 129 for the login command. A getter's buffer is
// judged by the text actually read, not by these sizes.
AccessorStatus SerialGetEscKey(char* buffer, uint16_t length);
AccessorStatus SerialSetEscKey(const char* value);
AccessorStatus SerialGetHistBufferSize(char* buffer, uint16_t length);
AccessorStatus SerialSetHistBufferSize(const char* value);
AccessorStatus SerialGetConsoleLoginCommand(char* buffer, uint16_t length);
AccessorStatus SerialSetConsoleLoginCommand(const char* value);
