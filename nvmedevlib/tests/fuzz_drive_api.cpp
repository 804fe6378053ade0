// Fuzz target over what the drive API reads from the host: the PCI listings
// and driver list (the fallback files, no program on PATH), the firmware file,
// and the driver's answers over the management channel (adapter list, admin
// commands, register dumps), all cut from the input. A driver double of this
// file stands in for the management library.
//
// Input: [call][bus][device][function], four texts each as [u16 length][bytes]
// (lspci -p, lspci -d, driver list, firmware file), then the driver's answers:
//   adapter list: [count][80 bytes per entry]
//   each request: [u16 status][u32 driver status][u16 length][data]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "DeviceInterface/vmkMgmtUser.h"
#include "common/byteorder.h"
#include "nvmedevlib.h"
#include "test_hooks.h"
#include "common/testing/fuzzkit.h"

namespace {

struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  uint8_t u8() { return at < size ? data[at++] : 0; }
  uint16_t le16() { return uint16_t(u8() | u8() << 8); }
  uint32_t le32() { return uint32_t(le16()) | uint32_t(le16()) << 16; }
  size_t take(uint8_t* out, size_t n) {
    if (n > size - at) n = size - at;
    if (n) std::memcpy(out, data + at, n);
    at += n;
    return n;
  }
  std::string text() {
    std::string t(le16(), '\0');
    t.resize(take(reinterpret_cast<uint8_t*>(&t[0]), t.size()));
    return t;
  }
};

Input g_in;
std::string g_dir, g_firmware;
constexpr size_t kIoStatus = 78, kIoDriverStatus = 84, kIoLength = 88, kIoAddress = 104;

void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (!bytes.empty()) (void)!std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

// The driver double: every handle opens; answers come from the input.
extern "C" int vmk_MgmtUserInit(const void*, uint64_t, uint32_t, uint32_t* handle) {
  static uint32_t next = 1;
  *handle = next++;
  return 0;
}

extern "C" int vmk_MgmtUserCallbackInvokeInt(uint32_t, uint64_t, uint64_t callbackId, uint32_t, void* param1,
                                             void* param2) {
  uint8_t* p1 = static_cast<uint8_t*>(param1);
  uint8_t* p2 = static_cast<uint8_t*>(param2);
  if (g_in.at >= g_in.size) return 1;
  if (callbackId == vmkmgmt::kCallbackAdapterList) {
    uint8_t count = g_in.u8();
    wire::putLe32(p1, count);
    size_t entries = count % 5;
    g_in.take(p2, entries * 80);
    return 0;
  }
  // A request: status words into the request block, data through its address.
  wire::putLe16(p2 + kIoStatus, g_in.le16());
  wire::putLe32(p2 + kIoDriverStatus, g_in.le32());
  uint32_t asked = wire::getLe32(p2 + kIoLength);
  uint8_t* buffer = reinterpret_cast<uint8_t*>(uintptr_t(wire::getLe64(p2 + kIoAddress)));
  size_t n = g_in.le16();
  if (n > asked) n = asked;
  if (buffer && n) g_in.take(buffer, n);
  return 0;
}

extern "C" int vmk_MgmtUserDestroy(uint32_t) { return 0; }

// No program is on PATH, so a start fails as posix_spawnp fails then, without
// the child it would clone (per input) only to find none.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOENT;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzzkit::privateFolder();
  g_firmware = g_dir + "/firmware.bin";
  // No lspci or esxcli to start: the library reads the files another
  // process prepares, here written from the input.
  ::setenv("PATH", (g_dir + "/no-programs").c_str(), 1);
  NVMETestSetFixedPaths(g_dir.c_str(), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || g_dir.empty()) return 0;
  g_in = Input{data, size, 4};
  _NVME_ORVO_BDF bdf;
  bdf.bus = data[1];
  bdf.device = data[2];
  bdf.function = data[3];
  writeFile(g_dir + "/Templspcibdf.txt", g_in.text());
  writeFile(g_dir + "/Templspciconfig.txt", g_in.text());
  writeFile(g_dir + "/TempDriverVersion.txt", g_in.text());
  writeFile(g_firmware, g_in.text());

  switch (data[0] % 9) {
    case 0: {
      uint32_t count = 0;
      _NVME_ORVO_DEVICE_DISCOVERY_DATA** drives = nullptr;
      (void)NVMEDiscoverDrives(&count, &drives);
      // The host hands back whatever discovery left, a failed one's null array too.
      (void)NVMEDeleteDrives(count, &drives);
      if (drives) __builtin_trap();
      break;
    }
    case 1: {
      _NVME_ORVO_DRIVERINFO info;
      (void)NVMEGetDriverInfo(&bdf, &info);
      break;
    }
    case 2: {
      _NVME_ORVO_LOG_PAGE_BUF buf{};
      uint32_t length = 0;
      (void)NVMEGetLogPage(&bdf, uint16_t(data[3] ^ data[2]), &buf, &length);
      (void)NVMEDeleteLogPage(&buf);  // a failed read leaves no page: the delete is harmless
      if (buf.pLogPage) __builtin_trap();
      break;
    }
    case 3: {
      _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
      (void)NVMEGetDriveInfo(&bdf, &inv);
      break;
    }
    case 4: {
      _NVME_ORVO_DEVICE_NAME name;
      (void)NVMEGetDriveDeviceName(&bdf, &name);
      break;
    }
    case 5:
      (void)NVMEEraseDrive(&bdf, _NVME_ORVO_ERASE_TYPE(data[3] & 3));
      break;
    case 6:
      (void)NVMEShutdownDrive(&bdf);
      break;
    default:
      (void)NVMEUpdateFirmware(&bdf, g_firmware.c_str());
      break;
  }
  return 0;
}
