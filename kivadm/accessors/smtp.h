// SMTP server of the alert mail (MiscRecord, slots 160 / 161).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// The buffer must hold 257 bytes.
AccessorStatus SmtpGetServerIpAddress(char* buffer, uint16_t length);
// Any host name or address text of up to 255 characters.
AccessorStatus SmtpSetServerIpAddress(const char* value);
