// Fuzzes the ESXi output parsers and the interpretation of controller data,
// namespace data, the firmware slot log and the driver's completion status.
//
// Input: [mode and adapter name][text or data]. Mode 2's data is the
// controller data (or the namespace data) with the slot log in its second half.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceInterface/NVMeAdminLogic.h"
#include "OSAL/vmwareOSAL/EsxTextParsers.h"
#include "common/byteorder.h"

namespace {

// What the host's callers read from the line a finder picked.
void parseLine(const std::string& line, const std::string& name) {
  std::string a, b;
  uint8_t bus, dev, fn;
  esxtext::ParseBdf(line, bus, dev, fn);
  esxtext::ParseDeviceIds(line, a, b);
  esxtext::ParseDriverName(line, name, a);
  esxtext::ParseDriverVersion(line, b);
  esxtext::hex2int(line.substr(0, 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* names[] = {"vmhba2", "nvme", "vmhba20"};
  const std::string name = names[data[0] / 3 % 3];
  switch (mode) {
    case 0: {  // program outputs: each finder the host uses, then the fields of its line
      std::string line;
      if (esxtext::FirstLineWithField(text, name, line)) parseLine(line, name);
      if (esxtext::FirstLineEndingWithField(text, name, line)) parseLine(line, name);
      if (esxtext::FirstLineStartingWithField(text, name, line)) parseLine(line, name);
      if (esxtext::FirstLine(text, line)) parseLine(line, name);
      break;
    }
    case 1: {  // configuration dump and capability walk
      uint8_t cfg[256];
      esxtext::ParseConfigDump(text, name, cfg, sizeof cfg);
      uint8_t cap[48];
      for (uint8_t id : {0x10, 0x01, 0x05}) esxtext::CopyCapability(cfg, id, cap, sizeof cap);
      break;
    }
    default: {  // controller data, namespace data, slot log and completion status
      std::vector<uint8_t> buf(data + 1, data + size);
      std::vector<uint8_t> half(buf.begin() + long(buf.size() / 2), buf.end());
      const uint32_t ses = data[0] / 9 % 3;
      uint8_t slot = 0;
      nvmecmd::GetTargetFWSlotNo(buf.data(), buf.size(), half.data(), half.size(), slot);
      nvmecmd::FormatSettings s;
      nvmecmd::ValidateFormat(buf.data(), buf.size(), ses, s);
      uint32_t rounds = 0;
      nvmecmd::SecureEraseRounds(buf.data(), buf.size(), ses, rounds);
      nvmecmd::ErrorLogLength(buf.data(), buf.size());
      if (buf.size() >= 2) nvmecmd::VersionMinorField(buf[0], buf[1]);
      if (buf.size() >= 4) {
        nvmecmd::RequestResult(int8_t(buf[0]) >> 7, wire::getLe16(buf.data() + 2));
        MapSubDevIdToFormFactor(wire::getLe16(buf.data()));
      }
      // an image of the input's length in dwords, as the download cuts it
      for (const nvmecmd::FwPiece& p : nvmecmd::PlanFirmwarePieces(buf.size() / 4 * 4))
        if (p.length == 0 || p.length > nvmecmd::kFwPieceBytes) __builtin_trap();
      break;
    }
  }
  return 0;
}
