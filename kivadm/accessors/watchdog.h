// The server watchdog accessors (read-only).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// The getters query the controller on every valid call and need at least 65 bytes.
AccessorStatus WatchdogGetRecoveryAction(char* buffer, uint16_t length);
AccessorStatus WatchdogGetInitialCountdown(char* buffer, uint16_t length);
AccessorStatus WatchdogGetPresentCountdown(char* buffer, uint16_t length);
