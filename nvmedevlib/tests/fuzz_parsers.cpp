// Fuzzes the ESXi output parsers and the interpretation of controller data,
// namespace data and the firmware slot log.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceInterface/NVMeAdminLogic.h"
#include "OSAL/vmwareOSAL/EsxTextParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* names[] = {"vmhba2", "nvme", "vmhba20"};
  const std::string name = names[data[0] / 3 % 3];
  switch (mode) {
    case 0: {  // program outputs
      std::string line, a, b;
      uint8_t bus, dev, fn;
      if (esxtext::FirstLineWithField(text, name, line) || esxtext::FirstLineEndingWithField(text, name, line) ||
          esxtext::FirstLineStartingWithField(text, name, line) || esxtext::FirstLine(text, line)) {
        esxtext::ParseBdf(line, bus, dev, fn);
        esxtext::ParseDeviceIds(line, a, b);
        esxtext::ParseDriverName(line, name, a);
        esxtext::ParseDriverVersion(line, b);
        esxtext::hex2int(line.substr(0, 8));
      }
      break;
    }
    case 1: {  // configuration dump and capability walk
      uint8_t cfg[256];
      esxtext::ParseConfigDump(text, name, cfg, sizeof cfg);
      uint8_t cap[48];
      for (uint8_t id : {0x10, 0x01, 0x05}) esxtext::CopyCapability(cfg, id, cap, sizeof cap);
      break;
    }
    default: {  // controller data, namespace data and slot log
      std::vector<uint8_t> buf(data + 1, data + size);
      std::vector<uint8_t> half(buf.begin() + long(buf.size() / 2), buf.end());
      uint8_t slot = 0;
      nvmecmd::GetTargetFWSlotNo(buf.data(), buf.size(), half.data(), half.size(), slot);
      nvmecmd::FormatSettings s;
      nvmecmd::ValidateFormat(buf.data(), buf.size(), 2, s);
      uint32_t rounds = 0;
      nvmecmd::SecureEraseRounds(buf.data(), buf.size(), 2, rounds);
      nvmecmd::ErrorLogLength(buf.data(), buf.size());
      if (buf.size() >= 2) nvmecmd::VersionMinorField(buf[0], buf[1]);
      break;
    }
  }
  return 0;
}
