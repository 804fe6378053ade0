// A stand-in for the host that loads nvmedevlib on ESXi: it puts two NVMe
// drives into the simulated driver (the stand-in libvmkmgmt.so the library
// loads through the library path), writes the listings the stand-in lspci and
// esxcli print into $ESXI_SIM_DIR, then dlopens the library, binds its names
// and lists what discovery finds, with each drive's adapter name.
//
//   kivnvmehost LIB      (ESXI_SIM_DIR set, the stand-in programs first on PATH)
#include "nvmedevlib.h"
#include "sim/esxi_nvme_tools/listings.h"
#include "vmksim_control.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

template <typename T>
bool bind(void* lib, const char* name, T& fn) {
  fn = reinterpret_cast<T>(dlsym(lib, name));
  if (fn == nullptr) std::fprintf(stderr, "kivnvmehost: %s is not exported: %s\n", name, dlerror());
  return fn != nullptr;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return bool(f);
}

std::string text(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("ESXI_SIM_DIR");
  if (argc != 2 || dir == nullptr || *dir == '\0') {
    std::fprintf(stderr, "usage: ESXI_SIM_DIR=DIR kivnvmehost LIB\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::fprintf(stderr, "kivnvmehost: %s\n", dlerror());
    return 1;
  }
  PFN_NVMEDiscoverDrives discover = nullptr;
  PFN_NVMEDeleteDrives release = nullptr;
  PFN_NVMEGetDriveDeviceName deviceName = nullptr;
  if (!bind(lib, "NVMEDiscoverDrives", discover) || !bind(lib, "NVMEDeleteDrives", release) ||
      !bind(lib, "NVMEGetDriveDeviceName", deviceName))
    return 1;
  // The driver the library loaded: shape it through its control calls.
  void* sim = dlopen("libvmkmgmt.so", RTLD_NOW | RTLD_NOLOAD);
  decltype(&vmksim_Reset) reset = nullptr;
  decltype(&vmksim_AddDrive) addDrive = nullptr;
  if (sim == nullptr || !bind(sim, "vmksim_Reset", reset) || !bind(sim, "vmksim_AddDrive", addDrive)) {
    std::fprintf(stderr, "kivnvmehost: the simulated management library was not loaded\n");
    return 1;
  }
  const std::vector<esxisim::SimDrive> drives = {
      {"vmhba2", "nvme_mgmt_2", 0x04, "a808", "1fa5", "nvme_pcie"},
      {"vmhba3", "nvme_mgmt_3", 0x05, "a809", "1f98", "nvme_pcie"},
  };
  reset();
  for (const auto& d : drives) addDrive(d.name.c_str(), d.mgmt.c_str(), 1);
  const std::string folder = dir;
  if (!writeFile(folder + "/lspci-p.txt", esxisim::LspciP(drives)) ||
      !writeFile(folder + "/lspci-d.txt", esxisim::LspciD(drives)) ||
      !writeFile(folder + "/esxcli-vib.txt", esxisim::kVibs)) {
    std::fprintf(stderr, "kivnvmehost: cannot write the listings into %s\n", dir);
    return 1;
  }

  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  uint32_t rc = discover(&count, &list);
  std::printf("NVMEDiscoverDrives: 0x%08x, %u drive(s)\n", rc, count);
  for (uint32_t i = 0; rc == NVME_ORVO_SUCCESS && i < count; ++i) {
    const _NVME_ORVO_DEVICE_DISCOVERY_DATA& d = *list[i];
    _NVME_ORVO_BDF bdf = {d.bus, d.device, d.function};
    _NVME_ORVO_DEVICE_NAME name = {};
    uint32_t nameRc = deviceName(&bdf, &name);
    std::printf(
        "%02x:%02x.%x  %04x:%04x  NVMe %u.%u  %-8s  model \"%s\"  serial \"%s\"\n", d.bus, d.device, d.function,
        d.vendorId, d.deviceId, d.nvmeVersionMajor, d.nvmeVersionMinor,
        nameRc == NVME_ORVO_SUCCESS ? std::string(name.name, strnlen(name.name, sizeof name.name)).c_str() : "?",
        text(d.modelNumber, sizeof d.modelNumber).c_str(), text(d.serialNumber, sizeof d.serialNumber).c_str());
  }
  if (list != nullptr) release(count, &list);
  return rc == NVME_ORVO_SUCCESS ? 0 : 1;
}
