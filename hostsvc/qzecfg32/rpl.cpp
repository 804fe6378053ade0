// Required privilege levels of data-manager requests.
#include <cstring>

#include "hostsvc/qzecfg32/qzecfg32.h"
#include "hostsvc/registry/cmdargs.h"

// Sets the privilege level that SMIL requests require, for all requests, for one request type or
// for a list of subtypes. Each command first checks its arguments and returns 271 after naming the
// bad one, then builds the INI path, writes through WriteLevel and prints the outcome through
// Report. The three commands differ only in the section and key they write. Nothing is written
// until every argument has been accepted.
QZ_TEXT gSMILCommandSuccessMsg[] = "Command completed successfully\n";
QZ_TEXT gSMILCommandFailureMsg[] = "\nError! Command failed: %d\n";
QZ_TEXT gSMILInvalidParmMsg[] = "\nError! Missing or invalid parameter: %s\n";
QZ_TEXT gSMILDefaultStr[] = "default";

namespace {

const char kDmIni[] = "qzdmdy32.ini";

#define PRIV_PARAM \
  { "privlevel", SMNATIVE_STRING, 0, "(req.) required privilege level or 'default'" }
#define TYPE_PARAM \
  { "reqtype", SMNATIVE_u32, 0, "(req.) request type" }
const UVCmdParamDesc kGlobalParams[] = {PRIV_PARAM};
const UVCmdParamDesc kTypeParams[] = {TYPE_PARAM, PRIV_PARAM};
const UVCmdParamDesc kSubTypeParams[] = {
    TYPE_PARAM, {"subtype", SMNATIVE_u32, 0, "(req.) request subtype"}, PRIV_PARAM};
// The last number of a help descriptor is the length of its parameter array, so the two must
// change together.
const UVCmdHelpDesc kGlobalHelp = {"Sets required privilege level for all SMIL requests",
                                   "This setting overrides all other SMIL required privilege settings.", kGlobalParams,
                                   1};
const UVCmdHelpDesc kTypeHelp = {"Sets required privilege level for SMIL request type", "None.", kTypeParams, 2};
const UVCmdHelpDesc kSubTypeHelp = {"Sets required privilege level for SMIL request subtype",
                                    "Request subtype parameter can be comma-separated list of values.", kSubTypeParams,
                                    3};

// The level to write: its text, or null for "default"; false when invalid.
bool ReadLevel(UVCmdControl* pCtl, int32_t argc, char** argv, const char** pLevel) {
  const char* v = ArgText(argc, argv, "privlevel");
  if (v != nullptr && strcmp(v, gSMILDefaultStr) == 0) {
    *pLevel = nullptr;
    return true;
  }
  if (v != nullptr && (strcmp(v, "admin") == 0 || strcmp(v, "poweruser") == 0 || strcmp(v, "user") == 0)) {
    *pLevel = v;
    return true;
  }
  UVCmdOutf(pCtl, gSMILInvalidParmMsg, "privlevel");
  return false;
}

// Prints the outcome and passes the status through, so callers can return its result directly. A
// 271 from the library is reported as a bad privlevel, since the other arguments were checked
// before the write.
int32_t Report(UVCmdControl* pCtl, int32_t st) {
  if (st == 0)
    UVCmdOutf(pCtl, "%s", gSMILCommandSuccessMsg);
  else if (st == 271)
    UVCmdOutf(pCtl, gSMILInvalidParmMsg, "privlevel");
  else
    UVCmdOutf(pCtl, gSMILCommandFailureMsg, st);
  return st;
}

// A null level is written with size 0, which takes the key out and so restores the default.
// Otherwise the size includes the ending NUL: "user" is written as 5 bytes.
int32_t WriteLevel(const char* path, const char* section, const char* key, const char* level) {
  return SMWriteINIPathFileValue(section, key, SM_INI_TYPE_UTF8, level,
                                 level ? static_cast<uint32_t>(strlen(level) + 1) : 0, path, 1);
}

bool ReadType(UVCmdControl* pCtl, int32_t argc, char** argv, uint32_t* type) {
  if (ArgU32(argc, argv, "reqtype", type)) return true;
  UVCmdOutf(pCtl, gSMILInvalidParmMsg, "reqtype");
  return false;
}

}  // namespace

int32_t CMDSetSMILReqGlobalRPL(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kGlobalHelp);
  const char* level = nullptr;
  if (!ReadLevel(pCtl, argc, argv, &level)) return 271;
  // SMText holds the allocated path, so the early returns below need no explicit free.
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kDmIni));
  if (path.p == nullptr) return Report(pCtl, -1);
  return Report(pCtl, WriteLevel(path.p, "QZSMIL", "request.globalrpl", level));
}

int32_t CMDSetSMILReqTypeRPL(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kTypeHelp);
  uint32_t type = 0;
  if (!ReadType(pCtl, argc, argv, &type)) return 271;
  const char* level = nullptr;
  if (!ReadLevel(pCtl, argc, argv, &level)) return 271;
  char key[256];
  // The key is the decimal form of the parsed number, not the text as typed; type 7 gives key "7".
  sprintf_s(key, sizeof key, "%u", type);
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kDmIni));
  if (path.p == nullptr) return Report(pCtl, -1);
  return Report(pCtl, WriteLevel(path.p, "SMIL Request Type RPL", key, level));
}

int32_t CMDSetSMILReqSubTypeRPL(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kSubTypeHelp);
  uint32_t type = 0;
  if (!ReadType(pCtl, argc, argv, &type)) return 271;
  const char* sub = ArgText(argc, argv, "subtype");
  // Turns the comma-separated text into NUL-separated entries ended by an empty one, which is the
  // form the two loops below walk.
  SMText list(sub ? SMUTF8ConvertXSVToYSV(sub, ',', 0, 0, 0) : nullptr);
  bool ok = list.p != nullptr && list.p[0] != '\0';
  // Checks the whole list before anything is written, so "3,x" changes nothing instead of leaving
  // subtype 3 set. A missing or empty list skips the loop and fails at the test below.
  for (const char* p = ok ? list.p : ""; *p; p += strlen(p) + 1) {
    uint32_t v = 0;
    if (SMXLTUTF8ToTypeValue(p, &v, sizeof v, SM_VTYPE_U32) != 0) ok = false;
  }
  if (!ok) {
    UVCmdOutf(pCtl, gSMILInvalidParmMsg, "subtype");
    return 271;
  }
  const char* level = nullptr;
  if (!ReadLevel(pCtl, argc, argv, &level)) return 271;
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kDmIni));
  if (path.p == nullptr) return Report(pCtl, -1);
  // Every subtype is written; the first failure is the command's status.
  int32_t status = 0;
  for (const char* p = list.p; *p; p += strlen(p) + 1) {
    uint32_t v = 0;
    // The status can be ignored because the first loop has already parsed this same entry.
    SMXLTUTF8ToTypeValue(p, &v, sizeof v, SM_VTYPE_U32);
    char key[256];
    // Type 7 with subtypes "3,5" writes the keys "7.3" and "7.5".
    sprintf_s(key, sizeof key, "%u.%u", type, v);
    int32_t st = WriteLevel(path.p, "SMIL Request Subtype RPL", key, level);
    if (st != 0 && status == 0) status = st;
  }
  return Report(pCtl, status);
}
