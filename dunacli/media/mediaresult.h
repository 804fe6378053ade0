// Result codes of the media readers and the SCSI sense data each reader
// family answers for them.
#pragma once

#include <cstdint>

#include "media/iusbpacket.h"

namespace media {

enum Result : int {
  kGood = 0,
  kLbaOutOfRange = -1,
  kUnknownFormat = -2,
  kMediumChanged = -3,
  kReadWriteError = -4,
  kNotReady = -5,
  kInvalidField = -6,
  kIncompatibleFormat = -7,
  kRemovalPrevented = -8,
  kNotSupported = -9,
  kPathTooLong = -10,
  kAlreadyOpen = -12,
  kWriteProtected = -13,
  kCopyFileOpen = -14,   // floppy: copy file cannot be opened; CD: medium changed
  kCopyFileWrite = -15,  // floppy: no medium / copy file cannot be written
  kCopySizeUnknown = -16,
  kCopyMismatch = -17,
  kCopyCancelled = -18,
};

enum class Family { kFloppy, kCdrom };

struct Sense {
  uint8_t status, key, asc, ascq;
};

Sense SenseFor(Family family, int result);
// Sets answer bytes 53-56 for a result of the given family.
void SetSenseStatus(Family family, int result, IUSB_SCSI_PACKET* answer);

constexpr uint32_t kMaxPathLength = 256;

// SCSI operation codes the readers know.
enum OpCode : uint8_t {
  kTestUnitReady = 0x00,
  kFormatUnit = 0x04,
  kStartStopUnit = 0x1B,
  kPreventAllow = 0x1E,
  kReadFormatCapacities = 0x23,
  kReadCapacity10 = 0x25,
  kRead10 = 0x28,
  kWrite10 = 0x2A,
  kReadToc = 0x43,
  kModeSense10 = 0x5A,
};

}  // namespace media
