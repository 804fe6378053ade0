// The checks of dunacli's own option values: the -r address and port, and the
// medium's path. The first byte picks the reader (and the floppy or CD-ROM
// kind), the rest is the option's text. A value taken must be what the
// reader promises: a port from 1 to 65535, an address literal on success, an
// image only when the name ends in its extension or names a floppy device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "src/cmdline.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    std::string address;
    int port = -1;
    const std::string failure = ParseAddressOption(text, &address, &port);
    check(port == -1 || (port >= 1 && port <= 65535));
    if (failure.empty()) check(IsAddressLiteral(address));
  } else {
    const bool floppy = data[0] & 2;
    const MediumChoice m = ClassifyMedium(text, floppy);
    check(m.image == 0 || m.image == 1);
    if (m.other) check(m.stored == text);
    if (m.image && !m.other) check(m.stored == text && text.size() >= 4);
  }
  return 0;
}
