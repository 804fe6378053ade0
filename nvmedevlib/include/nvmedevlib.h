/*
 * nvmedevlib: NVMe drive management for hosts on VMware ESXi.
 *
 * The host loads libnvmedevlib.so and binds the functions below by name.
 * Every call is self-contained. Records are packed little-endian; the host
 * owns every record except the discovery array (returned to NVMEDeleteDrives)
 * and log page bytes (returned to NVMEDeleteLogPage).
 */
#ifndef NVMEDEVLIB_H
#define NVMEDEVLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NVME_ORVO_API __attribute__((visibility("default")))

/* Result codes. NVMe command errors come back as SCT * 256 + SC. */
#define NVME_ORVO_SUCCESS 0x00000000u
#define NVME_ORVO_GENERAL_FAILURE 0x0FFFFFFFu
#define NVME_ORVO_NOT_SUPPORTED 0x20000000u
#define NVME_ORVO_NOT_OPENED 0x20000001u /* also: argument missing, driver facts or firmware file unreadable */
#define NVME_ORVO_DEVICE_NOT_IN_TABLE 0x2FFFFFFFu
#define NVME_ORVO_ADAPTER_LIST_FAILED 0x4FFFFFFFu
#define NVME_ORVO_ERASE_FAILED 0x00000001u   /* NVMEEraseDrive: not opened or bad erase type */
#define NVME_ORVO_FW_NEEDS_RESET 0x0000010Bu /* firmware committed, active after a conventional reset */

/* Log page ids accepted by NVMEGetLogPage. */
#define NVME_ORVO_LOG_ERROR_INFO 1
#define NVME_ORVO_LOG_SMART_HEALTH 2
#define NVME_ORVO_LOG_FW_SLOT 3

#pragma pack(push, 1)

typedef struct _NVME_ORVO_BDF {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
} _NVME_ORVO_BDF;

typedef struct _NVME_ORVO_DEVICE_DISCOVERY_DATA {
  uint16_t subsystemVendorId; /* Identify Controller bytes 2-3 */
  uint16_t subsystemDeviceId; /* from the PCI listing */
  uint16_t vendorId;          /* Identify Controller bytes 0-1 */
  uint16_t deviceId;          /* from the PCI listing */
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint8_t reserved;          /* zero */
  uint32_t one;              /* always 1 */
  uint16_t nvmeVersionMinor; /* 1.2.1 gives 21, 1.3 gives 3 */
  uint16_t nvmeVersionMajor;
  uint32_t pcieDeviceCapabilities; /* PCI Express Device Capabilities register */
  uint8_t modelNumber[40];         /* as stored by the drive, not terminated */
  uint8_t serialNumber[20];        /* as stored by the drive, not terminated */
} _NVME_ORVO_DEVICE_DISCOVERY_DATA;

typedef struct _NVME_ORVO_DEVICE_INVENTORY_DATA {
  uint8_t firmwareRevision[8];
  uint64_t capacity; /* sum of the namespace sizes */
  uint32_t supportedLinkSpeed;
  uint32_t maxLinkWidth;
  uint32_t currentLinkSpeed;
  uint32_t negotiatedLinkWidth;
  uint32_t formFactor; /* _NVME_ORVO_DRIVE_FORM_FACTOR, untouched when unknown */
} _NVME_ORVO_DEVICE_INVENTORY_DATA;

typedef enum _NVME_ORVO_DRIVE_FORM_FACTOR {
  NVME_ORVO_FORM_FACTOR_1 = 1,
  NVME_ORVO_FORM_FACTOR_2 = 2,
  NVME_ORVO_FORM_FACTOR_32BIT = 0x7FFFFFFF /* keeps the type 32 bits wide */
} _NVME_ORVO_DRIVE_FORM_FACTOR;

typedef struct _NVME_ORVO_LOG_PAGE_BUF {
  uint8_t* pLogPage; /* allocated by the library */
} _NVME_ORVO_LOG_PAGE_BUF;

typedef struct _NVME_ORVO_DRIVERINFO {
  char driverName[256];
  char driverVersion[32];
} _NVME_ORVO_DRIVERINFO;

typedef struct _NVME_ORVO_DEVICE_NAME {
  char name[24]; /* ESXi adapter name, such as vmhba2 */
} _NVME_ORVO_DEVICE_NAME;

typedef enum _NVME_ORVO_ERASE_TYPE {
  NVME_ORVO_CRYPTOGRAPHIC_ERASE = 0,      /* secure erase setting 2 */
  NVME_ORVO_USER_DATA_ERASE = 1,          /* secure erase setting 1 */
  NVME_ORVO_ERASE_TYPE_32BIT = 0x7FFFFFFF /* keeps the type 32 bits wide; any other value is refused */
} _NVME_ORVO_ERASE_TYPE;

#pragma pack(pop)

#ifdef __cplusplus
#define NVME_ORVO_SIZE_CHECK(t, n) static_assert(sizeof(t) == (n), #t " must be " #n " bytes")
#else
#define NVME_ORVO_SIZE_CHECK(t, n) _Static_assert(sizeof(t) == (n), #t " must be " #n " bytes")
#endif
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_BDF, 3);
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_DEVICE_DISCOVERY_DATA, 84);
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_DEVICE_INVENTORY_DATA, 36);
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_LOG_PAGE_BUF, sizeof(void*));
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_DRIVERINFO, 288);
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_DEVICE_NAME, 24);
NVME_ORVO_SIZE_CHECK(_NVME_ORVO_ERASE_TYPE, 4);

/* The exported functions. */
NVME_ORVO_API uint32_t NVMEDiscoverDrives(uint32_t* pCount, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives);
NVME_ORVO_API uint32_t NVMEDeleteDrives(uint32_t count, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives);
NVME_ORVO_API uint32_t NVMEGetDriverInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DRIVERINFO* pInfo);
NVME_ORVO_API uint32_t NVMEGetLogPage(const _NVME_ORVO_BDF* pBdf, uint16_t logPageId, _NVME_ORVO_LOG_PAGE_BUF* pBuf,
                                      uint32_t* pLength);
NVME_ORVO_API uint32_t NVMEDeleteLogPage(_NVME_ORVO_LOG_PAGE_BUF* pBuf);
NVME_ORVO_API uint32_t NVMEGetDriveInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_INVENTORY_DATA* pInfo);
NVME_ORVO_API uint32_t NVMEGetDriveDeviceName(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_NAME* pName);
NVME_ORVO_API uint32_t NVMEEraseDrive(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_ERASE_TYPE eraseType);
NVME_ORVO_API uint32_t NVMEShutdownDrive(const _NVME_ORVO_BDF* pBdf);
NVME_ORVO_API uint32_t NVMEUpdateFirmware(const _NVME_ORVO_BDF* pBdf, const char* firmwarePath);

/* Pointer types for hosts that bind the functions by name. */
typedef uint32_t (*PFN_NVMEDiscoverDrives)(uint32_t*, _NVME_ORVO_DEVICE_DISCOVERY_DATA***);
typedef uint32_t (*PFN_NVMEDeleteDrives)(uint32_t, _NVME_ORVO_DEVICE_DISCOVERY_DATA***);
typedef uint32_t (*PFN_NVMEGetDriverInfo)(const _NVME_ORVO_BDF*, _NVME_ORVO_DRIVERINFO*);
typedef uint32_t (*PFN_NVMEGetLogPage)(const _NVME_ORVO_BDF*, uint16_t, _NVME_ORVO_LOG_PAGE_BUF*, uint32_t*);
typedef uint32_t (*PFN_NVMEDeleteLogPage)(_NVME_ORVO_LOG_PAGE_BUF*);
typedef uint32_t (*PFN_NVMEGetDriveInfo)(const _NVME_ORVO_BDF*, _NVME_ORVO_DEVICE_INVENTORY_DATA*);
typedef uint32_t (*PFN_NVMEGetDriveDeviceName)(const _NVME_ORVO_BDF*, _NVME_ORVO_DEVICE_NAME*);
typedef uint32_t (*PFN_NVMEEraseDrive)(const _NVME_ORVO_BDF*, _NVME_ORVO_ERASE_TYPE);
typedef uint32_t (*PFN_NVMEShutdownDrive)(const _NVME_ORVO_BDF*);
typedef uint32_t (*PFN_NVMEUpdateFirmware)(const _NVME_ORVO_BDF*, const char*);

#ifdef __cplusplus
}
#endif

#endif /* NVMEDEVLIB_H */
