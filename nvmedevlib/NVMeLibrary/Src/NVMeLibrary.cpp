/*
 * Implements the exported C drive API on a library object made for the one call. An operation on a
 * single drive builds a CVMwareOSAL, turns the caller's BDF into an adapter name, opens that
 * adapter through OpenDrive, fills a _OSV_NVME_COMMAND_SMART_VEC and runs it. PCI facts come from
 * CVMwareOSAL's program listings, not from the opened drive. The driver info and device name calls
 * stop at CVMwareOSAL and open nothing. Memory handed to the host is C heap memory and comes back
 * through NVMEDeleteDrives or NVMEDeleteLogPage.
 */
#include "NVMeLibrary.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DeviceInterface/NVMeAdminLogic.h"
#include "DeviceInterface/OSV_NVMeInt.h"
#include "OSAL/vmwareOSAL/EsxTextParsers.h"
#include "OSAL/vmwareOSAL/vmwareOSAL.h"
#include "common/byteorder.h"

namespace {

// The common prologue of a per-drive operation: the adapter name of the BDF,
// the adapter names loaded, the drive opened. Closes the drive when it goes.
class OpenDrive {
 public:
  // The names are loaded before InitHandle opens the adapter by name. ok() and openResult() report
  // on InitHandle alone.
  OpenDrive(CVMwareOSAL& osal, const _NVME_ORVO_BDF& bdf) {
    osal.GetDeviceName(bdf, name_);
    nvme_.InitDevNames();
    openResult_ = nvme_.InitHandle(name_);
  }
  ~OpenDrive() { nvme_.Close(); }
  bool ok() const { return openResult_ == 0; }
  uint32_t openResult() const { return openResult_; }
  const std::string& name() const { return name_; }
  CNVMeInterface& nvme() { return nvme_; }
  uint32_t Run(_OSV_NVME_COMMAND_SMART_VEC& cmd) { return nvme_.ExecuteCommand(cmd); }

 private:
  std::string name_;
  // Not copyable, which makes OpenDrive not copyable either, so one object owns the open adapter.
  CNVMeInterface nvme_;
  uint32_t openResult_ = NVME_ORVO_GENERAL_FAILURE;
};

// Uses free, not delete, because the records come from calloc.
void FreeDrives(std::vector<_NVME_ORVO_DEVICE_DISCOVERY_DATA*>& records) {
  for (auto* r : records) std::free(r);
  records.clear();
}

}  // namespace

// All or nothing: either the host gets an array with every collected record, or the records are
// freed and an error code is returned. The host releases the result with NVMEDeleteDrives and the
// count it got here.
uint32_t CNVMeLibrary::NVMEDiscoverDrives(uint32_t* pCount, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) {
  if (!pCount || !pppDrives) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  // A failed table build is reported as an error, so that it cannot be taken for a server without
  // drives.
  if (osal.BuildResult() != 0) {
    *pppDrives = nullptr;
    *pCount = 0;
    return osal.BuildResult();
  }
  std::vector<_NVME_ORVO_BDF> bdfs;
  // This returns a number of devices, not a result code, so 0 means none found.
  if (osal.GetAllConnectedNVMeDevices(bdfs) == 0 || bdfs.empty()) {
    *pCount = 0;
    return NVME_ORVO_SUCCESS;
  }

  std::vector<_NVME_ORVO_DEVICE_DISCOVERY_DATA*> records;
  uint32_t result = NVME_ORVO_SUCCESS;
  // The OpenDrive is local to the loop body, so each adapter is closed before the next one is
  // opened. One drive that fails to open or to answer ends the whole discovery.
  for (const _NVME_ORVO_BDF& bdf : bdfs) {
    OpenDrive drive(osal, bdf);
    if (!drive.ok()) {
      result = drive.openResult();
      break;
    }
    if (drive.nvme().GetNvmeDeviceSts(drive.name()) == 0) continue;  // the driver leaves it out

    _OSV_NVME_COMMAND_SMART_VEC cmd;
    cmd.commandCode = kCmdDiscoveryData;
    result = drive.Run(cmd);
    if (result != 0) break;

    // Separate calloc per record, since NVMEDeleteDrives frees them one by one.
    uint8_t* rec = static_cast<uint8_t*>(std::calloc(1, sizeof(_NVME_ORVO_DEVICE_DISCOVERY_DATA)));
    if (!rec) {
      result = NVME_ORVO_NOT_SUPPORTED;
      break;
    }
    // The drive's own data goes in first; the PCI fields below then overwrite their places in it.
    // In the other order this copy would wipe them.
    std::memcpy(rec, cmd.discovery, sizeof cmd.discovery);
    wire::Writer w(rec, sizeof(_NVME_ORVO_DEVICE_DISCOVERY_DATA));
    // Bus, device and function land in bytes 8 to 10, a zero in byte 11 and the 32-bit 1 in bytes
    // 12 to 15.
    w.seek(8);
    w.u8(bdf.bus).u8(bdf.device).u8(bdf.function).u8(0).le32(1);
    // The PCI facts are best effort: a field that cannot be read stays zero.
    uint32_t devCap = 0;
    // The getter reads what the capability read has stored, so it is called only after a success;
    // otherwise it could deliver the previous drive's value.
    if (osal.getPCIeCapabilityBuffer(drive.name()) == 0) osal.getPCIeCapPCIexpDevCap(devCap);
    w.seek(20);
    w.le32(devCap);
    std::string devId, subDevId;
    // On failure both texts are empty and hex2int gives 0. A text "0a54" becomes 0x0A54, stored
    // low byte first as 54 0A.
    osal.GetDeviceID(drive.name(), devId, subDevId);
    w.seek(6);
    w.le16(uint16_t(esxtext::hex2int(devId)));
    w.seek(2);
    w.le16(uint16_t(esxtext::hex2int(subDevId)));
    try {
      // Growing the vector may throw. The record is not in the list yet at that point, so
      // FreeDrives would miss it and it is freed here.
      records.push_back(reinterpret_cast<_NVME_ORVO_DEVICE_DISCOVERY_DATA*>(rec));
    } catch (const std::bad_alloc&) {
      std::free(rec);
      result = NVME_ORVO_NOT_SUPPORTED;
      break;
    }
  }

  if (result != 0) {
    FreeDrives(records);
    *pppDrives = nullptr;
    *pCount = 0;
    return result;
  }
  // Drives were found but all of them were skipped, which counts as success with none.
  if (records.empty()) {
    *pCount = 0;
    return NVME_ORVO_SUCCESS;
  }
  // The pointer array is its own allocation. From the assignment below on, the host owns both the
  // array and the records it points to.
  auto** array = static_cast<_NVME_ORVO_DEVICE_DISCOVERY_DATA**>(std::calloc(records.size(), sizeof(void*)));
  if (!array) {
    FreeDrives(records);
    *pppDrives = nullptr;
    *pCount = 0;
    return NVME_ORVO_NOT_SUPPORTED;
  }
  for (size_t i = 0; i < records.size(); ++i) array[i] = records[i];
  *pppDrives = array;
  *pCount = uint32_t(records.size());
  return NVME_ORVO_SUCCESS;
}

// The count must be the one discovery returned, as it alone bounds the loop. Clearing the host's
// pointer turns a repeated call into a no-op.
uint32_t CNVMeLibrary::NVMEDeleteDrives(uint32_t count, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) {
  if (!pppDrives || !*pppDrives) return NVME_ORVO_SUCCESS;
  for (uint32_t i = 0; i < count; ++i) std::free((*pppDrives)[i]);
  std::free(*pppDrives);
  *pppDrives = nullptr;
  return NVME_ORVO_SUCCESS;
}

// Needs just the PCI listing and the package list, so no adapter is opened. Whatever goes wrong is
// reported as NVME_ORVO_NOT_OPENED.
uint32_t CNVMeLibrary::NVMEGetDriverInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DRIVERINFO* pInfo) {
  if (!pBdf || !pInfo) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  std::string name;
  if (osal.GetDeviceName(*pBdf, name) != 0) return NVME_ORVO_NOT_OPENED;
  return osal.GetDriverInfo(name, *pInfo) == 0 ? NVME_ORVO_SUCCESS : NVME_ORVO_NOT_OPENED;
}

uint32_t CNVMeLibrary::NVMEGetLogPage(const _NVME_ORVO_BDF* pBdf, uint16_t logPageId, _NVME_ORVO_LOG_PAGE_BUF* pBuf,
                                      uint32_t* pLength) {
  if (!pBdf || !pBuf || !pLength) return NVME_ORVO_NOT_OPENED;
  // Cleared before anything can fail, so after an error the host can still pass the buffer to
  // NVMEDeleteLogPage.
  pBuf->pLogPage = nullptr;
  *pLength = 0;
  CVMwareOSAL osal;
  OpenDrive drive(osal, *pBdf);
  if (!drive.ok()) return NVME_ORVO_NOT_OPENED;
  _OSV_NVME_COMMAND_SMART_VEC cmd;
  cmd.commandCode = kCmdLogPage;
  cmd.logPageId = logPageId;
  cmd.nameSpace = 0;
  const uint32_t rc = drive.Run(cmd);
  if (rc != 0) return rc;
  // Ownership of the buffer moves to the host here; nothing in this function frees it.
  pBuf->pLogPage = cmd.logPageBuffer;
  *pLength = cmd.logPageLength;
  return NVME_ORVO_SUCCESS;
}

uint32_t CNVMeLibrary::NVMEDeleteLogPage(_NVME_ORVO_LOG_PAGE_BUF* pBuf) {
  if (!pBuf) return NVME_ORVO_SUCCESS;
  std::free(pBuf->pLogPage);
  pBuf->pLogPage = nullptr;
  return NVME_ORVO_SUCCESS;
}

// Builds the 36-byte record from three sources: bytes 0 to 15 from the drive, four link values at
// 16, 20, 24 and 28, and the form factor at 32. The returned code is that of the link reads, so a
// failure there still leaves the drive's part and possibly the form factor filled in.
uint32_t CNVMeLibrary::NVMEGetDriveInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_INVENTORY_DATA* pInfo) {
  if (!pBdf || !pInfo) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  OpenDrive drive(osal, *pBdf);
  if (!drive.ok()) return NVME_ORVO_NOT_OPENED;
  _OSV_NVME_COMMAND_SMART_VEC cmd;
  cmd.commandCode = kCmdDriveInformation;
  uint32_t result = drive.Run(cmd);
  if (result != 0) return result;
  uint8_t* out = reinterpret_cast<uint8_t*>(pInfo);
  std::memcpy(out, cmd.inventory, 16);

  uint32_t link[4] = {};
  // Must come first, as the four getters decode the capability it stores. The link values are
  // written together or not at all.
  result = osal.getPCIeCapabilityBuffer(drive.name());
  if (result == 0) result = osal.getPCIeCapSupportedLinkSpeed(link[0]);
  if (result == 0) result = osal.getPCIeCapMaxLinkWidth(link[1]);
  if (result == 0) result = osal.getPCIeCapCurrentLinkSpeed(link[2]);
  if (result == 0) result = osal.getPCIeCapNegotiatedLinkWidth(link[3]);
  if (result == 0)
    for (int i = 0; i < 4; ++i) wire::putLe32(out + 16 + 4 * i, link[i]);

  std::string devId, subDevId;
  if (osal.GetDeviceID(drive.name(), devId, subDevId) == 0) {
    const uint32_t ff = MapSubDevIdToFormFactor(uint16_t(esxtext::hex2int(subDevId)));
    // The failure code doubles as "no form factor known for this id"; the field then keeps what
    // the host had in it.
    if (ff != NVME_ORVO_GENERAL_FAILURE) wire::putLe32(out + 32, ff);
  }
  return result;
}

uint32_t CNVMeLibrary::NVMEGetDriveDeviceName(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_NAME* pName) {
  if (!pBdf || !pName) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  std::string name;
  const uint32_t rc = osal.GetDeviceName(*pBdf, name);
  if (rc != 0) return rc;
  wire::Writer(reinterpret_cast<uint8_t*>(pName->name), sizeof pName->name).text(name, sizeof pName->name);
  return NVME_ORVO_SUCCESS;
}

uint32_t CNVMeLibrary::NVMEEraseDrive(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_ERASE_TYPE eraseType) {
  if (!pBdf) return NVME_ORVO_ERASE_FAILED;
  CVMwareOSAL osal;
  OpenDrive drive(osal, *pBdf);
  if (!drive.ok()) return NVME_ORVO_ERASE_FAILED;
  drive.nvme().GetNvmeDeviceSts(drive.name());
  _OSV_NVME_COMMAND_SMART_VEC cmd;
  cmd.commandCode = kCmdSecureErase;
  // Settings 1 and 2 are the NVMe Format values for user data erase and cryptographic erase. An
  // unknown type returns before any command is sent.
  switch (static_cast<uint32_t>(eraseType)) {
    case NVME_ORVO_CRYPTOGRAPHIC_ERASE:
      cmd.secureEraseSetting = 2;
      break;
    case NVME_ORVO_USER_DATA_ERASE:
      cmd.secureEraseSetting = 1;
      break;
    default:
      return NVME_ORVO_ERASE_FAILED;
  }
  return drive.Run(cmd);
}

uint32_t CNVMeLibrary::NVMEShutdownDrive(const _NVME_ORVO_BDF* pBdf) {
  if (!pBdf) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  OpenDrive drive(osal, *pBdf);
  if (!drive.ok()) return NVME_ORVO_NOT_OPENED;
  _OSV_NVME_COMMAND_SMART_VEC cmd;
  cmd.commandCode = kCmdChangeDeviceStatus;
  cmd.deviceStatus = 0;
  return drive.Run(cmd);
}

uint32_t CNVMeLibrary::NVMEUpdateFirmware(const _NVME_ORVO_BDF* pBdf, const char* firmwarePath) {
  _OSV_NVME_COMMAND_SMART_VEC cmd;
  if (!firmwarePath || !pBdf) return NVME_ORVO_NOT_OPENED;
  // The scan stops at 1024 characters, so an unterminated path is not read further. At most 1023
  // are accepted, which leaves the last byte of the zeroed array as terminator.
  const size_t len = strnlen(firmwarePath, sizeof cmd.firmwarePath);
  if (len >= sizeof cmd.firmwarePath || len == 0) return NVME_ORVO_NOT_OPENED;
  CVMwareOSAL osal;
  OpenDrive drive(osal, *pBdf);
  if (!drive.ok()) return NVME_ORVO_NOT_OPENED;
  cmd.commandCode = kCmdFirmwareUpdate;
  std::memcpy(cmd.firmwarePath, firmwarePath, len);
  return drive.Run(cmd);
}

// ---- exported functions: one library object per call ----

namespace {

// Runs one call on a new library object and turns exceptions into a result code. Since the object
// is deleted afterwards, no state passes from one exported call to the next.
template <typename F>
uint32_t WithLibrary(F f) {
  // The nothrow form gives null instead of an exception, because this line stands outside the try
  // block.
  CDeviceLibrary* lib = new (std::nothrow) CNVMeLibrary;
  if (!lib) return NVME_ORVO_GENERAL_FAILURE;
  uint32_t rc = NVME_ORVO_GENERAL_FAILURE;
  try {
    rc = f(*lib);
  } catch (...) {
    // Nothing may cross into the host: an exception here means memory ran out.
    rc = NVME_ORVO_GENERAL_FAILURE;
  }
  delete lib;
  return rc;
}

}  // namespace

// C linkage keeps the names unmangled, so the host can find them by plain name.
#define NVME_EXPORT extern "C"

NVME_EXPORT uint32_t NVMEDiscoverDrives(uint32_t* pCount, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEDiscoverDrives(pCount, pppDrives); });
}
NVME_EXPORT uint32_t NVMEDeleteDrives(uint32_t count, _NVME_ORVO_DEVICE_DISCOVERY_DATA*** pppDrives) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEDeleteDrives(count, pppDrives); });
}
NVME_EXPORT uint32_t NVMEGetDriverInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DRIVERINFO* pInfo) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEGetDriverInfo(pBdf, pInfo); });
}
NVME_EXPORT uint32_t NVMEGetLogPage(const _NVME_ORVO_BDF* pBdf, uint16_t logPageId, _NVME_ORVO_LOG_PAGE_BUF* pBuf,
                                    uint32_t* pLength) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEGetLogPage(pBdf, logPageId, pBuf, pLength); });
}
// Works on a different library object than the one that delivered the page, which is fine because
// the buffer belongs to the host.
NVME_EXPORT uint32_t NVMEDeleteLogPage(_NVME_ORVO_LOG_PAGE_BUF* pBuf) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEDeleteLogPage(pBuf); });
}
NVME_EXPORT uint32_t NVMEGetDriveInfo(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_INVENTORY_DATA* pInfo) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEGetDriveInfo(pBdf, pInfo); });
}
NVME_EXPORT uint32_t NVMEGetDriveDeviceName(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_DEVICE_NAME* pName) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEGetDriveDeviceName(pBdf, pName); });
}
NVME_EXPORT uint32_t NVMEEraseDrive(const _NVME_ORVO_BDF* pBdf, _NVME_ORVO_ERASE_TYPE eraseType) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEEraseDrive(pBdf, eraseType); });
}
NVME_EXPORT uint32_t NVMEShutdownDrive(const _NVME_ORVO_BDF* pBdf) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEShutdownDrive(pBdf); });
}
NVME_EXPORT uint32_t NVMEUpdateFirmware(const _NVME_ORVO_BDF* pBdf, const char* firmwarePath) {
  return WithLibrary([&](CDeviceLibrary& l) { return l.NVMEUpdateFirmware(pBdf, firmwarePath); });
}
