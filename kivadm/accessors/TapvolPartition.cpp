// SD card partitions 1 to 16: their attributes, attach state, access and
// emulation type; create, delete, list and the progress of their operations.
#include "accessors/tapvol.h"

#include "accessors/output.h"
#include "accessors/tapvolcommon.h"
#include "accessors/textcmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns partition data held by the controller into text for callers, and their text into
// controller calls, all but one through the function table g_pKivIpmi. Two results travel
// separately: the return value tells whether the arguments and the call were good, while *status
// carries the status word that came with the answer. A call can therefore return success with a
// non-zero *status, and a caller has to look at both. Getters share the read helpers and choose a
// text from value and status; the list and status functions fill fixed-size rows from the front.
const uint8_t kNothingToReport = 8;
// Length of a label without its terminator; label buffers are kLabel + 1 bytes.
const size_t kLabel = 6;

// Points to a member of KivIpmi that is itself a function pointer, so one helper can call
// whichever getter it is handed. The object is still passed explicitly as the first argument.
typedef KivIpmiStatus (*KivIpmi::*PartitionSlot)(KivIpmi*, uint8_t, uint32_t*, uint32_t*);

bool validIndex(uint32_t index) { return index >= 1 && index <= TAPVOL_PARTITIONS; }
// Partition 1 is bit 0: index 3 gives 0x0004 and index 16 gives 0x8000. The index must have passed
// validIndex, since 0 would make the shift count wrap.
uint16_t maskOf(uint32_t index) { return uint16_t(1u << (index - 1)); }

// True means the arguments are refused. *status is cleared first, even on refusal, so the caller
// doesn't read a leftover word.
bool refuse(uint32_t index, const void* argument, uint32_t* status) {
  if (status) *status = 0;
  return !argument || !status || !validIndex(index);
}

AccessorStatus readPartition(PartitionSlot slot, uint32_t index, uint32_t* value, uint32_t* status, AccSite site) {
  // The word goes through a local and reaches *status only on success, so a failed call leaves
  // *status as the caller set it. A missing function table is reported like a failed call.
  uint32_t word = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, uint8_t(index), value, &word) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  *status = word;
  return ACCESSOR_SUCCESS;
}

// Checks a getter's arguments, then reads one value of the partition: 2 when
// the arguments are refused, else as readPartition.
AccessorStatus readChecked(PartitionSlot slot, uint32_t index, const char* buffer, uint32_t* value, uint32_t* status,
                           AccSite site) {
  if (refuse(index, buffer, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  return readPartition(slot, index, value, status, site);
}

// label7 must have room for seven bytes. It is cleared before the call and terminated after it, so
// it is a proper string even when all six characters are used.
AccessorStatus readLabel(uint32_t index, char* label7, uint32_t* status, AccSite site) {
  uint32_t word = 0;
  std::memset(label7, 0, kLabel + 1);
  if (!g_pKivIpmi ||
      g_pKivIpmi->getTapvolPartitionOSVolLabel(g_pKivIpmi, uint8_t(index), label7, &word) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  label7[kLabel] = '\0';
  *status = word;
  return ACCESSOR_SUCCESS;
}

// A value past the end of the table gives an empty text instead of a read outside it: 3 with the
// three emulation texts yields "".
const char* listed(uint32_t value, const char* const* texts, uint32_t count) {
  return value < count ? texts[value] : "";
}

// The position in each table is the controller's code, so the order must not change: emulation 2
// is "Floppy", format 4 is "FAT32".
const char* const kEmulation[] = {"CD-DVD", "HDD", "Floppy"};
const char* const kFormat[] = {"RAW", "EXT2", "EXT3", "FAT16", "FAT32"};
// The list's texts, padded to their column.
const char* const kListAttach[] = {"Detached", "Attached"};
// Both texts are 10 characters wide; a new text needs the same padding or the columns shift.
const char* const kListAccess[] = {"Read Only ", "Read/Write"};
const char* const kListEmulation[] = {"CD-DVD", "HDD   ", "Floppy"};
const char* const kListFormat[] = {"RAW  ", "EXT2 ", "EXT3 ", "FAT16", "FAT32"};

// The accepted spellings, compared exactly and with case, so "Cd-Dvd" is refused.
const char* const kEmulationTexts[] = {"floppy", "hdd", "cd-dvd", "Floppy", "HDD", "CD-DVD", "CDDVD", "cddvd"};

// With padded set, the outcome is filled with blanks to 15 characters; the single-partition query
// asks for this, the full status list doesn't. Texts too long for their field are cut by snprintf.
void fillStatusRow(TapvolPartitionStatusRow* row, const TapvolStatusEntry& e, bool padded) {
  const char* name = nullptr;
  TapvolSDDToCmdName(e.operation, &name);
  std::snprintf(row->index, sizeof row->index, "%d", int(e.index));
  std::snprintf(row->progress, sizeof row->progress, "%d %%", int(e.percent));
  std::snprintf(row->operation, sizeof row->operation, "%s", name);
  std::snprintf(row->outcome, sizeof row->outcome, padded ? "%-15s" : "%s", TapvolOutcomeText(e));
}

// One row of the list: 0, or 11 when a read fails.
AccessorStatus fillRow(uint32_t index, TapvolPartitionRow* row, uint32_t* status) {
  char label[kLabel + 1];
  uint32_t size = 0, attach = 0, access = 0, emulation = 0, format = 0;
  // The first failed read skips the others, and the row is written only after all six succeeded,
  // so it is never half filled. A non-zero status word is no failure here. Each read replaces
  // *status, which for a full row ends as the word of the format read.
  AccessorStatus rc = readLabel(index, label, status, ACC_SITE);
  if (!rc) rc = readPartition(&KivIpmi::getTapvolPartitionSize, index, &size, status, ACC_SITE);
  if (!rc) rc = readPartition(&KivIpmi::getTapvolPartitionAttachState, index, &attach, status, ACC_SITE);
  if (!rc) rc = readPartition(&KivIpmi::getTapvolPartitionAccessType, index, &access, status, ACC_SITE);
  if (!rc) rc = readPartition(&KivIpmi::getTapvolPartitionEmulationType, index, &emulation, status, ACC_SITE);
  if (!rc) rc = readPartition(&KivIpmi::getTapvolPartitionFormatType, index, &format, status, ACC_SITE);
  if (rc) return rc;
  std::snprintf(row->index, sizeof row->index, "%d", int(index));
  std::snprintf(row->label, sizeof row->label, "%s", label);
  std::snprintf(row->size, sizeof row->size, "%d MB", int(size));
  std::snprintf(row->attach, sizeof row->attach, "%s", listed(attach, kListAttach, 2));
  std::snprintf(row->access, sizeof row->access, "%s", listed(access, kListAccess, 2));
  std::snprintf(row->emulation, sizeof row->emulation, "%s", listed(emulation, kListEmulation, 3));
  std::snprintf(row->format, sizeof row->format, "%s", listed(format, kListFormat, 5));
  return ACCESSOR_SUCCESS;
}

}  // namespace

AccessorStatus TapvolPartitionGetIndex(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  // The index is only echoed as text, without asking the controller. At least 4 bytes are
  // demanded, though "16" with its terminator takes 3.
  if (refuse(index, buffer, status) || length < 4) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char text[8];
  std::snprintf(text, sizeof text, "%d", int(index));
  TapvolPut(buffer, length, text);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetSize(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  if (refuse(index, buffer, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  bool done = false;
  // The presence check can settle the answer by itself; done then ends the call before a size is
  // read.
  AccessorStatus rc = TapvolCardPresence(buffer, length, status, &done, ACC_SITE);
  if (rc || done) return rc;
  uint32_t size = 0;
  rc = readPartition(&KivIpmi::getTapvolPartitionSize, index, &size, status, ACC_SITE);
  if (rc) return rc;
  char text[24];
  std::snprintf(text, sizeof text, "%d MB", int(size));
  // With a non-zero status the answer is a bare "0", without the unit.
  TapvolPut(buffer, length, *status != 0 ? "0" : text);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetEmulationType(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  uint32_t type = 0;
  AccessorStatus rc = readChecked(&KivIpmi::getTapvolPartitionEmulationType, index, buffer, &type, status, ACC_SITE);
  if (rc) return rc;
  // The answer for a non-zero status is a single blank, not an empty string. A type above 2
  // matches no branch and leaves the buffer untouched.
  if (*status != 0) {
    TapvolPut(buffer, length, " ");
  } else if (type == 1 || type == 2) {
    TapvolPut(buffer, length, kEmulation[type]);
  } else if (type == 0) {
    // A partition reads as CD-DVD only when its size can be read as well.
    uint32_t size = 0;
    // This second read replaces *status, so for type 0 the caller sees the word of the size read.
    rc = readPartition(&KivIpmi::getTapvolPartitionSize, index, &size, status, ACC_SITE);
    if (rc) return rc;
    TapvolPut(buffer, length, *status == 0 ? kEmulation[0] : " ");
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetOSVolLabel(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  if (refuse(index, buffer, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char label[kLabel + 1];
  AccessorStatus rc = readLabel(index, label, status, ACC_SITE);
  if (rc) return rc;
  TapvolPut(buffer, length, *status == 0 ? label : "");
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetFormatType(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  uint32_t format = 0;
  AccessorStatus rc = readChecked(&KivIpmi::getTapvolPartitionFormatType, index, buffer, &format, status, ACC_SITE);
  if (rc) return rc;
  // A format code above 4 has no text and leaves the buffer as the caller passed it.
  if (*status != 0)
    TapvolPut(buffer, length, "");
  else if (format < 5)
    TapvolPut(buffer, length, kFormat[format]);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetAccessType(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  uint32_t access = 0;
  AccessorStatus rc = readChecked(&KivIpmi::getTapvolPartitionAccessType, index, buffer, &access, status, ACC_SITE);
  if (rc) return rc;
  // "0" stands both for access value 0 and for a non-zero status; only *status tells them apart.
  if (*status != 0)
    TapvolPut(buffer, length, "0");
  else if (access < 2)
    TapvolPut(buffer, length, access ? "1" : "0");
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionGetAttachState(uint32_t index, char* buffer, uint16_t length, uint32_t* status) {
  uint32_t state = 0;
  AccessorStatus rc = readChecked(&KivIpmi::getTapvolPartitionAttachState, index, buffer, &state, status, ACC_SITE);
  if (rc) return rc;
  char text[16];
  // The number is followed by a blank, so state 1 reads "1 ", while the answer for a non-zero
  // status is "0" without one. Code that compares these texts must allow for both.
  std::snprintf(text, sizeof text, "%d ", int(state));
  TapvolPut(buffer, length, *status != 0 ? "0" : text);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionSetAttachState(uint32_t index, const char* value, uint32_t* status) {
  if (refuse(index, value, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Only the exact texts "1" and "0" are taken; anything else is refused before the controller is
  // called.
  bool attach = std::strcmp(value, "1") == 0;
  if (!attach && std::strcmp(value, "0") != 0) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t word = 0;
  // A missing table becomes a status like any other, so the one check below covers it too. Attach
  // and detach take a bit mask, here with the single bit of this partition.
  KivIpmiStatus rc = !g_pKivIpmi ? KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY)
                     : attach    ? g_pKivIpmi->setTapvolPartitionAttach(g_pKivIpmi, maskOf(index), &word)
                                 : g_pKivIpmi->setTapvolPartitionDetach(g_pKivIpmi, maskOf(index), &word);
  if (rc) return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *status = word;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionSetAccessType(uint32_t index, const char* value, uint32_t* status) {
  if (refuse(index, value, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  bool readWrite = std::strcmp(value, "1") == 0;
  if (!readWrite && std::strcmp(value, "0") != 0) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // A local variable because the call takes the mask by address.
  uint16_t mask = maskOf(index);
  uint32_t word = 0;
  if (!g_pKivIpmi ||
      g_pKivIpmi->setTapvolPartitionAccessType(g_pKivIpmi, readWrite ? 1 : 0, &mask, &word) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *status = word;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionSetEmulationType(uint32_t index, const char* value, uint32_t* status) {
  if (refuse(index, value, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  bool admitted = false;
  for (const char* t : kEmulationTexts) admitted |= std::strcmp(value, t) == 0;
  if (!admitted) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t current = 0;
  // The type read is not compared with the new one; the read serves as a check. If it fails or
  // gives a non-zero status word, nothing is written. In the second case the return value is still
  // success, and *status tells the caller why.
  AccessorStatus rc = readPartition(&KivIpmi::getTapvolPartitionEmulationType, index, &current, status, ACC_SITE);
  if (rc || *status != 0) return rc;
  // The write goes out as a text command and not through the function table, with the caller's
  // spelling passed on unchanged. A failure keeps the text command's own code.
  rc = TextCommandWrite({"cfgTapvolPartition", "cfgTapvolPartitionEmulationType", true, index, false}, value);
  if (rc) return AccFail(rc, ACC_SITE);
  *status = 0;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartitionCheckCard(char* buffer, uint32_t length, uint32_t* status) {
  return TapvolSDCheckCard(buffer, length, status);
}

AccessorStatus TapvolPartitionCheckStatus(char* buffer, uint32_t length, uint32_t* status) {
  if (status) *status = 0;
  if (!buffer || !status || length < 2) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t enabled = 0;
  AccessorStatus rc = TapvolReadCard(&KivIpmi::getKivTapvolSDEnabled, &enabled, status, ACC_SITE);
  if (rc) return rc;
  // TapvolPut takes a 16-bit length, so larger ones are capped: 70000 becomes 65535, where a plain
  // cast would leave 4464 and turn 65536 into 0. With a non-zero status the buffer isn't written.
  if (*status == 0) TapvolPut(buffer, uint16_t(length > 0xFFFF ? 0xFFFF : length), enabled == 1 ? "1" : "0");
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartition_Create(uint32_t index, const char* label, uint8_t emulation, uint8_t format,
                                      uint8_t access, uint32_t sizeMb, uint32_t* status) {
  if (status) *status = 0;
  if (!label || !status) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char label6[kLabel + 1] = {};
  // Copies at most six characters and never reads past the label's end. The buffer starts zeroed,
  // so the copy is always terminated: "BACKUPS" becomes "BACKUP".
  std::memcpy(label6, label, strnlen(label, kLabel));
  uint32_t word = 0;
  if (!g_pKivIpmi) return AccFail(KIV_IPMI_INTERFACE_NOT_READY, ACC_SITE);
  KivIpmiStatus rc =
      g_pKivIpmi->TapvolPartitionCreate(g_pKivIpmi, uint8_t(index), label6, emulation, format, access, sizeMb, &word);
  // The controller's own code is returned here and in the delete, list and status functions, where
  // the getters report ACCESSOR_INTERFACE_FAILED.
  if (rc) return AccFail(rc, ACC_SITE);
  *status = word;
  return ACCESSOR_SUCCESS;
}

// Takes a bit mask where the create function takes an index, so one call can name several
// partitions.
AccessorStatus TapvolPartition_Delete(uint16_t mask, uint32_t* status) {
  if (!status) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  *status = 0;
  if (!g_pKivIpmi) return AccFail(KIV_IPMI_INTERFACE_NOT_READY, ACC_SITE);
  uint32_t word = 0;
  KivIpmiStatus rc = g_pKivIpmi->TapvolPartitionDelete(g_pKivIpmi, mask, &word);
  if (rc) return AccFail(rc, ACC_SITE);
  *status = word;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartition_Format(uint8_t, uint32_t* status) {
  // Formatting is never carried out: *status is cleared and each call answers
  // ACCESSOR_NOT_SUPPORTED.
  if (status) *status = 0;
  return AccFail(ACCESSOR_NOT_SUPPORTED, ACC_SITE);
}

AccessorStatus TapvolPartition_List(char* rows7168, uint16_t* count, uint32_t* status) {
  TapvolPartitionRow* rows16 = reinterpret_cast<TapvolPartitionRow*>(rows7168);
  if (!rows16 || !count || !status) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  *count = 0;
  *status = 0;
  if (!g_pKivIpmi) return AccFail(KIV_IPMI_INTERFACE_NOT_READY, ACC_SITE);
  uint16_t presence = 0;
  uint32_t word = 0;
  KivIpmiStatus got = g_pKivIpmi->getKivTapvolPartitionIndexInfo(g_pKivIpmi, &presence, &word);
  if (got) return AccFail(got, ACC_SITE);
  *status = word;
  // The card gave no usable answer: the call still succeeds, with a count of 0, the word in
  // *status and the caller's rows not even cleared.
  if (word != 0) return ACCESSOR_SUCCESS;
  // Clears room for all TAPVOL_PARTITIONS rows however many partitions exist, so the caller's
  // buffer must be that large.
  std::memset(rows16, 0, sizeof(TapvolPartitionRow) * TAPVOL_PARTITIONS);
  uint16_t filled = 0;
  for (uint32_t index = 1; index <= TAPVOL_PARTITIONS; ++index) {
    // Missing partitions take no row. A presence mask of 0x0005 puts partitions 1 and 3 in rows 0
    // and 1, so the number has to be read from the row's index text and not from its position.
    if (!(presence & maskOf(index))) continue;
    AccessorStatus rc = fillRow(index, &rows16[filled], status);
    if (rc) {
      // The rows before the failed read stay valid; the caller learns it failed.
      std::memset(&rows16[filled], 0, sizeof(TapvolPartitionRow));
      *count = filled;
      return rc;
    }
    ++filled;
  }
  *count = filled;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartition_Status(char* rows4096, uint16_t* count) {
  TapvolPartitionStatusRow* rows16 = reinterpret_cast<TapvolPartitionStatusRow*>(rows4096);
  if (!rows16 || !count) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  *count = 0;
  TapvolStatusEntry* entries =
      static_cast<TapvolStatusEntry*>(std::calloc(TAPVOL_PARTITIONS, sizeof(TapvolStatusEntry)));
  if (!entries) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // Cleared before the controller is asked, so a failed call leaves empty rows and a count of 0.
  std::memset(rows16, 0, sizeof(TapvolPartitionStatusRow) * TAPVOL_PARTITIONS);
  uint32_t word = 0;
  KivIpmiStatus got = g_pKivIpmi ? g_pKivIpmi->getKivTapvolPartitionStatus(g_pKivIpmi, entries, &word)
                                 : KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY);
  if (got) {
    std::free(entries);
    return AccFail(got, ACC_SITE);
  }
  uint16_t filled = 0;
  // Entries with nothing to report are left out and the others move up, so here too a row's
  // position is not its partition number.
  for (uint32_t i = 0; i < TAPVOL_PARTITIONS; ++i)
    if (entries[i].status != kNothingToReport) fillStatusRow(&rows16[filled++], entries[i], false);
  std::free(entries);
  *count = filled;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolPartition_Status_Index(char* row256, uint32_t* indexFound) {
  TapvolPartitionStatusRow* row = reinterpret_cast<TapvolPartitionStatusRow*>(row256);
  if (!row || !indexFound) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  TapvolStatusEntry* entry = static_cast<TapvolStatusEntry*>(std::calloc(1, sizeof(TapvolStatusEntry)));
  if (!entry) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  std::memset(row, 0, sizeof *row);
  uint32_t word = 0;
  // *indexFound is both input and output: on entry the partition to ask about, on success a flag,
  // 1 for a filled row and 0 for nothing to report. A caller that loops over partitions must set
  // it again before each call. If the call fails, it keeps the number passed in.
  KivIpmiStatus got = g_pKivIpmi
                          ? g_pKivIpmi->getKivTapvolPartitionStatusIndex(g_pKivIpmi, entry, uint8_t(*indexFound), &word)
                          : KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY);
  if (got) {
    std::free(entry);
    return AccFail(got, ACC_SITE);
  }
  if (entry->status == kNothingToReport) {
    *indexFound = 0;
  } else {
    fillStatusRow(row, *entry, true);
    *indexFound = 1;
  }
  std::free(entry);
  return ACCESSOR_SUCCESS;
}
