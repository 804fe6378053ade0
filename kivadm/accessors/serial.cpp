// Serial console shell settings: fields of the 179-byte serial shell group.
// The setters allocate the record before they look at the text and apply no
// 64-character limit; the number getters need the widest text of their field
// type, the text getters decide on the buffer after the read (10).
#include "accessors/serial.h"

#include "accessors/groups.h"

namespace {

constexpr const AccGroup& kShell = accSerialShellGroup;

constexpr AccField flag(uint16_t offset, uint16_t mask) { return accFlag(kShell, offset, mask).allocFirst(); }
constexpr AccField number(uint16_t offset, uint8_t width, uint16_t mask, AccConvert c, uint16_t buffer) {
  return accNumber(kShell, offset, width, mask, c, nullptr).textLimit(0).allocFirst().bufferAtLeast(buffer);
}
constexpr AccField text(uint16_t offset, uint16_t capacity, uint16_t mask) {
  return accText(kShell, offset, 1, capacity, mask, ACCESSOR_TEXT_TOO_LONG, 0)
      .noFitStatus(ACCESSOR_BUFFER_TOO_SMALL)
      .allocFirst();
}

constexpr AccField kEnabled = flag(0, 0x01);
constexpr AccField kShellType = number(1, 1, 0x02, ACC_CONV_U8, 4);
constexpr AccField kRedirect = flag(2, 0x04);
constexpr AccField kMaxSessions = accFixed(ACCESSOR_NOT_SUPPORTED);
constexpr AccField kIdleTimeout = number(3, 4, 0x08, ACC_CONV_U32, 11);
constexpr AccField kBaudRate = number(7, 4, 0x10, ACC_CONV_U32, 11);
constexpr AccField kAuthDisabled = flag(11, 0x20);
constexpr AccField kEscapeKey = text(12, 32, 0x40);
constexpr AccField kHistBufSize = number(45, 4, 0x80, ACC_CONV_U32, 11);
constexpr AccField kLoginCommand = text(49, 129, 0x100);

}  // namespace

ACC_GETTER(SerialEnabled, kEnabled)
ACC_SETTER(SerialEnable, kEnabled)
ACC_GETTER(SerialGetShellType, kShellType)
ACC_SETTER(SerialSetShellType, kShellType)
ACC_GETTER(SerialRedirectEnabled, kRedirect)
ACC_SETTER(SerialRedirectEnable, kRedirect)
ACC_GETTER(SerialGetMaxSessions, kMaxSessions)
ACC_GETTER(SerialGetIdleTimeout, kIdleTimeout)
ACC_SETTER(SerialSetIdleTimeout, kIdleTimeout)
ACC_GETTER(SerialGetBaudRate, kBaudRate)
ACC_SETTER(SerialSetBaudRate, kBaudRate)
ACC_GETTER(SerialAuthDisabled, kAuthDisabled)
ACC_SETTER(SerialAuthDisable, kAuthDisabled)
ACC_GETTER(SerialGetEscKey, kEscapeKey)
ACC_SETTER(SerialSetEscKey, kEscapeKey)
ACC_GETTER(SerialGetHistBufferSize, kHistBufSize)
ACC_SETTER(SerialSetHistBufferSize, kHistBufSize)
ACC_GETTER(SerialGetConsoleLoginCommand, kLoginCommand)
ACC_SETTER(SerialSetConsoleLoginCommand, kLoginCommand)
