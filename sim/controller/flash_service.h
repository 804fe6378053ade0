// The simulated controller's flash service as the stand-in libipmi.so.1 reaches
// it: one OEM network function, one command per library call. Every request
// but the session opening starts with the session number (u32, little-endian).
#pragma once

#include <cstdint>

namespace kivsim {
namespace flashsvc {

constexpr uint8_t kNetFn = 0x3C;
enum : uint8_t {
  kOpenSession = 0x01,   // data: device name; answer: session number
  kInitFlash = 0x02,     // data: + 48-byte flash information; answer: 48 bytes
  kUpgradeBlock = 0x03,  // data: + 32777-byte upload block
  kExitFlash = 0x04,     // data: + 48 bytes
  kStartUpdate = 0x05,   // data: + 48 bytes
  kGetStatus = 0x06,     // data: + 48 bytes; answer: text 60, progress 30, state u32
  kResetCard = 0x07,     // data: + 48 bytes
  kCloseSession = 0x08,  // data: session number only
};

// Completion codes of the service.
enum : uint8_t {
  kCcCorruptBlock = 0x80,   // block CRC does not match its data
  kCcImageRejected = 0x81,  // the reassembled image failed the controller's checks
  kCcNoDevice = 0x83,       // no virtual USB device by that name (or not attached)
  kCcNoSession = 0xD5,      // no such session, or not in flash mode
};

}  // namespace flashsvc
}  // namespace kivsim
