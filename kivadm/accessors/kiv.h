// Controller properties and operations: texts, TFTP update settings, time
// zone, crash screen capture, firmware update state and rollback, resets,
// tests, core dump, sessions.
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

enum : uint16_t { SESSION_MAX = 32, SESSION_ENTRY_SIZE = 314, SESSION_INFO_SIZE = 32 * 314 };

AccessorStatus KivGetSessionInfo(const char* filter, SessionRow* rows, uint16_t* count);
// Mode 1 by id (a whole decimal id from 1 to 65534), 2 by user name, 3 all.
AccessorStatus KivCloseSession(uint8_t mode, const char* text, uint32_t* code);

// The texts of one session entry.
const char* KivSessionTypeText(uint32_t type);
const char* KivSessionMediaText(uint8_t flags);
// Login time (seconds since 1970, UTC) as "MM/DD/YYYY hh:mm:ss": 0 or 14.
AccessorStatus KivSessionTimeText(uint32_t seconds, char* text41);

// The controller's read-only properties: texts of the controller information
// (377 bytes, slot 152) and firmware update (387 bytes, slot 155) records,
// the TFTP and ASR flags, the time zone offsets (slot 163) and the time.
AccessorStatus KivGetName(char* buffer, uint16_t length);
AccessorStatus KivGetDescription(char* buffer, uint16_t length);
AccessorStatus KivGetProductInfo(char* buffer, uint16_t length);
AccessorStatus KivGetHardwareVersion(char* buffer, uint16_t length);
AccessorStatus KivGetType(char* buffer, uint16_t length);
AccessorStatus KivGetFirmwareVersion(char* buffer, uint16_t length);
AccessorStatus KivGetFirmwareBuildVersion(char* buffer, uint16_t length);
AccessorStatus KivGetFirmwareLastUpdate(char* buffer, uint16_t length);
AccessorStatus KivGetFwUpdateTftpIpAddress(char* buffer, uint16_t length);
AccessorStatus KivGetFwUpdateTftpPath(char* buffer, uint16_t length);
AccessorStatus KivFwUpdateTftpEnabled(char* buffer, uint16_t length);
AccessorStatus KivAsrEnabled(char* buffer, uint16_t length);
AccessorStatus KivGetTimezoneOffset(char* buffer, uint16_t length);
AccessorStatus KivGetDaylightSavingsOffset(char* buffer, uint16_t length);
AccessorStatus KivGetTime(char* buffer, uint16_t length);

// Settings: the TFTP update flag ("0"/"1"), path (at most 255 characters)
// and server address (at most 39), the time zone offset (minutes, signed;
// out of the 32-bit range 14), the daylight saving offset (0 to 60) and the
// crash screen capture flag.
AccessorStatus KivFwUpdateTftpEnable(const char* value);
AccessorStatus KivSetFwUpdateTftpPath(const char* value);
AccessorStatus KivSetFwUpdateTftpIpAddress(const char* value);
AccessorStatus KivSetTimezoneOffset(const char* value);
AccessorStatus KivSetDaylightSavingsOffset(const char* value);
AccessorStatus KivAsrEnable(const char* value);

// Stores both TFTP settings, then starts the update from the TFTP server.
AccessorStatus KivUpdateFirmwareFromTftp(const char* address, const char* path);

// Actions: 0, or 11 when the controller refuses or cannot be reached.
AccessorStatus KivReset();
AccessorStatus KivResetConfiguration();
AccessorStatus KivDeleteCoredump();
AccessorStatus KivClearAsrScreen();
// A test alert to destination `index` (low 8 bits), a test e-mail to alert `index`.
AccessorStatus KivTestTrap(uint32_t index);
AccessorStatus KivTestEmail(uint32_t index);

// The core dump text into buffer (length at least 65535), cut to its length.
enum : uint32_t { KIV_COREDUMP_MAX = 65535 };
AccessorStatus KivGetCoredump(char* buffer, uint32_t length);
// Not available on this controller interface: 2.
AccessorStatus KivGetBuildLog(char* buffer, uint32_t length);
AccessorStatus KivGetProcessInfo(char* buffer, uint32_t length);
