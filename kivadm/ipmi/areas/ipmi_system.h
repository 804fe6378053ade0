// The system interface: the managed system's identity texts, the BMC
// identity, watchdog, chassis status and control, and the IPv6 alert
// destinations kept in system information parameter F0h.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// Filled by getSysInfo (zeroed first).
struct SysInfoRecord {
  char productManufacturer[64];  // first field of the FRU product area, terminated
  uint8_t descriptionEncoding;   // low 4 bits of parameter D1h data byte 0
  char description[256];         // parameter D1h, terminated
  char systemTag[7];             // parameter C5h; no terminator when 7 characters long
  uint8_t systemRevision;        // parameter F4h; FFh when it cannot be read
};
static_assert(sizeof(SysInfoRecord) == 64 + 1 + 256 + 7 + 1, "no padding");

// The Get Device ID response data.
struct BmcInfoRecord {
  uint8_t deviceId;
  uint8_t deviceRevision;
  uint8_t firmwareRevision1;  // bit 7 device available, bits 6-0 major
  uint8_t firmwareRevision2;  // minor, two BCD digits
  uint8_t ipmiVersion;        // low nibble major, high nibble minor
  uint8_t additionalSupport;
  uint8_t manufacturerId[3];
  uint8_t productId[2];
  uint8_t auxFirmwareRevision[4];
};
static_assert(sizeof(BmcInfoRecord) == 15, "15 bytes");

// The Get Watchdog Timer response data; countdowns little-endian, 100 ms units.
struct WatchdogTimerRecord {
  uint8_t timerUse;
  uint8_t timerActions;
  uint8_t preTimeoutInterval;
  uint8_t expirationFlags;
  uint8_t initialCountdown[2];
  uint8_t presentCountdown[2];
};
static_assert(sizeof(WatchdogTimerRecord) == 8, "8 bytes");

// The Get Chassis Status response data.
struct ChassisStatusRecord {
  uint8_t powerState;  // bit 0: power is on
  uint8_t lastPowerEvent;
  uint8_t miscState;
  uint8_t frontPanel;
};
static_assert(sizeof(ChassisStatusRecord) == 4, "4 bytes");

enum : size_t { SYSINFO_TEXT_SIZE = 256, FRU_FIELD_SIZE = 64, IPV6_ALERT_TEXT_SIZE = 40 };

KivIpmiStatus getSysInfo(KivIpmi* table, SysInfoRecord* record);
KivIpmiStatus getBiosVersion(KivIpmi* table, uint32_t* encoding, char* text256);
KivIpmiStatus getHostname(KivIpmi* table, uint32_t* encoding, char* text256);
KivIpmiStatus getOsName(KivIpmi* table, uint32_t* encoding, char* text256);
KivIpmiStatus getBmcInfo(KivIpmi* table, BmcInfoRecord* record);
KivIpmiStatus getWatchdogTimer(KivIpmi* table, WatchdogTimerRecord* record);
KivIpmiStatus getChassisStatus(KivIpmi* table, ChassisStatusRecord* record);
KivIpmiStatus executeChassisCtrl(KivIpmi* table, uint8_t control);
KivIpmiStatus getPetIpv6AlertDest(KivIpmi* table, uint8_t destination, char* address40);
KivIpmiStatus setPetIpv6AlertDest(KivIpmi* table, uint8_t destination, const char* address);

// The string reader: block 0's 16 data bytes, then 16 per further block, into
// a zeroed 256-byte buffer (encoding, length byte, text from byte 2).
KivIpmiStatus getSysInfoParamType1(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t* out256);
// The fixed reader: `length` data bytes of set 0, block 0.
KivIpmiStatus getSysInfoParamType2(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, uint8_t* out);
// A string parameter (source at its length byte, 255 bytes readable) into a
// terminated text in a 256-byte destination.
KivIpmiStatus copyString(char* dest256, uint8_t encoding, const uint8_t* source);
// The F0h block reader and writer of one destination.
KivIpmiStatus getSysInfoParamType3(KivIpmiPrivateData* priv, uint8_t destination, char* address40);
KivIpmiStatus setSysInfoParamType(KivIpmiPrivateData* priv, uint8_t destination, const char* address);
// One FRU type/length field into a zeroed 64-byte text (at most 63 characters);
// reads only the field's own (typeLength AND 3Fh) bytes.
void fruDecodeField(uint8_t typeLength, const uint8_t* bytes, char* out64);
