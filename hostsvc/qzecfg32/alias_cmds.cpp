// Commands of the three plug-in alias registries.
#include <cstring>
#include <strings.h>

#include "hostsvc/qzecfg32/qzecfg32.h"
#include "hostsvc/registry/cmdargs.h"
#include "hostsvc/registry/valias.h"

namespace {

// Turns command arguments into list, remove and add requests on three alias registries, each with
// its own INI file. The KIND constants describe a registry and the help tables its arguments; the
// CMD functions pair one of each and hand both to the shared List, Remove or Add. These helpers
// check the arguments and leave the work to the alias library, whose status goes back to the
// caller. Adding an Event Plugin Implementer alias takes a second write for its message file, made
// after the alias itself has been added.
#define KIND(file, list, prefix, dispatch, depend)                                                         \
  {                                                                                                        \
    file, list, prefix, "image.pathfilename", "display.name", dispatch, "disabled", "manual", "automatic", \
        "startup.type", depend, SM_PRODUCT_ID_ULVANE, {                                                    \
      0, 0, 0, 0                                                                                           \
    }                                                                                                      \
  }

// The key names written inside KIND are common to all three registries, so changing one there
// changes it for all. A kind supplies the INI file, the list name, the prefix, the dispatch key
// and the dependency key.
const VAliasKind kEPIKind =
    KIND("qzemdy32.ini", "Event Plugin Implementers", "epialias", "epiexport.dispatchfn", nullptr);
// Only this kind names a dependency key; it is also the one kind for which Add reads dependon and
// loadbefore.
const VAliasKind kPopKind =
    KIND("qzdmdy32.ini", "Data Populators", "popalias", "popexport.dispatchfn", "depend.on.popalias");
const VAliasKind kMPIKind = KIND("qzsndy32.ini", "MIB Implementers", "mpialias", "mpiexport.dispatchfn", nullptr);

const char kListComments[] =
    "There will be cases when there is no entry for an alias but its attributes\n"
    "exist. To discover, use the command inilistsections to discover them";
// The last number in a help descriptor equals the number of entries in its parameter table, here
// 2, so the two change together.
const UVCmdParamDesc kListParams[] = {{"details", SMNATIVE_BOOLN, 0, "displays the alias attributes"},
                                      {"aliasname", SMNATIVE_STRING, 0, "if specified, list only this alias"}};
const UVCmdHelpDesc kListEPIHelp = {"List all Event Plugin Implementer aliases and their attributes in INI",
                                    kListComments, kListParams, 2};
const UVCmdHelpDesc kListPopHelp = {"List all Data Populator aliases and their attributes in INI", kListComments,
                                    kListParams, 2};
const UVCmdHelpDesc kListMPIHelp = {"List all SNMP MIB Implementer aliases and their attributes in INI", kListComments,
                                    kListParams, 2};

const UVCmdParamDesc kRemoveEPIParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) EP Implementor name; example \"sammi132\""}};
const UVCmdParamDesc kRemovePopParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) populator name; example \"sampop32\""}};
const UVCmdParamDesc kRemoveMPIParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) MIB Implementor name; example \"sammi132\""}};
const UVCmdHelpDesc kRemoveEPIHelp = {"Removes Event Plugin Implementer alias and attributes from INI", nullptr,
                                      kRemoveEPIParams, 1};
const UVCmdHelpDesc kRemovePopHelp = {"Removes Data Populator alias and attributes from INI", nullptr, kRemovePopParams,
                                      1};
const UVCmdHelpDesc kRemoveMPIHelp = {"Removes SNMP MIB Implementer alias and attributes from INI", nullptr,
                                      kRemoveMPIParams, 1};

// These four entries go into all three add tables, and their argument names have to stay equal to
// the ones the shared Add looks up.
#define UPDATE_PARAM \
  { "update", SMNATIVE_BOOLN, 0, "overwrite existing values if TRUE, default is FALSE" }
#define DISPATCH_PARAM \
  { "dispatchfn", SMNATIVE_STRING, 0, "the exported dispatch function name" }
#define STARTUP_PARAM \
  { "startuptype", SMNATIVE_STRING, 0, "startup type, TYPE=(disabled,automatic,manual)" }
#define PATH_PARAM \
  { "pathfname", SMNATIVE_STRING, 0, "absolute path and filename of the binary" }

const UVCmdParamDesc kAddEPIParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) EP Implementor name; example \"sammi132\""},
    {"displayname", SMNATIVE_STRING, 0, "alias description; example \"Sample EP Implementer\""},
    UPDATE_PARAM,
    DISPATCH_PARAM,
    STARTUP_PARAM,
    PATH_PARAM,
    {"msgpathfname", SMNATIVE_STRING, 0, "absolute path and filename of the message file"}};
const UVCmdParamDesc kAddPopParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) Populator name; example \"sampop32\""},
    {"displayname", SMNATIVE_STRING, 0, "alias description; example \"Sample Populator\""},
    UPDATE_PARAM,
    DISPATCH_PARAM,
    STARTUP_PARAM,
    PATH_PARAM,
    {"dependon", SMNATIVE_STRING, 0, "CSV list of dependent popalias(es)"},
    {"loadbefore", SMNATIVE_STRING, 0, "load before the specified populator alias"}};
const UVCmdParamDesc kAddMPIParams[] = {
    {"aliasname", SMNATIVE_STRING, 0, "(required) MIB Implementor name; example \"sammi132\""},
    {"displayname", SMNATIVE_STRING, 0, "alias description; example \"Sample MIB Implementer\""},
    UPDATE_PARAM,
    DISPATCH_PARAM,
    STARTUP_PARAM,
    PATH_PARAM};
const UVCmdHelpDesc kAddEPIHelp = {"Adds Event Plugin Implementer alias and attributes to INI", nullptr, kAddEPIParams,
                                   7};
// Add does not fill in these defaults: an omitted argument reaches AddVAliasEntry as a null field,
// and an omitted startuptype as no startup flag.
const UVCmdHelpDesc kAddPopHelp = {"Adds Data Populator alias and attributes to INI",
                                   "When not specified, the defaults for the following are:\n"
                                   "dispatchfn = ALIASNAME_SMPopulatorDispatch\n"
                                   "pathfname = aliasname.so|dll|nlm; and\n"
                                   "displayname = aliasname;\n"
                                   "startup = automatic;",
                                   kAddPopParams, 8};
const UVCmdHelpDesc kAddMPIHelp = {"Adds SNMP MIB Implementer alias and attributes to INI", nullptr, kAddMPIParams, 6};

// A missing aliasname is no error here, unlike in Remove and Add: the null goes on to
// ListVAliasEntries, and the help text promises the full list in that case.
int32_t List(UVCmdControl* pCtl, int32_t argc, char** argv, const UVCmdHelpDesc& help, const VAliasKind& kind) {
  OPENING(help);
  return ListVAliasEntries(pCtl, &kind, ArgText(argc, argv, "aliasname"),
                           ArgBool(argc, argv, "details", false) ? 1 : 0);
}

int32_t Remove(UVCmdControl* pCtl, int32_t argc, char** argv, const UVCmdHelpDesc& help, const VAliasKind& kind) {
  OPENING(help);
  const char* alias = ArgText(argc, argv, "aliasname");
  // 271 is what these commands return for a missing or unusable argument, here before the registry
  // is touched.
  if (alias == nullptr) return 271;
  return RemoveVAliasEntry(pCtl, &kind, alias);
}

int32_t Add(UVCmdControl* pCtl, int32_t argc, char** argv, const UVCmdHelpDesc& help, const VAliasKind& kind,
            bool populator) {
  OPENING(help);
  VAliasData d;
  // Clearing the structure gives a meaning to whatever is not set later: no flags, and null
  // dependencies and loadBefore for kinds other than populators.
  memset(&d, 0, sizeof d);
  d.aliasName = ArgText(argc, argv, "aliasname");
  if (d.aliasName == nullptr) return 271;
  d.displayName = ArgText(argc, argv, "displayname");
  d.dispatchFn = ArgText(argc, argv, "dispatchfn");
  d.imagePath = ArgText(argc, argv, "pathfname");
  if (ArgBool(argc, argv, "update", false)) d.flags |= VALIAS_FLAG_UPDATE;
  const char* startup = ArgText(argc, argv, "startuptype");
  // At most one startup flag is set, and case does not matter: MANUAL sets VALIAS_FLAG_MANUAL,
  // while auto matches nothing and ends with 271 before AddVAliasEntry is called.
  if (startup != nullptr) {
    if (strcasecmp(startup, "disabled") == 0)
      d.flags |= VALIAS_FLAG_DISABLED;
    else if (strcasecmp(startup, "automatic") == 0)
      d.flags |= VALIAS_FLAG_AUTOMATIC;
    else if (strcasecmp(startup, "manual") == 0)
      d.flags |= VALIAS_FLAG_MANUAL;
    else
      return 271;
  }
  if (populator) {
    d.dependencies = ArgText(argc, argv, "dependon");
    d.loadBefore = ArgText(argc, argv, "loadbefore");
  }
  return AddVAliasEntry(pCtl, &kind, &d);
}

}  // namespace

// Event-log registration has nothing to do on this platform.
int32_t OSEvtLogRegKeyExist(void) { return 0; }
int32_t OSEvtLogGetMsgFileValue(void) { return 0; }
int32_t OSEvtLogMsgFileExist(void) { return 0; }
// Returns 1 without doing anything. CMDAddEPIAlias discards the value, and does not get this far
// while OSEvtLogRegKeyExist returns 0.
int32_t OSEvtLogMsgFileAdd(void) { return 1; }
int32_t OSEvtLogMsgFileRemove(void) { return 1; }

int32_t CMDListEPIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return List(pCtl, argc, argv, kListEPIHelp, kEPIKind);
}
int32_t CMDListPopAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return List(pCtl, argc, argv, kListPopHelp, kPopKind);
}
// The MBI commands work on the registry described by kMPIKind, that is on qzsndy32.ini.
int32_t CMDListMBIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return List(pCtl, argc, argv, kListMPIHelp, kMPIKind);
}
int32_t CMDRemoveEPIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return Remove(pCtl, argc, argv, kRemoveEPIHelp, kEPIKind);
}
int32_t CMDRemovePopAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return Remove(pCtl, argc, argv, kRemovePopHelp, kPopKind);
}
int32_t CMDRemoveMBIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return Remove(pCtl, argc, argv, kRemoveMPIHelp, kMPIKind);
}
int32_t CMDAddPopAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return Add(pCtl, argc, argv, kAddPopHelp, kPopKind, true);
}
int32_t CMDAddMBIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return Add(pCtl, argc, argv, kAddMPIHelp, kMPIKind, false);
}

// Adds in two steps: the shared Add first, then the message file path as one more key of the same
// alias. If the second step fails, its status is returned and the alias from the first step is not
// taken back.
int32_t CMDAddEPIAlias(UVCmdControl* pCtl, int32_t argc, char** argv) {
  int32_t st = Add(pCtl, argc, argv, kAddEPIHelp, kEPIKind, false);
  // The help flag is tested besides the status, so that a help call with status 0 does not go on
  // to write the message path.
  if (st != 0 || (pCtl->flags & UVCMD_FLAG_HELP)) return st;
  const char* msgPath = ArgText(argc, argv, "msgpathfname");
  if (msgPath == nullptr) return 0;
  SMText path(SMMakePathFileNameByPIDAndType(kEPIKind.productId, SM_PATH_TYPE_INI, "ini", kEPIKind.iniFile));
  if (path.p == nullptr) return -1;
  // The alias name is the section: with aliasname sammi132 and msgpathfname /opt/s/msg, section
  // sammi132 gets message.pathfilename set to /opt/s/msg. The name cannot be missing here, since
  // Add returns 271 in that case.
  st = VAliasWriteText(ArgText(argc, argv, "aliasname"), "message.pathfilename", msgPath, path.p);
  // No event-log key on this platform: nothing further to register.
  if (st == 0 && OSEvtLogRegKeyExist()) OSEvtLogMsgFileAdd();
  return st;
}
