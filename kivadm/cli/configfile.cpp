// The configuration file: its reader, the application of a file in a
// validation pass and a write pass, the index of each indexed section, and
// the removal of password lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <set>
#include <vector>

#include "cli/configinternal.h"
#include "cli/configviews.h"
#include "cli/kivadmconfig.h"
#include "cli/secrets.h"
#include "common/readopen.h"
#include "kivcommon/boundedtext.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "kivcommon/wholefile.h"
#include "ipmi/raw/ipmi_raw.h"

namespace {

bool isTrimmedLeft(char c) { return c == ' ' || c == '#'; }

std::string trimBoth(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && isTrimmedLeft(text[start])) ++start;
  size_t end = text.size();
  while (end > start && text[end - 1] == ' ') --end;
  return text.substr(start, end - start);
}

// Reads one line without its end: 1 read, 0 at the end of the file; a line
// longer than limit is consumed and *tooLong set.
int readLine(FILE* file, std::string* line, size_t limit, bool* tooLong) {
  line->clear();
  *tooLong = false;
  int c;
  bool any = false;
  while ((c = fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < limit + 1) {
      line->push_back(static_cast<char>(c));
    } else {
      *tooLong = true;
    }
  }
  if (line->size() > limit) *tooLong = true;
  return any ? 1 : 0;
}

// Why the reader cannot take a line ("" when it can): a NUL, or a carriage
// return other than one just before the line's end.
const char* lineFault(const std::string& line) {
  if (line.find('\0') != std::string::npos) return "it holds a NUL character";
  size_t cr = line.find('\r');
  if (cr != std::string::npos && cr + 1 != line.size()) return "a carriage return stands inside it";
  return "";
}

const char* const kWriteOnlyPlaceholder = "******** (Write-Only)";

}  // namespace

void KivIniFileTrimLeft(char* text) {
  if (text == nullptr) return;
  size_t skip = 0;
  while (isTrimmedLeft(text[skip])) ++skip;
  if (skip != 0) memmove(text, text + skip, strlen(text + skip) + 1);
}

namespace {

// What the reader makes of one line of the file.
enum class LineKind { Skipped, Section, Key, Fault };

struct ReadLine {
  LineKind kind;
  std::string name;         // section or key name
  std::string value;        // key value
  const char* fault;        // why a Fault line cannot be read
  const char* change = "";  // why a key's value is not its text as written
};

ReadLine classifyLine(const std::string& line) {
  const char* fault = lineFault(line);
  if (fault[0] != '\0') return {LineKind::Fault, "", "", fault};
  size_t start = 0;
  while (start < line.size() && isTrimmedLeft(line[start])) ++start;
  std::string text = line.substr(start);
  if (!text.empty() && text[0] == ';') return {LineKind::Skipped, "", "", ""};
  size_t cut = text.find_first_of("\r;");
  if (cut != std::string::npos) text.erase(cut);
  std::string clean;
  for (char c : text) {
    if (c != '\t') clean.push_back(c);
  }
  size_t close = clean.find(']');
  if (!clean.empty() && clean[0] == '[' && close != std::string::npos) {
    // Other text after the ']' is ignored, but a key there would be lost.
    if (clean.find('=', close) != std::string::npos) {
      return {LineKind::Fault, "", "", "a key stands on a section line"};
    }
    return {LineKind::Section, trimBoth(clean.substr(1, close - 1)), "", ""};
  }
  size_t eq = clean.find('=');
  if (eq == std::string::npos) {
    if (trimBoth(clean).empty()) return {LineKind::Skipped, "", "", ""};
    return {LineKind::Fault, "", "", "it is no section line, no key line (name=value) and no ';' comment"};
  }
  return {LineKind::Key, trimBoth(clean.substr(0, eq)), trimBoth(clean.substr(eq + 1)), "",
          KivadmConfigValueChange(line.substr(start), true)};
}

// Adds one read line to the file: INIFILE_OK, or the status that ends the
// reading (*fault set for a line the reader cannot take).
int addLine(IniFile* ini, IniSection** section, const ReadLine& read, int lineNumber, const char** fault,
            KivadmChangedValues* changed) {
  if (read.kind == LineKind::Fault) {
    *fault = read.fault;
    return KIVADM_CONFIG_BAD_LINE;
  }
  if (read.kind == LineKind::Skipped) return INIFILE_OK;
  if (read.name.size() > KIVADM_CONFIG_NAME_MAX || read.value.size() > KIVADM_CONFIG_VALUE_MAX) {
    return INIFILE_ERR_TOO_LONG;
  }
  if (read.kind == LineKind::Section) {
    *section = inifileAppendSection(ini, read.name, lineNumber);
    return *section != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
  }
  if (read.value == kWriteOnlyPlaceholder) return INIFILE_OK;
  if (*section == nullptr) {
    *fault = "a key stands before the first section";
    return KIVADM_CONFIG_BAD_LINE;
  }
  if (read.change[0] != '\0' && changed != nullptr) changed->push_back({lineNumber, read.change});
  return inifileAppendKey(*section, read.name, read.value, lineNumber) != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
}

}  // namespace

const char* KivadmConfigValueChange(const std::string& text, bool leadingHashRemoved) {
  size_t cut = text.find_first_of("\r\n;");
  size_t end = cut != std::string::npos ? cut : text.size();
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq > end) return "";
  const std::string value = text.substr(eq + 1, end - eq - 1);
  if (value.find('\t') != std::string::npos) return "the reader removes the TAB in it";
  if (end < text.size() && text[end] == ';' && !value.empty() && value.back() != ' ') {
    return "the ';' right after it starts a remark, which cuts the value there";
  }
  size_t first = value.find_first_not_of(' ');
  if (leadingHashRemoved && first != std::string::npos && value[first] == '#') {
    return "the reader removes the '#' it begins with";
  }
  return "";
}

int KivadmConfigTellChangedValues(IniFile* ini, const KivadmChangedValues& changed,
                                  const std::function<bool(const char*, const char*)>& writeOnly) {
  int refused = 0;
  if (changed.empty()) return 0;
  std::map<int, const char*> byLine;
  for (const KivadmChangedValue& c : changed) byLine[c.line] = c.why;
  for (IniSection* section = ini->firstSection; section != nullptr; section = section->next) {
    const char* group = inifileGetSectionName(section);
    for (IniKey* key = section->firstKey; key != nullptr; key = key->next) {
      const int line = inifileGetKeyLineNumber(key);
      const char* name = inifileGetKeyName(key);
      auto found = byLine.find(line);
      if (found == byLine.end()) continue;
      KivadmConfigClearProgress();
      if (writeOnly(group, name)) {
        KivadmError(
            "The value of the write-only object %s in group %s, Line [%d], is not the text "
            "written: %s; nothing was applied.",
            name, group, line, found->second);
        refused = 1;
      } else {
        fflush(stdout);
        fprintf(stderr, "Warning: the value of object %s, Line [%d], is applied as read: %s.\n", name, line,
                found->second);
      }
    }
  }
  return refused;
}

int KivadmConfigFileReadChecked(const char* path, IniFile** out, int* badLine, const char** fault,
                                KivadmChangedValues* changed) {
  if (badLine != nullptr) *badLine = 0;
  if (out != nullptr) *out = nullptr;
  if (fault != nullptr) *fault = "";
  if (path == nullptr || out == nullptr || strlen(path) >= 257) return INIFILE_ERR_OPEN;
  // Read whole within the line and file limits before any parsing.
  int bounded = BOUNDED_TEXT_OK;
  int longLine = 0;
  FILE* file = BoundedTextOpen(path, KIVADM_CONFIG_LINE_LIMIT, KIVADM_CONFIG_FILE_LIMIT, &bounded, &longLine);
  if (file == nullptr) {
    if (bounded == BOUNDED_TEXT_LINE_TOO_LONG) {
      if (badLine != nullptr) *badLine = longLine;
      return INIFILE_ERR_TOO_LONG;
    }
    if (bounded == BOUNDED_TEXT_TOO_LARGE) return KIVADM_CONFIG_FILE_TOO_LARGE;
    return INIFILE_ERR_OPEN;
  }
  IniFile* ini = inifileCreate();
  if (ini == nullptr) {
    fclose(file);
    return INIFILE_ERR_MEMORY;
  }
  IniSection* section = nullptr;
  std::string line;
  bool tooLong = false;
  int lineNumber = 0;
  int result = INIFILE_OK;
  const char* lineProblem = "";
  while (result == INIFILE_OK && readLine(file, &line, KIVADM_CONFIG_LINE_LIMIT, &tooLong) != 0) {
    ++lineNumber;
    result =
        tooLong ? INIFILE_ERR_TOO_LONG : addLine(ini, &section, classifyLine(line), lineNumber, &lineProblem, changed);
  }
  fclose(file);
  // A file that fails before any section holds no valid data at all.
  if (result == KIVADM_CONFIG_BAD_LINE && section == nullptr) result = KIVADM_CONFIG_NO_DATA_LINE;
  if (result != INIFILE_OK) {
    if (badLine != nullptr && result != INIFILE_ERR_MEMORY && result != INIFILE_ERR_OPEN) {
      *badLine = lineNumber;
    }
    if (fault != nullptr) *fault = lineProblem;
    inifileClose(ini);
    return result;
  }
  *out = ini;
  return INIFILE_OK;
}

int KivadmConfigFileRead(const char* path, IniFile** out, int* badLine) {
  return KivadmConfigFileReadChecked(path, out, badLine, nullptr);
}

int KivadmIniFileOpen(const char* path, IniFile** out) { return KivadmConfigFileRead(path, out, nullptr); }

uint16_t KivadmConfigGetIndex(KivadmExecutionContext* context, const char* group, const char* object,
                              const char* keyValue) {
  if (context == nullptr || group == nullptr || keyValue == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  const char* className = KivadmGetConfigGetClassName(group, object);
  const char* indexProperty = KivadmGetConfigGetIndexName(group);
  const char* keyProperty = KivadmGetConfigGetKeyName(group);
  const char* emptyValue = KivadmGetConfigGetEmptyValue(group);
  const char* property = KivadmGetConfigGetPropertyName(group, object);
  if (className == nullptr || indexProperty == nullptr || keyProperty == nullptr || emptyValue == nullptr ||
      property == nullptr) {
    return 0;
  }
  uint16_t maximum = KivadmObjTableGetMaxGroupIndex(group);
  if (maximum == 0) {
    TRACE_ASSERT();
    return 0;
  }
  uint16_t firstFree = 0;
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group);
  const bool firstFixed = entry->traits != nullptr && entry->traits->firstEntryFixed;
  for (unsigned i = firstFixed ? 2 : 1; i <= maximum; ++i) {
    char path[256];
    char value[KIVADM_PROBE_SIZE];
    KivadmConfigObjectPath(path, sizeof path, className, indexProperty, i);
    memset(value, 0, sizeof value);
    CIM_STATUS status = context->clientInterface->GetProperty(context->session, path, keyProperty, sizeof value, value);
    if (status != 0) {
      // An unreadable entry is neither free nor a match.
      KivadmConfigClearProgress();
      KivadmError("Unable to read the entry at index %u of group %s.", i, group);
      return KIVADM_INDEX_PROBE_FAILED;
    }
    if (StrEqualNoCase(value, emptyValue)) {
      if (firstFree == 0) firstFree = static_cast<uint16_t>(i);
    } else if (StrEqualNoCase(value, keyValue)) {
      return static_cast<uint16_t>(i);
    }
  }
  return firstFree != 0 ? firstFree : KIVADM_INDEX_NONE;
}

int KivadmConfigReadValue(KivadmExecutionContext* context, const char* group, const char* object, uint16_t index,
                          std::string* value) {
  const char* className = KivadmGetConfigGetClassName(group, object);
  const char* property = KivadmGetConfigGetPropertyName(group, object);
  if (className == nullptr || property == nullptr) return 0;
  char path[256];
  KivadmConfigObjectPath(path, sizeof path, className, index != 0 ? KivadmGetConfigGetIndexName(group) : nullptr,
                         index);
  std::string buffer(KIVADM_VALUE_SIZE, '\0');
  if (context->clientInterface->GetProperty(context->session, path, property, KIVADM_VALUE_SIZE, &buffer[0]) != 0) {
    return 0;
  }
  *value = buffer.c_str();
  return 1;
}

namespace {

struct Unapplied {
  const IniKey* key;
  std::string group;
  uint32_t status;
};

// Keys the last pass did not apply, each listed once.
std::vector<Unapplied> g_unapplied;
bool g_recordUnapplied = false;

std::set<const IniKey*> g_unappliedKeys;

// Why the last section found no index (the second line of its message).
std::string g_noIndexReason;

void noteUnapplied(const IniKey* key, const char* group, uint32_t status) {
  if (!g_recordUnapplied || !g_unappliedKeys.insert(key).second) return;
  g_unapplied.push_back({key, group, status});
}

const char* unappliedReason(uint32_t status) {
  switch (status) {
    case KIVADM_NO_PRIVILEGE:
      return "insufficient privileges";
    case KIVADM_NOT_ALLOWED:
      return "not allowed by the current setting of another object";
    case KIVADM_DUPLICATE:
      return "duplicate value";
    default:
      return "the controller did not accept the value";
  }
}

// An object whose write does more than store the value (KIVADM_KEY_ACTING:
// the power cap's three views, each rewriting the one cap, and the boot
// objects, whose write arms a one-time boot override); null for another.
const KivadmConfigMappingEntry* findActingObject(const char* group, const char* object) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  return row != nullptr && (row->roles & KIVADM_KEY_ACTING) != 0 ? row : nullptr;
}

bool holdsValue(KivadmExecutionContext* context, const char* group, const char* object, uint16_t index,
                const char* value) {
  std::string held;
  return KivadmConfigReadValue(context, group, object, index, &held) != 0 && StrEqualNoCase(held.c_str(), value);
}

// What the controller held for the section's acting objects before any of
// its keys was written.
struct HeldValue {
  const IniKey* key;
  bool known;
  std::string value;
};

std::vector<HeldValue> heldValues(KivadmExecutionContext* context, IniSection* section, const char* group,
                                  uint16_t index) {
  std::vector<HeldValue> held;
  for (IniKey* key = section->firstKey; key != nullptr; key = key->next) {
    if (findActingObject(group, inifileGetKeyName(key)) == nullptr) continue;
    HeldValue h{key, false, ""};
    h.known = KivadmConfigReadValue(context, group, inifileGetKeyName(key), index, &h.value) != 0;
    held.push_back(h);
  }
  return held;
}

// Why a key is accepted without a write ("" when it is validated and
// written); the held values are known in the write pass only.
const char* unwrittenReason(const char* group, const char* name, const char* value, const std::vector<HeldValue>& held,
                            const IniKey* key) {
  const KivadmConfigMappingEntry* acting = findActingObject(group, name);
  if (acting == nullptr) return "";
  if ((acting->roles & KIVADM_KEY_EMPTY_KEPT) != 0 && value[0] == '\0') return "an empty cap view";
  for (const HeldValue& h : held) {
    if (h.key == key && h.known && StrEqualNoCase(h.value.c_str(), value)) return "the value the controller holds";
  }
  return "";
}

bool isWriteOnly(KivadmExecutionContext* context, const char* group, const char* name) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, name);
  return KivadmConfigIsSecretObject(name) ||
         (row != nullptr && KivadmConfigRowMarked(context, row, KivadmAccessMark::WriteOnly));
}

// A key's value as a message shows it: a write-only object's as "********".
std::string shownValue(KivadmExecutionContext* context, const char* group, IniKey* key) {
  return isWriteOnly(context, group, inifileGetKeyName(key)) ? "********" : inifileGetKeyValue(key);
}

// Whether the object's class takes the value (a rule may still refuse it).
bool classAccepts(KivadmExecutionContext* context, const char* group, const char* name, const char* value) {
  const char* className = KivadmGetConfigGetClassName(group, name);
  const char* property = KivadmGetConfigGetPropertyName(group, name);
  return className == nullptr || property == nullptr ||
         context->clientInterface->ValidateProperty(className, property, value) != 4;
}

// What became of one key: go on with the next, go on and try it again after
// the rest of its section (a rule refused it for the current setting of
// another object), or stop the section with a status.
struct KeyResult {
  enum { Next, Again, Stop } what;
  uint32_t status;
};

// Applies (or validates) one key as `name` = `value`; messages name the key's
// own line. `retry` is set for the second try of a refused key.
KeyResult applyKey(KivadmExecutionContext* context, const char* group, uint16_t index, IniKey* key, const char* name,
                   const char* value, int validateOnly, bool retry) {
  TRACE_DEBUG("%s key %s.%s at index %u\n", validateOnly ? "validating" : "applying", group, name, index);
  uint32_t turnedToZero = 0;
  const unsigned long writesBefore = KivadmConfigWritesSent();
  const unsigned long requestsBefore = kordiWriteRequestsSent();
  uint32_t status = KivadmConfigSetObjectValueEx(context, group, name, index, value, validateOnly, &turnedToZero);
  const bool wrote = KivadmConfigWritesSent() != writesBefore;
  if (status == 0 && turnedToZero != 0) {
    noteUnapplied(key, group, turnedToZero);
  } else if (status == KIVADM_NOT_ALLOWED && holdsValue(context, group, name, index, value)) {
    // A rule refused a value the controller already holds: nothing is lost.
    TRACE_DEBUG("key %s.%s at index %u refused by a rule; the controller holds its value\n", group, name, index);
  } else if (status == KIVADM_NOT_ALLOWED && validateOnly && !classAccepts(context, group, name, value)) {
    // Refused for now, tried again in the write pass: its value is checked here.
    KivadmConfigClearProgress();
    KivadmConfigReportInvalid(context, group, key);
    return {KeyResult::Stop, KIVADM_INVALID_OBJECT};
  } else if (status == KIVADM_NOT_ALLOWED && !validateOnly && !retry) {
    return {KeyResult::Again, status};
  } else if (status == KIVADM_NO_PRIVILEGE || status == KIVADM_NOT_ALLOWED || status == KIVADM_DUPLICATE) {
    noteUnapplied(key, group, status);
  } else if (status == KIVADM_FAILED) {
    KivadmConfigClearProgress();
    KivadmError(
        "Failed to set the object value. \nPossible reason may be that Local Configuration using "
        "KIVADM is disabled.\nGroup: %s, Object: %s, Value: \"%s\", Line [%d]",
        group, inifileGetKeyName(key), shownValue(context, group, key).c_str(), inifileGetKeyLineNumber(key));
    return {KeyResult::Stop, KIVADM_FAILED};
  } else if (status == KIVADM_INVALID_OBJECT) {
    KivadmConfigClearProgress();
    KivadmConfigReportInvalid(context, group, key);
    return {KeyResult::Stop, KIVADM_INVALID_OBJECT};
  } else if (status != 0) {
    KivadmConfigClearProgress();
    KivadmError(
        "Failed to configure object. Group: %s, Object = %s\nGroup: %s, Object: %s, Value: \"%s\", "
        "Line [%d]",
        group, name, group, inifileGetKeyName(key), shownValue(context, group, key).c_str(),
        inifileGetKeyLineNumber(key));
    return {KeyResult::Stop, KIVADM_FAILED};
  }
  if (wrote) TRACE_DEBUG("key %s.%s at index %u written\n", group, name, index);
  // The controller is given time after a write request; a key that sent none needs no pause.
  if (kordiWriteRequestsSent() != requestsBefore) OSSleep(50);
  return {KeyResult::Next, 0};
}

uint32_t sectionBody(KivadmExecutionContext* context, IniSection* section, int validateOnly) {
  const char* group = inifileGetSectionName(section);
  if (group == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (KivadmConfigFindGroup(group) == nullptr) {
    // A section the controller has no group for is no part of its configuration.
    KivadmConfigClearProgress();
    KivadmError("Invalid group name in config file. \nGroup: %s, Line [%d]", group,
                inifileGetSectionLineNumber(section));
    return KIVADM_INVALID_GROUP;
  }
  uint16_t index = 0;
  const char* keyProperty = KivadmGetConfigGetKeyName(group);
  if (keyProperty != nullptr) {
    const char* indexObject = KivadmObjTableGetObjectNameFromPropertyName(group, keyProperty);
    IniKey* indexKey = indexObject != nullptr ? inifileGetKeyByName(section, indexObject) : nullptr;
    const char* indexValue = indexKey != nullptr ? inifileGetKeyValue(indexKey) : nullptr;
    const KivadmConfigGroupTraits* traits = KivadmConfigFindGroup(group)->traits;
    if (traits != nullptr && traits->firstEntryFixed && StrEqual(indexValue, "1")) return 0;
    if (indexValue == nullptr) {
      KivadmConfigClearProgress();
      KivadmPrint("Object %s in %s group must be specified. Line: [%d]", keyProperty, group,
                  inifileGetSectionLineNumber(section));
      return KIVADM_FAILED;
    }
    index = KivadmConfigGetIndex(context, group, indexObject, indexValue);
    if (index == KIVADM_INDEX_NONE) {
      char reason[512];
      snprintf(reason, sizeof reason,
               "The section [%s] at line [%d] names index %s, which no entry of the group (1-%u) holds, and "
               "every entry is in use.",
               group, inifileGetSectionLineNumber(section), indexValue,
               static_cast<unsigned>(KivadmObjTableGetMaxGroupIndex(group)));
      g_noIndexReason = reason;
      return 13;
    }
    if (index == KIVADM_INDEX_PROBE_FAILED) return KIVADM_FAILED;
    if (index == 0) {
      TRACE_ASSERT();
      return 0;
    }
  }
  // The cap views are applied as one cap, at the place of the first of them.
  KivadmConfigCap cap;
  uint32_t capStatus = KivadmConfigChooseCap(context, section, validateOnly, &cap);
  if (capStatus != 0) return capStatus;
  const std::vector<HeldValue> held =
      validateOnly ? std::vector<HeldValue>() : heldValues(context, section, group, index);
  std::vector<IniKey*> again;
  for (IniKey* key = section->firstKey; key != nullptr; key = key->next) {
    const char* name = inifileGetKeyName(key);
    const char* value = inifileGetKeyValue(key);
    if (context->interfaceWord == KIVADM_INTERFACE_LOCAL &&
        !(validateOnly && index != 0 && (KivadmConfigRolesOf(name, 1) & KIVADM_KEY_QUIET_CHECK) != 0)) {
      KivadmConfigClearProgress();
      KivadmProgressShow(validateOnly ? "Validating: [%s] %s" : "Configuring: [%s] %s", group, name);
    }
    if ((KivadmConfigRolesOf(name, 0) & KIVADM_KEY_NOT_FROM_FILE) != 0) continue;
    std::string capText;
    const bool capView = std::find(cap.viewKeys.begin(), cap.viewKeys.end(), key) != cap.viewKeys.end();
    if (capView) {
      if (key != cap.viewKeys.front() || !cap.write) {
        TRACE_DEBUG("key %s.%s at index %u not written: %s\n", group, name, index,
                    cap.write ? "the cap is written once" : "the cap the controller holds");
        continue;
      }
      capText = std::to_string(cap.watts);
      name = KivadmConfigCapWattsObject();
      value = capText.c_str();
    } else {
      const char* reason = unwrittenReason(group, name, value, held, key);
      if (reason[0] != '\0') {
        TRACE_DEBUG("key %s.%s at index %u not written: %s\n", group, name, index, reason);
        continue;
      }
      if (validateOnly) {
        uint32_t checked = KivadmConfigCheckBootDevice(context, group, key);
        if (checked != 0) return checked;
      }
    }
    KeyResult result = applyKey(context, group, index, capView ? cap.key : key, name, value, validateOnly, false);
    if (result.what == KeyResult::Stop) return result.status;
    if (result.what == KeyResult::Again) again.push_back(key);
  }
  // Keys a rule refused for another object's setting, once more now that
  // the rest of the section is written; those refused again are listed.
  for (IniKey* key : again) {
    TRACE_DEBUG("key %s.%s at index %u tried again\n", group, inifileGetKeyName(key), index);
    KeyResult result =
        applyKey(context, group, index, key, inifileGetKeyName(key), inifileGetKeyValue(key), validateOnly, true);
    if (result.what == KeyResult::Stop) return result.status;
  }
  return 0;
}

}  // namespace

void KivadmConfigReportInvalid(KivadmExecutionContext* context, const char* group, IniKey* key) {
  KivadmError("Invalid value in config file. \nGroup: %s, Object: %s, Value: \"%s\", Line [%d]", group,
              inifileGetKeyName(key), shownValue(context, group, key).c_str(), inifileGetKeyLineNumber(key));
}

uint32_t KivadmConfigSection(KivadmExecutionContext* context, IniSection* section, int validateOnly) {
  file_flag = 1;
  uint32_t status = sectionBody(context, section, validateOnly);
  file_flag = 0;
  return status;
}

uint32_t KivadmConfigFromFile(KivadmExecutionContext* context, const char* path, uint32_t optionWord) {
  const bool validateOnlyRun = (optionWord & KIVADM_CONFIG_OPTION_CHECK) != 0;
  const bool removePasswords = (optionWord & KIVADM_CONFIG_OPTION_PASSWORDS) != 0;
  if (context == nullptr || path == nullptr) {
    KivadmConfigClearProgress();
    return KIVADM_INVALID_SYNTAX;
  }
  IniFile* ini = nullptr;
  int badLine = 0;
  const char* fault = "";
  KivadmChangedValues changed;
  int readStatus = KivadmConfigFileReadChecked(path, &ini, &badLine, &fault, &changed);
  if (readStatus != INIFILE_OK) {
    TRACE_ERROR("Unable to open specified file: %s\n", path);
    if (readStatus == KIVADM_CONFIG_BAD_LINE) {
      KivadmError("Line [%d] of the configuration file cannot be read: %s; nothing was applied.", badLine, fault);
    } else if (readStatus == KIVADM_CONFIG_NO_DATA_LINE) {
      KivadmError(
          "The specified configuration file does not seem to contain valid data: line [%d] cannot be "
          "read: %s",
          badLine, fault);
    } else if (readStatus == INIFILE_ERR_TOO_LONG) {
      KivadmError(
          "Line [%d] of the configuration file is too long (a name holds at most %u characters, a "
          "value at most %u); nothing was applied.",
          badLine, KIVADM_CONFIG_NAME_MAX, KIVADM_CONFIG_VALUE_MAX);
    } else if (readStatus == KIVADM_CONFIG_FILE_TOO_LARGE) {
      KivadmError("The configuration file is larger than %u bytes; nothing was applied.",
                  static_cast<unsigned>(KIVADM_CONFIG_FILE_LIMIT));
    } else {
      if (*BoundedTextReason() != '\0') {
        KivadmError("Unable to open file.\nThe file %s cannot be read: %s.", path, BoundedTextReason());
      } else {
        KivadmError("Unable to open file.");
      }
    }
    KivadmConfigClearProgress();
    if (removePasswords) KivadmConfigRemovePasswordsFromFile(path);
    return KIVADM_FILE_ERROR;
  }
  if (ini->firstSection == nullptr) {
    // Nothing to apply is no success: an empty file, keys without a
    // section, a cut section line or text of another encoding.
    inifileClose(ini);
    KivadmConfigClearProgress();
    KivadmError("The specified configuration file does not seem to contain valid data");
    if (removePasswords) KivadmConfigRemovePasswordsFromFile(path);
    return KIVADM_FILE_ERROR;
  }
  // A secret is applied only as written: a cut or changed one refuses the file.
  if (KivadmConfigTellChangedValues(ini, changed, [context](const char* group, const char* name) {
        return isWriteOnly(context, group, name);
      }) != 0) {
    inifileClose(ini);
    if (removePasswords) KivadmConfigRemovePasswordsFromFile(path);
    return KIVADM_FILE_ERROR;
  }
  g_unapplied.clear();
  g_unappliedKeys.clear();
  uint32_t result = 0;
  for (int pass = 0; pass < (validateOnlyRun ? 1 : 2) && result == 0; ++pass) {
    int validateOnly = pass == 0;
    g_recordUnapplied = validateOnlyRun || pass == 1;
    for (IniSection* section = ini->firstSection; section != nullptr; section = section->next) {
      uint32_t status = KivadmConfigSection(context, section, validateOnly);
      if (status == 13) {
        KivadmConfigClearProgress();
        // The text alone misleads for an index out of range: the reason follows.
        KivadmError("No indexes are available to configure additional groups.\n%s", g_noIndexReason.c_str());
        result = 13;
        break;
      }
      if (status != 0) {
        KivadmConfigClearProgress();
        result = status;
        break;
      }
    }
  }
  g_recordUnapplied = false;
  if (result == 0) {
    KivadmConfigClearProgress();
    uint32_t failing = 0;
    for (const Unapplied& u : g_unapplied) {
      KivadmError("Not applied: Group: %s, Object: %s, Line [%d] (%s)", u.group.c_str(),
                  inifileGetKeyName(const_cast<IniKey*>(u.key)), inifileGetKeyLineNumber(const_cast<IniKey*>(u.key)),
                  unappliedReason(u.status));
      if (u.status != KIVADM_NOT_ALLOWED && failing == 0) {
        failing = u.status == KIVADM_NO_PRIVILEGE || u.status == KIVADM_DUPLICATE ? u.status : KIVADM_FAILED;
      }
    }
    if (g_unapplied.empty()) {
      KivadmPrint(validateOnlyRun ? "KIV configuration file is valid"
                                  : "KIV configuration from file completed successfully");
    } else {
      KivadmPrint(validateOnlyRun ? "KIV configuration file checked; %u keys would not be applied."
                                  : "KIV configuration from file completed; %u keys were not applied.",
                  static_cast<unsigned>(g_unapplied.size()));
    }
    result = failing;
  }
  g_unapplied.clear();
  g_unappliedKeys.clear();
  inifileClose(ini);
  // Passwords left in the file are a failure of the run, whatever it applied.
  if (removePasswords && KivadmConfigRemovePasswordsFromFile(path) != 0 && result == 0) result = KIVADM_FILE_ERROR;
  return result;
}

namespace {

// The removal rule: a line that names a password (in any letter case), unless
// it begins with '#' or the word stands only in a ';' remark; and a key line
// that gives a secret object a value, also one commented out with '#' (the
// reader applies those), but never a write-only placeholder.
bool removesLine(const std::string& line) {
  std::string lower(line);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t word = lower.find("password");
  size_t semicolon = line.find(';');
  if (word != std::string::npos && (line.empty() || line[0] != '#') &&
      (semicolon == std::string::npos || semicolon > word)) {
    return true;
  }
  std::string text = line.substr(0, std::min(semicolon, line.find_first_of("\r\n")));
  size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::string name = trimBoth(text.substr(0, eq));
  std::string value = trimBoth(text.substr(eq + 1));
  std::string clean;
  for (char c : name) {
    if (c != '\t') clean.push_back(c);
  }
  return KivadmConfigIsSecretObject(clean.c_str()) && value != kWriteOnlyPlaceholder;
}

}  // namespace

namespace {

// A removal that failed: the line of every such failure and the reason, 17.
uint32_t removalFailed(const char* path, const char* reason) {
  KivadmError("Unable to open config file for writing.\nThe password lines of %s were not removed: %s.", path, reason);
  return KIVADM_FILE_ERROR;
}

}  // namespace

uint32_t KivadmConfigRemovePasswordsFromFile(const char* path) {
  if (path == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  const bool descriptor = kivfile::DescriptorNamed(path) >= 0;
  if (descriptor && kivfile::HeldDescriptor(path) < 0) {
    return removalFailed(path, kivfile::OpenForWritingError(EBADF));
  }
  // The file the path names is cleaned (through a link), and replaced whole.
  std::string target;
  if (!WholeFileResolve(path, &target)) return removalFailed(path, strerror(errno));
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    // A descriptor on a pipe or socket leads to no file name.
    return removalFailed(path, descriptor ? "it names a pipe or socket, not a file" : strerror(errno));
  }
  // Only a regular file is rewritten (a pipe is read once, and never opened again).
  if (!S_ISREG(st.st_mode)) return removalFailed(path, "it is no regular file");
  WholeFileWriter cleaned;
  if (!cleaned.open(target.c_str())) return removalFailed(path, kivfile::OpenForWritingError(errno));
  FILE* in = fopen(target.c_str(), "rb");
  if (in == nullptr) return removalFailed(path, strerror(errno));
  FILE* out = cleaned.stream();
  bool failed = false;
  bool removed = false;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, in)) > 0) {
    std::string text(line, static_cast<size_t>(length));
    if (removesLine(text)) {
      removed = true;
      continue;
    }
    if (fwrite(line, 1, static_cast<size_t>(length), out) != static_cast<size_t>(length)) failed = true;
  }
  free(line);
  if (ferror(in)) failed = true;
  fclose(in);
  if (!removed && !failed) return 0;
  if (failed || !cleaned.commit()) return removalFailed(path, strerror(errno != 0 ? errno : EIO));
  // The file is replaced: its other names keep the old text.
  if (st.st_nlink > 1) {
    KivadmWarning("%s has %lu other hard links, which still hold the removed password lines.", path,
                  static_cast<unsigned long>(st.st_nlink - 1));
  }
  return 0;
}
