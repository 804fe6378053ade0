// Fuzz target over the adapter input the library parses: INQUIRY
// identification, the adapter information normalisation, reply pages, the
// flash image trailer and versions, a firmware image file's header, and the
// byte-order converters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "hvraid.h"
#include "internal.h"

namespace {

// The bytes as a firmware image file a user names: its header as the flash
// tool reads it (the trailer searched from the last 4 KB block backwards).
void imageFile(const uint8_t* p, size_t n) {
  static const std::string path = fuzzkit::privateFolder() + "/image.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  bool whole = std::fwrite(p, 1, n, f) == n;
  if (std::fclose(f) != 0 || !whole) return;
  uint8_t type = 0, version[8];
  uint16_t id = 0;
  (void)HV_Flash_GetHeaderInfo(path.c_str(), &type, version, &id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t selector = data[0];
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  (void)hv::identifyInquiry(p, n);

  uint8_t info[HV_ADAPTER_INFO_SIZE] = {0};
  std::memcpy(info, p, n < sizeof info ? n : sizeof info);
  inner_MapAdapterInfo(info);
  if (info[90] > 128) __builtin_trap();
  SWAP_ADAPTER_INFO(info);
  SWAP_ADAPTER_INFO(info);

  // a reply page of the fuzzed bytes, of which the first selector bytes arrived
  uint64_t dataLength = n > 60 ? n - 60 : 0;
  uint64_t pageSize = hv::pageSizeFor(dataLength);
  std::vector<uint8_t> page(pageSize, 0);
  std::memcpy(page.data(), p, n < pageSize ? n : pageSize);
  std::vector<uint8_t> out(dataLength + 1);
  (void)hv::readReceivePage(page.data(), pageSize, uint64_t(selector) * 16, out.data(), dataLength, selector & 1);

  // the image trailer in a block of the fuzzed bytes, PCI ids and versions
  long at = hv::findTrailer(p, n);
  if (at >= 0 && size_t(at) + 72 > n) __builtin_trap();
  uint16_t sub = 0, vendor = 0, version[4];
  (void)hv::pciSubsystem(p, n, &sub, &vendor);
  if (n >= 72) (void)interGetFirmwareVersion(p + n - 72, version, &sub, p[n - 64]);
  if (n >= 36) (void)HV_Flash_GetVersion(p, uint32_t(n), 2, version, &sub);
  if (n > 72) imageFile(p, n);  // room for a trailer

  std::vector<uint8_t> rec(1024, 0);
  std::memcpy(rec.data(), p, n < rec.size() ? n : rec.size());
#define HV_FUZZ_SWAP(name) name(rec.data());
  HV_SWAP_LIST(HV_FUZZ_SWAP)
#undef HV_FUZZ_SWAP
  return 0;
}
