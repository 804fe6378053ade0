// Fuzz target: the FRU field decoder, the string reader with copyString, the
// F0h reader and the watchdog and chassis records, fed with blocks built from
// the input.
#include "ipmi/areas/ipmi_system.h"
#include "reply_fake.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: which reader; the rest: replies of up to 32 bytes each, the
  // first byte of each its status selector.
  uint8_t which = data[0] % 4;
  replyfake::script() = replyfake::Script();
  for (size_t at = 1; at < size;) {
    size_t n = data[at] % 33;
    replyfake::Reply r;
    r.status = (data[at] & 0xC0) == 0xC0 ? 0x10C9 : 0;
    r.block = (data[at] & 0xC0) != 0x80;
    ++at;
    if (n > size - at) n = size - at;
    r.bytes.assign(data + at, data + at + n);
    at += n;
    replyfake::script().replies.push_back(r);
  }
  replyfake::Table tb;
  switch (which) {
    case 0: {
      char text[256];
      uint32_t enc = 0;
      getBiosVersion(&tb.table, &enc, text);
      getOsName(&tb.table, &enc, text);
      break;
    }
    case 1: {
      char out[40] = {};
      getPetIpv6AlertDest(&tb.table, 1, out);
      break;
    }
    case 2: {
      SysInfoRecord rec;
      getSysInfo(&tb.table, &rec);
      WatchdogTimerRecord watchdog;
      getWatchdogTimer(&tb.table, &watchdog);
      ChassisStatusRecord chassis;
      getChassisStatus(&tb.table, &chassis);
      break;
    }
    default: {
      uint8_t field[64] = {};
      std::memcpy(field, data + 1, size - 1 < 63 ? size - 1 : 63);
      char out[64];
      fruDecodeField(data[1], field + 1, out);
      uint8_t work[256] = {};
      std::memcpy(work, data + 1, size - 1 < 256 ? size - 1 : 256);
      char dest[256];
      copyString(dest, work[0] & 0x0F, work + 1);
      break;
    }
  }
  if (replyfake::script().blocksOut != 0) __builtin_trap();
  return 0;
}
