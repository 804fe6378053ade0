// Remote syslog: enable flag, port and three servers of the 1545-byte group.
// The server texts are not checked for their form.
#include "accessors/alerting.h"

#include "accessors/scanned.h"

namespace {

constexpr AccGroup kSyslog = accGroup("remote syslog", 1545, accSlot<&KivIpmi::getKivRemoteSysLogGroup>,
                                      accSlot<&KivIpmi::setKivRemoteSysLogGroup>);

// "1" is on, any other text of at most one character off.
constexpr AccField kEnabled = accFlag(kSyslog, 0, 0x01).rule(ACC_FLAG_ONE_IS_ON).textLimit(2);
constexpr AccField kPort = accNumber(kSyslog, 1, 2, 0x02, ACC_CONV_DECIMAL, nullptr)
                               .textLimit(6)
                               .range(0, 65535)
                               .allocFirst()
                               .bufferAtLeast(2);
constexpr AccField server(uint16_t offset, uint16_t mask) {
  return accText(kSyslog, offset, 2, 512, mask, ACCESSOR_BAD_ARGUMENT, 2);
}
constexpr AccField kServer1 = server(3, 0x04);
constexpr AccField kServer2 = server(517, 0x08);
constexpr AccField kServer3 = server(1031, 0x10);

}  // namespace

ACC_GETTER(RemoteSysLogGetEnable, kEnabled)
ACC_SETTER(RemoteSysLogSetEnable, kEnabled)
ACC_GETTER(RemoteSysLogGetPortNumber, kPort)
AccessorStatus RemoteSysLogSetPortNumber(const char* value) { return AccSetScanned(kPort, 0, value, ACC_SITE); }
ACC_GETTER(RemoteSysLogGetServer1, kServer1)
ACC_SETTER(RemoteSysLogSetServer1, kServer1)
ACC_GETTER(RemoteSysLogGetServer2, kServer2)
ACC_SETTER(RemoteSysLogSetServer2, kServer2)
ACC_GETTER(RemoteSysLogGetServer3, kServer3)
ACC_SETTER(RemoteSysLogSetServer3, kServer3)
