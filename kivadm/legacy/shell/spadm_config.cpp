// The legacy config command: one object, or a configuration file validated
// whole and then applied section by section, with password hashing and the
// removal of secret lines afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kivcommon/inifile.h"
#include "kivcommon/wholefile.h"
#include "legacy/digest/md5.h"
#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_options.h"

namespace kivlegacy {

char cfgMsg[2048];

namespace {

constexpr int kListCapacity = 64;
constexpr size_t kPasswordMax = 20;
constexpr int kMaxRemovals = 256;

const SpcmpGroupEntry* groupTable = nullptr;
int numGroups = 0;

void setMsg(const char* format, const char* a = "", const char* b = "") {
  std::snprintf(cfgMsg, sizeof cfgMsg, format, a, b);
}

void clearLine() { spadm_progress(SPADM_CLEAR_LINE); }

// The outcome of a write or check sent to the controller: 0, 15 after a
// library failure, or the firmware's status, each shown after the clearing line.
int sentResult(int libraryStatus, int firmwareStatus) {
  if (libraryStatus != 0) {
    clearLine();
    spadm_tp_err_msg(libraryStatus);
    return 15;
  }
  if (firmwareStatus != 0) {
    clearLine();
    return spadm_tp_err_msg(firmwareStatus);
  }
  return 0;
}

const SpcmpGroupEntry* findGroup(const char* name) {
  for (int i = 0; name && i < numGroups; ++i)
    if (std::strcmp(groupTable[i].name, name) == 0) return &groupTable[i];
  return nullptr;
}

// An unnamed record (an action or a constant) is never found by a name, not
// even by an empty one.
const SpcmpObjectEntry* findObject(const SpcmpObjectEntry* list, int count, const char* name) {
  if (!name || !name[0]) return nullptr;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(list[i].name, name) == 0) return &list[i];
  return nullptr;
}

bool hasLineBreak(const char* v) { return std::strpbrk(v, "\r\n") != nullptr; }

// The value a password object takes: its MD5 digest in hexadecimal.
std::string hashedPassword(const char* value) {
  uint8_t digest[16];
  md5_encrypt(value, digest);
  char hex[33];
  bin2hex(digest, 16, hex);
  return hex;
}

}  // namespace

int md5_encrypt(const char* text, uint8_t digest[16]) {
  if (MD5Digest(text, std::strlen(text), digest) != 0) std::memset(digest, 0, 16);
  return 0;
}

void bin2hex(const uint8_t* bytes, int count, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < count; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  out[2 * count] = '\0';
}

// ---------------------------------------------------------------- value checks

int verifyDataSize(int valueClass, const char* value, char reason[256]) {
  reason[0] = '\0';
  // A line break would end the firmware's command line: never a value.
  if (hasLineBreak(value)) {
    std::snprintf(reason, 256, "invalid value, a line break is not allowed\n");
    return 1;
  }
  static const int kLimits[] = {3, 15, 19, 31, 63, 95, 254};
  switch (valueClass) {
    case 0:
      return 0;
    case 1: {
      char text[256];
      std::snprintf(text, sizeof text, "%s", value);
      int parts = 1;
      for (const char* p = text; *p; ++p) parts += *p == '.';
      if (parts < 4) {
        std::snprintf(reason, 256, "invalid IP field, expecting dotted decimal, a.b.c.d format\n");
        return 1;
      }
      const char* p = text;
      for (int i = 0; i < 4; ++i) {
        const char* start = p;
        unsigned v = 0;
        while (*p >= '0' && *p <= '9' && v <= 255) v = v * 10 + static_cast<unsigned>(*p++ - '0');
        const char want = i < 3 ? '.' : '\0';
        if (p == start || v > 255 || *p != want) {
          std::snprintf(reason, 256, "invalid IP field, expecting dotted decimal format range of 0-255\n");
          return 1;
        }
        if (want) ++p;
      }
      return 0;
    }
    case 2:
      for (const char* ok : {"TRUE", "FALSE", "0", "1"})
        if (std::strcmp(value, ok) == 0) return 0;
      std::snprintf(reason, 256, "invalid entry, expecting <0 | 1 | TRUE | FALSE>\n");
      return 1;
    case 3:
    case 4: {
      char* end = nullptr;
      errno = 0;
      unsigned long v = std::strtoul(value, &end, 0);
      if (end == value || *end != '\0') {
        std::snprintf(reason, 256, "invalid integer \"%.200s\"\n", value);
        return 1;
      }
      if (valueClass == 3 && (v > 255 || errno == ERANGE)) {
        std::snprintf(reason, 256, "invalid integer \"%.200s\", only 8 bit, 0-255 is allowed\n", value);
        return 1;
      }
      return 0;
    }
    default:
      if (valueClass >= 5 && valueClass <= 11) {
        const int limit = kLimits[valueClass - 5];
        const int length = static_cast<int>(std::strlen(value));
        if (length > limit) {
          std::snprintf(reason, 256, "invalid string length of %d, expected up to %d characters\n", length, limit);
          return 1;
        }
      }
      return 0;
  }
}

// ---------------------------------------------------------------- one object

int configSetObjectValue(const char* groupName, const char* objectName, int index, const char* value) {
  if (!groupName || !objectName || !value || index < 0 || index > 16) {
    setMsg("ERROR: Invalid parameters passed into setoid");
    return 39;
  }
  if (std::strlen(value) >= 257) {
    setMsg("ERROR: object value string is too long");
    return 39;
  }
  if (hasLineBreak(value)) {
    setMsg("ERROR: object value holds a line break");
    return 39;
  }
  char escaped[2 * 256 + 1];
  if (okivEscapeValue(value, escaped, sizeof escaped) != 0) {
    setMsg("ERROR: unable to allocate memory");
    return 37;
  }
  int st = 0, fw = 0;
  if (spadmIsXmlGeneration()) {
    char command[1024];
    if (index == 0)
      std::snprintf(command, sizeof command, "setoid -g %s -o %s \"%s\"", groupName, objectName, escaped);
    else
      std::snprintf(command, sizeof command, "setoid -g %s -i %d -o %s \"%s\"", groupName, index, objectName, escaped);
    std::memset(g_spadmOutput, 0, sizeof g_spadmOutput);
    st = send_rec_cmd(command, g_spadmOutput, &fw);
  } else {
    uint32_t gid = 0, oid = 0, max = 0;
    const SpcmpObjectEntry* objects = nullptr;
    if (spcmpGetGroupIdByName(groupName, &gid, &objects) != 0) {
      setMsg("ERROR: group \"%s\" is not found", groupName);
      return 11;
    }
    if (spcmpGetColumnIdByName(objects, objectName, &oid) != 0) {
      setMsg("ERROR: objectname \"%s\" is not found", objectName);
      return 21;
    }
    if (getGroupIndexMax(&max, gid) != 0) {
      setMsg("ERROR: getting getGroupIndexMax");
      return 12;
    }
    if (max > 1 && index == 0) {
      setMsg("ERROR: -i <index> required for indexed group set");
      return 13;
    }
    st = pLibkiv->spcmpObjectIdSet(static_cast<int>(g_qelType), static_cast<int>(gid), static_cast<int>(oid), index,
                                   escaped, &fw);
  }
  return sentResult(st, fw);
}

// ---------------------------------------------------------------- files

namespace {

// The XML generation's own check of a value, without a change ("setoid -c"):
// 0, 15 after a library failure, or the card's status (its message shown).
int cardVerify(const char* groupName, int index, const char* objectName, const char* value) {
  char escaped[2 * 256 + 1];
  if (okivEscapeValue(value, escaped, sizeof escaped) != 0) {
    setMsg("ERROR: object value string is too long");
    return 1004;
  }
  char command[1024];
  if (index == 0)
    std::snprintf(command, sizeof command, "setoid -c -g %s -o %s \"%s\"", groupName, objectName, escaped);
  else
    std::snprintf(command, sizeof command, "setoid -c -g %s -i %d -o %s \"%s\"", groupName, index, objectName, escaped);
  int fw = 0;
  std::memset(g_spadmOutput, 0, sizeof g_spadmOutput);
  int ls = send_rec_cmd(command, g_spadmOutput, &fw);
  return sentResult(ls, fw);
}

// The value a key of a file gives its object: a password as its digest.
// 0, or 6 (message in cfgMsg) for a password longer than the card takes.
int valueToWrite(const SpcmpObjectEntry* o, const char* given, std::string* value) {
  std::string text = given;  // given may be value's own text
  if (o->attributes & OBJ_ATTR_PASSWORD) {
    if (text.size() > kPasswordMax) {
      std::snprintf(cfgMsg, sizeof cfgMsg, "ERROR: password length exceeds max length allowed [%d]",
                    static_cast<int>(kPasswordMax));
      return 6;
    }
    text = hashedPassword(text.c_str());
  }
  *value = text;
  return 0;
}

// The checks of the object mode for one key of an indexed section, made on
// the entry the apply pass writes: the object exists and is writable, a
// password fits, and the value fits its class (the message-protocol cards)
// or the card accepts it (the XML generation). 0, or the object mode's result.
int verifyEntryKey(const SpcmpGroupEntry* g, int index, IniKey* k, const SpcmpObjectEntry* list, int count) {
  const char* name = inifileGetKeyName(k);
  const SpcmpObjectEntry* o = findObject(list, count, name);
  if (!o) {
    setMsg("ERROR: specified object name \"%s\" is not valid", name);
    return 14;
  }
  if (!(o->access & OBJ_ACCESS_WRITABLE)) {
    setMsg("ERROR: cannot write to a read only object");
    return 36;
  }
  std::string value;
  int st = valueToWrite(o, inifileGetKeyValue(k), &value);
  if (st != 0) return st;
  const bool clearing = (g->id == 9 || g->id == 10) && o->id == 3 && value.empty();
  if (clearing) return 0;
  if (spadmIsXmlGeneration()) return cardVerify(g->name, index, name, value.c_str());
  char reason[256];
  if (verifyDataSize(objectValueClass(o->attributes), value.c_str(), reason) != 0) {
    std::snprintf(cfgMsg, sizeof cfgMsg, "%s ERROR: %s", g_hdr, reason);
    return 33;
  }
  return 0;
}

}  // namespace

int configVerifyObject(const char* groupName, const char* objectName, const char* value, SpcmpObjectEntry* out) {
  if (!groupTable || numGroups == 0) return 40;
  const SpcmpGroupEntry* g = findGroup(groupName);
  if (!g) {
    clearLine();
    setMsg("ERROR - Invalid group name specified \"%s\"", groupName);
    return 40;
  }
  if (g->indexCount != 0) return 0;
  SpcmpObjectEntry* list = nullptr;
  int count = 0;
  int st = getconfigGetGroupObjects(groupName, 0, &list, kListCapacity, &count);
  if (st != 0) return st;
  const SpcmpObjectEntry* o = findObject(list, count, objectName);
  // A read-only object would be refused by the card after the writes before it.
  if (!o || !(o->attributes & OBJ_ATTR_SHOWN) || !(o->access & OBJ_ACCESS_WRITABLE)) {
    clearLine();
    setMsg(o ? "ERROR - Cannot set read-only object \"%s\"" : "ERROR - Invalid object name specified \"%s\"",
           objectName);
    getconfigGetGroupObjectsFree(list, count);
    return 1004;
  }
  char reason[256];
  if (hasLineBreak(value)) {
    verifyDataSize(0, value, reason);
    std::snprintf(cfgMsg, sizeof cfgMsg, "%s", reason);
    st = 1004;
  } else if (spadmIsXmlGeneration()) {
    st = cardVerify(groupName, 0, objectName, value);
    if (st == 0 && out) *out = {o->id, o->kind, o->access, o->attributes, nullptr, nullptr};
  } else if (verifyDataSize(objectValueClass(o->attributes), value, reason) != 0) {
    std::snprintf(cfgMsg, sizeof cfgMsg, "%s", reason);
    st = 1004;
  } else if (out) {
    *out = {o->id, o->kind, o->access, o->attributes, nullptr, nullptr};
  }
  getconfigGetGroupObjectsFree(list, count);
  return st;
}

int configGetIndexValue(IniSection* section, int* newEntry) {
  *newEntry = 0;
  const char* name = section ? inifileGetSectionName(section) : nullptr;
  if (!groupTable || !name) return 0;
  const SpcmpGroupEntry* g = findGroup(name);
  if (!g || g->indexCount == 0) return 0;
  int firstFree = -1;
  for (int index = 1; index <= g->indexCount; ++index) {
    SpcmpObjectEntry* list = nullptr;
    int count = 0;
    if (getconfigGetGroupObjects(name, index, &list, kListCapacity, &count) != 0) {
      std::snprintf(cfgMsg, sizeof cfgMsg, "ERROR: The entries for section [%s] at line %d could not be read.", name,
                    inifileGetSectionLineNumber(section));
      return -1;
    }
    const SpcmpObjectEntry* key = nullptr;
    for (int i = 0; i < count; ++i)
      if (list[i].id == g->keyObject) key = &list[i];
    int found = 0;
    if (key && key->value[0]) {
      IniKey* k = inifileGetKeyByName(section, key->name);
      if (k && std::strcmp(inifileGetKeyValue(k), key->value) == 0) found = index;
    } else if (key && firstFree < 0) {
      firstFree = index;
    }
    getconfigGetGroupObjectsFree(list, count);
    if (found) return found;
  }
  if (firstFree > 0) {
    *newEntry = 1;
    return firstFree;
  }
  std::snprintf(cfgMsg, sizeof cfgMsg, "ERROR: No free entry for section [%s] at line %d.", name,
                inifileGetSectionLineNumber(section));
  return -1;
}

int configRemovePasswordsFromFile(const char* path, const int* lines, int count) {
  int result = 255;
  if (!lines || count <= 0 || !path || std::strlen(path) > 256) {
    clearLine();
    return 255;
  }
  FILE* in = std::fopen(path, "r");
  if (!in) {
    setMsg("Unable to open file for reading: %s", path);
    clearLine();
    return 255;
  }
  // The file is rewritten whole (owner and mode kept): on any failure it
  // stays as it was.
  WholeFileWriter out;
  if (!out.open(path)) {
    std::fclose(in);
    setMsg("Unable to open file for writing: %s", path);
    clearLine();
    return 255;
  }
  // Whole lines, numbered as the reader numbers them; every other line is
  // copied byte for byte, its line end included.
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  int lineNumber = 0, next = 0, removed = 0;
  bool failed = false;
  while ((length = getline(&line, &capacity, in)) > 0) {
    ++lineNumber;
    while (next < count && lines[next] < lineNumber) ++next;
    if (next < count && lines[next] == lineNumber) {
      ++next;
      ++removed;
      continue;
    }
    if (std::fwrite(line, 1, static_cast<size_t>(length), out.stream()) != static_cast<size_t>(length)) {
      failed = true;
      break;
    }
  }
  std::free(line);
  if (std::ferror(in)) failed = true;
  std::fclose(in);
  if (failed || !out.commit()) {
    setMsg("Failed to write to file: %s", path);
  } else {
    std::snprintf(cfgMsg, sizeof cfgMsg, "%d lines removed from config file\n", removed);
    result = 0;
  }
  clearLine();
  if (result == 0) spadm_msg(SPADM_MSG_OUT, "Configuration file validated successfully");
  return result;
}

namespace {

// The key objects of the indexed groups: an existing entry already holds
// the value its section names it by, so that line is never written.
bool isEntryKey(const char* name) {
  for (const char* e : {"cfgUserAdminUserName", "cfgTrapsDestIpAddr", "cfgDemandDialIpAddr", "cfgDialinUsrPppUserName"})
    if (std::strcmp(e, name) == 0) return true;
  return false;
}

// The validation pass shared by -c and the apply: 0 or the first failure.
// Every section's group is known, every key of a plain group passes
// configVerifyObject, and every key of an indexed section passes the object
// mode's checks on the entry the apply pass would write.
int validateFile(IniFile* ini, const char* progress, bool withRecord) {
  for (IniSection* s = inifileGetSection(ini, 0); s; s = s->next) {
    const char* group = inifileGetSectionName(s);
    if (!groupTable || numGroups == 0) return 40;
    const SpcmpGroupEntry* g = findGroup(group);
    if (!g) {
      clearLine();
      setMsg("ERROR - Invalid group name specified \"%s\"", group);
      spadm_msgf(SPADM_MSG_OUT, "Problem exists on line %d of config file\n", inifileGetSectionLineNumber(s));
      return 40;
    }
    int index = 0;
    int fresh = 0;
    SpcmpObjectEntry* list = nullptr;
    int count = 0;
    if (g->indexCount != 0) {
      index = configGetIndexValue(s, &fresh);
      if (index < 0) return 1006;
      int st = getconfigGetGroupObjects(group, index, &list, kListCapacity, &count);
      if (st != 0) return st;
    }
    int st = 0;
    for (IniKey* k = inifileGetKey(s, 0); k && st == 0; k = k->next) {
      clearLine();
      spadm_progressf(progress, group, inifileGetKeyName(k));
      if (g->indexCount != 0) {
        if (!fresh && isEntryKey(inifileGetKeyName(k))) continue;  // never written (the apply pass)
        st = verifyEntryKey(g, index, k, list, count);
        if (st != 0) {
          clearLine();
          spadm_msgf(SPADM_MSG_OUT, "Problem exists on line %d of config file: [%s] entry %d, object %s\n",
                     inifileGetKeyLineNumber(k), group, index, inifileGetKeyName(k));
        }
        continue;
      }
      SpcmpObjectEntry rec;
      st = configVerifyObject(group, inifileGetKeyName(k), inifileGetKeyValue(k), withRecord ? &rec : nullptr);
      if (st == 40 || st == 1001 || st == 1004) {
        clearLine();
        spadm_msgf(SPADM_MSG_OUT, "Problem exists on line %d of config file\n", inifileGetKeyLineNumber(k));
      }
    }
    getconfigGetGroupObjectsFree(list, count);
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace

namespace {

// Reads a configuration file whole within the reader's limits: 0, or 1000
// after the message (naming a line the reader cannot take). Nothing is
// written before the whole file was read.
int readIniFile(const char* path, IniFile** ini) {
  int line = 0;
  const char* fault = "";
  int st = inifileOpenDetailed(path, ini, &line, &fault);
  if (st == 0 && *ini) return 0;
  if (st == INIFILE_ERR_TOO_LONG && line > 0) {
    std::snprintf(cfgMsg, sizeof cfgMsg,
                  "Unable to open specified file: %s: line %d is too long (%s); nothing was "
                  "applied",
                  path, line, fault);
  } else if (st == INIFILE_ERR_BAD_LINE) {
    std::snprintf(cfgMsg, sizeof cfgMsg,
                  "Unable to open specified file: %s: line %d cannot be read: %s; nothing "
                  "was applied",
                  path, line, fault);
  } else if (fault[0] != '\0') {
    setMsg("Unable to open specified file: %s: %s", path, fault);
  } else {
    setMsg("Unable to open specified file: %s", path);
  }
  return 1000;
}

}  // namespace

int configIniFile(const char* path, bool removeSecrets) {
  IniFile* ini = nullptr;
  if (readIniFile(path, &ini) != 0) return 1000;
  int st = validateFile(ini, "Validating: [%s] %s", true);
  std::vector<int> removals;
  if (st == 0) {
    clearLine();
    for (IniSection* s = inifileGetSection(ini, 0); s && st == 0; s = s->next) {
      const char* group = inifileGetSectionName(s);
      int fresh = 0;
      const int index = configGetIndexValue(s, &fresh);
      if (index < 0) {
        st = 1006;
        break;
      }
      SpcmpObjectEntry* list = nullptr;
      int count = 0;
      st = getconfigGetGroupObjects(group, index, &list, kListCapacity, &count);
      if (st != 0) break;
      for (IniKey* k = inifileGetKey(s, 0); k && st == 0; k = k->next) {
        const char* name = inifileGetKeyName(k);
        clearLine();
        spadm_progressf("Configuring: [%s] %s", group, name);
        if (index > 0 && !fresh && isEntryKey(name)) continue;
        const SpcmpObjectEntry* o = findObject(list, count, name);
        if (!o) {
          setMsg("ERROR: object name '%s' not found", name);
          st = 14;
          break;
        }
        std::string value;
        st = valueToWrite(o, inifileGetKeyValue(k), &value);
        if (st != 0) break;
        if ((o->attributes & OBJ_ATTR_SECRET) && removals.size() < static_cast<size_t>(kMaxRemovals))
          removals.push_back(inifileGetKeyLineNumber(k));
        st = configSetObjectValue(group, name, index, value.c_str());
        if (st != 0) {
          // What was refused, and where: the sections before it stay applied.
          const std::string earlier = cfgMsg[0] ? std::string(cfgMsg) + "\n" : std::string();
          std::snprintf(cfgMsg, sizeof cfgMsg,
                        "%sERROR: object %s of section [%s] (index %d) at line %d of config file was not set; the "
                        "lines before it were applied",
                        earlier.c_str(), name, group, index, inifileGetKeyLineNumber(k));
        }
      }
      getconfigGetGroupObjectsFree(list, count);
    }
  }
  clearLine();
  inifileClose(ini);
  if (removeSecrets && !removals.empty()) {
    int rs = configRemovePasswordsFromFile(path, removals.data(), static_cast<int>(removals.size()));
    if (st == 0) st = rs;
  }
  if (st == 0) spadm_msg(SPADM_MSG_OUT, "Configuration completed\n");
  return st;
}

int configVerifyConfigFile(const char* path) {
  IniFile* ini = nullptr;
  if (readIniFile(path, &ini) != 0) return 1000;
  int st = validateFile(ini, "Validating [%s] %s", false);
  inifileClose(ini);
  clearLine();
  if (st == 0) spadm_msg(SPADM_MSG_OUT, "Configuration file validated successfully");
  return st;
}

// ---------------------------------------------------------------- the command

namespace {

// The options of config, a bit each.
enum : unsigned {
  kConfigFile = 1u << 0,    // -f
  kConfigGroup = 1u << 1,   // -g
  kConfigObject = 1u << 2,  // -o
  kConfigIndex = 1u << 3,   // -i
  kConfigErase = 1u << 4,   // -p
  kConfigCheck = 1u << 5,   // -c
};

const SpadmValueOption kConfigValues[] = {
    {'f', kConfigFile, 160, "ERROR: filename too long", 2},
    {'g', kConfigGroup, 256, "ERROR: groupname too long", 19},
    {'o', kConfigObject, 256, "ERROR: objectname too long", 20},
};

// The command lines config takes: a file (-c checks it, -p erases its
// passwords after), or one object of a group (-i for an indexed group).
const SpadmForm kConfigForms[] = {
    {kConfigFile, kConfigGroup | kConfigIndex},
    {kConfigGroup | kConfigObject, kConfigFile | kConfigCheck | kConfigErase},
};

}  // namespace

int spadm_cmd_config(int argc, char* argv[]) {
  cfgMsg[0] = '\0';
  std::string values[3];  // -f, -g, -o, in the rows' order
  unsigned given = 0;
  int index = 0, result = 0;
  o3getoptReset();
  // Every option is read; an error of a later option replaces an earlier one's.
  for (int ch; (ch = o3getopt(argc, argv, "f:psg:i:o:wc")) != -1;) {
    const auto say = [](const char* message) { setMsg(message); };
    if (spadmTakeValue(kConfigValues, ch, optarg, values, &given, &result, say)) continue;
    switch (ch) {
      case 'i':
        spadmTakeIndex(optarg, &index, kConfigIndex, &given, &result, say);
        break;
      case 'p':
        given |= kConfigErase;
        break;
      case 'c':
        given |= kConfigCheck;
        break;
      case 's':
      case 'w':
        break;
      default:
        setMsg("ERROR: unknown option, or argument");
        result = 8;
        break;
    }
  }
  const std::string& file = values[0];
  const std::string& group = values[1];
  const std::string& object = values[2];
  const bool f = (given & kConfigFile) != 0, i = (given & kConfigIndex) != 0;
  const int firstValue = kivlegacy::optind;
  o3getoptReset();
  if (result != 0) {
    spadm_fw_msg(SPADM_MSG_OUT, cfgMsg);  // may quote the file's or the controller's text
    spadm_msg(SPADM_MSG_OUT, "\n");
    return result;
  }
  numGroups = kListCapacity;
  result = getconfigGetGroupList(&groupTable, &numGroups);
  if (result != 0) {
    groupTable = nullptr;
    numGroups = 0;
  }
  result = 0;
  std::string value;
  SpcmpObjectEntry* list = nullptr;
  int count = 0;
  do {
    if (!f) {
      if (argc - firstValue != 1) {
        DisplayCommandUsage("config");
        result = 9;
        break;
      }
      if (std::strlen(argv[firstValue]) > 256) {
        setMsg("ERROR: argument exceeds max length");
        result = 6;
        break;
      }
      value = argv[firstValue];
    }
    const SpadmForm* form = spadmMatchForm(kConfigForms, given);
    if (!form) {
      DisplayCommandUsage("config");
      result = 9;
      break;
    }
    if (form == &kConfigForms[0]) {
      result = (given & kConfigCheck) ? configVerifyConfigFile(file.c_str())
                                      : configIniFile(file.c_str(), (given & kConfigErase) != 0);
      break;
    }
    const SpcmpGroupEntry* entry = findGroup(group.c_str());
    if (!entry) {
      setMsg("ERROR: group \"%s\" is not found", group.c_str());
      result = 11;
      break;
    }
    if (entry->indexCount != 0 && !i) {
      setMsg("ERROR: -i <index> required for indexed group set");
      result = 13;
      break;
    }
    const SpcmpObjectEntry* rec = nullptr;
    int fs = getconfigGetGroupObjects(group.c_str(), i ? index : 0, &list, kListCapacity, &count);
    if (fs == 0) {
      rec = findObject(list, count, object.c_str());
    } else if (spadmIsXmlGeneration()) {
      // Without the record the value cannot be judged or hashed: stop.
      result = fs;
      break;
    } else {
      // The record the fetch would have built: the static dictionary's.
      // As findObject: an empty name finds no record.
      if (!object.empty())
        for (const SpcmpObjectEntry* so = entry->objects; so && so->id && !rec; ++so)
          if (so->name && std::strcmp(so->name, object.c_str()) == 0) rec = so;
    }
    if (!rec) {
      setMsg("ERROR: specified object name \"%s\" is not valid", object.c_str());
      result = 14;
      break;
    }
    if (!(rec->access & OBJ_ACCESS_WRITABLE)) {
      setMsg("ERROR: cannot write to a read only object");
      result = 36;
      break;
    }
    result = valueToWrite(rec, value.c_str(), &value);
    if (result != 0) break;
    const bool clearing = (entry->id == 9 || entry->id == 10) && rec->id == 3 && value.empty();
    char reason[256];
    if (!clearing && verifyDataSize(objectValueClass(rec->attributes), value.c_str(), reason) != 0) {
      std::snprintf(cfgMsg, sizeof cfgMsg, "%s ERROR: %s", g_hdr, reason);
      result = 33;
      break;
    }
    result = configSetObjectValue(group.c_str(), object.c_str(), i ? index : 0, value.c_str());
    if (result == 0) spadm_msg(SPADM_MSG_OUT, "Object value successfully modified\n");
  } while (false);

  if (result != 0 && cfgMsg[0]) {
    spadm_fw_msg(SPADM_MSG_OUT, cfgMsg);  // may quote the file's or the controller's text
    spadm_msg(SPADM_MSG_OUT, "\n");
  }
  getconfigGetGroupObjectsFree(list, count);
  getconfigGetGroupListFree(groupTable, numGroups);
  groupTable = nullptr;
  numGroups = 0;
  return result;
}

}  // namespace kivlegacy
