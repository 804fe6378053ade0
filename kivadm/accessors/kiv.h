// Controller operations: firmware update state and rollback, sessions.
// (The controller's properties, resets, tests, time, time zone, core dump
// and crash screen come in a later change.)
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

enum : uint32_t { FW_UNKNOWN_STATE = 0, FW_RESET_IN_PROGRESS = 3 };
extern uint32_t fwUpdatePhase;
extern uint32_t fwUpdatePercent;

AccessorStatus KivGetFirmwareUpdateStatus(uint32_t* status, uint32_t* percent);
AccessorStatus KivGetFirmwareUpdateRollback(uint32_t* status, uint32_t* percent);
AccessorStatus KivInitFirmwareUpdate();
AccessorStatus KivUpdateFirmware();
AccessorStatus KivUninitFirmwareUpdate();
AccessorStatus KivCancelFirmwareUpdate();
AccessorStatus KivUpdateEdid();

struct SessionRow {
  char userName[41];
  char type[41];
  char address[41];
  char loginTime[41];
  char media[41];
  char id[41];
};
static_assert(sizeof(SessionRow) == 246, "246 bytes");

enum : uint16_t { SESSION_MAX = 32, SESSION_ENTRY_SIZE = 314, SESSION_INFO_SIZE = 2 + 32 * 314 };

AccessorStatus KivGetSessionInfo(const char* filter, SessionRow* rows, uint16_t* count);
// Mode 1 by id (a whole decimal id from 1 to 65534), 2 by user name, 3 all.
AccessorStatus KivCloseSession(uint8_t mode, const char* text, uint32_t* code);

// The texts of one session entry.
const char* KivSessionTypeText(uint32_t type);
const char* KivSessionMediaText(uint8_t flags);
// Login time (seconds since 1970, UTC) as "MM/DD/YYYY hh:mm:ss": 0 or 14.
AccessorStatus KivSessionTimeText(uint32_t seconds, char* text41);
