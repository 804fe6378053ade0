// Fuzz target over the adapter services' parsers of outside input: the ESXi
// program output (boot UUID and device map), unit serial pages, the
// configuration file reader, the block and virtual-disk normalisation and
// the event texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string first = cut == std::string::npos ? text : text.substr(0, cut);
  std::string rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);

  std::string uuid = hv::bootUuid(text);
  std::string device = hv::bootDevice(uuid.empty() ? first : uuid, rest);
  if (device.find('/') != std::string::npos) __builtin_trap();

  char raw[81], serial[33];
  int len = hv::serialFromPage(data, size, raw, serial);
  if (len > 32 || std::strlen(raw) > 33 || (len >= 0 && std::strlen(serial) != size_t(len))) __builtin_trap();

  std::string value;
  (void)hv::configValue(rest, first, "Rate", false, &value);
  (void)hv::configValue(text, "Filter-", "Vendor", true, &value);

  uint8_t block[32] = {0};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  hv::mapBlockInfo(block);
  std::vector<uint8_t> ld(312, 0);
  std::memcpy(ld.data(), data, size < ld.size() ? size : ld.size());
  hv::mapLDInfo(ld.data(), 3);

  // an event row as the cache delivers it: message and time texts
  uint8_t row[64] = {0};
  std::memcpy(row, data, size < sizeof row ? size : sizeof row);
  char message[128], when[64];
  fill_event_message(row, message);
  if (!std::memchr(message, 0, sizeof message)) __builtin_trap();
  fill_event_time(row, when);
  return 0;
}
