/*
 * Turns a reader's result code into SCSI status, sense key and the two additional sense codes, and
 * stores these in the answer packet. The medium family matters because some codes mean different
 * things for floppy and CD.
 */
#include "media/mediaresult.h"

namespace media {

namespace {
// Fallback for a result without its own case, such as kNotSupported: key 5 with code 0x20.
constexpr Sense kInvalidCommand{1, 5, 0x20, 0x00};
}

Sense SenseFor(Family family, int result) {
  switch (result) {
    case kGood:
      return {0, 0, 0x00, 0x00};
    case kLbaOutOfRange:
      return {1, 5, 0x21, 0x00};
    case kUnknownFormat:
      return {0, 3, 0x30, 0x01};
    case kMediumChanged:
      return {1, 6, 0x28, 0x00};
    case kReadWriteError:
      return {1, 3, 0x11, 0x00};
    case kNotReady:
      return {1, 2, 0x3A, 0x00};
    case kInvalidField:
      return {1, 5, 0x26, 0x00};
    case kIncompatibleFormat:
      return {1, 3, 0x30, 0x02};
    case kRemovalPrevented:
      return {1, 5, 0x53, 0x02};
    case kWriteProtected:
      return family == Family::kFloppy ? Sense{1, 7, 0x27, 0x00} : kInvalidCommand;
    case kCopyFileOpen:
      // A CD answers this exactly as it answers kMediumChanged.
      return family == Family::kFloppy ? kInvalidCommand : Sense{1, 6, 0x28, 0x00};
    case kCopyFileWrite:
      return family == Family::kFloppy ? Sense{1, 2, 0x3A, 0x00} : kInvalidCommand;
    default:
      return kInvalidCommand;
  }
}

void SetSenseStatus(Family family, int result, IUSB_SCSI_PACKET* answer) {
  Sense s = SenseFor(family, result);
  answer->SetStatus(s.status, s.key, s.asc, s.ascq);
}

}  // namespace media
