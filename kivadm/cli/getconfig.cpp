// getconfig: shows the controller's configuration in groups and objects, one
// object, the group of a named user, the group list, or writes every group to
// a configuration file that config -f applies again.
#include <argtable2.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/configinternal.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "kivcommon/inifile.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"
#include "common/readopen.h"
#include "kivcommon/wholefile.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "objects/nvpair.h"
#include "objects/omprovider.h"

namespace {

const char* const kSyntaxText = "The syntax of the command specified is not correct.";
const char* const kInvalidGroupText = "Invalid group name specified.";
const char* const kInvalidObjectText = "Invalid object name specified.";
const char* const kNeedsIndexText = "The indexed group specified requires -i <index>.";
const char* const kNotIndexedText = "The specified group is not indexed and does not support -i.";
// Takes the lowest and the highest permitted index as two ints; the callers here pass 1 as the
// lowest, because index 0 stands for no index given.
const char* const kRangeFormat = "Invalid index value. Only index values %d - %d are permitted.";
const char* const kNotSupportedText = "The specified option is not supported with the interface being used.";
const char* const kPrivilegeText = "Insufficient user privileges to perform operation.";
const char* const kGetFailedText = "Failed to get object value.";

// One bit per option, so KivadmGetconfig can test a whole combination with a single compare: -g
// with -i makes 1 | 2 = 3, and -u alone is exactly 8.
constexpr uint32_t OPT_G = 1;
constexpr uint32_t OPT_I = 2;
constexpr uint32_t OPT_F = 4;
constexpr uint32_t OPT_U = 8;
constexpr uint32_t OPT_H = 16;
constexpr uint32_t OPT_O = 32;
constexpr uint32_t OPT_V = 64;

// Clears the buffer before the read, so a call that fails without writing leaves an empty string
// and not old content. The prefix reads ignore the returned status and count on this, as does the
// user search, which reuses one buffer for every index.
CIM_STATUS readProperty(KivadmExecutionContext* context, const char* path, const char* property, char* buffer,
                        uint16_t size) {
  memset(buffer, 0, size);
  return context->clientInterface->GetProperty(context->session, path, property, size, buffer);
}

// What the file save and the group display do differently for a group: its
// traits, or none.
const KivadmConfigGroupTraits kNoTraits = {};

// Gives callers a reference they can use without a null check: in kNoTraits every pointer is null
// and every flag and number is zero, so a group without traits falls through to the plain
// behaviour at each test.
const KivadmConfigGroupTraits& saveRule(const KivadmConfigGroupEntry* entry) {
  return entry->traits != nullptr ? *entry->traits : kNoTraits;
}

// The controller kind and firmware whose quirks the traits name.
const char* const kFirstKindName = "Nokiv";
// Counts only together with the controller name above: the same version string on a controller of
// another name does not set firstFirmware.
const char* const kFirstFirmware = "02.10";

// Whether the entry at index is there by the rule's presence read (a group
// without one is always there); property picks the save's or display's read.
bool entryPresent(KivadmExecutionContext* context, const KivadmConfigGroupTraits& rule, const char* property,
                  uint16_t index) {
  if (rule.presenceClass == nullptr) return true;
  char path[64];
  // With no presenceIndexProperty this path goes unused and the bare class name is read instead.
  KivadmConfigObjectPath(path, sizeof path, rule.presenceClass, rule.presenceIndexProperty, index);
  char probe[KIVADM_PROBE_SIZE];
  // Only status 1000 means the entry is absent. Any other failure counts as present, so that the
  // reads that follow meet the problem and report it with their own message.
  return readProperty(context, rule.presenceIndexProperty != nullptr ? path : rule.presenceClass, property, probe,
                      sizeof probe) != 1000;
}

// Where a group display's lines go: printed, or gathered for a saved file
// with the values that file could not carry left out.
struct GroupLines {
  // Selects the target: null prints each line, otherwise lines are appended to this string. It is
  // borrowed, so the caller must keep the string alive for as long as the GroupLines is used.
  std::string* saved = nullptr;
  unsigned unsaved = 0;
};

// Takes the line without its line end; the saved text gets the newline here, so that callers build
// the same string for both targets.
void emitLine(GroupLines* lines, const std::string& line) {
  if (lines->saved != nullptr) {
    *lines->saved += line;
    *lines->saved += '\n';
  } else {
    KivadmPrintControllerText(line.c_str());
  }
}

// A key line of a saved file, or the line saying why its value is not there.
void emitSavedLine(GroupLines* lines, const KivadmConfigGroupEntry* entry, uint16_t index,
                   const KivadmConfigMappingEntry* row, const std::string& line, const std::string& value) {
  // An empty reason means that the file can carry the value. The value is tested by itself,
  // without the object name or a leading "# ", against KIVADM_CONFIG_VALUE_MAX.
  std::string reason = inifileUnsavedReason(value, KIVADM_CONFIG_VALUE_MAX);
  if (reason.empty()) {
    emitLine(lines, line);
    return;
  }
  // The save keeps a progress text on the terminal, which has to go before an error message is
  // printed.
  KivadmConfigClearProgress();
  if (entry->keyProperty != nullptr) {
    KivadmError("The value of object %s in group %s at index %u was not saved: %s.", row->objectName, entry->groupName,
                index, reason.c_str());
  } else {
    KivadmError("The value of object %s in group %s was not saved: %s.", row->objectName, entry->groupName,
                reason.c_str());
  }
  // The file gets a line with the reason in place of the value, and the count later makes
  // KivadmGetconfigToFile return KIVADM_FAILED although the file itself is kept.
  emitLine(lines, inifileUnsavedLine(row->objectName, reason));
  ++lines->unsaved;
}
// Path of one object addressed by name (index checked against the table's
// maximum): 0, or the status after its message.
uint32_t singleObjectPath(const KivadmConfigGroupEntry* entry, const KivadmConfigMappingEntry* row, uint16_t index,
                          char* path, size_t size) {
  // An index of 0 means that none was given, so it is required for a group without index and
  // refused for an indexed one. With a maxIndex of 16, index 17 is refused with the range 1 - 16.
  // The limit is the table's maximum, while the group display uses KivadmConfigIndexRangeEnd.
  if (entry->keyProperty == nullptr) {
    if (index != 0) {
      KivadmError("%s", kNotIndexedText);
      // This status differs from the group display, which answers the same message with
      // KIVADM_INVALID_SYNTAX; callers that compare statuses see two values for one mistake.
      return KIVADM_NOT_INDEXED;
    }
    KivadmConfigObjectPath(path, size, row->className, nullptr, 0);
    return 0;
  }
  if (index == 0) {
    KivadmError("%s", kNeedsIndexText);
    return KIVADM_INVALID_SYNTAX;
  }
  if (index > entry->maxIndex) {
    KivadmError(kRangeFormat, 1, entry->maxIndex);
    return KIVADM_INVALID_SYNTAX;
  }
  KivadmConfigObjectPath(path, size, row->className, entry->indexProperty, index);
  return 0;
}

}  // namespace

// Translates a raw value into its readable text through two parallel lists: the position of the
// value in "ValueMap" picks the item in "Values". With the lists 0, 1, 2 and Off, On, Auto, the
// value 1 is found at position 1 and gives On. Returns 0 with the text, 1 when there is no
// description, and 2 for a null argument or a buffer below KIVADM_DESCRIPTION_SIZE.
uint32_t KivadmGetConfigGetPropertyDescriptor(KivadmExecutionContext* context, const char* className,
                                              const char* property, const char* value, char* buffer, uint32_t size) {
  if (context == nullptr || className == nullptr || property == nullptr || value == nullptr || buffer == nullptr ||
      size < KIVADM_DESCRIPTION_SIZE) {
    return 2;
  }
  // Cleared ahead of the lookups, so each return of 1 leaves an empty string in the buffer.
  memset(buffer, 0, size);
  PropertyDescriptor* descriptor = context->clientInterface->GetPropertyDescriptor(className, property);
  if (descriptor == nullptr) return 1;
  // Properties of this type are described as a boolean straight from the value and need no
  // qualifier lists.
  if (descriptor->type == 10) {
    snprintf(buffer, size, "%s", StrToBoolean(value) != 0 ? "TRUE" : "FALSE");
    return 0;
  }
  PropertyQualifier* map = context->clientInterface->GetPropertyQualifier(className, property, "ValueMap");
  if (map == nullptr || map->value == nullptr) return 1;
  char item[64];
  uint16_t position = 0;
  for (;; ++position) {
    // A failed fetch or an empty name marks the end of the list, which means that the value has no
    // entry.
    if (NvPairListGetName(map->value, position, sizeof item, item) != 0 || item[0] == '\0') return 1;
    if (StrEqualNoCase(item, value)) break;
    // position is 16 bits wide, so another increment at 0xFFFF would wrap to 0 and search the list
    // again without end.
    if (position == 0xFFFF) return 1;
  }
  PropertyQualifier* values = context->clientInterface->GetPropertyQualifier(className, property, "Values");
  if (values == nullptr || values->value == nullptr) return 1;
  // "Values" may be shorter than "ValueMap"; a position without a text counts as no description.
  if (NvPairListGetName(values->value, position, sizeof item, item) != 0 || item[0] == '\0') return 1;
  snprintf(buffer, size, "%s", item);
  return 0;
}

namespace {

// The checks of a group display before any read: 0 with the group's entry
// and first row, or the status after its message.
uint32_t groupDisplayStart(KivadmExecutionContext* context, const char* group, uint16_t index,
                           const KivadmConfigGroupEntry** entry, const KivadmConfigMappingEntry** row) {
  *entry = KivadmConfigFindGroup(group);
  if (*entry == nullptr) {
    KivadmError("%s", kInvalidGroupText);
    return KIVADM_INVALID_GROUP;
  }
  if (!KivadmConfigGroupKindTest(context, (*entry)->supportMask)) return KIVADM_NOT_SUPPORTED;
  // A group that fails the middleware test gets the same answer as an unknown name.
  if (!KivadmConfigGroupMiddlewareTest((*entry)->supportMask)) {
    KivadmError("%s", kInvalidGroupText);
    return KIVADM_INVALID_GROUP;
  }
  *row = KivadmConfigFirstRow((*entry)->groupName, 1);
  if (*row == nullptr) {
    KivadmError("%s", kInvalidObjectText);
    return KIVADM_INVALID_OBJECT;
  }
  bool indexed = (*entry)->keyProperty != nullptr;
  // The index must agree with the kind of group in both directions, and this is settled before the
  // first controller read. Past these two checks, index is 0 exactly when the group has no index.
  if (indexed && index == 0) {
    KivadmError("%s", kNeedsIndexText);
    return KIVADM_INVALID_SYNTAX;
  }
  if (!indexed && index != 0) {
    KivadmError("%s", kNotIndexedText);
    return KIVADM_INVALID_SYNTAX;
  }
  // A group without index gets an end of 0, which its index of 0 passes. For an indexed group
  // whose range ends at 16, index 20 is refused with the range 1 - 16.
  uint16_t end = indexed ? KivadmConfigIndexRangeEnd(*entry) : 0;
  if (index > end) {
    KivadmError(kRangeFormat, 1, end);
    return KIVADM_INVALID_SYNTAX;
  }
  // The refusal ("Partition does not exist.", "SD card not initialized.") is printed: no such object.
  const KivadmConfigGroupTraits& rule = saveRule(*entry);
  // Comes last because it is the only check here that reads a property, and its path needs an
  // index already known to be in range.
  if (!entryPresent(context, rule, rule.displayPresenceProperty, index)) return KIVADM_NOT_FOUND;
  return 0;
}

// The status of a failed read in a group display: 0 when the row is passed over.
uint32_t readFailure(const KivadmConfigGroupEntry* entry, const KivadmConfigMappingEntry* row, uint16_t index,
                     CIM_STATUS status, bool saving) {
  // Status 1000 means that a message was already printed, so a second one is avoided here.
  if (status == 1000) return KIVADM_ALREADY_REPORTED;
  // These are the statuses that the single object display reports as missing privilege and as not
  // supported. In a group display they only cost the one row: 0 sends the loop on to the next.
  if (status == 2 || status == 7) return 0;
  if (status == 6) {
    // During a save a missing indexed entry is normal and only traced; saveEntry turns the
    // KIVADM_NOT_FOUND below into an entry left out. For a group without index the message is
    // printed in a save too, and saveEntry passes the status on.
    if (entry->keyProperty != nullptr && saving) {
      // The file writer leaves an entry the controller does not have out of the save.
      TRACE_DEBUG("%s index %u does not exist; left out of the file\n", entry->groupName, index);
    } else if (entry->keyProperty != nullptr) {
      KivadmError("The specified object at index %u does not exist.", index);
    } else {
      KivadmError("The specified object is not recognized by Nokiv.");
    }
    return KIVADM_NOT_FOUND;
  }
  TRACE_ERROR("read of %s.%s failed, status %u\n", entry->groupName, row->objectName, status);
  KivadmError("%s", kGetFailedText);
  return KIVADM_FAILED;
}

// One row's line (the paired prefix row consumed with its address): 0, or
// the status that ends the display.
uint32_t displayRow(KivadmExecutionContext* context, const KivadmConfigGroupEntry* entry,
                    const KivadmConfigMappingEntry** rowAt, uint16_t index, const char* path, int verbose,
                    GroupLines* lines) {
  const KivadmConfigMappingEntry* row = *rowAt;
  bool saving = lines->saved != nullptr;
  // The string serves as a raw buffer of fixed length. Copying it through c_str() afterwards cuts
  // it at the first zero byte, so that later appends land directly behind the text and not behind
  // the padding.
  std::string value(KIVADM_VALUE_SIZE, '\0');
  CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
  if (status != 0) return readFailure(entry, row, index, status, saving);
  std::string text(value.c_str());
  // An address and its prefix length sit in two neighbouring rows but share one line: address A
  // with prefix 64 is shown as A/64. Looking at row[1] is sound because the table ends with a row
  // whose groupName is null. The prefix row is skipped even when the address shows no prefix, as
  // the caller's own ++row then steps past it.
  if ((row->roles & KIVADM_KEY_PREFIX_FOLLOWS) != 0 && row[1].groupName != nullptr &&
      StrEqual(row[1].groupName, entry->groupName)) {
    std::string prefix(KIVADM_VALUE_SIZE, '\0');
    readProperty(context, path, row[1].propertyName, &prefix[0], KIVADM_VALUE_SIZE);
    if (KivadmConfigAddressShowsPrefix(text.c_str())) text += "/" + std::string(prefix.c_str());
    ++*rowAt;  // the prefix row is consumed
  }
  bool readOnly = KivadmConfigRowMarked(context, row, KivadmAccessMark::ReadOnly);
  std::string line = std::string(readOnly ? "# " : "") + row->objectName + "=" + text;
  // A save returns before the description is looked up, so gathered text holds plain name=value
  // lines even when verbose is set.
  if (saving) {
    emitSavedLine(lines, entry, index, row, line, text);
    return 0;
  }
  char description[KIVADM_DESCRIPTION_SIZE];
  // The condition runs left to right, so the description buffer is looked at only after a
  // successful lookup filled it. A value 1 described as On makes the line name=1 (On).
  if (verbose &&
      KivadmGetConfigGetPropertyDescriptor(context, row->className, row->propertyName, text.c_str(), description,
                                           sizeof description) == 0 &&
      description[0] != '\0') {
    line += std::string(" (") + description + ")";
  }
  emitLine(lines, line);
  return 0;
}

// The group display into lines: printed, or gathered for a saved file.
uint32_t displayGroup(KivadmExecutionContext* context, const char* group, uint16_t index, int verbose,
                      GroupLines* lines) {
  const KivadmConfigGroupEntry* entry = nullptr;
  const KivadmConfigMappingEntry* row = nullptr;
  uint32_t start = groupDisplayStart(context, group, index, &entry, &row);
  if (start != 0) return start;
  char indexedPath[256] = "";
  bool indexed = entry->keyProperty != nullptr;
  // Built once, from the class of the group's first row, and used for every row. The rows of an
  // indexed group must therefore share that class; in a group without index each row's own class
  // name is the path.
  if (indexed) KivadmConfigObjectPath(indexedPath, sizeof indexedPath, row->className, entry->indexProperty, index);
  int modular = KivadmConfigIsModular();
  // Relies on the rows of a group standing next to each other in the table, and on the closing row
  // with a null groupName. Rows placed apart from their group would not be displayed.
  for (; row->groupName != nullptr && StrEqual(row->groupName, entry->groupName); ++row) {
    uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
    if (mask == KIVADM_CFG_MASK_HIDDEN) continue;
    // A write-only value is never read; the line shows a fixed mask behind "# ". This test comes
    // before the listing test, so such rows appear without regard to the controller kind or the
    // interface.
    if (KivadmConfigRowMarked(context, row, KivadmAccessMark::WriteOnly)) {
      emitLine(lines, std::string("# ") + row->objectName + "=******** (Write-Only)");
      continue;
    }
    if (!KivadmConfigObjectListed(mask, modular, context->interfaceWord)) continue;
    // Applies to saves only: an object marked as needing the middleware for writing is left out
    // while KivMwCheckAvail returns nonzero. A printed display still shows it.
    if (lines->saved != nullptr && (row->roles & KIVADM_KEY_MIDDLEWARE_WRITE) != 0 && KivMwCheckAvail() != 0) {
      TRACE_DEBUG("%s.%s needs the command middleware; left out of the file\n", row->groupName, row->objectName);
      continue;
    }
    // Takes the address of row because displayRow may move it on by one, over a prefix row.
    uint32_t status = displayRow(context, entry, &row, index, indexed ? indexedPath : row->className, verbose, lines);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

// With an outputFile set in the context, the lines are gathered in saved and written there in one
// go. That happens for a failing status too, so the rows read before the failure still reach the
// file. Without an outputFile each line is printed as soon as it is read.
uint32_t KivadmGetConfigDisplayGroup(KivadmExecutionContext* context, const char* group, uint16_t index, int verbose) {
  GroupLines lines;
  std::string saved;
  if (context->outputFile != nullptr) lines.saved = &saved;
  uint32_t status = displayGroup(context, group, index, verbose, &lines);
  if (context->outputFile != nullptr) fputs(saved.c_str(), context->outputFile);
  return status;
}

// Shows one object in one of two forms: the bare value when labelled is 0, as -o asks for, or a
// line made of the table's label and the value. Each check prints its own message, so callers only
// pass the status on.
uint32_t KivadmGetConfigDisplayObject(KivadmExecutionContext* context, const char* group, const char* object,
                                      uint16_t index, int labelled) {
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group);
  if (entry == nullptr || !KivadmConfigGroupMiddlewareTest(entry->supportMask)) {
    KivadmError("%s", kInvalidGroupText);
    return KIVADM_INVALID_GROUP;
  }
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  if (row == nullptr) {
    KivadmPrint("%s", kInvalidObjectText);
    return KIVADM_INVALID_OBJECT;
  }
  char path[256];
  uint32_t pathStatus = singleObjectPath(entry, row, index, path, sizeof path);
  if (pathStatus != 0) return pathStatus;
  uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
  if (!KivadmConfigObjectAccessible(mask, entry->supportMask, 0, KivadmConfigIsModular(), context->interfaceWord)) {
    KivadmError("%s", kNotSupportedText);
    return KIVADM_NOT_SUPPORTED;
  }
  std::string value(KIVADM_VALUE_SIZE, '\0');
  CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
  if (status == 2) {
    KivadmError("%s", kPrivilegeText);
    return KIVADM_NO_PRIVILEGE;
  }
  // Prints the message but returns 0, so a property the interface does not support does not count
  // as a failure of the command.
  if (status == 7) {
    KivadmError("%s", kNotSupportedText);
    return 0;
  }
  if (status == 1000) return KIVADM_ALREADY_REPORTED;
  if (status != 0) {
    KivadmError("%s", kGetFailedText);
    return KIVADM_FAILED;
  }
  if (!labelled) {
    KivadmPrintControllerText(value.c_str());
    return 0;
  }
  const char* label = row->label;
  // The heading goes out before the label is tested, so a heading row without a label still opens
  // its block.
  if ((row->roles & KIVADM_KEY_HEADING) != 0) {
    KivadmPrint("%s", "");
    KivadmPrint("IPv6 settings:");
  }
  // Takes the next row without comparing group names, unlike displayRow. The table must keep each
  // prefix row directly behind the address row that carries this role.
  const KivadmConfigMappingEntry* prefixRow = (row->roles & KIVADM_KEY_PREFIX_FOLLOWS) != 0 ? row + 1 : nullptr;
  if (label == nullptr) return 0;
  // Converted before the formatted prints below, which place the text in a line of their own. The
  // unlabelled form above hands the raw value to KivadmPrintControllerText instead.
  value = KivadmControllerTextForStdout(value.c_str());
  if (prefixRow == nullptr) {
    // The label is padded to 18 characters so that the equals signs line up: a label of 10
    // characters is followed by 8 blanks.
    KivadmPrint("%-18s = %s", label, value.c_str());
    return 0;
  }
  std::string prefix(KIVADM_VALUE_SIZE, '\0');
  readProperty(context, path, prefixRow->propertyName, &prefix[0], KIVADM_VALUE_SIZE);
  if (!KivadmConfigAddressShowsPrefix(value.c_str())) {
    KivadmPrint("%-18s = %s", label, value.c_str());
  } else {
    KivadmPrint("%-18s = %s/%s", label, value.c_str(), KivadmControllerTextForStdout(prefix.c_str()).c_str());
  }
  return 0;
}

// Reads the user name at each index from 1 up to the first match, then hands that index to the
// group display. A name held by two entries shows the lower index only.
uint32_t KivadmGetConfigDisplayUserInfo(KivadmExecutionContext* context, const char* user, int verbose) {
  // An empty name is refused because it would match the first entry whose name reads back empty.
  if (user == nullptr || *user == '\0') return KIVADM_INVALID_SYNTAX;
  // The user names are the key of the group whose row holds the user name role.
  const KivadmConfigMappingEntry* names = KivadmConfigFindRole(KIVADM_KEY_USER_NAME);
  // Neither lookup is checked for null: the mapping table must hold a row with the user name role,
  // and that row's group must have an entry.
  const KivadmConfigGroupEntry* users = KivadmConfigFindGroup(names->groupName);
  std::string value(KIVADM_VALUE_SIZE, '\0');
  for (unsigned i = 1; i <= users->maxIndex; ++i) {
    char path[64];
    KivadmConfigObjectPath(path, sizeof path, names->className, users->indexProperty, i);
    CIM_STATUS status = readProperty(context, path, names->propertyName, &value[0], KIVADM_VALUE_SIZE);
    // A failed read ends the search at once, even if the user might stand at a later index, so
    // "does not exist" is reported only after every name was read.
    if (status == 2) {
      KivadmError("%s", kPrivilegeText);
      return KIVADM_NO_PRIVILEGE;
    }
    if (status != 0) {
      KivadmError("%s", kGetFailedText);
      return KIVADM_FAILED;
    }
    if (StrEqual(value.c_str(), user)) {
      return KivadmGetConfigDisplayGroup(context, users->groupName, static_cast<uint16_t>(i), verbose);
    }
  }
  KivadmError("The specified user does not exist.");
  return KIVADM_NOT_FOUND;
}

// Walks the mapping table and takes the first row of each run of equal group names. Groups that
// fail the middleware or the controller kind test are left out silently.
uint32_t KivadmGetConfigDisplayGroupList(KivadmExecutionContext* context) {
  uint32_t result = 0;
  const char* last = nullptr;
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    if (last != nullptr && StrEqual(last, row->groupName)) continue;
    last = row->groupName;
    // An overlong name is skipped and makes the result 1, but the walk goes on and the remaining
    // groups are still listed.
    if (strlen(row->groupName) >= KIVADM_GROUP_NAME_LIMIT) {
      result = 1;
      continue;
    }
    uint16_t mask = KivadmGetGroupSupportMask(row->groupName);
    if (!KivadmConfigGroupMiddlewareTest(mask) || !KivadmConfigGroupKindTest(context, mask)) continue;
    KivadmPrint("%s", row->groupName);
  }
  return result;
}

namespace {

// The key probe of an indexed entry (at the rule's key class where it names
// one): 0 read (value in buffer), else the status.
CIM_STATUS probeKey(KivadmExecutionContext* context, const char* group, uint16_t index, char* buffer, uint16_t size,
                    const char** emptyValue, const KivadmConfigGroupTraits& rule = kNoTraits) {
  // keyClass decides for all three names together: either class, key and index property come from
  // the rule, or all come from the group's own tables. With the default kNoTraits it is always the
  // latter.
  const char* className = rule.keyClass != nullptr ? rule.keyClass : KivadmObjTableGetClassNameFromGroupName(group);
  const char* key = rule.keyClass != nullptr ? rule.keyProperty : KivadmGetConfigGetKeyName(group);
  const char* indexProperty = rule.keyClass != nullptr ? rule.keyIndexProperty : KivadmGetConfigGetIndexName(group);
  *emptyValue = KivadmGetConfigGetEmptyValue(group);
  // A group that lacks one of these cannot be probed. The caller gets a failure status, so the
  // entry is not mistaken for an unused one, and *emptyValue may be null then.
  if (className == nullptr || key == nullptr || indexProperty == nullptr || *emptyValue == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  char path[256];
  KivadmConfigObjectPath(path, sizeof path, className, indexProperty, index);
  return readProperty(context, path, key, buffer, size);
}

// One run of the file writer: the controller's facts and what was gathered.
struct SaveRun {
  KivadmExecutionContext* context;
  // Null saves every group; otherwise only the group of this name, compared without regard to
  // case.
  const char* groupFilter;
  bool firstKind;      // the controller is of the first kind
  bool firstFirmware;  // ... with its first firmware
  // Belongs to the WholeFileWriter in KivadmGetconfigToFile, which commits or abandons it; nothing
  // that uses a SaveRun closes it.
  FILE* file;
  unsigned unsaved;
};

// The last index of a group that a save walks (0 for a group without index).
unsigned savedIndexEnd(const SaveRun& run, const KivadmConfigGroupEntry* entry, const KivadmConfigGroupTraits& rule) {
  if (entry->keyProperty == nullptr) return 0;
  // The first controller kind can have an end of its own for a group. With a maxIndex of 16 and a
  // firstKindSaveEnd of 10, the walk there ends at 10; if the controller's range ends at 8, the
  // step below lowers it to 8 and traces indexes 9-10 as left out.
  unsigned end = rule.firstKindSaveEnd != 0 && run.firstKind ? rule.firstKindSaveEnd : entry->maxIndex;
  // Indexes above the range this controller kind admits are left out like unused ones.
  unsigned kindEnd = KivadmConfigIndexRangeEnd(entry);
  if (end > kindEnd) {
    TRACE_DEBUG("%s indexes %u-%u lie above this controller's range; left out of the file\n", entry->groupName,
                kindEnd + 1, end);
    end = kindEnd;
  }
  return end;
}

// Saves the section of one entry: 0 (also for an entry left out), or the
// status that fails the save.
uint32_t saveEntry(SaveRun* run, const KivadmConfigGroupEntry* entry, const KivadmConfigGroupTraits& rule,
                   uint16_t index) {
  KivadmExecutionContext* context = run->context;
  KivadmConfigClearProgress();
  KivadmProgressShow("[%s]", entry->groupName);
  // An absent entry is no error for a save: 0 lets the walk go on to the next index.
  if (!entryPresent(context, rule, rule.savePresenceProperty, index)) return 0;
  if (index != 0 && rule.unusedLeftOut) {
    char probe[KIVADM_PROBE_SIZE];
    const char* emptyValue = nullptr;
    CIM_STATUS status = probeKey(context, entry->groupName, index, probe, sizeof probe, &emptyValue, rule);
    if (status != 0) {
      // A failed probe is no proof of an unused entry.
      KivadmConfigClearProgress();
      KivadmError("Unable to read the entry at index %u of group %s.", index, entry->groupName);
      return KIVADM_FAILED;
    }
    // A key equal to the group's empty value marks an unused entry, which gets no section in the
    // file.
    if (StrEqual(probe, emptyValue)) return 0;
  }
  // The section is gathered first: an entry the controller turns out not
  // to have leaves no partial section behind.
  std::string section;
  GroupLines lines;
  lines.saved = &section;
  uint32_t status = displayGroup(context, entry->groupName, index, 0, &lines);
  // KIVADM_NOT_FOUND comes from the presence check or from a read with status 6. Either way the
  // gathered section is dropped, and the walk continues.
  if (index != 0 && status == KIVADM_NOT_FOUND) return 0;
  if (status != 0) return status;
  // Added only once the section is certain to be written, so values of a dropped section do not
  // count.
  run->unsaved += lines.unsaved;
  // Each gathered line already ends in a newline; the extra one puts a blank line between
  // sections.
  fprintf(run->file, "[%s]\n%s\n", entry->groupName, section.c_str());
  return 0;
}

// Saves every entry of one group; the walk over its indexes stops at the
// first that fails. 0, or that failure's status.
uint32_t saveGroup(SaveRun* run, const KivadmConfigGroupEntry* entry) {
  // Each test below that fails returns 0, which leaves the group out without failing the save.
  const KivadmConfigGroupTraits& rule = saveRule(entry);
  if (!KivadmConfigGroupMiddlewareTest(entry->supportMask)) return 0;
  if (rule.leftOutOnFirstFirmware && run->firstFirmware) return 0;
  if (run->groupFilter != nullptr && !StrEqualNoCase(run->groupFilter, entry->groupName)) return 0;
  // On the local interface a group of another controller kind is left out quietly. On other
  // interfaces the same test runs later in groupDisplayStart, and its KIVADM_NOT_SUPPORTED becomes
  // the result of the save.
  if (run->context->interfaceWord == KIVADM_INTERFACE_LOCAL &&
      !KivadmConfigGroupKindTest(run->context, entry->supportMask)) {
    return 0;
  }
  // A group without index runs the loop once, with 0 to 0. An indexed one starts at 1, so an end
  // of 0 saves nothing.
  unsigned first = entry->keyProperty != nullptr ? 1 : 0;
  unsigned end = savedIndexEnd(*run, entry, rule);
  // The counter is wider than the 16-bit index it is cast to, so an end of 65535 still terminates
  // the loop.
  for (unsigned i = first; i <= end; ++i) {
    uint32_t status = saveEntry(run, entry, rule, static_cast<uint16_t>(i));
    if (status != 0) return status;
  }
  return 0;
}

// Marks the writing of a configuration file for the media providers.
struct SavingFlag {
  // Ties the global flag to a scope, so a break out of the group loop clears it as well. The
  // destructor sets 0 and does not restore an earlier value, so two of these must not be nested.
  SavingFlag() { file_flag_getconfig = 1; }
  ~SavingFlag() { file_flag_getconfig = 0; }
};

}  // namespace

// Answers 1 only when the key was read, equals the group's empty value, and the group's traits
// leave unused entries out. Index 0, a null context and a failed probe all give 0, so an
// unreadable entry counts as in use.
uint32_t KivadmGetConfigIsEmptyGroup(KivadmExecutionContext* context, const char* group, uint16_t index) {
  if (index == 0 || context == nullptr) return 0;
  char value[KIVADM_PROBE_SIZE];
  const char* emptyValue = nullptr;
  if (probeKey(context, group, index, value, sizeof value, &emptyValue) != 0) return 0;
  const KivadmConfigGroupTraits* traits = KivadmConfigTraitsExact(group);
  return StrEqual(value, emptyValue) && traits != nullptr && traits->unusedLeftOut ? 1 : 0;
}

uint32_t KivadmGetconfigToFile(KivadmExecutionContext* context, const char* path, const char* groupFilter) {
  char name[255] = "";
  char version[255] = "";
  // The controller's name and firmware version, through the controller class.
  if (readProperty(context, "OEM_ORVO_KIV", "Name", name, sizeof name) != 0) name[0] = '\0';
  // A failed read empties the string, which then equals neither constant; the controller is
  // treated as not being of the first kind.
  if (readProperty(context, "OEM_ORVO_KIV", "FirmwareVersion", version, sizeof version) != 0) version[0] = '\0';
  // The old file stays as it is until every group was saved.
  WholeFileWriter saved;
  // The null test comes first and keeps open from being called without a path.
  if (path == nullptr || !saved.open(path)) {
    KivadmError("Unable to open file %s for writing\nThe target was refused: %s.", path != nullptr ? path : "",
                kivfile::OpenForWritingError(errno));
    return KIVADM_FAILED;
  }
  // The initialisers follow the member order of SaveRun, so a new member has to be added in both
  // places. firstFirmware starts as false and is set on the next line, because it depends on
  // firstKind.
  SaveRun run = {context, groupFilter, StrEqual(name, kFirstKindName) != 0, false, saved.stream(), 0};
  run.firstFirmware = run.firstKind && StrEqual(version, kFirstFirmware);
  uint32_t result = 0;
  {
    // Its scope covers the group walk only; the flag is cleared again before the file is
    // committed.
    SavingFlag flag;
    const char* last = nullptr;
    for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
      if (last != nullptr && StrEqual(last, row->groupName)) continue;
      last = row->groupName;
      const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(row->groupName);
      if (entry == nullptr || strlen(row->groupName) >= KIVADM_GROUP_NAME_LIMIT) continue;
      uint32_t status = saveGroup(&run, entry);
      // The first failure is kept as the result. After KIVADM_NOT_SUPPORTED the walk goes on to
      // the other groups, while any other failure stops it.
      if (status != 0 && result == 0) result = status;
      if (status != 0 && status != KIVADM_NOT_SUPPORTED) break;
    }
  }
  // One failed group is enough to skip the commit, including a KIVADM_NOT_SUPPORTED that did not
  // stop the walk; the old file then stays.
  if (result == 0 && !saved.commit()) {
    KivadmError("Unable to write file %s", path);
    result = KIVADM_FAILED;
  }
  // Reached after a successful commit as well as after a failure, so abandon must leave a
  // committed file alone.
  saved.abandon();
  if (result != 0) return result;
  KivadmConfigClearProgress();
  // The file is in place by now, but values that it could not carry turn the status into
  // KIVADM_FAILED, so that a script notices the incomplete save.
  if (run.unsaved != 0) {
    KivadmError("KIV configuration saved to file; %u values were not saved.", run.unsaved);
    return KIVADM_FAILED;
  }
  KivadmPrint("KIV configuration saved to file successfully");
  return 0;
}

// Tells whether an address object is unset: 1 for an unset address, 0 for one that is set. Every
// failure also returns 0 after its message, so only 1 is a definite answer.
uint32_t KivadmGetConfigIPAddress(KivadmExecutionContext* context, const char* group, const char* object,
                                  uint16_t index) {
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group);
  if (entry == nullptr) {
    KivadmError("%s", kInvalidGroupText);
    return 0;
  }
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  if (row == nullptr) {
    KivadmPrint("%s", kInvalidObjectText);
    return 0;
  }
  char path[256];
  if (singleObjectPath(entry, row, index, path, sizeof path) != 0) return 0;
  uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
  // Checked on the local interface only. A modular controller needs the modular bit in the mask;
  // on any other, only a mask of exactly that bit is refused, so an object marked modular plus
  // something else passes.
  if (context->interfaceWord == KIVADM_INTERFACE_LOCAL &&
      !(KivadmConfigIsModular() ? (mask & KIVADM_CFG_MASK_MODULAR) != 0 : mask != KIVADM_CFG_MASK_MODULAR)) {
    KivadmError("%s", kNotSupportedText);
    return 0;
  }
  std::string value(KIVADM_VALUE_SIZE, '\0');
  CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
  if (status == 2) {
    KivadmError("%s", kPrivilegeText);
    return 0;
  }
  if (status == 7) {
    KivadmError("%s", kNotSupportedText);
    return 0;
  }
  if (status != 0) {
    KivadmError("%s", kGetFailedText);
    return 0;
  }
  // An empty address is as unset as "::".
  return KivadmConfigAddressShowsPrefix(value.c_str()) ? 0 : 1;
}

// Option table of getconfig, in its fixed order.
void** KivadmGetconfigInit(void) {
  // The positions are a contract: KivadmGetconfig casts the entries by number, and
  // KivadmGetconfigUninit frees 8 of them. A new option has to change all three places.
  void** table = new void*[8];
  table[0] = arg_str0("f", nullptr, "file", nullptr);
  table[1] = arg_str0("g", nullptr, "group", nullptr);
  table[2] = arg_str0("o", nullptr, "object", nullptr);
  table[3] = arg_int0("i", nullptr, "index", nullptr);
  table[4] = arg_str0("u", nullptr, "user", nullptr);
  table[5] = arg_lit0("h", nullptr, nullptr);
  table[6] = arg_lit0("v", nullptr, nullptr);
  // argtable2 requires this entry to be last, as it ends the table for the parser; it holds up to
  // 20 parse errors.
  table[7] = arg_end(20);
  return table;
}

// arg_freetable releases the entries, but not the array that holds them, which came from new[] and
// needs its own delete[].
void KivadmGetconfigUninit(void** table) {
  if (table == nullptr) return;
  arg_freetable(table, 8);
  delete[] table;
}

// Parses the options, folds them into one word and runs a single action chosen in the order -u,
// -h, -f, -g, -o. Whatever the action returns becomes the command's status, and the option table
// is freed on each way out once it exists.
uint32_t KivadmGetconfig(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (argc <= 1) {
    KivadmError("%s", kSyntaxText);
    return KIVADM_INVALID_SYNTAX;
  }
  void** table = KivadmGetconfigInit();
  // Nonzero when one of the entries could not be allocated; parsing with such a table would use a
  // null pointer.
  if (arg_nullcheck(table) != 0) {
    KivadmGetconfigUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  auto* f = static_cast<arg_str*>(table[0]);
  auto* g = static_cast<arg_str*>(table[1]);
  auto* o = static_cast<arg_str*>(table[2]);
  auto* i = static_cast<arg_int*>(table[3]);
  auto* u = static_cast<arg_str*>(table[4]);
  auto* h = static_cast<arg_lit*>(table[5]);
  auto* v = static_cast<arg_lit*>(table[6]);
  if (arg_parse(argc, argv, table) > 0) {
    KivadmError("%s", kSyntaxText);
    KivadmGetconfigUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t word = (g->count ? OPT_G : 0) | (i->count ? OPT_I : 0) | (f->count ? OPT_F : 0) | (u->count ? OPT_U : 0) |
                  (h->count ? OPT_H : 0) | (o->count ? OPT_O : 0) | (v->count ? OPT_V : 0);
  uint16_t index = 0;
  if (i->count)
    index = i->ival[0] >= 1 && i->ival[0] <= 65535 ? static_cast<uint16_t>(i->ival[0]) : KIVADM_INDEX_INVALID;
  uint32_t status;
  if (word & OPT_U) {
    // Comparing the whole word catches any second option: -u with -v makes 8 | 64 = 72, which is
    // not 8.
    if (word != OPT_U) {
      KivadmError("Invalid syntax. The -u option is not valid with any other options.");
      status = KIVADM_INVALID_SYNTAX;
    } else {
      status = KivadmGetConfigDisplayUserInfo(context, u->sval[0], 0);
    }
  } else if (word & OPT_H) {
    if (word != OPT_H) {
      KivadmError("Invalid syntax. The -h option is not valid with any other options.");
      status = KIVADM_INVALID_SYNTAX;
    } else {
      status = KivadmGetConfigDisplayGroupList(context);
    }
  } else if (word & OPT_F) {
    if (word & (OPT_I | OPT_U)) {
      KivadmError("Invalid syntax. The -f is not valid with the option specified.");
      status = KIVADM_INVALID_SYNTAX;
    } else if (context->interfaceWord & KIVADM_INTERFACES_WITHOUT_FILES) {
      KivadmPrint("%s", kNotSupportedText);
      status = KIVADM_NOT_SUPPORTED;
    } else {
      // -g is allowed beside -f and narrows the save to that one group.
      status = KivadmGetconfigToFile(context, f->sval[0], g->count ? g->sval[0] : nullptr);
    }
  } else if ((word & OPT_G) && !(word & OPT_O)) {
    status = KivadmGetConfigDisplayGroup(context, g->sval[0], index, (word & OPT_V) != 0);
  } else if (word & OPT_O) {
    if (word & OPT_G) {
      status = KivadmGetConfigDisplayObject(context, g->sval[0], o->sval[0], index, 0);
    } else {
      KivadmError("The -o option requires that -g also be specified.");
      status = KIVADM_INVALID_SYNTAX;
    }
  } else {
    status = 0;
  }
  // Must follow the actions, since the strings they receive are reached through the table's
  // entries.
  KivadmGetconfigUninit(table);
  return status;
}

// Prints fixed text and always returns 0. It is not derived from the option table, so a new option
// needs its lines here as well as in KivadmGetconfigInit.
uint32_t KivadmGetconfigHelp(KivadmExecutionContext* context) {
  (void)context;
  static const char* const kHyphens = "-------------------------------------------------------------------------------";
  KivadmPrint("%s", "");
  KivadmPrint("getconfig -- %s", "display KIV configuration properties");
  KivadmPrint("\nUsage:\n");
  static const char* const usage[] = {"kivadm getconfig -g <group>",
                                      "kivadm getconfig -g <group> -v",
                                      "kivadm getconfig -g <group> -o <object>",
                                      "kivadm getconfig -g <group> -i <index>",
                                      "kivadm getconfig -u <username>",
                                      "kivadm getconfig -h",
                                      "kivadm getconfig -f <filename>"};
  for (const char* line : usage) KivadmPrint("%s", line);
  KivadmPrint("%s", "");
  KivadmPrint("%s", kHyphens);
  KivadmPrint("%s", "");
  KivadmPrint("Valid Options:\n");
  static const char* const options[] = {"-g : specifies the configuration group to display",
                                        "-o : specifies the configuration object to display (used with -g)",
                                        "-i : index of indexed group (used with -g)",
                                        "-u : display group associated with a specific user",
                                        "-h : display all available configuration groups",
                                        "-v : show detailed object value information",
                                        "-f : save KIV configuration to a file"};
  for (const char* line : options) KivadmPrint("%s", line);
  KivadmPrint("%s", "");
  KivadmPrint("%s", kHyphens);
  KivadmPrint("%s", "");
  KivadmPrint("Usage Examples:\n");
  static const char* const examples[] = {"- Display an entire group, in this case the serial configuration:",
                                         "  kivadm getconfig -g cfgSerial\n",
                                         "- Display a single object from a particular group:",
                                         "  kivadm getconfig -g cfgSerial -o cfgSerialBaudRate\n",
                                         "- Display an indexed group:",
                                         "  kivadm getconfig -g cfgUserAdmin -o cfgUserAdminUserName -i 2\n",
                                         "- Display information about a particular user configuration:",
                                         "  kivadm getconfig -u user55\n",
                                         "- Display detailed object value information for a group:",
                                         "  kivadm getconfig -g cfgUserAdmin -i 2 -v",
                                         "- Save KIV configuration to a file:\n",
                                         "  kivadm getconfig -f config.txt"};
  for (const char* line : examples) KivadmPrint("%s", line);
  KivadmPrint("%s", "");
  KivadmPrint("%s", kHyphens);
  KivadmPrint("%s", "");
  return 0;
}
