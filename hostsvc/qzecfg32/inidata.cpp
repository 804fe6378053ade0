// INI data commands and the data accessor registry.
#include <cctype>
#include <cstring>

#include "hostsvc/qzecfg32/qzecfg32.h"
#include "hostsvc/registry/cmdargs.h"
#include "hostsvc/registry/valias.h"

namespace {

// Writes, removes and copies INI data, and keeps product registrations in one section of a fixed
// INI file. SetINIEntry is the common way to set or remove an entry: CMDINISetData takes its
// target from the arguments, while the two registration commands fix the file and section and use
// the prefix as key. CMDINICopyData goes its own way, walking the source by section and key and
// writing each pair directly. Lists of names travel as NUL-separated strings closed by an empty
// one.
const char kDaIni[] = "qzdady32.ini";
const char kDaSection[] = "VUVRegistry";
const uint32_t kMaxPath = 255;

const UVCmdParamDesc kSetParams[] = {{"pathfname", SMNATIVE_STRING, 0, "the source pathfile name"},
                                     {"overwrite", SMNATIVE_BOOLN, 0, "overwrite old values; TRUE by default"},
                                     {"remove", SMNATIVE_BOOLN, 0, "if TRUE, removes a key or a section"},
                                     {"section", SMNATIVE_STRING, 0, "the section name"},
                                     {"key", SMNATIVE_STRING, 0, "the key name"},
                                     {"value", SMNATIVE_STRING, 0, "the value of the key"},
                                     {"fname", SMNATIVE_STRING, 0, "the source file name"},
                                     {"productid", SMNATIVE_u32, 0, "the product ID used to get path"}};
const UVCmdHelpDesc kSetHelp = {"Add, modify, or remove INI Data",
                                "The file name is required; either specify pathfname or both fname and\n"
                                "productid. By default, an existing value is overwritten; specify overwrite\n"
                                "to FALSE otherwise. The section, key and value parameters are required to\n"
                                "set the INI. To remove an entry in the INI, specify remove to TRUE;\n"
                                "specifying just the section removes the entire section in the INI; specifying\n"
                                "the section and key removes the key entry in that section in the INI.\n"
                                "Parameter pathfname supercedes fname if both are specified\n"
                                "Limit the path/file name length to 255",
                                kSetParams, 8};
const UVCmdParamDesc kCopyParams[] = {{"srcpfname", SMNATIVE_STRING, 0, "(required) source pathfile name"},
                                      {"dstpfname", SMNATIVE_STRING, 0, "(required) destination pathfile name"},
                                      {"skipsections", SMNATIVE_STRING, 0, "list of sections to skip"},
                                      {"skipkeys", SMNATIVE_STRING, 0, "list of section.keys to skip"},
                                      {"verbose", SMNATIVE_BOOLN, 0, "display verbose message"}};
const UVCmdHelpDesc kCopyHelp = {"Copies INI data from source to destination",
                                 "Data from source INI is copied over to destination INI (created if does not\n"
                                 "exist. Note that comments and empty sections are ignored (not copied).\n"
                                 "If skipsections is specified the named sections are not copied. If skipkeys\n"
                                 "is specified the named keys are not copied. The skipsections and skipkeys\n"
                                 "are in comma separated values. An item in skipkeys is of format SECTION.KEY.\n"
                                 "For example: 'skipsections=sec1,sec2' will skip section sec1 and sec2;\n"
                                 "skipkeys=sec2.key2,sec3.key3 will skip key2 in section sec2 and key3 in\n"
                                 "section sec3. Limit the pathfile name length to 255.",
                                 kCopyParams, 5};
const UVCmdParamDesc kAddDaParams[] = {{"prefix", SMNATIVE_STRING, 0, "(required) the Index Prefix; example \"is\""},
                                       {"product", SMNATIVE_STRING, 0, "(required) Product name; example \"instsvc\""},
                                       {"enable", SMNATIVE_BOOLN, 0, "enable the product, default is TRUE"}};
const UVCmdHelpDesc kAddDaHelp = {"Register a product and enable it in the Data Accessor INI", nullptr, kAddDaParams,
                                  3};
const UVCmdParamDesc kRemoveDaParams[] = {
    {"prefix", SMNATIVE_STRING, 0, "(required) VUV prefix to be removed; example \"uv\""}};
const UVCmdHelpDesc kRemoveDaHelp = {"Removes product registration from Data Accessor INI", nullptr, kRemoveDaParams,
                                     1};

bool TooLong(UVCmdControl* pCtl, const char* text) {
  if (strlen(text) <= kMaxPath) return false;
  UVCmdErrf(pCtl, "Error! Value (%s) exceeds max length of (%u)\n", text, kMaxPath);
  return true;
}

// A comma list of more than two characters as a double-NUL list in s.
bool SkipList(const char* text, SMSSUTF8Str* s) {
  // No list, or a text of at most two characters, leaves s untouched and counts as success.
  if (text == nullptr || strlen(text) <= 2) return true;
  if (SMSSUTF8StrAlloc(s, 256) == nullptr) return false;
  if (SMSSUTF8StrNCatUTF8Str(s, text, static_cast<uint32_t>(strlen(text) + 1)) == nullptr) return false;
  // Commas become terminators in place, so sec1,sec2 turns into the neighbouring strings sec1 and
  // sec2. Names are not trimmed: a blank after a comma stays part of the next name.
  for (char* p = s->pStr; *p; p++)
    if (*p == ',') *p = '\0';
  return true;
}

// Owns one buffer of VALIAS_KEYLIST_SIZE bytes and frees it on every way out of the scope. The
// allocation can fail, so users test p first. An Area must not be copied, as both copies would
// free the same buffer.
struct Area {
  Area() : p(static_cast<char*>(SMAllocMem(VALIAS_KEYLIST_SIZE))) {}
  ~Area() { SMFreeMem(p); }
  char* p;
};

// A null section asks for the section names, a given one for its key names, as the loops in
// CMDINICopyData expect. buf must hold VALIAS_KEYLIST_SIZE bytes, since that size is passed to the
// read.
int32_t ReadList(const char* section, const char* path, char* buf) {
  uint32_t size = VALIAS_KEYLIST_SIZE;
  return SMReadINIPathFileValue(section, nullptr, SM_INI_TYPE_UTF8, buf, &size, nullptr, 0, path, 1);
}

}  // namespace

// Sets one entry, or removes one when remove is nonzero; a null key with remove stands for the
// whole section. Removal is passed on to VAliasWriteText as a null value, so a value given
// together with remove is ignored.
int32_t SetINIEntry(UVCmdControl* pCtl, const char* iniPath, const char* section, const char* key, const char* value,
                    int32_t overwrite, int32_t remove) {
  if (pCtl == nullptr || iniPath == nullptr || section == nullptr) return -1;
  if (remove) {
    value = nullptr;
  } else {
    if (key == nullptr) UVCmdErrf(pCtl, "A value for key parameter is required to set the INI.\n");
    if (value == nullptr) UVCmdErrf(pCtl, "A value for value parameter is required to set the INI.\n");
    if (key == nullptr || value == nullptr) return 271;
  }
  // This check applies to removal too: with overwrite 0 an existing entry is reported and kept.
  // CMDRemoveDAReg therefore has to pass 1.
  if (!overwrite) {
    Area a;
    if (a.p == nullptr) return SM_STATUS_NO_MEMORY;
    uint32_t size = VALIAS_KEYLIST_SIZE;
    int32_t st = SMReadINIPathFileValue(section, key, SM_INI_TYPE_UTF8, a.p, &size, nullptr, 0, iniPath, 1);
    // A value too big for the buffer still exists, and so does a section without keys when no key
    // was given. Other failures count as absent, and the write goes ahead.
    bool exists = st == 0 || st == SM_STATUS_BUFFER_TOO_SMALL || (key == nullptr && st == SM_STATUS_SECTION_EMPTY);
    if (exists) {
      UVCmdErrf(pCtl, "The key: %s under section %s exist\n", key ? key : "", section);
      return 271;
    }
  }
  int32_t st = VAliasWriteText(section, key, value, iniPath);
  if (st == 0) return 0;
  if (remove) {
    // Having nothing to remove prints no error, but the status still goes back to the caller.
    if (st != SM_STATUS_NOTHING_TO_REMOVE) UVCmdErrf(pCtl, "Remove INI entry operation failed, status (%d)\n", st);
  } else {
    UVCmdErrf(pCtl, "Add/Update INI entry operation failed, status (%d)\n", st);
  }
  return st;
}

int32_t CMDINISetData(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kSetHelp);
  char path[512];
  const char* pathf = ArgText(argc, argv, "pathfname");
  if (pathf != nullptr) {
    if (TooLong(pCtl, pathf)) return 271;
    strcpy(path, pathf);
  } else {
    const char* fname = ArgText(argc, argv, "fname");
    uint32_t pid = 0;
    if (fname == nullptr || !ArgU32(argc, argv, "productid", &pid)) {
      UVCmdErrf(pCtl, "Please specify either pathfname or fname and productid\n");
      return 271;
    }
    char folder[256];
    uint32_t size = sizeof folder;
    int32_t st = SMGetPathByProductIDandType(static_cast<int32_t>(pid), SM_PATH_TYPE_INI, folder, &size);
    if (st != 0) {
      UVCmdErrf(pCtl, "Failed to get path from product ID(%u)\n", pid);
      return st;
    }
    // The 6 covers the five characters of /ini/ and the terminator. With size 240 and a file name
    // of 9 characters the sum is 255 and passes; a name of 10 is refused.
    if (size + strlen(fname) + 6 > kMaxPath) {
      UVCmdErrf(pCtl, "Error! Value (%s) exceeds max length of (%u)\n", folder, kMaxPath);
      return 271;
    }
    sprintf_s(path, sizeof path, "%s/ini/%s", folder, fname);
  }
  const char* section = ArgText(argc, argv, "section");
  if (section == nullptr) {
    UVCmdErrf(pCtl, "The section parameter is required.\n");
    return 271;
  }
  // A missing key or value goes on as null; SetINIEntry decides whether that is allowed, since
  // removing a section needs neither.
  return SetINIEntry(pCtl, path, section, ArgText(argc, argv, "key"), ArgText(argc, argv, "value"),
                     ArgBool(argc, argv, "overwrite", true) ? 1 : 0, ArgBool(argc, argv, "remove", false) ? 1 : 0);
}

// Copies pair by pair and stops at the first failed read or write; pairs written before that
// remain in the destination.
int32_t CMDINICopyData(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kCopyHelp);
  const char* src = ArgText(argc, argv, "srcpfname");
  const char* dst = ArgText(argc, argv, "dstpfname");
  if (src == nullptr || dst == nullptr) return 271;
  if (TooLong(pCtl, src) || TooLong(pCtl, dst)) return 271;
  SMSSUTF8Str skipSec = {nullptr, 0, 0}, skipKey = {nullptr, 0, 0};
  // Declared before the lists are filled, so every later return frees them, also when the second
  // SkipList fails after the first succeeded.
  struct Free {
    SMSSUTF8Str* a;
    SMSSUTF8Str* b;
    ~Free() {
      SMSSUTF8StrFree(a);
      SMSSUTF8StrFree(b);
    }
  } freeLists{&skipSec, &skipKey};
  if (!SkipList(ArgText(argc, argv, "skipsections"), &skipSec) || !SkipList(ArgText(argc, argv, "skipkeys"), &skipKey))
    return -1;
  bool verbose = ArgBool(argc, argv, "verbose", false);
  Area sections, keys, value;
  if (sections.p == nullptr || keys.p == nullptr || value.p == nullptr) return SM_STATUS_NO_MEMORY;
  // verbose controls this line alone; the notices about skipped sections and keys are printed
  // regardless.
  if (verbose) UVCmdOutf(pCtl, "Processing source (%s) destination (%s)\n", src, dst);
  int32_t st = ReadList(nullptr, src, sections.p);
  if (st == SM_STATUS_SECTION_NOT_FOUND) {
    UVCmdErrf(pCtl, "Warning, there are no sections to process\n");
    return 0;
  }
  if (st != 0) {
    UVCmdErrf(pCtl, "Failed to read the source (%s) status (%d)\n", src, st);
    return st;
  }
  // Each step moves past a name and its terminator, and the empty string at the end of the list
  // stops the loop. The key list is read anew for each section, so it needs a buffer apart from
  // this one.
  for (const char* s = sections.p; *s; s += strlen(s) + 1) {
    if (NNSVContainsString(skipSec.pStr, s, 0)) {
      UVCmdOutf(pCtl, "Section (%s) skipped\n", s);
      continue;
    }
    st = ReadList(s, src, keys.p);
    if (st == SM_STATUS_SECTION_EMPTY) {
      UVCmdOutf(pCtl, "The section: %s is empty, it will be skipped.\n", s);
      continue;
    }
    if (st != 0) {
      UVCmdErrf(pCtl, "Failed to read the source (%s) status (%d)\n", src, st);
      return st;
    }
    for (const char* k = keys.p; *k; k += strlen(k) + 1) {
      char pair[VALIAS_VALUE_SIZE];
      // Section sec2 and key key2 give sec2.key2 for the lookup. If the pair cannot be formatted
      // there is no lookup, and the key is copied.
      if (sprintf_s(pair, sizeof pair, "%s.%s", s, k) >= 0 && NNSVContainsString(skipKey.pStr, pair, 0)) {
        UVCmdOutf(pCtl, "Section.Key (%s) skipped\n", pair);
        continue;
      }
      uint32_t size = VALIAS_KEYLIST_SIZE;
      // size is set anew for each key because the read gets its address and may change it.
      st = SMReadINIPathFileValue(s, k, SM_INI_TYPE_UTF8, value.p, &size, nullptr, 0, src, 1);
      if (st != 0) {
        UVCmdErrf(pCtl, "Failed to read the source (%s) status (%d)\n", src, st);
        return st;
      }
      st = VAliasWriteText(s, k, value.p, dst);
      if (st != 0) {
        UVCmdErrf(pCtl, "Can't write to INI (%s) section (%s) key(%s)\n", dst, s, k);
        return st;
      }
    }
  }
  return 0;
}

int32_t CMDAddDAReg(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kAddDaHelp);
  const char* prefix = ArgText(argc, argv, "prefix");
  const char* product = ArgText(argc, argv, "product");
  if (prefix == nullptr || prefix[0] == '\0' || product == nullptr) return 271;
  // byId lives outside the block because name may point at its text until value is built.
  SMText byId(nullptr);
  const char* name = product;
  // A leading digit marks a product ID, which is turned into its name, so a name beginning with a
  // digit is not taken as a name. The cast keeps isdigit defined for bytes above 127.
  if (isdigit(static_cast<unsigned char>(product[0]))) {
    uint32_t id = 0;
    if (SMXLTUTF8ToTypeValue(product, &id, sizeof id, SM_VTYPE_U32) != 0) return 271;
    byId.p = SMProductIDToSID(static_cast<int32_t>(id));
    if (byId.p == nullptr) return 271;
    name = byId.p;
  }
  if (SMProductSIDToID(name) == 0) return 271;
  char value[512];
  // For product instsvc with enable left out, the stored value is instsvc,true.
  if (sprintf_s(value, sizeof value, "%s,%s", name, ArgBool(argc, argv, "enable", true) ? "true" : "false") < 0)
    return 271;
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kDaIni));
  if (path.p == nullptr) return -1;
  // Overwrite is on, so registering a prefix again replaces its product and its enable state.
  return SetINIEntry(pCtl, path.p, kDaSection, prefix, value, 1, 0);
}

int32_t CMDRemoveDAReg(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kRemoveDaHelp);
  const char* prefix = ArgText(argc, argv, "prefix");
  // The prefix has to be present because SetINIEntry takes a null key with remove as the whole
  // section, which here holds all registrations.
  if (prefix == nullptr || prefix[0] == '\0') return 271;
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kDaIni));
  if (path.p == nullptr) return -1;
  return SetINIEntry(pCtl, path.p, kDaSection, prefix, nullptr, 1, 1);
}
