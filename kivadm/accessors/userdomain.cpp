// User domains 1 to 40: the name of the 257-byte user domain record. The
// setter refuses an index outside 1 to 40 itself; the getter leaves that to
// the read slot (11).
#include "accessors/directory.h"

#include "accessors/output.h"

#include <cstdio>

namespace {

constexpr AccGroup kUdRead =
    accGroup("user domain", 257, accSlot<&KivIpmi::getKivUdCfg>, accSlot<&KivIpmi::setKivUdCfg>);
constexpr AccGroup kUd = kUdRead.indexes(1, 40);

constexpr AccField kNameWrite = accText(kUd, 0, 1, 255, 0x01, ACCESSOR_BAD_ARGUMENT, 0);
constexpr AccField kNameRead = accText(kUdRead, 0, 1, 255, 0x01, ACCESSOR_BAD_ARGUMENT, 0);

}  // namespace

AccessorStatus UdGetDomainID(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 4) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char text[8];
  std::snprintf(text, sizeof text, "%d", int(uint8_t(index)));
  return AccDeliver(buffer, length, text, ACC_SITE);
}
ACC_INDEXED_GETTER(UdGetDomainName, kNameRead)
ACC_INDEXED_SETTER(UdSetDomainName, kNameWrite)
