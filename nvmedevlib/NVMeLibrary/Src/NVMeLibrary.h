// The library object behind the exported drive API.
#pragma once

#include <cstdint>

#include "nvmedevlib.h"

// Abstract drive API and its one NVMe implementation. The exported functions create a
// CNVMeLibrary, call it through a CDeviceLibrary reference and delete it again, so neither class
// holds data and each operation gets what it needs from its arguments. Results are NVME_ORVO
// codes, with 0 for success. What NVMEDiscoverDrives and NVMEGetLogPage allocate has to be
// returned through the matching delete method.
class CDeviceLibrary {
 public:
  virtual uint32_t NVMEDiscoverDrives(uint32_t* pCount, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) = 0;
  virtual uint32_t NVMEDeleteDrives(uint32_t count, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) = 0;
  virtual uint32_t NVMEGetDriverInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DRIVERINFO* pInfo) = 0;
  virtual uint32_t NVMEGetLogPage(const _NVME_ORVO_BDF* pBdf, uint16_t logPageId, _NVME_ORVO_LOG_PAGE_BUF* pBuf,
                                  uint32_t* pLength) = 0;
  virtual uint32_t NVMEDeleteLogPage(_NVME_ORVO_LOG_PAGE_BUF* pBuf) = 0;
  virtual uint32_t NVMEGetDriveInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_INVENTORY_DATA* pInfo) = 0;
  virtual uint32_t NVMEGetDriveDeviceName(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_NAME* pName) = 0;
  virtual uint32_t NVMEEraseDrive(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_ERASE_TYPE eraseType) = 0;
  virtual uint32_t NVMEShutdownDrive(const _NVME_ORVO_BDF* pBdf) = 0;
  virtual uint32_t NVMEUpdateFirmware(const _NVME_ORVO_BDF* pBdf, const char* firmwarePath) = 0;
  // Has to stay virtual: the object is deleted through a pointer to this base class.
  virtual ~CDeviceLibrary() = default;
};

// Every method overrides one of the base, so a changed signature must be changed in both classes
// and in the exported function that forwards to it.
class CNVMeLibrary : public CDeviceLibrary {
 public:
  uint32_t NVMEDiscoverDrives(uint32_t* pCount, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) override;
  uint32_t NVMEDeleteDrives(uint32_t count, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) override;
  uint32_t NVMEGetDriverInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DRIVERINFO* pInfo) override;
  uint32_t NVMEGetLogPage(const _NVME_ORVO_BDF* pBdf, uint16_t logPageId, _NVME_ORVO_LOG_PAGE_BUF* pBuf,
                          uint32_t* pLength) override;
  uint32_t NVMEDeleteLogPage(_NVME_ORVO_LOG_PAGE_BUF* pBuf) override;
  uint32_t NVMEGetDriveInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_INVENTORY_DATA* pInfo) override;
  uint32_t NVMEGetDriveDeviceName(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_NAME* pName) override;
  uint32_t NVMEEraseDrive(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_ERASE_TYPE eraseType) override;
  uint32_t NVMEShutdownDrive(const _NVME_ORVO_BDF* pBdf) override;
  uint32_t NVMEUpdateFirmware(const _NVME_ORVO_BDF* pBdf, const char* firmwarePath) override;
};
