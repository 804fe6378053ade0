// The configuration accessors that the certificate, key, CSR, SD media,
// virtual media, controller, log and sensor providers call by name, gathered
// in one table of function pointers. The providers call only through
// g_meCalls; MeProviderCallsReset() binds every entry to its accessor. Tests
// put doubles into single entries and reset the table afterwards.
#ifndef KIVADM_OBJECTS_PROVIDER_PROVIDER_CALLS_H
#define KIVADM_OBJECTS_PROVIDER_PROVIDER_CALLS_H

#include <cstdint>

#include "accessors/accessor_status.h"
#include "objects/omprovider.h"

struct SessionRow;
struct LogLineRecord;
struct SELEntry;

// Getter and setter shapes of the SD card and partition property rows: the
// card's 32-bit status word comes back beside the accessor's result.
typedef AccessorStatus (*MeTapvolCardGetter)(char* buffer, uint16_t size, uint32_t* statusWord);
typedef AccessorStatus (*MeTapvolCardSetter)(const char* value, uint32_t* statusWord);
typedef AccessorStatus (*MeTapvolPartitionGetter)(uint32_t index, char* buffer, uint16_t size, uint32_t* statusWord);
typedef AccessorStatus (*MeTapvolPartitionSetter)(uint32_t index, const char* value, uint32_t* statusWord);

// Rows of the SD card and partition property tables with those shapes; a null
// name ends a table.
struct MeTapvolCardRow {
  const char* name;
  MeTapvolCardGetter getter;
  MeTapvolCardSetter setter;
};
struct MeTapvolPartitionRow {
  const char* name;
  MeTapvolPartitionGetter getter;
  MeTapvolPartitionSetter setter;
};

struct MeProviderCalls {
  // Certificates and keys.
  AccessorStatus (*keyUpload)(uint8_t type, const char* path);
  AccessorStatus (*certUpload)(uint8_t type, const char* path);
  AccessorStatus (*userCertUpload)(uint8_t type, const char* path, uint32_t userIndex);
  AccessorStatus (*certDownload)(uint8_t type, const char* path);
  AccessorStatus (*certView)(char* buffer, uint32_t size, uint8_t type);
  AccessorStatus (*userCertView)(char* buffer, uint32_t size, uint8_t type, uint32_t userIndex);
  AccessorStatus (*krbKeytabUpload)(const char* path);
  // Certificate signing request.
  AccessorStatus (*csrGenerate)(void);
  AccessorStatus (*csrGetGenStatus)(uint32_t* status);
  AccessorStatus (*csrGetGenStatusMessage)(char* buffer, uint32_t size);
  AccessorStatus (*csrDownload)(char* buffer, uint32_t* length);
  // Public SSH keys; the controller's result code comes back in *code.
  AccessorStatus (*pkSshKeyFileUpload)(uint8_t user, uint8_t key, const char* path, uint32_t* code);
  AccessorStatus (*pkSshKeyTextUpload)(uint8_t user, uint8_t key, const char* text, uint32_t* code);
  AccessorStatus (*pkSshKeyView)(char* buffer, uint16_t size, uint8_t user, uint8_t key, uint32_t* code);
  AccessorStatus (*pkSshKeyDelete)(uint8_t user, uint8_t key, uint32_t* code);
  // The CSR data rows (index 1 or 2 first), in the class's row order.
  const IndexedPropertyRow* csrDataRows;

  // Controller operations.
  AccessorStatus (*kivReset)(void);
  AccessorStatus (*kivResetConfiguration)(void);
  AccessorStatus (*kivGetSessionInfo)(const char* user, SessionRow* rows, uint16_t* count);
  AccessorStatus (*kivCloseSession)(uint8_t mode, const char* text, uint32_t* code);
  AccessorStatus (*kivGetCoredump)(char* buffer, uint32_t length);
  AccessorStatus (*kivDeleteCoredump)(void);
  AccessorStatus (*kivClearAsrScreen)(void);
  AccessorStatus (*kivGetProcessInfo)(char* buffer, uint32_t size);
  AccessorStatus (*kivGetBuildLog)(char* buffer, uint32_t size);
  AccessorStatus (*kivTestEmail)(uint8_t index);
  AccessorStatus (*kivTestTrap)(uint8_t index);
  AccessorStatus (*kivInitFirmwareUpdate)(uint32_t type, uint32_t sid);
  AccessorStatus (*kivUpdateFirmware)(const char* path);
  AccessorStatus (*kivCancelFirmwareUpdate)(uint32_t reason);
  AccessorStatus (*kivUpdateFirmwareFromTftp)(const char* address, const char* path);
  AccessorStatus (*kivGetFwUpdateTftpIpAddress)(char* buffer, uint16_t size);
  AccessorStatus (*kivGetFwUpdateTftpPath)(char* buffer, uint16_t size);
  AccessorStatus (*kivGetFirmwareUpdateStatus)(uint32_t* state, uint32_t* percent);
  AccessorStatus (*kivGetFirmwareUpdateRollback)(uint32_t* state, uint32_t* percent);
  AccessorStatus (*kivUninitFirmwareUpdate)(void);
  AccessorStatus (*kivUpdateEdid)(void);
  AccessorStatus (*kivGetTime)(char* buffer, uint16_t size);
  // Server power.
  AccessorStatus (*systemReboot)(uint32_t powerCycle);
  AccessorStatus (*systemStart)(void);
  AccessorStatus (*systemShutdown)(void);
  // Controller NIC diagnostics.
  AccessorStatus (*nicSendPing)(const char* address, char* buffer, uint32_t size);
  AccessorStatus (*nicGetInterfaceInfo)(char* buffer, uint32_t size);
  AccessorStatus (*nicGetArpInfo)(char* buffer, uint32_t size);
  AccessorStatus (*nicGetNetStat)(char* buffer, uint32_t size);
  AccessorStatus (*nicGetTeamInfo)(char* buffer, uint32_t size);
  // Logs and sensors.
  AccessorStatus (*selClear)(void);
  AccessorStatus (*selGetNumberOfEntries)(uint16_t* count);
  AccessorStatus (*selGetTextByIndex)(uint32_t record, char* description, uint16_t descriptionSize, char* date,
                                      uint16_t dateSize, uint8_t* severity, SELEntry* entry);
  AccessorStatus (*kivlogClear)(void);
  AccessorStatus (*tracelogClear)(void);
  AccessorStatus (*kivlogGetNumRecords)(uint16_t* count);
  AccessorStatus (*tracelogGetNumRecords)(uint16_t* count);
  AccessorStatus (*kivlogGetRecords)(uint16_t first, uint16_t* count, LogLineRecord* records);
  AccessorStatus (*tracelogGetRecords)(uint16_t first, uint16_t* count, LogLineRecord* records);
  AccessorStatus (*sensorGetNumSensors)(uint16_t* count);

  // SD card and partitions; rows in the classes' row order.
  const MeTapvolCardRow* tapvolCardRows;
  const MeTapvolPartitionRow* tapvolPartitionRows;
  AccessorStatus (*tapvolSDCheckCard)(char* buffer, uint32_t size, uint32_t* statusWord);
  AccessorStatus (*tapvolSDEnabled)(char* buffer, uint16_t size, uint32_t* statusWord);
  AccessorStatus (*tapvolSDInitialize)(uint32_t* statusWord);
  AccessorStatus (*tapvolSDStatus)(char* row192);
  AccessorStatus (*tapvolPartitionCheckCard)(char* buffer, uint32_t size, uint32_t* statusWord);
  AccessorStatus (*tapvolPartitionCheckStatus)(char* buffer, uint32_t size, uint32_t* statusWord);
  AccessorStatus (*tapvolPartitionCreate)(uint32_t index, const char* label, uint8_t emulation, uint8_t format,
                                          uint8_t access, uint32_t sizeMb, uint32_t* statusWord);
  AccessorStatus (*tapvolPartitionDelete)(uint16_t mask, uint32_t* statusWord);
  AccessorStatus (*tapvolPartitionStatus)(char* rows4096, uint16_t* count);
  // in: the partition index; out: 1 found, 0 no such partition.
  AccessorStatus (*tapvolPartitionStatusIndex)(char* row256, uint32_t* indexFound);
  AccessorStatus (*tapvolPartitionList)(char* rows7168, uint16_t* count, uint32_t* statusWord);
  AccessorStatus (*tapvolPartitionFormat)(uint8_t format, uint32_t* statusWord);
  // Virtual media.
  AccessorStatus (*virtMedAcquireLock)(uint32_t wait);
  AccessorStatus (*virtMedReleaseLock)(void);
  AccessorStatus (*virtMedImageServerConnect)(void);
  AccessorStatus (*virtMedImageServerDisconnect)(void);
  AccessorStatus (*virtMedDisconnectDevices)(void);
  AccessorStatus (*virtMedResetKey)(uint32_t* statusWord);
};

extern MeProviderCalls g_meCalls;

// Binds every entry to its accessor again.
void MeProviderCallsReset(void);

#endif
