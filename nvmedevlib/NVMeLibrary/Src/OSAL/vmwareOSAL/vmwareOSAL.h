// The ESXi OS layer: PCI addresses, PCI ids, the PCI Express capability and
// the driver facts of the NVMe adapters, from lspci and esxcli (or, when those
// cannot be started, from the files another process of the product prepares).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceInterface/OSV_NVMeInt.h"
#include "nvmedevlib.h"

// Debug hook of the library: it writes nothing.
void LogDebugMessage(const char* file, const char* function, int line, const char* format, ...);

class COSALInt {
 public:
  virtual ~COSALInt() = default;
};

// One row of the device table.
struct _BDF_DEV_TAB {
  char name[24];
  uint8_t bus;
  uint8_t device;
  uint8_t function;
};

namespace osal {

// Where the fallback files and their lock live, and the pause between lock
// attempts. Only the test hook changes them.
struct FixedPaths {
  std::string folder = "/opt/orvo/pciconfig";
  uint32_t lockPauseMs = 3000;
  // How long a listing program may take to print its output and end.
  uint32_t programDeadlineMs = 30000;
};
FixedPaths& Paths();

constexpr int kLockAttempts = 15;

}  // namespace osal

class CVMwareOSAL : public COSALInt {
 public:
  static constexpr size_t kPcieCapSize = 48;

  CVMwareOSAL();  // builds the device table
  ~CVMwareOSAL() override = default;

  // 0 when the device table could be built; the adapter list's failure
  // (0x4FFFFFFF) or unreadable PCI listings (0x0FFFFFFF) otherwise.
  uint32_t BuildResult() const { return buildResult_; }

  uint32_t GetDeviceName(const _NVME_ORVO_BDF& bdf, std::string& name) const;
  uint32_t GetAllConnectedNVMeDevices(std::vector<_NVME_ORVO_BDF>& out) const;

  uint32_t FindBDF(const std::string& adapter, _NVME_ORVO_BDF& bdf);
  uint32_t GetDeviceID(const std::string& adapter, std::string& deviceId, std::string& subsystemDeviceId);
  uint32_t GetDriverInfo(const std::string& adapter, _NVME_ORVO_DRIVERINFO& info);
  uint32_t ReadPCIecConfigSpaceRegion(const std::string& adapter, uint8_t* out256);
  uint32_t getPCICapGen(uint8_t capId, uint8_t* buffer, uint32_t length, const std::string& adapter);
  uint32_t getPCIeCapabilityBuffer(const std::string& adapter);

  uint32_t getPCIeCapPCIexpDevCap(uint32_t& value) const;
  uint32_t getPCIeCapSupportedLinkSpeed(uint32_t& value) const;
  uint32_t getPCIeCapMaxLinkWidth(uint32_t& value) const;
  uint32_t getPCIeCapCurrentLinkSpeed(uint32_t& value) const;
  uint32_t getPCIeCapNegotiatedLinkWidth(uint32_t& value) const;

 private:
  enum class Source { LspciBdf, LspciConfig, DriverVersion };
  enum : size_t { kSources = 3 };
  // One output read: the program's standard output, or the fallback file read
  // under the lock when the program cannot be started. `fromFile` tells which.
  // Each is read once per object (one exported call): every adapter's
  // question is answered from the same listing.
  uint32_t ReadOutput(Source source, std::string& text, bool& fromFile);
  uint32_t ReadOutputOnce(Source source, std::string& text, bool& fromFile);
  uint32_t ReadFallbackFile(const std::string& path, std::string& text);
  // The lspci -p line of an adapter: 0, or 0x0FFFFFFF (unreadable) with
  // `found` telling whether a line qualified.
  uint32_t AdapterLine(const std::string& adapter, std::string& line, bool& found);
  uint32_t Nibble(size_t offset, unsigned shift, uint32_t& value) const;

  std::vector<_BDF_DEV_TAB> table_;
  bool tableValid_ = false;
  uint32_t rows_ = 0;
  uint32_t buildResult_ = 0;
  CNVMeInterface nvme_;
  uint8_t pcieCap_[kPcieCapSize] = {};
  int lockRetries_ = osal::kLockAttempts;
  struct Listing {
    bool read = false;
    uint32_t rc = 0;
    bool fromFile = false;
    std::string text;
  };
  Listing listings_[kSources];
};
