// The Tapvol status rule and its two message tables.
#include "kivcommon/kivadmprint.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/tapvol_providers.h"

namespace {

// One row of a code-to-text table. A table ends at the row whose text is null, not at a particular
// code, because 0 is also the code of a real first row. New rows therefore go above that end row
// and need a text.
struct TapvolMessage {
  uint32_t code;
  const char* text;
};

// SD status (high 16 bits of the status word).
const TapvolMessage arrstTapvolError[] = {
    {0, "SUCCESS"},
    {1, "SD card not present."},
    {2, "SD card busy."},
    {3, "Tapvol not disabled."},
    {4, "Tapvol not enabled."},
    {5, "NEED_FORCE"},
    {6, "SD card is read only."},
    {7, "SD card not initialized."},
    {8, "Partition does not exist."},
    {9, "Not enough space available on the SD card."},
    {10, "Exceeded maximum number of partitions."},
    {11, "Exceeded maximum partition size."},
    {12, "Partition size below minimum."},
    {13, "Incorrect lock handle."},
    {14, "Partition with this label exists, duplicate labels are not supported."},
    {15, "Partition busy."},
    {16, "Partition is read only."},
    {17, "Partition index not unique. The requested partition is in use."},
    {18, "Partition is already attached."},
    {19, "Partition descritption is too long."},
    {20, "This partition cannot be used as bootable partition."},
    {21, "Partition is corrupted."},
    {22, "Invalid partition Label."},
    {23, "Invalid partition emulation type."},
    {24, "Invalid partition format type."},
    {25, "Invalid partition access type."},
    {26, "Status pending. Requested operation in progress."},
    {27, "INVALID_URI"},
    {28, "Partition does not exist."},
    {29, "One or more partitions busy."},
    {30, "One or more partitions index not unique."},
    {31, "One or more partitions already attached."},
    {32, "One or more partitions already detached."},
    {33, "One or more partitions has Read-Only file system."},
    {34, "Invalid image specified."},
    {48, "Media not ready."},
    {96, "Insufficient permission to perform the requested operation."},
    {97, "Invalid password."},
    {99, "Unknown error."},
    {0, nullptr},
};

// Card controller status (low 16 bits).
const TapvolMessage arrstTapvolTolvaError[] = {
    {0, "Tapvol - success"},
    {1, "Tapvol - operation failed."},
    {2, "Tapvol - status pending"},
    {3, "Tapvol - invalid handle"},
    {4, "Tapvol - data overflow"},
    {5, "Tapvol - disabled"},
    {6, "Tapvol - invalid image."},
    {7, "Tapvol - session in progress."},
    {8, "Tapvol - partitions are attached."},
    {9, "Tapvol - not in manufacturing mode."},
    {0, nullptr},
};

// Scans for the code instead of indexing by it, since the codes have gaps (34 is followed by 48).
// The result points at a string literal, so callers must not free it.
const char* find(const TapvolMessage* table, uint32_t code) {
  for (const TapvolMessage* row = table; row->text != nullptr; ++row) {
    if (row->code == code) return row->text;
  }
  return nullptr;
}

// Holds one word only: a later refusal replaces an earlier one that was not yet taken.
uint32_t g_fileModeRefusal = 0;

}  // namespace

const char* TapvolCardControllerText(uint32_t code) {
  // Both codes do have rows in the table; filtering them here keeps a success text from being
  // printed as an error.
  return code == 0 || code == 2 ? nullptr : find(arrstTapvolTolvaError, code);
}

const char* TapvolSDStatusText(uint32_t code) {
  return code == 0 || code == 26 ? nullptr : find(arrstTapvolError, code);
}

// The low half is judged first, and the high half counts only when the low half is 0 or 2. So
// 0x001a0002 (low 2, high 26) returns 0, 0x00020000 gives "SD card busy.", and 0x00010005 gives
// the text for low code 5 without looking at the high 1.
uint32_t TapvolStatusJudge(uint32_t statusWord, uint32_t failure) {
  const uint32_t low = statusWord & 0xffffu;
  const uint32_t high = statusWord >> 16;
  const char* text = nullptr;
  if (low != 0 && low != 2) {
    text = TapvolCardControllerText(low);
  } else if (high != 0 && high != 26) {
    text = TapvolSDStatusText(high);
  } else {
    return 0;
  }
  // Traced before the text and mode checks, so a code without a row, such as high 98, still leaves
  // a record although no error line is printed.
  TRACE_ERROR("SD card status word 0x%08x refused\n", statusWord);
  if (text != nullptr && file_flag == 0 && file_flag_getconfig == 0) KivadmError("%s", text);
  return failure;
}

// Stores the word unjudged. Callers should pass only refused words, as a stored 0 reads back as no
// refusal.
void MeTapvolNoteFileModeRefusal(uint32_t statusWord) {
  TRACE_ERROR("configuration file write refused by the SD card, status word 0x%08x\n", statusWord);
  g_fileModeRefusal = statusWord;
}

uint32_t MeTapvolTakeFileModeRefusal(void) {
  // Copied before the reset, so each refusal is handed out once and a second call returns 0 until
  // another is noted.
  const uint32_t word = g_fileModeRefusal;
  g_fileModeRefusal = 0;
  return word;
}
