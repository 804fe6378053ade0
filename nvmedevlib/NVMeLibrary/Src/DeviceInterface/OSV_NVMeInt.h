// NVMe admin commands and driver requests to the ESXi NVMe driver, carried by
// the ESXi management library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One command of the library object to the command interface.
struct _OSV_NVME_COMMAND_SMART_VEC {
  uint32_t commandCode = 0;
  uint32_t nameSpace = 0;
  char firmwarePath[1024] = {};
  uint32_t logPageId = 0;
  uint32_t deviceStatus = 0;
  uint32_t secureEraseSetting = 0;
  uint8_t* logPageBuffer = nullptr;  // out: malloc'ed, handed to the host
  uint32_t logPageLength = 0;        // out
  uint8_t inventory[36] = {};        // out: _NVME_ORVO_DEVICE_INVENTORY_DATA layout
  uint8_t discovery[84] = {};        // out: _NVME_ORVO_DEVICE_DISCOVERY_DATA layout
};

// Command codes.
enum : uint32_t {
  kCmdLogPage = 4,
  kCmdFlush = 6,
  kCmdSecureErase = 8,
  kCmdFirmwareUpdate = 9,
  kCmdDriveInformation = 10,
  kCmdDiscoveryData = 11,
  kCmdChangeDeviceStatus = 12,
};

// Driver request codes (callback 17).
enum : uint32_t {
  kReqAdminPassthru = 1,
  kReqRegisterDump = 8,
  kReqDeviceOnline = 9,
  kReqDeviceOffline = 10,
  kReqNamespaceOnline = 12,
  kReqUpdateNamespace = 14,
};

class CNVMeInterface {
 public:
  static constexpr size_t kListEntries = 64;  // entries of the driver's adapter list
  static constexpr size_t kNameChars = 23;    // adapter names kept in the name table
  static constexpr size_t kUsrIoSize = 120;

  CNVMeInterface() = default;
  CNVMeInterface(const CNVMeInterface&) = delete;
  CNVMeInterface& operator=(const CNVMeInterface&) = delete;
  // Closes an adapter still open, so that no management handle outlives the object.
  ~CNVMeInterface();

  uint32_t InitDevNames();
  uint32_t InitHandle(const std::string& adapterName);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  uint32_t GetDeviceCount() const { return uint32_t(names_.size()); }
  void ExportDeviceList(std::vector<std::string>& names, uint32_t& count) const;
  uint32_t GetNvmeDeviceSts(const std::string& adapterName) const;

  uint32_t ExecuteCommand(_OSV_NVME_COMMAND_SMART_VEC& cmd);
  uint32_t ReadNVMeDeviceRegs(uint8_t* out, size_t outSize, uint32_t& size);

 private:
  struct AdapterEntry {
    std::string name;
    std::string mgmtName;
    uint32_t status = 0;
  };
  struct NvmeHandle {
    std::string name;
    uint32_t mgmtHandle = 0;
  };
  struct AdminCommand {
    uint8_t opcode = 0;
    uint32_t nsid = 0;
    uint32_t dword10 = 0;
    uint32_t dword11 = 0;
    bool nsInByte80 = false;
    bool fromDrive = true;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t timeoutUs = 0;
  };

  uint32_t Nvme_GetAdapterList();
  NvmeHandle* Nvme_Open(const std::string& adapterName);
  void Nvme_Close(NvmeHandle* h);
  uint32_t Nvme_Ioctl(NvmeHandle* h, uint32_t requestCode, uint8_t* usrIo);
  uint32_t Nvme_AdminPassthru(const AdminCommand& c);
  uint32_t Nvme_Identify(int64_t nameSpace, uint8_t* buffer);
  uint32_t Nvme_GetLogPage(uint32_t nameSpace, uint32_t logPageId, uint8_t* buffer, uint32_t length);
  uint32_t Nvme_FWActivate(uint32_t slot, uint32_t action);
  uint32_t NamespaceRequest(uint32_t requestCode, uint8_t* usrIo);

  uint32_t ExecuteNVMeIDRequest(int kind, uint8_t* buffer, uint32_t nameSpace);
  uint32_t ExecuteNVMeGetLogPageRequest(_OSV_NVME_COMMAND_SMART_VEC& cmd);
  uint32_t ExecuteORVONVMeFWDownloadRequest(_OSV_NVME_COMMAND_SMART_VEC& cmd);
  uint32_t ExecuteSecureErase(uint32_t ses);
  uint32_t ExecuteDriveInformation(_OSV_NVME_COMMAND_SMART_VEC& cmd);
  uint32_t ExecuteDiscoveryData(_OSV_NVME_COMMAND_SMART_VEC& cmd);
  uint32_t ExecuteChangeDeviceStatus(_OSV_NVME_COMMAND_SMART_VEC& cmd);

  std::vector<std::string> names_;  // the adapter-name table
  std::vector<AdapterEntry> list_;  // the driver's adapter list as last read
  NvmeHandle* handle_ = nullptr;
};
