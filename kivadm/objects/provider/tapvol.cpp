// OEM_ORVO_TapvolSD (the SD card) and OEM_ORVO_TapvolPartition (its
// partitions, key "TapvolPartitionIndex" 1..16): property access judged by
// the Tapvol status rule, and the card and partition methods. Reply pairs and
// rows travel in MeMethodBuffers.
#include <cstdio>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"
#include "objects/objpath.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"
#include "objects/provider/method_buffers.h"
#include "objects/provider/provider_calls.h"
#include "objects/provider/tapvol_providers.h"

namespace {

// Lets MeTapvolSDPropertyValidate recognise its own class and let the others pass.
const char kCardClass[] = "OEM_ORVO_TapvolSD";
// Serves both as the key looked for in object paths and as the first property added to an
// instance, so the two cannot drift apart.
const char kPartitionKey[] = "TapvolPartitionIndex";

// One search for both row types, which share only the name field. The table must end with a null
// name, since that is what stops the loop; a null table simply finds nothing.
template <typename Row>
const Row* findRow(const Row* table, const char* name) {
  for (const Row* row = table; row != nullptr && row->name != nullptr; ++row) {
    if (StrEqual(row->name, name)) return row;
  }
  return nullptr;
}

// The last argument is the output buffer on reads and the new value on writes. Only null is
// refused, so an empty value still reaches the setter.
bool propertyCallUsable(const ProviderRecord* record, const char* path, const char* property, const void* data) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || property == nullptr || data == nullptr) {
    TRACE_ASSERT();
    return false;
  }
  return true;
}

// A read while getconfig writes a file: nothing is printed; a size that reads
// "0" or a refusal leaves the object (card or partition) out of the file.
CIM_STATUS fileModeRead(const char* property, const char* sizeProperty, const char* value, uint32_t word) {
  // Only the size property reports the object as absent. With a size of 0, reading TapvolSDSize
  // gives ME_TAPVOL_REPORTED, while another property that reads 0 or has a nonzero status word
  // still gives success.
  if (StrEqual(value, "0") || word != 0)
    return StrEqual(property, sizeProperty) ? static_cast<CIM_STATUS>(ME_TAPVOL_REPORTED) : CIM_STATUS_SUCCESS;
  return CIM_STATUS_SUCCESS;
}

// A write while config applies a file answers 0; a refusal is traced and kept.
CIM_STATUS fileModeWrite(uint32_t word, bool cardExceptions) {
  // The status word is judged in two halves. For example 0x001A0002 has 26 above and 2 below and
  // is accepted; 0x00030000 is accepted only with cardExceptions; 0x00000001 is noted as a refusal
  // because of its lower half.
  const uint32_t high = word >> 16;
  const bool cardOk = (word & 0xffffu) == 0 || (word & 0xffffu) == 2;
  const bool ok = cardOk && (high == 0 || high == 26 || (cardExceptions && (high == 3 || high == 4)));
  if (!ok) MeTapvolNoteFileModeRefusal(word);
  return CIM_STATUS_SUCCESS;
}

// The reply buffer of a method that answers pairs.
char* replyOf(char* output, uint32_t outputSize, uint32_t minimumData, void** data) {
  // The output pointer does not hold text here: it leads to a MeMethodBuffers with separate reply
  // and row buffers.
  MeMethodBuffers* buffers = MeMethodBuffersFrom(output, outputSize);
  if (buffers == nullptr || buffers->reply == nullptr || buffers->replySize < ME_TAPVOL_REPLY_SIZE) {
    TRACE_ERROR("reply buffer missing or smaller than %u bytes\n", ME_TAPVOL_REPLY_SIZE);
    return nullptr;
  }
  // A minimum of 0 means that the method returns no rows; data is then not touched and may be
  // null, as in the call from presence.
  if (minimumData != 0) {
    if (buffers->data == nullptr || buffers->dataSize < minimumData) {
      TRACE_ERROR("row buffer missing or smaller than %u bytes\n", minimumData);
      return nullptr;
    }
    *data = buffers->data;
  }
  // Clearing the reply first means that a method failing later leaves an empty text and not an old
  // answer.
  memset(buffers->reply, 0, buffers->replySize);
  return buffers->reply;
}

// "check" of both classes: presence, then whether the card is enabled.
CIM_STATUS presence(AccessorStatus (*present)(char*, uint32_t, uint32_t*),
                    AccessorStatus (*enabled)(char*, uint32_t, uint32_t*), char* output, uint32_t outputSize,
                    uint32_t* word) {
  // The buffers are checked before any accessor runs, so a call whose answer could not be
  // delivered does not query the card.
  char* reply = replyOf(output, outputSize, 0, nullptr);
  if (reply == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  char text[ME_TAPVOL_CHECK_SIZE] = {};
  AccessorStatus status = present(text, sizeof text, word);
  if (status != 0) return status;
  // Without a card the second accessor is not asked, and the answer is still a success because
  // absence is a valid result.
  if (!StrEqual(text, "1")) {
    snprintf(reply, ME_TAPVOL_REPLY_SIZE, "%s", "Present=0,Enabled=0");
    return CIM_STATUS_SUCCESS;
  }
  // Removes the 1 left by the presence test; otherwise an accessor that wrote nothing would make
  // the card look enabled.
  memset(text, 0, sizeof text);
  status = enabled(text, sizeof text, word);
  if (status != 0) return status;
  snprintf(reply, ME_TAPVOL_REPLY_SIZE, "Present=1,Enabled=%d", StrEqual(text, "1") ? 1 : 0);
  return CIM_STATUS_SUCCESS;
}

// Gives the tapvolSDEnabled entry, which takes a 16-bit size, the 32-bit shape that presence
// expects. The entry is read at call time, so a replaced one takes effect.
AccessorStatus cardEnabled(char* buffer, uint32_t size, uint32_t* word) {
  return g_meCalls.tapvolSDEnabled(buffer, static_cast<uint16_t>(size), word);
}

// The buffer is taken as a reference to an array so that sizeof yields its full length; with a
// pointer parameter it would yield the size of a pointer. Null arguments count as a missing value.
bool value(const char* arguments, const char* name, char (&buffer)[ME_TAPVOL_VALUE_SIZE]) {
  return arguments != nullptr && NvPairListGetValue(arguments, name, sizeof buffer, buffer) == NVPAIR_OK;
}

// Names and codes share the length N, so tables of unequal length do not compile. Case is ignored,
// and code keeps its old value when nothing matches.
template <size_t N>
bool choose(const char* text, const char* const (&names)[N], const uint8_t (&codes)[N], uint8_t* code) {
  for (size_t i = 0; i < N; ++i) {
    if (StrEqualNoCase(text, names[i])) {
      *code = codes[i];
      return true;
    }
  }
  return false;
}

// The number is parsed before its range is tested, because index is only meaningful after a
// successful parse. On false it may already have been changed, so callers must not use it.
bool partitionIndex(const char* arguments, uint32_t* index) {
  char text[ME_TAPVOL_VALUE_SIZE];
  return value(arguments, "userindex", text) && MeWholeDecimal(text, index) && *index >= 1 &&
         *index <= ME_TAPVOL_MAX_PARTITION;
}

// Checks the arguments one by one and calls the accessor only when all have passed, so a bad
// argument leaves the card untouched. The accessor's status is returned as it is, and the card's
// status word goes to the caller's methodStatus.
CIM_STATUS createPartition(const char* arguments, uint32_t* word) {
  static const char* const kEmulations[] = {"floppy", "hdd", "cddvd"};
  // Matched to the names by position, and here they run downwards: floppy is 2, hdd is 1 and cddvd
  // is 0. Reordering one list means reordering the other.
  static const uint8_t kEmulationCodes[] = {2, 1, 0};
  static const char* const kFormats[] = {"raw", "ext2", "ext3", "fat16", "fat32"};
  static const uint8_t kFormatCodes[] = {0, 1, 2, 3, 4};
  char text[ME_TAPVOL_VALUE_SIZE];
  uint8_t emulation = 0;
  uint8_t format = 0;
  uint32_t index = 0;
  uint32_t size = 0;
  // Room for six characters and the terminator, which the zero fill provides.
  char label[7] = {};
  if (!value(arguments, "emulationtype", text) || !choose(text, kEmulations, kEmulationCodes, &emulation)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!value(arguments, "oslabel", text) || text[0] == '\0') {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Longer labels are cut, not refused: BACKUPS1 becomes BACKUP. At most six bytes are copied, so
  // the last zero survives.
  memcpy(label, text, strnlen(text, sizeof label - 1));
  if (!StrIsAlphanumeric(label)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!partitionIndex(arguments, &index)) {
    TRACE_ERROR("userindex must be 1 to %u\n", ME_TAPVOL_MAX_PARTITION);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!value(arguments, "size", text) || !MeWholeDecimal(text, &size)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!value(arguments, "format", text) || !choose(text, kFormats, kFormatCodes, &format)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The range is tested on the text first, since the conversion below returns a bare number that
  // could not show an error.
  if (!value(arguments, "readwrite", text) || !StrIsUINT8(text)) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const uint8_t readWrite = StrToUINT8(text);
  return g_meCalls.tapvolPartitionCreate(index, label, emulation, format, readWrite, size, word);
}

// Rows go to the data buffer and a short summary to the reply. Any method name other than the
// first two is treated as the list, so the caller must let only the three row methods through.
// Only the list passes on a status word.
CIM_STATUS partitionRows(const char* method, const char* arguments, char* output, uint32_t outputSize, uint32_t* word) {
  void* data = nullptr;
  if (StrEqual(method, "TapvolPartitionStatusAll")) {
    char* reply = replyOf(output, outputSize, ME_TAPVOL_STATUS_ALL_SIZE, &data);
    if (reply == nullptr) return CIM_STATUS_INVALID_PARAMETER;
    uint16_t count = 0;
    const AccessorStatus status = g_meCalls.tapvolPartitionStatus(static_cast<char*>(data), &count);
    // The summary is written only on success; after a failure the reply stays empty.
    if (status == 0) snprintf(reply, ME_TAPVOL_REPLY_SIZE, "NumPartitions=%d", count);
    return status;
  }
  if (StrEqual(method, "TapvolPartitionStatusIndex")) {
    uint32_t index = 0;
    // The whole argument is the number, so 3 is accepted where the create and delete methods
    // expect a userindex pair.
    if (arguments == nullptr || !MeWholeDecimal(arguments, &index)) {
      TRACE_ERROR("TapvolPartitionStatusIndex: the partition index is required\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    char* reply = replyOf(output, outputSize, ME_TAPVOL_STATUS_ROW_SIZE, &data);
    if (reply == nullptr) return CIM_STATUS_INVALID_PARAMETER;
    // The index goes in as the partition asked for and comes back as the found flag: asking for 3
    // gives Return=1 if it exists and Return=0 if not.
    const AccessorStatus status = g_meCalls.tapvolPartitionStatusIndex(static_cast<char*>(data), &index);
    if (status == 0) snprintf(reply, ME_TAPVOL_REPLY_SIZE, "Return=%u", index);
    return status;
  }
  char* reply = replyOf(output, outputSize, ME_TAPVOL_LIST_SIZE, &data);
  if (reply == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  uint16_t count = 0;
  const AccessorStatus status = g_meCalls.tapvolPartitionList(static_cast<char*>(data), &count, word);
  if (status == 0) snprintf(reply, ME_TAPVOL_REPLY_SIZE, "Return=%d", count);
  return status;
}

}  // namespace

// ---- SD card ----

CIM_STATUS MeTapvolSDGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                 char* buffer) {
  // The helper traces null arguments itself, so only the zero size needs its own trace.
  if (!propertyCallUsable(record, path, property, buffer) || size == 0) {
    if (size == 0) TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  const MeTapvolCardRow* row = findRow(g_meCalls.tapvolCardRows, property);
  if (row == nullptr || row->getter == nullptr) return CIM_STATUS_FAILED;
  uint32_t word = 0;
  // Two results come back: the accessor's own status and the card's status word. The word is
  // judged only when the accessor itself succeeded.
  if (row->getter(buffer, size, &word) != 0) return CIM_STATUS_FAILED;
  if (file_flag_getconfig == 0) return TapvolStatusJudge(word, ME_TAPVOL_REPORTED);
  return fileModeRead(property, "TapvolSDSize", buffer, word);
}

CIM_STATUS MeTapvolSDSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  if (!propertyCallUsable(record, path, property, value)) return CIM_STATUS_INVALID_PARAMETER;
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  const MeTapvolCardRow* row = findRow(g_meCalls.tapvolCardRows, property);
  // Rows without a setter are read-only and fail here, just like unknown names.
  if (row == nullptr || row->setter == nullptr) return CIM_STATUS_FAILED;
  uint32_t word = 0;
  if (row->setter(value, &word) != 0) return CIM_STATUS_FAILED;
  // Comes before the test below because file mode must also note refusals; passing true keeps the
  // same two exceptions in force there.
  if (file_flag == 1) return fileModeWrite(word, true);
  // "Tapvol not disabled" and "Tapvol not enabled": the card already is as asked.
  const uint32_t high = word >> 16;
  // For example 0x00040002 counts as success, while 0x00040001 has another lower half and goes on
  // to the general rule.
  if (((word & 0xffffu) == 0 || (word & 0xffffu) == 2) && (high == 3 || high == 4)) return CIM_STATUS_SUCCESS;
  return TapvolStatusJudge(word, ME_TAPVOL_REPORTED);
}

// Restricts only TapvolSDEnable of the card class; every other class or property is let through
// unjudged.
CIM_STATUS MeTapvolSDPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                      const ProviderPropertyRow*) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!StrEqual(className, kCardClass) || !StrEqual(property, "TapvolSDEnable")) return CIM_STATUS_SUCCESS;
  uint32_t number = 0;
  // A hexadecimal value takes its own branch, as the decimal parser is used only for the rest.
  // Each branch tests the text before its number is relied on.
  if (StrIsHexValue(value)) {
    if (!StrIsUINT32(value)) return CIM_STATUS_INVALID_PARAMETER;
    number = StrToUINT32(value);
  } else if (!MeWholeDecimal(value, &number) || !StrIsNumeric(value)) {
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Leaves 0 and 1 as the accepted values; 2 is already refused.
  return number < 2 ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
}

// The accessor's status is the return value and the card's status word goes to methodStatus, so a
// caller has to look at both. Every method here needs the write right, including those that only
// query.
CIM_STATUS MeTapvolSDInvokeMethod(ProviderRecord* record, const char*, const char* method, const char*,
                                  uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (record == nullptr || record->rights == nullptr || method == nullptr || methodStatus == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  if (StrEqual(method, "check")) {
    return presence(g_meCalls.tapvolSDCheckCard, cardEnabled, output, outputSize, methodStatus);
  }
  if (StrEqual(method, "initialize")) return g_meCalls.tapvolSDInitialize(methodStatus);
  if (StrEqual(method, "status")) {
    // Unlike check, this method writes its row straight into output and does not use
    // MeMethodBuffers, so the size of output itself must suffice.
    if (output == nullptr || outputSize < ME_TAPVOL_CARD_STATUS_SIZE) {
      TRACE_ERROR("status: output smaller than %u bytes\n", ME_TAPVOL_CARD_STATUS_SIZE);
      return CIM_STATUS_INVALID_PARAMETER;
    }
    return g_meCalls.tapvolSDStatus(output);
  }
  TRACE_ERROR("SD card method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}

// ---- SD partitions ----

CIM_STATUS MeTapvolPartitionGroupId(const char* path, uint8_t* index) {
  if (path == nullptr || index == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Work space for taking the path apart. A char array alone has no alignment guarantee for
  // pointers, hence the alignas.
  alignas(void*) char buffer[ME_TAPVOL_PATH_SIZE];
  return MeSingleKeyIndex(path, buffer, sizeof buffer, kPartitionKey, ME_TAPVOL_MAX_PARTITION,
                          "Invalid partition object path", index);
}

// The path is resolved before the property is looked up, so a bad path is reported first even when
// the property is unknown too.
CIM_STATUS MeTapvolPartitionGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                        char* buffer) {
  if (!propertyCallUsable(record, path, property, buffer) || size == 0) {
    if (size == 0) TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  const CIM_STATUS status = MeTapvolPartitionGroupId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const MeTapvolPartitionRow* row = findRow(g_meCalls.tapvolPartitionRows, property);
  // An unknown name and a known row without a getter get different answers here, whereas the
  // card's read returns the same failure for both.
  if (row == nullptr) return CIM_STATUS_NOT_FOUND;
  if (row->getter == nullptr) return CIM_STATUS_NOT_SUPPORTED;
  uint32_t word = 0;
  if (row->getter(index, buffer, size, &word) != 0) return CIM_STATUS_FAILED;
  if (file_flag_getconfig == 0) return TapvolStatusJudge(word, ME_TAPVOL_REPORTED);
  return fileModeRead(property, "TapvolPartitionSize", buffer, word);
}

CIM_STATUS MeTapvolPartitionSetProperty(ProviderRecord* record, const char* path, const char* property,
                                        const char* value) {
  if (!propertyCallUsable(record, path, property, value)) return CIM_STATUS_INVALID_PARAMETER;
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  const CIM_STATUS status = MeTapvolPartitionGroupId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const MeTapvolPartitionRow* row = findRow(g_meCalls.tapvolPartitionRows, property);
  if (row == nullptr || row->setter == nullptr) return CIM_STATUS_FAILED;
  uint32_t word = 0;
  const AccessorStatus result = row->setter(index, value, &word);
  // A value the accessor rejects is kept apart from other failures, so the caller can tell a wrong
  // value from a card or transport that did not respond as expected.
  if (result == ACCESSOR_BAD_ARGUMENT) return CIM_STATUS_INVALID_PARAMETER;
  if (result != 0) return CIM_STATUS_FAILED;
  // Partitions have no exceptions: an upper half of 3 or 4, accepted for the card, is noted as a
  // refusal.
  if (file_flag == 1) return fileModeWrite(word, false);
  return TapvolStatusJudge(word, ME_TAPVOL_REPORTED);
}

// Builds the instance from the key and every readable row that passes the filter. It stops at the
// first failure, and properties added up to then are not taken back here.
CIM_STATUS MeTapvolPartitionGetInstance(ProviderRecord* record, const char* path, const char* filter,
                                        Instance* instance) {
  if (record == nullptr || record->rights == nullptr || path == nullptr || instance == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_READ)) return CIM_STATUS_ACCESS_DENIED;
  uint8_t index = 0;
  CIM_STATUS status = MeTapvolPartitionGroupId(path, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  char value[ME_TAPVOL_VALUE_SIZE];
  // The key comes from the path and is added ahead of the filter, so it is present whatever the
  // filter says.
  snprintf(value, sizeof value, "%u", index);
  status = om->InstanceAddProperty(instance, kPartitionKey, value);
  if (status != CIM_STATUS_SUCCESS) return status;
  // Reads go through the record's own function when it has one, so a replacement there also shapes
  // whole instances.
  ProviderGetPropertyFn read = record->GetProperty != nullptr ? record->GetProperty : MeTapvolPartitionGetProperty;
  for (const MeTapvolPartitionRow* row = g_meCalls.tapvolPartitionRows; row->name != nullptr; ++row) {
    // The filter is a case-sensitive part of a name: Size selects only TapvolPartitionSize, while
    // Type selects the emulation, format and access types.
    if (row->getter == nullptr || (filter != nullptr && strstr(row->name, filter) == nullptr)) continue;
    // Stops the previous row's text from showing through when a getter writes little or nothing.
    memset(value, 0, sizeof value);
    status = read(record, path, row->name, sizeof value, value);
    if (status != CIM_STATUS_SUCCESS) return status;
    status = om->InstanceAddProperty(instance, row->name, value);
    if (status != CIM_STATUS_SUCCESS) return status;
  }
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeTapvolPartitionInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                                         uint32_t outputSize, char* output, uint32_t* methodStatus) {
  if (record == nullptr || method == nullptr || methodStatus == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *methodStatus = 0;
  // Worked out first because the right that is required depends on it.
  const bool format = StrEqual(method, "TapvolPartitionFormat");
  if (!MeHasRight(record, format ? ME_RIGHT_READ : ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  if (StrEqual(method, "TapvolPartitionCheck")) {
    return presence(g_meCalls.tapvolPartitionCheckCard, g_meCalls.tapvolPartitionCheckStatus, output, outputSize,
                    methodStatus);
  }
  if (StrEqual(method, "TapvolPartitionCreate")) return createPartition(arguments, methodStatus);
  if (StrEqual(method, "TapvolPartitionDelete")) {
    uint32_t index = 0;
    if (!partitionIndex(arguments, &index)) {
      TRACE_ERROR("userindex must be 1 to %u\n", ME_TAPVOL_MAX_PARTITION);
      return CIM_STATUS_INVALID_PARAMETER;
    }
    // The accessor takes a bit mask with partition 1 in the lowest bit: index 3 gives 0x0004 and
    // index 16 gives 0x8000, the last bit that fits. The range test above keeps the shift from
    // going below zero.
    return g_meCalls.tapvolPartitionDelete(static_cast<uint16_t>(1u << (index - 1)), methodStatus);
  }
  // These names must agree with those tested in partitionRows, which takes whatever it does not
  // recognise for the list.
  if (StrEqual(method, "TapvolPartitionStatusAll") || StrEqual(method, "TapvolPartitionStatusIndex") ||
      StrEqual(method, "TapvolPartitionList")) {
    return partitionRows(method, arguments, output, outputSize, methodStatus);
  }
  if (format) {
    char text[ME_TAPVOL_VALUE_SIZE];
    // The format is given as a number here, where TapvolPartitionCreate takes names such as fat32.
    if (!value(arguments, "FormatType", text)) return CIM_STATUS_NOT_SUPPORTED;
    return g_meCalls.tapvolPartitionFormat(static_cast<uint8_t>(StrToUINT32(text)), methodStatus);
  }
  TRACE_ERROR("SD partition method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}
