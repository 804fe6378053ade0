// Virtual media settings (VmCfgRecord, slots 148 / 149), the LC drive flag
// (MiscRecord), the virtual media key and SD card state (SD card slots 254,
// 255, 257) and the operations behind the virtual media methods.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szVirtMedMaxConnections[64];
extern const char szVirtMedActiveConnections[64];
extern const char szVirtMedPortNumber[64];
extern const char szVirtMedSslPortNumber[64];
extern const char szVirtMedImageType[64];

AccessorStatus VirtMedAttached(char* buffer, uint16_t length);
AccessorStatus VirtMedAttach(const char* value);  // "1" attach, "2" the third mode, anything else detach
AccessorStatus VirtMedGetMaxConnections(char* buffer, uint16_t length);
AccessorStatus VirtMedSetMaxConnections(const char* value);
AccessorStatus VirtMedGetActiveConnections(char* buffer, uint16_t length);
AccessorStatus VirtMedGetPortNumber(char* buffer, uint16_t length);
AccessorStatus VirtMedSetPortNumber(const char* value);
AccessorStatus VirtMediaGetSslPortNumber(char* buffer, uint16_t length);
AccessorStatus VirtMediaSetSslPortNumber(const char* value);
// Not kept by the controller: always 2.
AccessorStatus VirtMedEncryptionEnabled(char* buffer, uint16_t length);
AccessorStatus VirtMedEncryptionEnable(const char* value);
AccessorStatus VirtMedKeyEnabled(char* buffer, uint16_t length);
AccessorStatus VirtMedKeyEnable(const char* value);
AccessorStatus VirtMedGetImagePath(char* buffer, uint16_t length);
AccessorStatus VirtMedSetImagePath(const char* value);
AccessorStatus VirtMedGetImageFileName(char* buffer, uint16_t length);
AccessorStatus VirtMedSetImageFileName(const char* value);
AccessorStatus VirtMedGetImageType(char* buffer, uint16_t length);
AccessorStatus VirtMedSetImageType(const char* value);
AccessorStatus VirtMedBootOnceEnabled(char* buffer, uint16_t length);
AccessorStatus VirtMedBootOnceEnable(const char* value);
AccessorStatus VirtMedFloppyEmulEnabled(char* buffer, uint16_t length);
AccessorStatus VirtMedFloppyEmulEnable(const char* value);
AccessorStatus VirtMedSDCardRWStatus(char* buffer, uint16_t length);
AccessorStatus LCDriveEnabled(char* buffer, uint16_t length);
AccessorStatus LCDriveEnable(const char* value);

// Operations of the virtual media methods.
AccessorStatus VirtMedDisconnectDevices(void);         // 0, or 11
AccessorStatus VirtMedResetKey(uint32_t* statusWord);  // 0 with the SD card status word, 2, or 11
AccessorStatus VirtMedImageServerConnect(void);        // always 1
AccessorStatus VirtMedImageServerDisconnect(void);     // always 1
AccessorStatus VirtMedAcquireLock(void);               // always 0: there is no lock
AccessorStatus VirtMedReleaseLock(void);               // always 0
