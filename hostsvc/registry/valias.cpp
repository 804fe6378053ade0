// The plug-in alias registry engine. Of the bounds-checked set it uses only
// sprintf_s, which qzicfg32 takes from the support library.
#include "hostsvc/registry/valias.h"

#include <cstdlib>
#include <cstring>

// Keeps lists of aliases in INI files. A list section holds keys made of a prefix and an ordinal,
// each with an alias name as its value, and every alias can have a section of its own name with
// its attributes. Adding picks a free ordinal through FindNextOrdinal, writes the list key, shifts
// the names if the alias must precede another, and then writes the attributes. Removing and
// listing look at both places, so an alias found in just one of them is handled too. The ordinal
// map is shared state that FindNextOrdinal rebuilds for each list it reads.
uint8_t gINIAliasOrdinalMap[VALIAS_MAX_ORDINALS];
int16_t gInitFlag;

namespace {

// Buffers of the engine, freed at the end of each call.
struct Buf {
  // The buffer starts zeroed, so it reads as an empty list or text until something is stored. p is
  // null when the allocation failed, and users must test it.
  explicit Buf(uint32_t size) : p(static_cast<char*>(SMAllocMem(size))) {
    if (p) memset(p, 0, size);
  }
  ~Buf() { SMFreeMem(p); }
  char* p;
};

struct Path {
  // Builds the path of the kind's INI file. The support library allocates this text, hence a
  // different free function from that of Buf.
  explicit Path(const VAliasKind* kind)
      : p(SMMakePathFileNameByPIDAndType(kind->productId, SM_PATH_TYPE_INI, "ini", kind->iniFile)) {}
  ~Path() { SMFreeGeneric(p); }
  char* p;
};

// A section that exists without keys still counts as set, so that RemoveVAliasEntry deletes it
// too.
bool IsSet(int32_t st) { return st == 0 || st == SM_STATUS_SECTION_EMPTY; }

}  // namespace

int32_t VAliasReadKeyList(UVCmdControl* pCtl, const char* section, const char* iniPath, const char* iniName, char* buf,
                          bool report) {
  uint32_t size = VALIAS_KEYLIST_SIZE;
  // A null key asks for the names of all keys in the section. They arrive one after another, each
  // ended by NUL, with an empty name last; buf must hold VALIAS_KEYLIST_SIZE bytes.
  int32_t st = SMReadINIPathFileValue(section, nullptr, SM_INI_TYPE_UTF8, buf, &size, nullptr, 0, iniPath, 1);
  // Without report the status is returned silently, and pCtl and iniName are not used, so both may
  // be null.
  if (st == 0 || !report) return st;
  if (st == SM_STATUS_FILE_NOT_FOUND)
    UVCmdErrf(pCtl, "Failed to find INI: %s\n", iniName);
  else if (st == SM_STATUS_SECTION_NOT_FOUND || st == SM_STATUS_SECTION_EMPTY)
    UVCmdErrf(pCtl, "The INI %s has no entries\n", iniName);
  else
    UVCmdErrf(pCtl, "Failed to read INI: %s status: %d\n", iniName, st);
  return st;
}

int32_t VAliasReadValue(const char* section, const char* key, const char* iniPath, char* buf) {
  // The size is fixed here, so buf must have room for VALIAS_VALUE_SIZE bytes.
  uint32_t size = VALIAS_VALUE_SIZE;
  return SMReadINIPathFileValue(section, key, SM_INI_TYPE_UTF8, buf, &size, nullptr, 0, iniPath, 1);
}

int32_t VAliasWriteText(const char* section, const char* key, const char* value, const char* iniPath) {
  // The size includes the ending NUL: "abc" is written with 4. A null value with size 0 removes
  // the key, and a null key as well removes the section.
  return SMWriteINIPathFileValue(section, key, SM_INI_TYPE_UTF8, value,
                                 value ? static_cast<uint32_t>(strlen(value) + 1) : 0, iniPath, 1);
}

void PopAliasInit(void) {
  if (gInitFlag == 0) {
    memset(gINIAliasOrdinalMap, 0, sizeof gINIAliasOrdinalMap);
    gInitFlag = 1;
  }
}

int32_t FindNextOrdinal(UVCmdControl* pCtl, const char* aliasName, uint32_t flags, const char* iniPath,
                        const char* listSection) {
  // Returns an ordinal from 0 up, -2 for an alias that is already listed, or -1 for other
  // failures. Callers rely on -2 to tell a duplicate apart.
  PopAliasInit();
  if (pCtl == nullptr || aliasName == nullptr || iniPath == nullptr) return -1;
  // The map holds the ordinals of this list only, so an add finds every
  // ordinal its own list has free.
  memset(gINIAliasOrdinalMap, 0, sizeof gINIAliasOrdinalMap);
  Buf keys(VALIAS_KEYLIST_SIZE), value(VALIAS_VALUE_SIZE);
  if (keys.p == nullptr || value.p == nullptr) return -1;
  // A list that can't be read counts as empty, so the first alias of a new file or section gets
  // ordinal 0.
  if (VAliasReadKeyList(pCtl, listSection, iniPath, nullptr, keys.p, false) != 0) keys.p[0] = '\0';
  for (const char* k = keys.p; *k; k += strlen(k) + 1) {
    // The last dot is the one that counts, so a prefix may contain dots itself. Keys without a dot
    // carry no ordinal and are skipped.
    const char* dot = strrchr(k, '.');
    if (dot == nullptr) continue;
    uint8_t ord = 0;
    // Hexadecimal is tried before decimal, and a key whose ending is neither is ignored.
    if (SMXLTUTF8ToTypeValue(dot + 1, &ord, 1, SM_VTYPE_HEX_FLAG | SM_VTYPE_U8) != 0 &&
        SMXLTUTF8ToTypeValue(dot + 1, &ord, 1, SM_VTYPE_U8) != 0)
      continue;
    // Must come before the map is indexed with the ordinal.
    if (ord >= VALIAS_MAX_ORDINALS) {
      UVCmdErrf(pCtl, "Alias ordinal read: %u is out of bounds, max: %u\n", ord,
                static_cast<unsigned>(VALIAS_MAX_ORDINALS));
      return -1;
    }
    gINIAliasOrdinalMap[ord] = 1;
    if (VAliasReadValue(listSection, k, iniPath, value.p) == 0 && strcmp(value.p, aliasName) == 0) {
      // An update reuses the ordinal the alias already has, so its list key is rewritten in place.
      // The map is only partly filled on this return.
      if (flags & VALIAS_FLAG_UPDATE) return ord;
      UVCmdErrf(pCtl, "Error! Duplicate alias name (%s) found\n", aliasName);
      return -2;
    }
  }
  // The lowest free ordinal wins: with 0, 1 and 3 taken, the result is 2. A full map ends in -1.
  for (int32_t i = 0; i < VALIAS_MAX_ORDINALS; i++)
    if (gINIAliasOrdinalMap[i] == 0) return i;
  return -1;
}

int32_t FindMatchingPopAlias(const char* aliasName, const char* listSection, const char* iniPath, const char* keyList,
                             const char** pKeyPos) {
  if (aliasName == nullptr || keyList == nullptr || pKeyPos == nullptr) return 0;
  Buf value(VALIAS_VALUE_SIZE);
  if (value.p == nullptr) return 0;
  // The search starts at *pKeyPos when it is set and at the start of the list otherwise. *pKeyPos
  // changes only on a match.
  const char* k = *pKeyPos ? *pKeyPos : keyList;
  for (; *k; k += strlen(k) + 1) {
    if (VAliasReadValue(listSection, k, iniPath, value.p) == 0 && strcmp(value.p, aliasName) == 0) {
      *pKeyPos = k;
      return 1;
    }
  }
  return 0;
}

int32_t InsertPopAlias(const char* aliasName, const char* keyPos, const char* listSection, const char* iniPath) {
  if (aliasName == nullptr || keyPos == nullptr) return -1;
  Buf carried(VALIAS_VALUE_SIZE), read(VALIAS_VALUE_SIZE);
  if (carried.p == nullptr || read.p == nullptr) return SM_STATUS_NO_MEMORY;
  if (strlen(aliasName) >= VALIAS_VALUE_SIZE) return -1;
  strcpy(carried.p, aliasName);
  int32_t st = -1;
  // Moves names, not keys. With the values A, B, C, X and keyPos at B's key, X is written over B,
  // B over C and C over X, which gives A, X, B, C. The last name carried is dropped; that is
  // harmless when the alias's own new key ends the list, as here.
  for (const char* k = keyPos; *k; k += strlen(k) + 1) {
    // A key that can't be read keeps its place and value, and the carried name goes on to the next
    // key.
    if (VAliasReadValue(listSection, k, iniPath, read.p) != 0) continue;
    st = VAliasWriteText(listSection, k, carried.p, iniPath);
    memcpy(carried.p, read.p, VALIAS_VALUE_SIZE);
  }
  return st;
}

int32_t AddPrecedingVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const VAliasData* data,
                                const char* iniPath) {
  Buf keys(VALIAS_KEYLIST_SIZE);
  if (keys.p == nullptr) return SM_STATUS_NO_MEMORY;
  // Read after AddVAliasEntry has written the new key, because the shift needs that key as the
  // slot for the last name.
  int32_t st = VAliasReadKeyList(pCtl, kind->listSection, iniPath, kind->iniFile, keys.p, true);
  if (st != 0) return st;
  const char* pos = keys.p;
  if (FindMatchingPopAlias(data->loadBefore, kind->listSection, iniPath, keys.p, &pos))
    return InsertPopAlias(data->aliasName, pos, kind->listSection, iniPath);
  // When loadBefore is not in the list, the alias stays at the key it was given, and that counts
  // as success.
  return 0;
}

// Removes the list key that names the alias; true when there was one.
static bool RemoveListKey(const char* section, const char* alias, const char* iniPath, int32_t* pStatus) {
  Buf keys(VALIAS_KEYLIST_SIZE), value(VALIAS_VALUE_SIZE);
  *pStatus = 0;
  if (keys.p == nullptr || value.p == nullptr) {
    *pStatus = SM_STATUS_NO_MEMORY;
    return false;
  }
  // Reads the list without a message, since a missing entry is for the caller to judge.
  uint32_t size = VALIAS_KEYLIST_SIZE;
  *pStatus = SMReadINIPathFileValue(section, nullptr, SM_INI_TYPE_UTF8, keys.p, &size, nullptr, 0, iniPath, 1);
  if (*pStatus != 0) return false;
  // Stops at the first key whose value is the alias; later keys with the same value would stay.
  for (const char* k = keys.p; *k; k += strlen(k) + 1) {
    if (VAliasReadValue(section, k, iniPath, value.p) == 0 && strcmp(value.p, alias) == 0) {
      *pStatus = VAliasWriteText(section, k, nullptr, iniPath);
      return *pStatus == 0;
    }
  }
  return false;
}

int32_t AddVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const VAliasData* data) {
  if (kind == nullptr || data == nullptr || data->aliasName == nullptr) return -1;
  Path path(kind);
  if (path.p == nullptr) return -1;
  // An update that moves the alias takes its current key out first, so the
  // alias is listed once and the shift below loses no other alias.
  if ((data->flags & VALIAS_FLAG_UPDATE) && data->loadBefore != nullptr) {
    int32_t st = 0;
    RemoveListKey(kind->listSection, data->aliasName, path.p, &st);
  }
  // After the removal above the alias is no longer listed and gets the lowest free ordinal. An
  // update without loadBefore keeps its old one.
  int32_t ord = FindNextOrdinal(pCtl, data->aliasName, data->flags, path.p, kind->listSection);
  if (ord == -2) return VALIAS_STATUS_DUPLICATE;
  if (ord < 0) return -1;
  char key[256];
  // The ordinal is written with two hexadecimal digits, so 10 becomes "0x0A", a form
  // FindNextOrdinal reads back.
  if (sprintf_s(key, sizeof key, "%s.0x%02X", kind->keyPrefix, static_cast<unsigned>(ord)) < 0) return -1;
  int32_t st = VAliasWriteText(kind->listSection, key, data->aliasName, path.p);
  if (st != 0) return st;
  if (data->loadBefore != nullptr) {
    st = AddPrecedingVAliasEntry(pCtl, kind, data, path.p);
    if (st != 0) return st;
  }
  const char* startup = nullptr;
  // If several start flags are set, automatic goes before manual and manual before disabled. With
  // none of them startup stays null and the stored value is not touched.
  if (data->flags & VALIAS_FLAG_AUTOMATIC)
    startup = kind->startAutomatic;
  else if (data->flags & VALIAS_FLAG_MANUAL)
    startup = kind->startManual;
  else if (data->flags & VALIAS_FLAG_DISABLED)
    startup = kind->startDisabled;
  const struct {
    const char* key;
    const char* value;
  } attrs[] = {{kind->imageKey, data->imagePath},
               {kind->displayKey, data->displayName},
               {kind->dispatchKey, data->dispatchFn},
               {kind->startupKey, startup},
               {kind->dependKey, data->dependencies}};
  for (const auto& a : attrs) {
    // A null key name means the kind has no such attribute, and a null value means none was given.
    // In an update, attributes not given thus keep their stored text.
    if (a.key == nullptr || a.value == nullptr) continue;
    st = VAliasWriteText(data->aliasName, a.key, a.value, path.p);
    if (st != 0) return st;
  }
  return 0;
}

int32_t RemoveVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const char* aliasName) {
  if (kind == nullptr || aliasName == nullptr) return -1;
  Path path(kind);
  if (path.p == nullptr) return -1;
  Buf keys(VALIAS_KEYLIST_SIZE);
  if (keys.p == nullptr) return SM_STATUS_NO_MEMORY;
  // Done for its status and message: a missing file or an empty list ends the removal here. The
  // names themselves are not used, and the buffer serves again below.
  int32_t st = VAliasReadKeyList(pCtl, kind->listSection, path.p, kind->iniFile, keys.p, true);
  if (st != 0) return st;
  int32_t removeSt = 0;
  bool removedKey = RemoveListKey(kind->listSection, aliasName, path.p, &removeSt);
  uint32_t size = VALIAS_KEYLIST_SIZE;
  bool section =
      IsSet(SMReadINIPathFileValue(aliasName, nullptr, SM_INI_TYPE_UTF8, keys.p, &size, nullptr, 0, path.p, 1));
  // The section goes even if the list had no key for the alias, which clears leftovers of an entry
  // that was only half there.
  if (section && VAliasWriteText(aliasName, nullptr, nullptr, path.p) != 0) return -1;
  if (removedKey || section) return 0;
  UVCmdErrf(pCtl, "Error! There are no entries for alias name (%s)\n", aliasName);
  return VALIAS_STATUS_NO_ENTRIES;
}

// Prints the attributes of an alias as "...key=value".
static void ListAttributes(UVCmdControl* pCtl, const char* alias, const char* iniPath) {
  // Needs buffers of its own, because ListVAliasEntries is still walking its key list while this
  // runs.
  Buf keys(VALIAS_KEYLIST_SIZE), value(VALIAS_VALUE_SIZE);
  if (keys.p == nullptr || value.p == nullptr) return;
  uint32_t size = VALIAS_KEYLIST_SIZE;
  if (SMReadINIPathFileValue(alias, nullptr, SM_INI_TYPE_UTF8, keys.p, &size, nullptr, 0, iniPath, 1) != 0) return;
  for (const char* k = keys.p; *k; k += strlen(k) + 1)
    if (VAliasReadValue(alias, k, iniPath, value.p) == 0) UVCmdOutf(pCtl, "...%s=%s\n", k, value.p);
}

int32_t ListVAliasEntries(UVCmdControl* pCtl, const VAliasKind* kind, const char* aliasName, int32_t details) {
  if (kind == nullptr) return -1;
  Path path(kind);
  if (path.p == nullptr) return -1;
  Buf keys(VALIAS_KEYLIST_SIZE), value(VALIAS_VALUE_SIZE);
  if (keys.p == nullptr || value.p == nullptr) return SM_STATUS_NO_MEMORY;
  uint32_t size = VALIAS_KEYLIST_SIZE;
  int32_t st =
      SMReadINIPathFileValue(kind->listSection, nullptr, SM_INI_TYPE_UTF8, keys.p, &size, nullptr, 0, path.p, 1);
  if (st == SM_STATUS_SECTION_EMPTY) {
    keys.p[0] = '\0';  // an empty list section lists nothing
  } else if (st != 0) {
    // Reads again through the reporting reader, which prints the message that fits the failure and
    // returns its status.
    return VAliasReadKeyList(pCtl, kind->listSection, path.p, kind->iniFile, keys.p, true);
  }
  for (const char* k = keys.p; *k; k += strlen(k) + 1) {
    if (VAliasReadValue(kind->listSection, k, path.p, value.p) != 0) continue;
    if (aliasName != nullptr && strcmp(value.p, aliasName) != 0) continue;
    UVCmdOutf(pCtl, "%s\n", value.p);
    if (details) ListAttributes(pCtl, value.p, path.p);
    // A named alias is printed once, at its first list key. Without a name the loop goes through
    // the whole list.
    if (aliasName != nullptr) return 0;
  }
  if (aliasName == nullptr) return 0;
  // The named alias is not in the list, but a section of its name may still exist and is then
  // shown. The key buffer is free for reuse now that the walk is over.
  size = VALIAS_KEYLIST_SIZE;
  st = SMReadINIPathFileValue(aliasName, nullptr, SM_INI_TYPE_UTF8, keys.p, &size, nullptr, 0, path.p, 1);
  if (st == 0) {
    UVCmdOutf(pCtl, "%s\n", aliasName);
    if (details) ListAttributes(pCtl, aliasName, path.p);
    return 0;
  }
  // An empty section still proves that the alias exists, so the message is followed by success and
  // not by the no-entries status.
  if (st == SM_STATUS_SECTION_EMPTY) {
    UVCmdErrf(pCtl, "Attribute section (%s) exist but no entries\n", aliasName);
    return 0;
  }
  UVCmdErrf(pCtl, "Error! There are no entries for alias name (%s)\n", aliasName);
  return VALIAS_STATUS_NO_ENTRIES;
}
