// Local response action entries of the instrumentation service.
#include <cstring>

#include "hostsvc/qzicfg32/qzicfg32.h"
#include "hostsvc/registry/cmdargs.h"
#include "hostsvc/registry/valias.h"

namespace {

// Maintains the local response action entries in one INI file, where an action type is recorded in
// two places. A list section, one for responses and one for protect actions, maps an ordinal key
// to the type number, and a section named after that number holds the attributes. The add handlers
// parse all words, claim the list entry through FindNextOrdinal and then write the attributes. The
// remove handlers share RemoveFromList, which drops the list key before it turns to the
// attributes.
const char kLraIni[] = "qzlrdy32.ini";
const char kRespList[] = "LRA Resp Configuration Section";
const char kProtList[] = "Prot Object Config";

#define TYPE_PARAM \
  { "type", SMNATIVE_s32, 0, "type of response action" }
#define UPDATE_PARAM \
  { "update", SMNATIVE_BOOLN, 0, "overwrite existing values if TRUE, default is FALSE" }
const UVCmdParamDesc kRespParams[] = {TYPE_PARAM,
                                      {"settings", SMNATIVE_u32, 0, "BIT(0) - beep, BIT(1) - alert, ..."},
                                      {"epfname", SMNATIVE_STRING, 0, "executable path filename"},
                                      UPDATE_PARAM};
const UVCmdParamDesc kProtParams[] = {TYPE_PARAM,
                                      {"activatetimeout", SMNATIVE_s32, 0, "timeout for activation"},
                                      {"rechecktimeout", SMNATIVE_s32, 0, "timeout for recheck"},
                                      {"condition", SMNATIVE_u32, 0, "condition to activate protect action"},
                                      {"canbeforced", SMNATIVE_BOOLN, 0, "if the action can be forced, TRUE or FALSE"},
                                      UPDATE_PARAM};
const UVCmdParamDesc kRemoveParams[] = {{"type", SMNATIVE_s32, 0, "type of response action to be removed"}};
const UVCmdHelpDesc kAddRespHelp = {"Write LRA response configure into INI file.\n",
                                    "Used to write LRA response configuration into INI file.\n"
                                    "Command should include the response type, the settings and the path filename.\n",
                                    kRespParams, 4};
const UVCmdHelpDesc kAddProtHelp = {
    "Write LRA response configure into INI file.\n",
    "Used to write LRA protect configuration into INI file.\n"
    "Command should include the type, activation timeout, recheck timeout and if the action can be forced.\n",
    kProtParams, 6};
const UVCmdHelpDesc kRemoveRespHelp = {"Removes LRA response configuration from INI", nullptr, kRemoveParams, 1};
const UVCmdHelpDesc kRemoveProtHelp = {"Removes protected LRA response configuration from INI", nullptr, kRemoveParams,
                                       1};

// Returns an allocated path, or null; the callers hand it to an SMText, which frees it on every
// return.
char* LraPath() { return SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_INST_SVC, SM_PATH_TYPE_INI, "ini", kLraIni); }

// Writes the list entry of a type (a new ordinal, or its own on update).
int32_t WriteListEntry(UVCmdControl* pCtl, const char* path, const char* list, const char* keyFmt, const char* typeText,
                       bool update) {
  // With update set, a type that is already listed gets its own ordinal back, and one that is not
  // listed gets a free ordinal as in a plain add.
  int32_t ord = FindNextOrdinal(pCtl, typeText, update ? static_cast<uint32_t>(VALIAS_FLAG_UPDATE) : 0u, path, list);
  // -2 is the duplicate answer of FindNextOrdinal and gets a status of its own; other negative
  // results become -1.
  if (ord == -2) return VALIAS_STATUS_DUPLICATE;
  if (ord < 0) return -1;
  char key[64];
  // The format supplies the key's prefix: ordinal 3 with "lrarespid.0x%02x" gives
  // "lrarespid.0x03".
  if (sprintf_s(key, sizeof key, keyFmt, static_cast<unsigned>(ord)) < 0) return SM_STATUS_NO_MEMORY;
  return VAliasWriteText(list, key, typeText, path);
}

// The attribute keys of a protected object action. The type's attribute
// section is shared with its response action, whose keys stay.
const char* const kProtKeys[] = {"activateTimeout", "reCheckTimeout", "condition", "canBeForced", nullptr};

// Removes the given keys of a type's attribute section, and the section once
// nothing is left in it: 0 when something was removed, 264 when nothing was
// there, or the status of a failing removal.
int32_t RemoveAttributes(const char* section, const char* const* attrKeys, const char* path, char* keys) {
  int32_t st = SM_STATUS_NOTHING_TO_REMOVE;
  for (const char* const* a = attrKeys; *a; ++a) {
    // A null value asks for the key's removal. A key that is missing is no failure, so a section
    // holding just some of the keys is still cleared of those.
    int32_t r = VAliasWriteText(section, *a, nullptr, path);
    if (r == 0)
      st = 0;
    else if (r != SM_STATUS_NOTHING_TO_REMOVE)
      return r;
  }
  // Reads what is left after the removals. With report false nothing is printed, so a null control
  // is enough.
  int32_t left = VAliasReadKeyList(nullptr, section, path, path, keys, false);
  // Other keys in the section, such as "settings" of the response action, make this read return
  // something else, and the section then stays.
  if (left == SM_STATUS_SECTION_EMPTY) return VAliasWriteText(section, nullptr, nullptr, path);
  return st;
}

// Removes the type's key from one list, then the type's attribute section, or
// only the given keys of it.
int32_t RemoveFromList(UVCmdControl* pCtl, int32_t type, const char* list, const char* const* attrKeys) {
  SMText path(LraPath());
  if (path.p == nullptr) return -1;
  // Receives the list's key names, and is reused by RemoveAttributes once the loop below is done
  // with it.
  char* keys = static_cast<char*>(SMAllocMem(VALIAS_KEYLIST_SIZE));
  char* value = static_cast<char*>(SMAllocMem(VALIAS_KEYLIST_SIZE));
  int32_t st = SM_STATUS_NO_MEMORY;
  if (keys != nullptr && value != nullptr) {
    char typeText[16];
    // Types are stored as decimal text, so the number is formatted once and serves both as the
    // value to look for and as the name of the attribute section.
    sprintf_s(typeText, sizeof typeText, "%d", type);
    st = VAliasReadKeyList(pCtl, list, path.p, path.p, keys, true);
    if (st == 0) {
      // The names lie one after another, each ended by NUL, and an empty name ends the list.
      for (const char* k = keys; *k; k += strlen(k) + 1) {
        if (VAliasReadValue(list, k, path.p, value) == 0 && strcmp(value, typeText) == 0) {
          VAliasWriteText(list, k, nullptr, path.p);
          // Leaving at the first match also ends the use of keys, whose contents belong to the
          // list as it was before the removal.
          break;
        }
      }
      // Runs whether or not a list key matched, and its status becomes the result. Null attrKeys
      // deletes the whole section.
      st = attrKeys ? RemoveAttributes(typeText, attrKeys, path.p, keys)
                    : VAliasWriteText(typeText, nullptr, nullptr, path.p);
    }
  }
  SMFreeMem(keys);
  SMFreeMem(value);
  return st;
}

}  // namespace

// The response form of the removal, exported so that it can be called without argument words; null
// attribute keys make it delete the type's whole section.
int32_t RemoveLRAEntry(UVCmdControl* pCtl, int32_t type) { return RemoveFromList(pCtl, type, kRespList, nullptr); }

int32_t CMDAddLRARespConfig(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kAddRespHelp);
  int32_t type = 0;
  uint32_t settings = 0;
  bool update = false;
  const char* epf = ArgText(argc, argv, "epfname");
  // All four words are required, update included, and they are checked before the file is touched.
  if (!ArgS32(argc, argv, "type", &type) || !ArgU32(argc, argv, "settings", &settings) || epf == nullptr ||
      !ArgBoolStrict(argc, argv, "update", &update))
    return 271;
  SMText path(LraPath());
  if (path.p == nullptr) return -1;
  char typeText[16];
  sprintf_s(typeText, sizeof typeText, "%d", type);
  // The list entry comes first: a duplicate type is refused here, before the attributes already
  // stored for it could be overwritten.
  int32_t st = WriteListEntry(pCtl, path.p, kRespList, "lrarespid.0x%02x", typeText, update);
  if (st != 0) return st;
  // Each write returns at its first failure, and what was written before it stays in the file.
  st = SMWriteINIPathFileValue(typeText, "settings", SM_INI_TYPE_U32, &settings, 4, path.p, 1);
  if (st != 0) return st;
  return VAliasWriteText(typeText, "epfName", epf, path.p);
}

int32_t CMDAddLRAProtConfig(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kAddProtHelp);
  int32_t type = 0, activate = 0, recheck = 0;
  uint32_t condition = 0;
  bool forced = false, update = false;
  if (!ArgS32(argc, argv, "type", &type) || !ArgS32(argc, argv, "activatetimeout", &activate) ||
      !ArgS32(argc, argv, "rechecktimeout", &recheck) || !ArgU32(argc, argv, "condition", &condition) ||
      !ArgBoolStrict(argc, argv, "canbeforced", &forced) || !ArgBoolStrict(argc, argv, "update", &update))
    return 271;
  SMText path(LraPath());
  if (path.p == nullptr) return -1;
  char typeText[16];
  sprintf_s(typeText, sizeof typeText, "%d", type);
  int32_t st = WriteListEntry(pCtl, path.p, kProtList, "lraprotid.0x%02x", typeText, update);
  if (st != 0) return st;
  // The boolean is written from a two-byte value, matching the size of 2 given in its row below.
  int16_t forced16 = forced ? 1 : 0;
  const struct {
    const char* key;
    int32_t type;
    const void* value;
    uint32_t size;
  } attrs[] = {{kProtKeys[0], SM_INI_TYPE_S32, &activate, 4},
               {kProtKeys[1], SM_INI_TYPE_S32, &recheck, 4},
               {kProtKeys[2], SM_INI_TYPE_U32, &condition, 4},
               {kProtKeys[3], SM_INI_TYPE_BOOLEAN, &forced16, 2}};
  for (const auto& a : attrs) {
    st = SMWriteINIPathFileValue(typeText, a.key, a.type, a.value, a.size, path.p, 1);
    if (st != 0) return st;
  }
  return 0;
}

int32_t CMDRemoveLRARespConfig(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kRemoveRespHelp);
  int32_t type = 0;
  if (!ArgS32(argc, argv, "type", &type)) return 271;
  return RemoveLRAEntry(pCtl, type);
}

int32_t CMDRemoveLRAProtConfig(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kRemoveProtHelp);
  int32_t type = 0;
  if (!ArgS32(argc, argv, "type", &type)) return 271;
  // Passing the key names limits the removal to the protect attributes, so the response settings
  // of the same type survive.
  return RemoveFromList(pCtl, type, kProtList, kProtKeys);
}
