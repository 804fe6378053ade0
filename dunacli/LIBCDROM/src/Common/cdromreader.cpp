/*
 * Holds the shared reader version string and turns media results into CD-ROM sense data in the
 * answer.
 */
#include "LIBCDROM/src/Common/cdromreader.h"

const char kCdromReaderVersion[] = "1.8";

const char* CCDROMMediaReader::GetVersion() { return kCdromReaderVersion; }

int CCDROMMediaReader::SetErrorStatus(int result, IUSB_SCSI_PACKET* answer) {
  media::SetSenseStatus(media::Family::kCdrom, result, answer);
  return 0;
}
